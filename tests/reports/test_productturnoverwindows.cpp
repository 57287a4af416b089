// Turnover by product: the option window, the list and the workbook of the marked rows
// (read back with python3-openpyxl).

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/config/paths.h"
#include "platform/report/exportwindow.h"
#include "platform/report/reportfixture.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "productfixture.h"
#include "reports/turnoverexports.h"
#include "reports/partnerturnover.h"
#include "reports/productturnoverwindows.h"
#include "reports/turnoverwindows.h"
#include "shell/globals.h"
#include "support/workbook.h"

namespace test_productturnoverwindows {

using namespace producttest;
using platform::report::ExportWindow;
using platform::ui::ListController;
using reports::ProductTurnoverOptions;
using testsupport::readWorkbook;

// Points the two process-wide settings an export depends on at the test: the path map leads into
// the fixture's folder, and the file opener records the path in opened_ and starts no program.
// Both are put back in the destructor, so other tests in the same process are not affected.
class ProductExportTest : public ProductFixture {
protected:
    ProductExportTest()
    {
        // Has to be read before the next line replaces it, as the destructor restores this value.
        pathsBefore_ = platform::currentPathMap();
        platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
        // The lambda holds this fixture's address, so it must not stay installed once the fixture
        // is gone. It returns true to report the file as opened.
        platform::report::setFileOpener([this](const QString& path) {
            opened_.push_back(path);
            return true;
        });
    }
    ~ProductExportTest() override
    {
        platform::report::setFileOpener({});
        platform::setCurrentPathMap(pathsBefore_);
    }
    QString target() const { return folder_.file(reports::productexport::kFileName); }

    // Runs the action behind the first extra button with this caption, without a view on the
    // screen. An unknown caption is recorded as a failure, but the test goes on.
    static void press(ListController& list, const QString& caption)
    {
        for (const auto& b : list.declaration().extraButtons)
            if (b.caption == caption)
                return b.action(list);
        ADD_FAILURE() << "no button " << caption.toStdString();
    }
    // The row of the list showing "number:ean".
    static int rowOf(ListController& list, const QString& numberEan)
    {
        // Column 5 shows the document number and column 0 the product code; both are trimmed
        // because the cells may be padded. Only rows the list currently holds are searched, and -1
        // means none matched.
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.cellText(r, 5).trimmed() + u':' + list.cellText(r, 0).trimmed() == numberEan)
                return r;
        return -1;
    }

    std::shared_ptr<const platform::PathMap> pathsBefore_;
    std::vector<QString> opened_;
};

TEST_F(ProductExportTest, OneMarkedRowOfAProductWithSeveralRowsWritesThatRowInTypedCells)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    auto list = openList(reports::browseTMPBLAGArtikliList());
    // The page is made large enough for the nine rows before the refresh, so that rowOf() can find
    // the wanted row wherever it stands.
    list->setPageSize(20);
    list->refresh();
    ASSERT_EQ(list->rowCount(), 9);
    // The product has four rows and one gets the mark. If the export went by product code instead
    // of by row, the workbook would have five lines and not two.
    const int row = rowOf(*list, QStringLiteral("2:123"));  // one of four rows of "123"
    ASSERT_GE(row, 0);
    list->toggleMark(row);
    press(*list, QStringLiteral("EXCEL"));
    ExportWindow* window = ExportWindow::topmost(context_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->path(), target());
    EXPECT_TRUE(window->userText().contains(QStringLiteral("Excel datoteko PROMETS.xlsx")));
    EXPECT_FALSE(window->excelEnabled());
    // Calling it directly goes round the disabled button and shows that the window itself refuses
    // to open a file that has not been written.
    window->excel();  // before a pass: nothing is opened
    EXPECT_TRUE(opened_.empty());
    // start() runs the pass to its end and returns whether it succeeded; the file may be opened
    // only from then on.
    ASSERT_TRUE(window->start());
    EXPECT_TRUE(window->excelEnabled());
    window->excel();
    EXPECT_EQ(opened_, std::vector<QString>{target()});
    EXPECT_EQ(window->cancelCaption(), QStringLiteral("Zapri"));
    window->close();
    // Closing shows one more message, which names the file. The window is then no longer found for
    // this context, and the pointer is not used again.
    EXPECT_EQ(shown().back().second, platform::report::exportwindow::kClosing + target());
    EXPECT_EQ(ExportWindow::topmost(context_), nullptr);

    // The workbook is read back as rows of cells, each cell a triple of type, value and number
    // format. Two rows are the headings and the marked row.
    const QJsonArray rows = readWorkbook(target());
    ASSERT_EQ(rows.size(), 2);
    QJsonArray header;
    for (const QString& h : reports::productExportHeadings())
        header.append(QJsonArray{"str", h, "General"});
    EXPECT_EQ(rows[0].toArray(), header);
    const auto cell = [](const char* type, QJsonValue value, const char* format) {
        return QJsonArray{type, value, QString::fromUtf8(format)};
    };
    // The types matter as much as the values: the date is a real date, the code "123" stays text,
    // and the amounts are numbers a sheet can add up. The received quantity of an issue is left
    // empty, while its purchase value is written as 0.
    const QJsonArray expected = {
        cell("datetime", "04.05.2026", "dd.mm.yyyy"),
        cell("str", kLongName.left(40), "General"),
        cell("str", "123", "General"),
        cell("str", "Vijak", "General"),
        cell("NoneType", QJsonValue(), "General"),
        cell("int", 0, "#,##0.00"),
        cell("int", 1000, "#,##0.000"),
        cell("int", 10, "#,##0.00"),  // 0,0149 kept as 0,01, times 1000
        cell("int", 1, "0"),
    };
    EXPECT_EQ(rows[1].toArray(), expected) << QJsonDocument(rows[1].toArray()).toJson().toStdString();
}

