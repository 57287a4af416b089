// The choice of warehouse and document kind for terminal readings: the opening on the
// main warehouse with its type text, the names read by code, the pickers, the "V redu"
// checks, and the choices kept as the window's own. Started from the frame's menu: the
// kind picker at the opening and on each arrival of the user's, the kinds of the sales
// type and mark the window started with, and typing that reaches no other window.

#include "exchange/readingschoice.h"
#include "shell/documentselection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "codelists/transactionkinds.h"
#include "delivery/notelist.h"
#include "exchange/readings.h"
#include "platform/data/context.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/frametest.h"
#include "support/waiting.h"
#include "support/windowtest.h"

namespace test_readingschoice {

using namespace platform::ui;
using exchange::ReadingsChoice;

class ReadingsChoiceTest : public testsupport::WindowTest {
protected:
    ReadingsChoiceTest()
    {
        // The last choices outlive the window that made them, so they are dropped before and after
        // each test. Otherwise a kind chosen in one test would be proposed in the next, and the
        // check for a missing kind would not be reached.
        ReadingsChoice::forgetLast();
        shell::globals().OSNOVNAENOTA = 1;
        shell::globals().VrstaProdaje = QStringLiteral("V");
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("Centrala")}, {u"TIP", QStringLiteral("V")}});
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("Trgovina")}, {u"TIP", QStringLiteral("M")}});
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{10}},
                          {u"OPISPROMETA", QStringLiteral("Prodaja kupcem")},
                          {u"NAZIVDOKUMENTA", QStringLiteral("DOBAVNICA")}});
        kind("V", "N", 11, "Prevzem", "PREVZEMNICA");
        kind("V", "I", 31, "Izdaja", "DOBAVNICA");
        // Kind 12 has the same sales type and mark as 10 and 31. Its absence from a picker can
        // therefore come from nothing but the hidden flag.
        kind("V", "I", 12, "Skrita izdaja", "DOBAVNICA", 1);
        kind("M", "I", 20, "Izdaja MP", "DOBAVNICA MP");
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{3}}, {u"IME", QStringLiteral("Ana")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{40}}, {u"NAZIV", QStringLiteral("Kupec d.o.o.")}});
        // The gaps matter to the VAT picker test: 3 and 6 are no codes and must lead on to 5 and
        // 9.
        for (int code : {1, 2, 5, 9})
            add(u"SFDDV", {{u"SIFRADDV", std::int64_t{code}}});
    }
    ~ReadingsChoiceTest() override { ReadingsChoice::forgetLast(); }

    // Adds one kind of document to the file. A nonzero hidden value goes into NEPOKAZI and keeps
    // the kind out of the pickers.
    void kind(const char* sales, const char* mark, int number, const char* description, const char* document,
              int hidden = 0)
    {
        add(u"SFVRPROM", {{u"VRSTAPRODAJE", QString::fromUtf8(sales)},
                          {u"OZNAKADOKUMENTA", QString::fromUtf8(mark)},
                          {u"VRSTAPROMETA", std::int64_t{number}},
                          {u"OPISPROMETA", QString::fromUtf8(description)},
                          {u"NAZIVDOKUMENTA", QString::fromUtf8(document)},
                          {u"PROMETNAZALOGO", QStringLiteral("-")},
                          {u"NEPOKAZI", std::int64_t{hidden}}});
    }

    // A picker that answers at once: the kind or VAT code in `pick` (0: cancelled), and
    // the code the caller's buffer held when it was called.
    WindowProcedure picker(const char16_t* file, const char16_t* field, std::int64_t pick, std::int64_t* seen = nullptr)
    {
        // The pointers are copied, not what they point to. File and field are string literals and
        // last, but the variable behind seen must still exist when the procedure runs.
        return [this, file, field, pick, seen](WindowContext& context, Request, Continuation done) {
            // The record of the caller's context is the channel in both directions: the caller
            // positions it before the call, and the picker leaves its answer in it.
            platform::data::Record& r = context.data().file(file)->record();
            if (seen)
                *seen = r.integer(field);
            ++pickerCalls_;
            // A cancelled picker returns before it writes to the record, but it has already been
            // counted.
            if (pick == 0)
                return done(Response::Cancelled);
            r.setInteger(field, pick);
            // These are the texts of kind 10, whatever number was picked, so a test that checks
            // them has to pick 10.
            if (std::u16string_view(file) == u"SFVRPROM") {
                r.setText(u"OPISPROMETA", QStringLiteral("Prodaja kupcem"));
                r.setText(u"NAZIVDOKUMENTA", QStringLiteral("DOBAVNICA"));
            }
            done(Response::Completed);
        };
    }
    int pickerCalls_ = 0;
};

