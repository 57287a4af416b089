// The receipt selection window: what each kind leads to at each moment (the kind
// check's message, or the list started with the choice in its values), the main
// warehouse with the last receipt kind at opening, the kind picker at the kind's focus,
// the checks of "NAPREJ" as it receives the focus, Up and Down on the codes and on the
// names, and the entries of the menu, the toolbar and its "..."
// starting their windows.

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "purchasing/receiptlist.h"
#include "purchasing/receiptselection.h"
#include "receiptfixture.h"

namespace test_receiptselection {

using purchasing::ReceiptSelection;
using namespace platform::ui;
using namespace receipttest;

class ReceiptSelectionTest : public ReceiptTest {
protected:
    ReceiptSelectionTest()
    {
        shell::installWindowStarter(
            [this](const QString& procedure, const QVariantMap& values, shell::ProcedureFactory) {
                started_.emplace_back(procedure, values);
                return true;
            });
    }
    ~ReceiptSelectionTest() override { shell::installWindowStarter({}); }

    std::unique_ptr<ReceiptSelection> openSelection(WindowContext& context)
    {
        auto s = std::make_unique<ReceiptSelection>(context);
        s->beep = [this] { ++beeps_; };
        s->focus = [this](ReceiptSelection::Focus f) { focus_.push_back(f); };
        s->kindPicker = [this](WindowContext& c, Request request, Continuation done) {
            pickerValues_.push_back(c.values);
            EXPECT_EQ(request, Request::Select);
            done(Response::Cancelled);
        };
        EXPECT_TRUE(s->open());
        return s;
    }

    // A new window with the kind and the warehouse typed; nothing told or started yet.
    std::unique_ptr<ReceiptSelection> openTyped(WindowContext& context, int kind, int unit)
    {
        messages_.clear();
        started_.clear();
        focus_.clear();
        beeps_ = 0;
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        auto s = openSelection(context);
        s->typeKind(std::uint16_t(kind));
        s->typeWarehouse(std::uint16_t(unit));
        return s;
    }