TEST_F(ProductExportTest, AllMarkedWritesEveryRowInTheWorkOrderWithQuantitiesToThreePlaces)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    auto list = openList(reports::browseTMPBLAGArtikliList());
    list->markAll();
    press(*list, QStringLiteral("EXCEL"));
    ExportWindow* window = ExportWindow::topmost(context_);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->start());
    window->close();
    const QJsonArray rows = readWorkbook(target());
    ASSERT_EQ(rows.size(), 10);
    QStringList codes;
    // Begins at 1 to skip the headings. Cell 2 of a row is the product code, and element 1 of the
    // cell triple is its value.
    for (int r = 1; r < rows.size(); ++r)
        codes << rows[r].toArray()[2].toArray()[1].toString();
    EXPECT_EQ(codes, (QStringList{"123", "123", "123", "123", "200", "200", "300", "999", "AB12"}));
    // Row 0 is the headings, rows 1 to 4 are "123" and row 5 is document 7 of "200", so row 6 is
    // document 1, the receipt. Cell 4 is the received quantity.
    const QJsonArray received = rows[6].toArray()[4].toArray();  // 1,005 pieces of "200"
    EXPECT_DOUBLE_EQ(received[1].toDouble(), 1.005);
    EXPECT_EQ(received[2].toString(), QStringLiteral("#,##0.000"));
}

TEST_F(ProductExportTest, NoneMarkedShowsTheMessageAndWritesNoFile)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    auto list = openList(reports::browseTMPBLAGArtikliList());
    press(*list, QStringLiteral("EXCEL"));
    // The button's action stops before any export window is made, so there is nothing to close and
    // the message is all the user sees.
    EXPECT_EQ(ExportWindow::topmost(context_), nullptr);
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back().second, reports::productexport::kNoneMarked);
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_EQ(platform::ui::rowFocusMoves(*list), 1);  // the focus goes back to the list
}

TEST_F(ProductExportTest, TwoListsExportAtOnceEachItsOwnRows)
{
    // A second window of the same kind with its own work rows. Both exports write to the same
    // target path, so the results have to be told apart by their row counts.
    platform::ui::WindowContext other(env_, reports::kOknoPrometArtikli);
    ProductTurnoverOptions p;
    p.kind = 31;
    p.mark = QStringLiteral("P");
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    ASSERT_EQ(prepare(other, p), PassOutcome::Completed);
    auto one = openList(reports::browseTMPBLAGArtikliList());
    ListController two(other, reports::browseTMPBLAGArtikliList());
    ASSERT_TRUE(two.open());
    one->markAll();
    two.markAll();
    press(*one, QStringLiteral("EXCEL"));
    press(two, QStringLiteral("EXCEL"));
    ExportWindow* first = ExportWindow::topmost(context_);
    ExportWindow* second = ExportWindow::topmost(other);
    ASSERT_TRUE(first && second);
    first->pressStart();
    second->pressStart();
    // The pass is already running, and a second press must neither pause nor restart it: the
    // button stays disabled under its old caption.
    first->pressStart();  // the start button only starts: no pause
    EXPECT_FALSE(first->startEnabled());
    EXPECT_EQ(first->startCaption(), QStringLiteral("Začni"));
    // The single | is deliberate. It evaluates both sides, so the two passes advance in turn by
    // one step; with || the second would stand still until the first had finished.
    while (first->step(1) | second->step(1)) {
    }
    EXPECT_TRUE(first->startEnabled());
    // Nine rows and one row, even though the steps were interleaved: each pass kept to the marks
    // and work rows of its own list.
    EXPECT_EQ(first->lastResult()->rows, 9);
    EXPECT_EQ(second->lastResult()->rows, 1);
    // Both passes wrote the same file, so the second is run once more to make certain whose
    // content is there. Two rows are the headings and its single marked row.
    ASSERT_TRUE(second->start());
    EXPECT_EQ(readWorkbook(target()).size(), 2);
    first->close();
    second->close();
}