TEST_F(ReadingsChoiceTest, OpensOnTheMainWarehouseWithItsTypeAndShowsNoNameForAMissingCode)
{
    ReadingsChoice choice(context_);
    ASSERT_TRUE(choice.open());
    EXPECT_EQ(choice.choices().warehouse, 1);
    EXPECT_EQ(choice.warehouseName(), QStringLiteral("Centrala"));
    // A warehouse type in the words of every other window.
    EXPECT_EQ(choice.warehouseType(), QStringLiteral("VELEPRODAJA"));
    choice.setSalesperson(3);
    EXPECT_EQ(choice.salespersonName(), QStringLiteral("Ana"));
    // Follows a code that was found, so it also shows that the earlier name is cleared: "Ana" must
    // not stay beside code 8.
    choice.setSalesperson(8);
    EXPECT_EQ(choice.salespersonName(), QString());
    choice.setPartner(40);
    EXPECT_EQ(choice.partnerName(), QStringLiteral("Kupec d.o.o."));
    choice.setPartner(41);
    EXPECT_EQ(choice.partnerName(), QString());

    // The routine the window names a type with.
    const struct {
        const char* type;
        const char* text;
    } types[] = {{"M", "PRODAJA NA DROBNO"}, {"V", "VELEPRODAJA"}, {"R", "REPRO MATERIAL"},
                 {"K", "KONSIGNACIJA"},      {"X", "before"},      {"", "before"}};
    // A type outside M, V, R and K gives back the second argument, so "X" and the empty type both
    // return "before".
    for (const auto& t : types)
        EXPECT_EQ(shell::DocumentSelection::warehouseTypeText(QString::fromUtf8(t.type), QStringLiteral("before")),
                  QString::fromUtf8(t.text))
            << t.type;
}

TEST_F(ReadingsChoiceTest, KindPickerCancelledKeepsTheKindAndOkChecksKindThenWarehouse)
{
    ReadingsChoice choice(context_);
    int beeped = 0;
    // The counter takes the place of the sound, so the test can tell how many refusals beeped.
    choice.beep = [&] { ++beeped; };
    ASSERT_TRUE(choice.open());
    // Nothing has been chosen yet, so the kind is missing while warehouse 1 exists. This refusal
    // is the first beep.
    EXPECT_EQ(choice.okEntered(), ReadingsChoice::Refused::Kind);

    choice.kindPicker = picker(u"SFVRPROM", u"VRSTAPROMETA", 10);
    choice.pickKind();
    EXPECT_EQ(choice.choices().kind, 10);
    EXPECT_EQ(choice.kindDescription(), QStringLiteral("Prodaja kupcem"));
    EXPECT_EQ(choice.documentName(), QStringLiteral("DOBAVNICA"));

    Response answer = Response::None;
    choice.kindPicker = picker(u"SFVRPROM", u"VRSTAPROMETA", 0);
    // The callback receives the picker's own answer. The kind and its description are then checked
    // to be those of the earlier pick, 10.
    choice.pickKind([&](Response r) { answer = r; });
    EXPECT_EQ(answer, Response::Cancelled);
    EXPECT_EQ(choice.choices().kind, 10);
    EXPECT_EQ(choice.kindDescription(), QStringLiteral("Prodaja kupcem"));
    EXPECT_EQ(pickerCalls_, 2);

    EXPECT_EQ(choice.okEntered(), ReadingsChoice::Refused::None);
    // Still the one beep from the refusal at the start: an accepted "V redu" makes no sound.
    EXPECT_EQ(beeped, 1);
    choice.close();

    // A main warehouse that does not exist: no name, and "V redu" refuses it.
    shell::globals().OSNOVNAENOTA = 7;
    ReadingsChoice other(context_);
    other.beep = [&] { ++beeped; };
    ASSERT_TRUE(other.open());
    EXPECT_EQ(other.choices().kind, 10);  // the last choice
    EXPECT_EQ(other.warehouseName(), QString());
    // The kind is checked first, so the warehouse is reached just because kind 10 was carried over
    // from the closed window. Warehouse 7 is not in the file, which gives the second beep.
    EXPECT_EQ(other.okEntered(), ReadingsChoice::Refused::Warehouse);
    EXPECT_EQ(beeped, 2);
}