    std::vector<std::pair<QString, QVariantMap>> started_;
    std::vector<QVariantMap> pickerValues_;
    std::vector<ReceiptSelection::Focus> focus_;
    int beeps_ = 0;
};

TEST_F(ReceiptSelectionTest, EachKindAtEachMomentGivesTheMessageOrTheListWithTheChoice)
{
    const struct {
        int kind;
        int unit;
        bool atWarehouse;  // passes on the way to the warehouse
        bool started;      // "NAPREJ" starts the list
        int beeps;
        int told;  // the wrong kind's messages
    } cases[] = {
        {11, 1, true, true, 0, 0},   {12, 1, false, true, 0, 1},  // 12 passes at "NAPREJ" only
        {14, 2, true, true, 0, 0},   {16, 1, true, true, 0, 0},  {13, 1, false, false, 0, 2},  // lowers stock
        {19, 1, false, false, 0, 2},                                                        // hidden: not found
        {31, 1, false, false, 0, 2},                           // an issue kind: not a receipt kind
        {0, 1, false, false, 0, 2},  {11, 9, true, false, 1, 0},  // a warehouse that does not exist beeps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " in " << c.unit);
        WindowContext context(env_, QStringLiteral("selection"));
        auto s = openTyped(context, c.kind, c.unit);
        EXPECT_EQ(s->warehouseFocused(), c.atWarehouse);
        const auto outcome = s->proceed();
        EXPECT_EQ(outcome == ReceiptSelection::Outcome::Started, c.started);
        EXPECT_EQ(beeps_, c.beeps);
        EXPECT_EQ(messageTexts(), std::vector<QString>(std::size_t(c.told), ReceiptSelection::kWrongKindText));
        if (!c.started) {
            EXPECT_TRUE(started_.empty());
            continue;
        }
        ASSERT_EQ(started_.size(), 1u);
        EXPECT_EQ(started_[0].first, u"BrowseDOKUMENTNabave1");
        EXPECT_EQ(shell::DocumentContext::from(started_[0].second),
                  (shell::DocumentContext{QStringLiteral("V"), QStringLiteral("N"), std::uint16_t(c.kind),
                                          QStringLiteral("+"), std::uint16_t(c.unit)}));
    }
}

// "NAPREJ" makes the checks of its press as it receives the focus; the press that follows
// a refusal told there (a click or a key gives the button the focus first) is refused
// without a second beep or message and leaves the focus where the refusal put it; the
// next press tells again.
TEST_F(ReceiptSelectionTest, NaprejChecksWhenItReceivesTheFocusAndThePressThatFollowsIsNotToldTwice)
{
    const struct {
        int kind;
        int unit;
        bool passes;
        int beeps;
        int told;  // the wrong kind's messages
        std::vector<ReceiptSelection::Focus> focus;
    } cases[] = {
        {12, 1, true, 0, 0, {}},
        {13, 1, false, 0, 1, {ReceiptSelection::Focus::Kind}},
        {11, 9, false, 1, 0, {ReceiptSelection::Focus::Warehouse}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " in " << c.unit);
        WindowContext context(env_, QStringLiteral("selection"));
        auto s = openTyped(context, c.kind, c.unit);
        EXPECT_EQ(s->proceedFocused(), c.passes);
        EXPECT_EQ(beeps_, c.beeps);
        EXPECT_EQ(messageTexts().size(), std::size_t(c.told));
        EXPECT_EQ(focus_, c.focus);
        s->pressAfterFocus([&s] { (void)s->proceed(); });
        EXPECT_EQ(started_.size(), c.passes ? 1u : 0u);
        EXPECT_EQ(beeps_, c.beeps);
        EXPECT_EQ(messageTexts().size(), std::size_t(c.told));
        EXPECT_EQ(focus_, c.focus);
        if (c.passes)
            continue;
        s->pressAfterFocus([&s] { (void)s->proceed(); });
        EXPECT_EQ(beeps_, 2 * c.beeps);
        EXPECT_EQ(messageTexts().size(), std::size_t(2 * c.told));
    }
}

// In the window: Tab onto "NAPREJ" with a kind that lowers the stock tells the kind
// check's message before anything is pressed; the press that follows tells nothing more
// and starts nothing.
TEST_F(ReceiptSelectionTest, ArrivingOnNaprejInTheWindowTellsTheWrongKindOnce)
{
    WindowContext context(env_, QStringLiteral("view"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    purchasing::ReceiptSelectionView view(context);
    view.selection().kindPicker = [](WindowContext&, Request, Continuation done) { done(Response::Cancelled); };
    view.show();
    QApplication::setActiveWindow(&view);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    messages_.clear();
    view.selection().typeKind(13);
    view.selection().typeWarehouse(1);
    view.proceedButton()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(messageTexts(), std::vector<QString>{ReceiptSelection::kWrongKindText});
    view.proceedButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(messageTexts().size(), 1u);
    EXPECT_TRUE(started_.empty());
}

TEST_F(ReceiptSelectionTest, OpensOnTheMainWarehouseWithTheLastReceiptKindAndPicksKindsOfMarkN)
{
    {
        WindowContext context(env_, QStringLiteral("first"));
        context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        auto s = openSelection(context);
        s->typeKind(14);
        s->typeWarehouse(2);
        EXPECT_EQ(s->warehouseType(), u"PRODAJA NA DROBNO");
        s->kindFocused();
        ASSERT_EQ(pickerValues_.size(), 1u);
        EXPECT_EQ(pickerValues_[0].value(QStringLiteral("GLO:OznakaSfvrpromDokumenta")).toString(), u"N");
        EXPECT_EQ(s->proceed(), ReceiptSelection::Outcome::Started);
    }
    WindowContext context(env_, QStringLiteral("second"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    auto s = openSelection(context);
    EXPECT_EQ(s->kind(), 14);
    EXPECT_EQ(s->warehouse(), 1);
    EXPECT_EQ(s->warehouseName(), u"Glavno skladišče");
    EXPECT_EQ(s->warehouseType(), u"VELEPRODAJA");
}

TEST_F(ReceiptSelectionTest, UpAndDownStepThroughTheReceiptKindsAndTheWarehouses)
{
    WindowContext context(env_, QStringLiteral("selection"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    auto s = openSelection(context);
    s->typeKind(11);
    const struct {
        bool backward;
        bool moved;
        int kind;
    } kinds[] = {{true, false, 11},  // the issue kinds lie before the receipt kinds
                 {false, true, 12}, {false, true, 13},  {false, true, 14},
                 {false, true, 16}, {false, false, 16},  // 19 is hidden
                 {true, true, 14}};
    for (const auto& k : kinds) {
        EXPECT_EQ(s->stepKind(k.backward), k.moved) << k.kind;
        EXPECT_EQ(s->kind(), k.kind);
    }
    EXPECT_EQ(s->kindDescription(), u"Odkup");
    EXPECT_TRUE(s->stepWarehouse(false));
    EXPECT_EQ(s->warehouseName(), u"Trgovina");
    EXPECT_FALSE(s->stepWarehouse(false));
    EXPECT_TRUE(s->stepWarehouse(true));
    EXPECT_EQ(s->warehouse(), 1);

    // The window steps with the keys on the description and the name, in their order.
    WindowContext viewContext(env_, QStringLiteral("view"));
    viewContext.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    purchasing::ReceiptSelectionView view(viewContext);
    view.selection().typeKind(12);  // "Otvoritev"
    const auto press = [](QWidget* field, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &event);
    };
    press(view.kindEntry(), Qt::Key_Down);
    EXPECT_EQ(view.selection().kind(), 16);
    EXPECT_EQ(view.kindEntry()->text(), u"Prenos");
    EXPECT_EQ(view.kindField()->text(), u"16");
    press(view.kindEntry(), Qt::Key_Up);
    press(view.kindEntry(), Qt::Key_Up);
    EXPECT_EQ(view.selection().kind(), 14);
    EXPECT_EQ(view.kindEntry()->text(), u"Odkup");
    press(view.warehouseEntry(), Qt::Key_Down);
    EXPECT_EQ(view.selection().warehouse(), 2);
    EXPECT_EQ(view.warehouseField()->text(), u"2");
    // The codes are shown only: the focus passes them by.
    EXPECT_TRUE(view.kindField()->isReadOnly());
    EXPECT_EQ(view.kindField()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(view.warehouseField()->focusPolicy(), Qt::NoFocus);
}

TEST_F(ReceiptSelectionTest, TheKindPickerOpensWhenTheWindowOpensAndNotWhenTheFocusComesBack)
{
    WindowContext context(env_, QStringLiteral("view"));
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    purchasing::ReceiptSelectionView view(context);
    int picks = 0;
    view.selection().kindPicker = [&picks](WindowContext&, Request, Continuation done) {
        ++picks;
        done(Response::Cancelled);
    };
    // Shown and activated, the code has the focus before the window's own move to it.
    view.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(picks, 1);
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(view.kindEntry(), &back);
    QApplication::processEvents();
    EXPECT_EQ(picks, 1);
}

TEST_F(ReceiptSelectionTest, TheMenuTheToolbarAndItsMoreButtonStartTheirWindows)
{
    purchasing::installEntryProcedures();
    for (const char* name : {"IzborDokumSkladiscaNabave", "BrowseDOKUMENTNabaveBrezHANDY", "BrowseDOKUMENTNabave1"})
        EXPECT_NE(shell::installedProcedure(QString::fromUtf8(name)), nullptr) << name;
    // The toolbar's list opens on the context the frame hands it.
    WindowContext context(env_, QStringLiteral("toolbar"));
    context.values = listValues(11, 1);
    context.settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
    receipt({.number = 7});
    QWidget* window = (*shell::installedProcedure(u"BrowseDOKUMENTNabaveBrezHANDY"))(context);
    ASSERT_NE(window, nullptr);
    auto* view = dynamic_cast<purchasing::ReceiptListView*>(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->list().kind(), purchasing::ReceiptListKind::Toolbar);
    EXPECT_EQ(numbers(view->list().receipts()), std::vector{7});
    delete window;
}

}  // namespace test_receiptselection