TEST_F(ProductExportTest, AFileThatCannotBeWrittenIsShownAndExcelStaysOff)
{
    ASSERT_EQ(prepare(context_, {}), PassOutcome::Completed);
    // A directory under the file's name makes writing fail on any system, without depending on
    // access rights.
    ASSERT_TRUE(QDir().mkpath(target()));  // a folder where the file should go
    auto list = openList(reports::browseTMPBLAGArtikliList());
    list->markAll();
    press(*list, QStringLiteral("EXCEL"));
    ExportWindow* window = ExportWindow::topmost(context_);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->start());
    EXPECT_FALSE(window->excelEnabled());
    EXPECT_TRUE(shown().back().second.startsWith(QStringLiteral(" Datoteke ") + target()));
    // The failed export must not remove or replace what stood at the target path.
    EXPECT_TRUE(QFileInfo(target()).isDir());  // what was there stays
    window->close();
}

// --- the option window and the list ---------------------------------------------------------

class ProductWindowTest : public ProductFixture {
protected:
    // Clicks the start button and returns the list view that appears, or null if none is visible
    // within five seconds. Events are processed inside the wait because the list may open only
    // after the click has returned. Hidden windows are passed over, as a list closed earlier can
    // still be among the top-level widgets.
    platform::ui::ListView* press(platform::report::OptionWindow& window)
    {
        window.startButton()->click();
        platform::ui::ListView* view = nullptr;
        reporttest::waitFor(
            [&] {
                QApplication::processEvents();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                        view = v;
                return view != nullptr;
            },
            std::chrono::seconds(5));
        return view;
    }
    // Imitates typing. QLineEdit::setText() clears the modified mark and does not emit
    // editingFinished, so both are supplied here, the mark after the text.
    static void type(QLineEdit* entry, const QString& text)
    {
        entry->setFocus();
        entry->setText(text);
        entry->setModified(true);
        emit entry->editingFinished();
    }
};