TEST_F(ReadingsChoiceTest, VatPickerStartsAtTheCodeOrTheNextOne)
{
    ReadingsChoice choice(context_);
    ASSERT_TRUE(choice.open());
    const struct {
        int code;
        int startsAt;
    } cases[] = {{2, 2}, {3, 5}, {6, 9}, {0, 1}};
    for (const auto& c : cases) {
        // Starts at -1, which is no code in the table, so a picker that was never called cannot
        // pass for one that started at a real code.
        std::int64_t seen = -1;
        choice.setVat(static_cast<std::uint16_t>(c.code));
        choice.vatPicker = picker(u"SFDDV", u"SIFRADDV", 0, &seen);
        Response answer = Response::None;
        choice.pickVat([&](Response r) { answer = r; });
        // With codes 1, 2, 5 and 9 on file, 2 starts at itself, 3 at 5, 6 at 9 and 0 at 1.
        EXPECT_EQ(seen, c.startsAt) << c.code;
        EXPECT_EQ(answer, Response::Cancelled);
        // Moving the record to the starting code must not change the choice: after a cancelled
        // picker that started at 5, the window still holds the 3 that was entered.
        EXPECT_EQ(choice.choices().vat, c.code);
    }
    choice.vatPicker = picker(u"SFDDV", u"SIFRADDV", 9);
    choice.pickVat();
    EXPECT_EQ(choice.choices().vat, 9);
}

TEST_F(ReadingsChoiceTest, ChoicesAreTheWindowsOwnAndProposedAtItsNextOpeningOnTheMainWarehouse)
{
    shell::Globals& g = shell::globals();
    g.SifraStranke = 77;
    {
        // Both windows live in this inner block and are gone before the next one opens. Locals are
        // destroyed in reverse order, so the window with the choices checked below goes last.
        ReadingsChoice first(context_);
        ASSERT_TRUE(first.open());
        // The second window gets its own context over the same environment, as two windows open
        // side by side have.
        WindowContext otherContext(env_, QStringLiteral("other"));
        ReadingsChoice second(otherContext);
        ASSERT_TRUE(second.open());

        first.setPartner(40);
        first.setSalesperson(3);
        first.setNumber(1234);
        first.setDate(platform::dayFromCivil(2026, 12, 16));
        // The name goes to the lookup first; looked() follows, and from then on the window holds
        // warehouse 2 and the text for its type M.
        first.warehouseLookup().typeName(QStringLiteral("Trgovina"));
        first.looked();
        EXPECT_EQ(first.choices().warehouse, 2);
        EXPECT_EQ(first.warehouseType(), QStringLiteral("PRODAJA NA DROBNO"));
        // An open window keeps its own.
        EXPECT_EQ(second.choices().partner, 0u);
        EXPECT_EQ(second.choices().number, 0);
        // Partner 40 was chosen in the window, but the shared value set before the opening is
        // still 77.
        EXPECT_EQ(g.SifraStranke, 77u);
    }
    ReadingsChoice again(context_);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.choices().partner, 40u);
    EXPECT_EQ(again.partnerName(), QStringLiteral("Kupec d.o.o."));
    EXPECT_EQ(again.choices().salesperson, 3);
    EXPECT_EQ(again.choices().number, 1234);
    EXPECT_EQ(again.choices().date, platform::dayFromCivil(2026, 12, 16));
    EXPECT_EQ(again.choices().warehouse, 1);  // always the main one
    EXPECT_EQ(again.warehouseName(), QStringLiteral("Centrala"));
}