TEST_F(ProductWindowTest, AGroupNamedAfterCodesDisablesAndDropsTheCodesAndTheListShowsThePressesRows)
{
    // The host is declared before the window so that the window, which is given it, is destroyed
    // first. The same order is kept in the tests below.
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    context_.values[reports::productkey::OdEan] = QStringLiteral("300");  // an earlier window's choice
    reports::OknoPrometArtikliWindow window(context_, host.get());
    window.show();
    EXPECT_TRUE(window.entry(reports::productkey::OdEan)->text().isEmpty());  // each opening empties the codes
    QLineEdit* first = window.entry(reports::productkey::OdEan);
    QLineEdit* last = window.entry(reports::productkey::DoEan);
    type(first, QStringLiteral("300"));
    type(last, QStringLiteral("300"));
    // The name beside the code shows that 300 was found and that it belongs to no group.
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("GLO:ODEAN/naziv"))->text(), QStringLiteral("Brez skupine"));
    auto* lastGroup = window.findChild<QLineEdit*>(QStringLiteral("GLO:DoSkupine/naziv"));
    ASSERT_NE(lastGroup, nullptr);
    // Without a first group the last one cannot be entered, so the two code entries decide the
    // choice.
    EXPECT_FALSE(lastGroup->isEnabled());
    auto* firstGroup = window.findChild<QLineEdit*>(QStringLiteral("GLO:OdSkupine/naziv"));
    // Naming a group reverses the roles: the codes are shut off, though their text stays, and the
    // last group opens.
    type(firstGroup, QStringLiteral("Skupina 1"));
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    EXPECT_TRUE(lastGroup->isEnabled());
    type(lastGroup, QStringLiteral("Skupina 1"));

    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    ListController& list = view->controller();
    // Had the codes still counted, the single row of "300" would be here and not the four of group
    // 1.
    ASSERT_EQ(list.rowCount(), 4);  // the rows of "123" (group 1) only
    EXPECT_EQ(list.cellText(0, 0).trimmed(), QStringLiteral("123"));
    EXPECT_EQ(list.cellText(0, 9).trimmed(), kLongName.left(40));
    const QLabel* count = view->window()->findChild<QLabel*>(QStringLiteral("productCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("4"));
    // The highlighted row's kind and partner with its post code (no post office for it).
    EXPECT_EQ(view->window()->findChild<QLabel*>(QStringLiteral("productKind"))->text(),
              QStringLiteral("31  DOBAVNICA"));
    EXPECT_EQ(view->window()->findChild<QLabel*>(QStringLiteral("productPartner"))->text(),
              kLongName.left(40) + QStringLiteral("   9999 "));
    // Closing the list must leave the option window open, since the same window is used for a
    // second press below.
    view->window()->close();
    EXPECT_TRUE(window.isVisible());

    // Emptying the first group gives the codes back. They were not typed again, so the one row of
    // "300" in the next list shows that the entries had kept their text.
    type(firstGroup, QString());  // the codes apply again
    EXPECT_TRUE(first->isEnabled());
    EXPECT_FALSE(lastGroup->isEnabled());
    view = press(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->controller().rowCount(), 1);  // "300"
    view->window()->close();
}

// A product code that no product has opens the product list on the next code after it,
// not at its start; a known code typed into the first entry keeps the list shut.
TEST_F(ProductWindowTest, AnUnknownCodeOpensTheProductListAtTheNextCode)
{
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    reports::OknoPrometArtikliWindow window(context_, host.get());
    window.show();
    type(window.entry(reports::productkey::OdEan), QStringLiteral("150"));
    // Lets the event loop run, so that a list opened by a queued call is on the screen before it
    // is looked for.
    QApplication::processEvents();
    platform::ui::ListView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
            view = v;
    ASSERT_NE(view, nullptr);
    const ListController& list = view->controller();
    ASSERT_GE(list.highlighted(), 0);
    // No product has the code 150; it lies between 123 and 200, so the highlight belongs on 200.
    EXPECT_EQ(list.rowRecord(list.highlighted()).text(u"EAN").trimmed(), QStringLiteral("200"));
    view->window()->close();
    QApplication::processEvents();
    // The list was closed without a choice, so no product name may appear beside the unknown code.
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("GLO:ODEAN/naziv"))->text(), QString());
}

TEST_F(ProductWindowTest, ATypedKindIsAWholesaleKindWithItsMarkWhateverListCameBefore)
{
    // A guard for the shared setting: the old value is captured now and written back when the
    // pointer goes out of scope. The deleter of a shared_ptr runs even for a null pointer, and it
    // also runs when an ASSERT leaves the test early.
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().VrstaProdaje](void*) { shell::globals().VrstaProdaje = saved; });
    shell::globals().VrstaProdaje = QStringLiteral("M");  // a retail list was the last
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    reports::OknoPrometArtikliWindow window(context_, host.get());
    window.show();
    QLineEdit* kind = window.entry(reports::productkey::VrstaPrometa);
    type(kind, QStringLiteral("11"));
    auto* description = window.findChild<QLineEdit*>(QStringLiteral("GLO:VrstaPrometa/opis"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), QStringLiteral("PREJEM"));
    // Copies the entries into the context's values, from which the options are then read.
    window.values().store(context_.values);  // as the start button does
    const ProductTurnoverOptions o = reports::productTurnoverOptionsOf(context_.values);
    EXPECT_EQ(o.kind, 11);
    // The mark was not typed. It comes with the kind that was found, although the setting above
    // still names the retail list.
    EXPECT_EQ(o.mark, QStringLiteral("N"));
}