// Runs several rounds because handling one event can post another, such as a focus change after a
// window closes. One round could leave those waiting.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The window as the user has it: started from the frame's menu, the real pickers.
class ReadingsChoiceWindowTest : public ReadingsChoiceTest {
protected:
    // The procedures are installed before the frame is built and any menu item is triggered. The
    // frame is made the active window because Qt gives keyboard focus within the active window,
    // and most of the checks below depend on focus.
    ReadingsChoiceWindowTest()
    {
        exchange::installReadingProcedures();
        delivery::installEntryProcedures();
        shell::installWindowStarter({});
        shell::globals().OznakaDokumenta = QString();
        frame_ = std::make_unique<shell::MainFrame>(testsupport::frameSetup(env_, shell::globals(), folder_.path()));
        frame_->show();
        QApplication::setActiveWindow(frame_.get());
    }
    // Pickers are top-level dialogs, so closing the frame's child windows would not reach them;
    // they are closed first. Events then run while the frame still exists, and the frame goes
    // before the base fixture whose environment it was built on. The globals outlive the test and
    // are put back for the next one.
    ~ReadingsChoiceWindowTest() override
    {
        for (platform::ui::ListView* p : pickers())
            p->window()->close();
        area()->closeAllSubWindows();
        settle();
        frame_.reset();
        shell::globals().VrstaProdaje = QStringLiteral("V");
        shell::globals().OznakaDokumenta = QString();
    }

    QMdiArea* area() const { return frame_->findChild<QMdiArea*>(); }

    // Menu item "Prenos odčitkov v dokument" (or the procedure with `values`, as another
    // window hands them): the content of the window it opened.
    QWidget* startChoice(const QVariantMap* values = nullptr)
    {
        // Counted beforehand so that the check below proves exactly one window was added, also
        // when others are already open.
        const auto before = area()->subWindowList().size();
        if (values) {
            EXPECT_TRUE(frame_->start(exchange::kIzborVrsPromSklCitalec, *values));
        } else {
            QAction* item = frame_->action(-31);
            EXPECT_TRUE(item && item->isEnabled());
            EXPECT_EQ(item->text(), QStringLiteral("Prenos odčitkov v dokument"));
            item->trigger();
        }
        settle();
        // Creation order puts the newest window last, whichever one is active or on top.
        const auto children = area()->subWindowList(QMdiArea::CreationOrder);
        EXPECT_EQ(children.size(), before + 1);
        EXPECT_EQ(children.back()->windowTitle(), ReadingsChoice::kTitle);
        // It opens on the kind description, which opens the picker.
        EXPECT_TRUE(testsupport::waitFor([] { return pickers().size() == 1; }));
        // The wait ends as soon as one picker is there. Running the remaining events and counting
        // again would show a second one that opened late.
        settle();
        EXPECT_EQ(pickers().size(), 1u);
        return children.back()->widget();
    }

    // The picker windows open now.
    static std::vector<platform::ui::ListView*> pickers()
    {
        // A picker is a visible top-level dialog that contains a list. Visibility leaves out
        // closed dialogs that are not yet deleted, and the dialog test leaves out the frame, whose
        // child windows can contain lists too.
        std::vector<platform::ui::ListView*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible() && w->inherits("QDialog"))
                out.push_back(v);
        return out;
    }

    // The one picker that the kind description opens when the user arrives on it.
    static platform::ui::ListView* kindPickerOf(QWidget* window, Qt::FocusReason arrival = Qt::TabFocusReason)
    {
        // The reason passed with the focus decides whether this counts as an arrival. The focus
        // must be elsewhere beforehand, since Qt sends no focus event to a widget that already has
        // it. Returns null if no picker appears, so callers check the result before using it.
        entry(window, "SFVRPROM:OPISPROMETA")->setFocus(arrival);
        if (!testsupport::waitFor([] { return pickers().size() == 1; }))
            return nullptr;
        settle();
        EXPECT_EQ(pickers().size(), 1u);
        return pickers().front();
    }

    // Answers the one open picker (Select or Close); the focus goes on to the window's
    // warehouse name.
    static bool answerPicker(QWidget* window, platform::ui::ListAction action)
    {
        // With none open there would be no front element to click, and with several it would be
        // unclear which one is answered.
        if (pickers().size() != 1)
            return false;
        pickers().front()->button(action)->click();
        QWidget* warehouseName = entry(window, "SFENOTE:NAZIV");
        // Waits for both conditions, because the focus may reach the warehouse name later than the
        // picker disappears.
        return testsupport::waitFor([&] { return pickers().empty() && QApplication::focusWidget() == warehouseName; });
    }

    // "V I 10" (sales type, mark, number) of each kind a picker offers.
    static QStringList offered(platform::ui::ListView& picker)
    {
        platform::ui::ListController& list = picker.controller();
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << QStringList{list.cellText(r, 0), list.cellText(r, 1), list.cellText(r, 2).trimmed()}.join(u' ');
        return out;
    }

    // Looks the entry up by its Qt object name, which is either a file and field, such as
    // "SFENOTE:NAZIV", or a plain word such as "warehouse".
    static QLineEdit* entry(QWidget* window, const char* name)
    {
        auto* e = window->findChild<QLineEdit*>(QString::fromUtf8(name));
        EXPECT_TRUE(e) << name;
        return e;
    }

    // What the window shows, entry by entry.
    static QStringList shown(QWidget* window)
    {
        // The tests address the result by position, so the order of these names must not change: 0
        // is the kind's description, 1 its code, 2 the warehouse name, 3 its code, 4 the document
        // name and 5 the warehouse type.
        QStringList out;
        for (const char* name :
             {"SFVRPROM:OPISPROMETA", "kind", "SFENOTE:NAZIV", "warehouse", "SFVRPROM:NAZIVDOKUMENTA", "type", "date",
              "number", "SFPRODAJ:IME", "salesperson", "SFPARTN:NAZIV", "partner", "vat", "discount"})
            out << entry(window, name)->text().trimmed();
        return out;
    }

    // Types `text` over an entry's content and presses Enter, as the user does.
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        // With everything selected, the first key replaces the old content instead of adding to
        // it.
        e->selectAll();
        for (const QChar ch : text) {
            // Qt's key codes for letters are those of the capitals, so the code is taken from the
            // upper-case character while the event's text keeps the character as given: "r" is
            // sent as key R with text "r".
            QKeyEvent key(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e, &key);
        }
        // Enter completes the entry, and the events it sets off are run before the caller reads
        // the window.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
        settle();
    }

    std::unique_ptr<shell::MainFrame> frame_;
};

TEST_F(ReadingsChoiceWindowTest, KindPickerOpensOnTheDescriptionAndLeavesTheFocusGoingOnEitherWay)
{
    QWidget* window = startChoice();
    QLineEdit* warehouseName = entry(window, "SFENOTE:NAZIV");
    // Taken while the picker from the opening is still up, so kind, description and document name
    // are blank in it.
    const QStringList before = shown(window);
    EXPECT_EQ(before[2], QStringLiteral("Centrala"));

    const struct {
        Qt::FocusReason arrival;  // NoFocusReason: the picker the opening opened
        int pick;                 // 0: cancelled
        const char* description;
        const char* kind;
        const char* document;
    } steps[] = {{Qt::NoFocusReason, 0, "", "", ""},
                 {Qt::TabFocusReason, 31, "Izdaja", "31", "DOBAVNICA"},
                 {Qt::MouseFocusReason, 0, "Izdaja", "31", "DOBAVNICA"},
                 {Qt::BacktabFocusReason, 11, "Prevzem", "11", "PREVZEMNICA"}};
    // The steps build on one another: the cancelled third one must leave kind 31 from the second
    // in place, and the fourth then replaces it with 11.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pick);
        platform::ui::ListView* picker =
            step.arrival == Qt::NoFocusReason ? pickers().front() : kindPickerOf(window, step.arrival);
        ASSERT_TRUE(picker);
        if (step.pick == 0) {
            picker->button(platform::ui::ListAction::Close)->click();
        } else {
            platform::ui::ListController& list = picker->controller();
            list.home();
            ASSERT_GE(list.highlighted(), 0);
            // Goes down from the first row until the wanted kind is highlighted. The offer is 10,
            // 31, 11 in that order, so 31 takes one step and 11 takes two. The row count bounds
            // the loop, and a kind that is not offered fails the check after it.
            for (int i = 0;
                 i < list.rowCount() && list.rowRecord(list.highlighted()).integer(u"VRSTAPROMETA") != step.pick; ++i)
                list.down();
            ASSERT_EQ(list.rowRecord(list.highlighted()).integer(u"VRSTAPROMETA"), step.pick);
            picker->button(platform::ui::ListAction::Select)->click();
        }
        // The focus passes the kind code on to the warehouse, and no picker opens again.
        ASSERT_TRUE(testsupport::waitFor([&] { return QApplication::focusWidget() == warehouseName; }));
        // The wait returns the moment the focus arrives. Events still queued could move it on or
        // open a picker, so both are checked again after they have run.
        settle();
        EXPECT_TRUE(pickers().empty());
        EXPECT_EQ(QApplication::focusWidget(), warehouseName);
        // Everything outside the three kind entries is compared with the state at the opening, so
        // a pick that touched the warehouse, date or partner would fail here.
        QStringList expected = before;
        expected[0] = QString::fromUtf8(step.description);
        expected[1] = QString::fromUtf8(step.kind);
        expected[4] = QString::fromUtf8(step.document);
        EXPECT_EQ(shown(window), expected);
    }
    // The focus coming back to the description (a box closed, the window activated
    // again) is no arrival: no picker.
    entry(window, "SFVRPROM:OPISPROMETA")->setFocus(Qt::ActiveWindowFocusReason);
    settle();
    EXPECT_TRUE(pickers().empty());
}