TEST_F(ProductWindowTest, TheKindIsFoundByItsDescriptionAndUpAndDownStepThroughTheWholesaleKinds)
{
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    reports::OknoPrometArtikliWindow window(context_, host.get());
    window.show();
    auto* description = window.findChild<QLineEdit*>(QStringLiteral("GLO:VrstaPrometa/opis"));
    ASSERT_NE(description, nullptr);
    // Reads the choice the way a start would: the entries go into the context's values and the
    // options are built from those. Kind and mark are returned together because the number alone
    // does not identify a kind.
    const auto chosen = [&] {
        window.values().store(context_.values);
        const ProductTurnoverOptions o = reports::productTurnoverOptionsOf(context_.values);
        return std::pair{int(o.kind), o.mark};
    };
    // Four small letters are enough: the entry finds "PREJEM" by its beginning, regardless of
    // case, and fills in the number as well.
    type(description, QStringLiteral("prej"));
    EXPECT_EQ(chosen(), (std::pair{11, QStringLiteral("N")}));
    EXPECT_EQ(description->text(), QStringLiteral("PREJEM"));
    EXPECT_EQ(window.entry(reports::productkey::VrstaPrometa)->text().trimmed(), QStringLiteral("11"));
    // Up: the wholesale kind before it by description.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack.
    QApplication::sendEvent(description, &up);
    // By description PREDRAČUN comes just before PREJEM. Its number 31 is shared with the delivery
    // notes, and the mark "P" tells them apart.
    EXPECT_EQ(chosen(), (std::pair{31, QStringLiteral("P")}));
    EXPECT_EQ(description->text(), QString::fromUtf8("PREDRAČUN"));
    // A retail kind's description is not a wholesale kind's: no kind.
    type(description, QStringLiteral("MP"));
    // The typed text stays in the entry, but the choice falls back to kind 0, so the earlier kind
    // does not linger behind a description that does not match.
    EXPECT_EQ(chosen().first, 0);
    EXPECT_EQ(description->text(), QStringLiteral("MP"));
}

// The work-row lists offer no form buttons, only their own close caption, and the
// product and partner lists take marks with their own mark-all caption.
TEST(TurnoverListButtons, EachWorkRowListKeepsItsCloseAndMarkCaptions)
{
    struct Case {
        const char* name;
        platform::ui::ListDeclaration list;
        const char* close;
        bool marker;
        const char* markAll;  // nullptr: the list takes no marks, its caption unused
    };
    const std::vector<Case> cases = {
        {"representative", reports::browseTurnoverList(reports::TurnoverSource::RepresentativeDocuments, {}), "&Zapri",
         false, nullptr},
        {"all partners", reports::browseTurnoverList(reports::TurnoverSource::AllPartners, {}), "&ZAPRI", false,
         nullptr},
        {"partner", reports::browseTMPBLAGPartner({}), "&Zapri", true, "IZBERI (označi) VSE:"},
        {"product", reports::browseTMPBLAGArtikliList(), "&ZAPRI", true, "IZBERI VSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ui::ListButtons& b = c.list.buttons;
        // An empty caption means that the list does not offer the button; these four would select
        // or edit rows.
        EXPECT_TRUE(b.select.isEmpty() && b.insert.isEmpty() && b.change.isEmpty() && b.remove.isEmpty());
        // The exact spelling is compared, including capitals and the ampersand that marks the
        // shortcut key, because the lists differ in it.
        EXPECT_EQ(b.close, QString::fromUtf8(c.close));
        EXPECT_EQ(c.list.marker, c.marker);
        if (c.markAll) {
            EXPECT_EQ(c.list.markAllCaption, QString::fromUtf8(c.markAll));
        }
    }
}

}  // namespace test_productturnoverwindows

namespace test_productturnoverwindows {

// --- the period the report windows share ------------------------------------------------------

class SharedPeriodTest : public ProductFixture {
protected:
    // The period lives in process-wide settings that these tests overwrite, so both dates are
    // saved here and written back in the destructor.
    SharedPeriodTest() : saved_{shell::globals().OdDatuma, shell::globals().DoDatuma} {}
    ~SharedPeriodTest() override
    {
        shell::globals().OdDatuma = saved_.first;
        shell::globals().DoDatuma = saved_.second;
    }