TEST_F(ReadingsChoiceWindowTest, KindPickerOffersTheKindsOfTheSalesTypeAndMarkHeldWhenTheWindowStarted)
{
    // Handed over while the frame's own mark is empty. The sales type still comes from the frame,
    // so V with N leaves just kind 11.
    const QVariantMap handedN{{codelists::contextkey::OznakaSfvrpromDokumenta, QStringLiteral("N")}};
    const struct {
        const char* salesType;      // the frame's at the start
        const char* mark;           // the frame's at the start
        const QVariantMap* handed;  // values another window hands over; none: the menu
        QStringList kinds;
    } cases[] = {
        {"V", "", nullptr, {"V I 10", "V I 31", "V N 11"}},  // no mark: every kind not hidden
        {"V", "I", nullptr, {"V I 10", "V I 31"}},
        {"M", "", nullptr, {"M I 20"}},
        {"V", "", &handedN, {"V N 11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.salesType, c.mark).toStdString());
        // Set before the window starts, because that is when it takes over the sales type and
        // mark.
        shell::globals().VrstaProdaje = c.salesType;
        shell::globals().OznakaDokumenta = c.mark;
        QWidget* window = startChoice(c.handed);
        ASSERT_EQ(pickers().size(), 1u);
        // Hidden kind 12 is missing from the V cases, and the order is by mark and then number: I
        // 10, I 31, N 11.
        EXPECT_EQ(offered(*pickers().front()), c.kinds);
        // Closing the picker also moves the focus to the warehouse name, which makes the later
        // return to the description a real arrival.
        ASSERT_TRUE(answerPicker(window, platform::ui::ListAction::Close));
        // What the frame holds later does not reach the open window.
        shell::globals().VrstaProdaje = QStringLiteral("M");
        // No kind on file has sales type M with mark N, so a picker that read the frame's present
        // values would come up empty instead of matching any of the cases.
        shell::globals().OznakaDokumenta = QStringLiteral("N");
        platform::ui::ListView* picker = kindPickerOf(window);
        ASSERT_TRUE(picker);
        EXPECT_EQ(offered(*picker), c.kinds);
        picker->button(platform::ui::ListAction::Close)->click();
        settle();
        // The next case expects a single picker of its own, so this window must be gone before it
        // starts.
        area()->closeAllSubWindows();
        settle();
    }
}

TEST_F(ReadingsChoiceWindowTest, TypedChoicesStayInTheWindowAndComeBackAsItsProposalsOnTheMainWarehouse)
{
    shell::Globals& g = shell::globals();
    g.VrstaPrometa = 5;
    g.Enota = 1;
    g.EnotaVnos = 1;
    g.SifraStranke = 77;
    g.SifraIzbranegaPartnerja = 78;
    // Reads the globals afresh at each call and returns them as one list, so a single comparison
    // covers all seven values.
    const auto sharedState = [&g] {
        return QStringList{QString::number(g.VrstaPrometa),
                           QString::number(g.Enota),
                           QString::number(g.EnotaVnos),
                           QString::number(g.SifraStranke),
                           QString::number(g.SifraIzbranegaPartnerja),
                           g.VrstaProdaje.clipped(),
                           g.OznakaDokumenta.clipped()};
    };
    const QStringList sharedBefore = sharedState();

    QWidget* other = startChoice();
    // Answered before the second window starts, because startChoice waits for exactly one open
    // picker.
    ASSERT_TRUE(answerPicker(other, platform::ui::ListAction::Close));
    const QStringList otherBefore = shown(other);
    QWidget* window = startChoice();
    ASSERT_TRUE(answerPicker(window, platform::ui::ListAction::Select));  // the first kind, 10
    type(entry(window, "SFENOTE:NAZIV"), QStringLiteral("Trgovina"));
    type(entry(window, "date"), QStringLiteral("16.12.2026"));
    type(entry(window, "number"), QStringLiteral("1234"));
    type(entry(window, "salesperson"), QStringLiteral("3"));
    type(entry(window, "partner"), QStringLiteral("40"));
    type(entry(window, "vat"), QStringLiteral("5"));
    type(entry(window, "discount"), QStringLiteral("2,5"));
    // In the order of shown(). Several values were not typed but follow from what was: "Trgovina"
    // gives 2 and the type text, 3 gives "Ana", 40 gives the partner's name, and the discount 2,5
    // is shown as "2,50 %".
    const QStringList typed{"Prodaja kupcem",    "10",         "Trgovina", "2",     "DOBAVNICA",
                            "PRODAJA NA DROBNO", "16.12.2026", "1234",     "Ana",   "3",
                            "Kupec d.o.o.",      "40",         "5",        "2,50 %"};
    EXPECT_EQ(shown(window), typed);

    // The toolbar's delivery notes started now take the frame's context, not the window's.
    frame_->action(-64)->trigger();
    settle();
    delivery::NoteListView* notes = nullptr;
    // The window just started is found by the type of its content, since two choice windows are
    // open in the same area.
    for (QMdiSubWindow* child : area()->subWindowList())
        if (auto* v = dynamic_cast<delivery::NoteListView*>(child->widget()))
            notes = v;
    ASSERT_TRUE(notes);
    // The choice window holds kind 10 and warehouse 2 at this point, so 31 and 1 show that neither
    // reached the delivery notes.
    EXPECT_EQ(notes->list().context().vrstaPrometa, 31);
    EXPECT_EQ(notes->list().context().enota, 1);
    EXPECT_EQ(notes->list().context().oznakaDokumenta, QStringLiteral("I"));
    EXPECT_EQ(notes->list().warehouseName().trimmed(), QStringLiteral("Centrala"));
    EXPECT_EQ(sharedState(), sharedBefore);
    EXPECT_EQ(shown(other), otherBefore);

    // Closed and opened again: the choices typed are proposed, on the main warehouse.
    const auto open = area()->subWindowList().size();
    // Leaves by the window's own exit button, as the user does. The pointer to the window is not
    // used after this, since closing may delete it.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Prekliči - izhod"))
            b->click();
    settle();
    EXPECT_EQ(area()->subWindowList().size(), open - 1);
    // This also closes the first choice window, where nothing was chosen. It closes after the one
    // with the typed values, and its blanks must not replace them as proposals.
    area()->closeAllSubWindows();
    settle();
    // Name, code and type of the warehouse go back to the main one. Kind 10, the date, the number
    // and the other typed choices are expected unchanged.
    QStringList proposed = typed;
    proposed[2] = QStringLiteral("Centrala");
    proposed[3] = QStringLiteral("1");
    proposed[5] = QStringLiteral("VELEPRODAJA");
    // Read while the picker of this new opening is still up, so the kind shown is the proposed one
    // and not a fresh pick. The fixture's destructor closes that picker.
    EXPECT_EQ(shown(startChoice()), proposed);
    EXPECT_EQ(sharedState(), sharedBefore);
}

}  // namespace test_readingschoice