    // A window opened afresh from the menu (nothing in its context), shown on `host`.
    struct Opened {
        // Members are destroyed in reverse order: the window first, then its host, then the
        // context both refer to. Because each is held by pointer, the addresses stay the same when
        // open() returns the struct.
        std::unique_ptr<platform::ui::WindowContext> context;
        std::unique_ptr<QWidget> host;
        std::unique_ptr<platform::report::OptionWindow> window;
        platform::DayNumber from() const { return date(reports::turnoverkey::OdDatuma); }
        platform::DayNumber to() const { return date(reports::turnoverkey::DoDatuma); }
        platform::DayNumber date(const QString& key) const
        {
            return static_cast<platform::DayNumber>(window->values().value(key).toLongLong());
        }
    };
    Opened open(const char* which)
    {
        Opened o;
        o.context = std::make_unique<platform::ui::WindowContext>(env_, QString::fromLatin1(which));
        o.host = std::make_unique<QWidget>();
        o.context->window = o.host.get();
        const QString w = QString::fromLatin1(which);
        // The product report has a window class of its own; the other three are the general option
        // window with different options. A name that matches none of the tests below ends up with
        // the options for a selected partner.
        if (w == reports::kOknoPrometArtikli)
            o.window = std::make_unique<reports::OknoPrometArtikliWindow>(*o.context, o.host.get());
        else
            o.window = std::make_unique<platform::report::OptionWindow>(
                *o.context,
                w == reports::kOknoPrometPoKomercialistih ? reports::oknoPrometPoKomercialistihOptions()
                : w == reports::kOknoPrometVsiPartnerji   ? reports::oknoPrometVsiPartnerjiOptions()
                                                          : reports::oknoPrometIzbraniPartnerOptions(),
                o.host.get());
        o.window->show();
        return o;
    }
    static void typeDate(platform::report::OptionWindow& window, const QString& key, const char* text)
    {
        QLineEdit* entry = window.entry(key);
        entry->setFocus();
        entry->setText(QString::fromLatin1(text));
        emit entry->editingFinished();
    }

    std::pair<platform::DayNumber, platform::DayNumber> saved_;
};

TEST_F(SharedPeriodTest, EachReportWindowProposesThePeriodLastLeftInAnyOfThem)
{
    const platform::DayNumber today = platform::today();
    // Going back by the day of the month and adding one gives the first: on the 17th that is today
    // minus 17 plus 1.
    const platform::DayNumber firstOfMonth = today - platform::dayOf(today) + 1;
    shell::globals().OdDatuma = platform::kNoDate;
    shell::globals().DoDatuma = platform::kNoDate;
    {
        // The product window accepts an empty period as no limit and must not fill in the shared
        // one: the next block still expects to find none chosen.
        Opened product = open("OknoPrometArtikli");  // no period chosen: no limit
        EXPECT_EQ(product.from(), platform::kNoDate);
        EXPECT_EQ(product.to(), platform::kNoDate);
    }
    {
        Opened first = open("OknoPrometPoKomercialistih");  // none chosen: this month to today
        EXPECT_EQ(first.from(), firstOfMonth);
        EXPECT_EQ(first.to(), today);
        // Opening alone already stores the proposed period, before anything is typed or started.
        EXPECT_EQ(shell::globals().OdDatuma, firstOfMonth);
        EXPECT_EQ(shell::globals().DoDatuma, today);
        typeDate(*first.window, reports::turnoverkey::OdDatuma, "01.02.2026");
        typeDate(*first.window, reports::turnoverkey::DoDatuma, "28.02.2026");
        first.window->close();
    }
    // The cases form a chain and their order matters. Each window must propose the month left by
    // the one before it, starting from the 1 February typed above, and then leaves its own date
    // for the next. The last entry types nothing and only checks the May date.
    const struct {
        const char* window;
        const char* typedFrom;  // then left in the window for the next one
        int month;
    } cases[] = {
        {"OknoPrometVsiPartnerji", "01.03.2026", 2},
        {"OknoPrometIzbraniPartner", "01.04.2026", 3},
        {"OknoPrometArtikli", "01.05.2026", 4},
        {"OknoPrometPoKomercialistih", nullptr, 5},
    };
    for (const auto& c : cases) {
        Opened next = open(c.window);
        EXPECT_EQ(next.from(), platform::dayFromCivil(2026, c.month, 1)) << c.window;
        // The end date is never typed again, so it stays at 28 February even when the start has
        // moved past it: the windows carry the period over as it is and do not put the dates in
        // order.
        EXPECT_EQ(next.to(), platform::dayFromCivil(2026, 2, 28)) << c.window;
        if (c.typedFrom)
            typeDate(*next.window, reports::turnoverkey::OdDatuma, c.typedFrom);
        next.window->close();
    }
    // A period another report window kept ("Prodaja za obdobje" keeps the one it printed).
    shell::globals().OdDatuma = platform::dayFromCivil(2026, 3, 1);
    shell::globals().DoDatuma = platform::dayFromCivil(2026, 3, 31);
    Opened again = open("OknoPrometVsiPartnerji");
    EXPECT_EQ(again.from(), platform::dayFromCivil(2026, 3, 1));
    EXPECT_EQ(again.to(), platform::dayFromCivil(2026, 3, 31));
}

}  // namespace test_productturnoverwindows
