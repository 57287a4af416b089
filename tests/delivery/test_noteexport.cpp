// The spreadsheet export of marked delivery-note lines: a real workbook, read back with
// an independent reader (python3-openpyxl).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>

#include "delivery/noteexport.h"
#include "notefixture.h"
#include "platform/config/paths.h"
#include "platform/report/exportwindow.h"
#include "platform/report/xlsxsheet.h"
#include "platform/ui/listfocus.h"
#include "support/workbook.h"

namespace test_noteexport {

using namespace notetest;
using delivery::MarkedNoteLines;
using delivery::NoteExportWindow;
using delivery::NoteLineId;

using testsupport::readWorkbook;

// Fixture for the export tests: one stored note with two lines, a twin note in warehouse 2, a
// temporary folder standing in for the configured paths, and a file opener that only records what
// it is asked to open. A test can thus press the export buttons and read the result back without
// starting a spreadsheet program.
class NoteExportTest : public NoteTest {
protected:
    NoteExportTest()
    {
        note({.number = 7});
        note({.unit = 2, .number = 7});  // the twin in another warehouse
        line(1, 31, 7, 1, "2.5", "12.3456", "5.5", "22");
        // The four texts are the quantity, the price, the discount and the tax rate; the first two
        // lines hold different values, so a swapped column or row shows up.
        line(1, 31, 7, 2, "1", "3", "0", "9.5");
        line(2, 31, 7, 1, "9", "99");
        // Only position 1 gets a date, in both warehouses; position 2 stays undated so that the
        // export of a missing date can be checked.
        runSql(("UPDATE dokprome SET ean = '0012345678905', nazivem = 'kos', datumdokumenta = " +
                std::to_string(kAfter) + " WHERE postavkadokumenta = 1")
                   .c_str());
        runSql("UPDATE dokprome SET naziv = 'Vijak \t \"M8\"' WHERE enota = 1 AND postavkadokumenta = 2");
        // The path map is shared by the whole process, so the one in force is kept here and put
        // back by the destructor.
        pathsBefore_ = platform::currentPathMap();
        platform::setCurrentPathMap(std::make_shared<platform::PathMap>(folder_.path()));
        // The opener captures this fixture. The destructor has to clear it, or a later call would
        // reach a destroyed object.
        delivery::setFileOpener([this](const QString& path) {
            opened_.push_back(path);
            return true;
        });
    }
    ~NoteExportTest() override
    {
        delivery::setFileOpener({});
        platform::setCurrentPathMap(pathsBefore_);
    }

    // The whole key of a line of note 7. The twins share everything but the unit, so an export
    // that ignored the unit would pick up both.
    static NoteLineId lineId(int unit, int position)
    {
        return {{QStringLiteral("V"), std::uint16_t(unit), QStringLiteral("I"), 31, 7}, std::uint16_t(position)};
    }
    QString target() const { return folder_.file(delivery::noteexport::kFileName); }

    // The line list's export button of a list.
    static const platform::ui::ListExtraButton& exportButtonOf(platform::ui::ListController& lines)
    {
        // Needs a list whose declaration holds the export button: the search result is
        // dereferenced as it is.
        const auto& buttons = lines.declaration().extraButtons;
        return *std::find_if(buttons.begin(), buttons.end(),
                             [](const auto& b) { return b.caption == delivery::noteexport::kButton; });
    }

    // The path map that was current before the test, null if there was none.
    std::shared_ptr<const platform::PathMap> pathsBefore_;
    std::vector<QString> opened_;
};

TEST_F(NoteExportTest, TheWorkbookHoldsTypedCellsUnderTheHeaderTexts)
{
    // Calls the export itself, with no list or window, so a failure here lies in reading the lines
    // or writing the workbook.
    const auto r = delivery::exportNoteLines(context_.data(), {lineId(1, 1), lineId(1, 2)}, target());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.rows, 2);
    const QJsonArray rows = readWorkbook(target());
    ASSERT_EQ(rows.size(), 3);  // the twin of line 1 in warehouse 2 is not there
    // The reader gives each cell as a triple: Python type name, value, number format. Header cells
    // are therefore plain strings in the "General" format.
    QJsonArray header;
    for (const QString& h : delivery::exportHeadings())
        header.append(QJsonArray{"str", h, "General"});
    EXPECT_EQ(rows[0].toArray(), header);
    const QJsonArray first = rows[1].toArray();
    const auto cell = [](const char* type, QJsonValue value, const char* format) {
        return QJsonArray{type, value, QString::fromUtf8(format)};
    };
    // The type "datetime" shows that a real date cell was written and not a text that looks like
    // one; the reader only renders it as text for the comparison.
    EXPECT_EQ(first[0].toArray(), cell("datetime", QStringLiteral("15.04.2026"), "dd.mm.yyyy"));
    EXPECT_EQ(first[1].toArray(), cell("int", 7, "0"));
    EXPECT_EQ(first[2].toArray(), cell("int", 1, "0"));
    EXPECT_EQ(first[3].toArray(), cell("str", QStringLiteral("0012345678905"), "General"));  // zeros kept
    EXPECT_EQ(first[4].toArray(), cell("str", QStringLiteral("Izdelek 1"), "General"));
    EXPECT_EQ(first[5].toArray(), cell("float", 2.5, "0.000"));
    EXPECT_EQ(first[6].toArray(), cell("str", QStringLiteral("kos"), "General"));
    EXPECT_EQ(first[7].toArray(), cell("float", 12.3456, "0.0000"));
    // The percent sign is quoted in the format, so it is a literal and does not scale: 22 is
    // stored as 22, not 0.22. Having no fraction, it reads back as an int, while 5.5 in the same
    // format is a float.
    EXPECT_EQ(first[9].toArray(), cell("int", 22, "0.00\" %\""));
    EXPECT_EQ(first[10].toArray(), cell("float", 5.5, "0.00\" %\""));
    const QJsonArray second = rows[2].toArray();
    EXPECT_EQ(second[0].toArray(), cell("NoneType", QJsonValue::Null, "General"));  // no date
    // The tab and the quotes have to come back unchanged, with nothing escaped or stripped.
    EXPECT_EQ(second[4].toArray()[1].toString(), QStringLiteral("Vijak \t \"M8\""));
    EXPECT_EQ(second[9].toArray()[1].toDouble(), 9.5);
}

TEST_F(NoteExportTest, ARerunReplacesTheFileAndAFailureLeavesTheOldOne)
{
    ASSERT_TRUE(delivery::exportNoteLines(context_.data(), {lineId(1, 1), lineId(1, 2)}, target()).ok);
    // The second export has one line fewer, so the size tells replacing from appending: header
    // plus one line is 2, while leftovers of the first export would make it larger.
    ASSERT_TRUE(delivery::exportNoteLines(context_.data(), {lineId(1, 2)}, target()).ok);
    EXPECT_EQ(readWorkbook(target()).size(), 2);
    // A target that cannot be replaced (a folder of that name), and a missing folder.
    const QString blocked = folder_.file(QStringLiteral("blocked.xlsx"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    const auto r = delivery::exportNoteLines(context_.data(), {lineId(1, 1)}, blocked);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(delivery::exportNoteLines(context_.data(), {lineId(1, 1)}, folder_.file(QStringLiteral("no/x.xlsx"))).ok);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder_.path()).entryList({QStringLiteral(".*.xlsx.*")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(NoteExportTest, TheListHandsItsMarkedLinesAndTheWindowOpensTheFileOnlyAfterAPass)
{
    delivery::installNoteExport();
    auto list = openNotes(delivery::NoteListKind::Selection, listValues("V", 31, 1));
    auto& lines = list->lines();
    ASSERT_EQ(lines.rowCount(), 2);
    const auto& button = exportButtonOf(lines);
    // Nothing marked: the list kit's message, no window.
    button.action(lines);
    EXPECT_EQ(messages_.shown().back().text, delivery::noteexport::kNoneMarked);
    EXPECT_FALSE(NoteExportWindow::topmost(*list.context));

    // Row 1 alone is marked, so the pass below reports 1 row and the workbook has 2 with its
    // header.
    lines.toggleMark(1);
    // Taken before the button is pressed, so the difference at the end covers the whole life of
    // the window: the focus must return to the lines exactly once.
    const int moves = platform::ui::rowFocusMoves(lines);
    button.action(lines);
    NoteExportWindow* window = NoteExportWindow::topmost(*list.context);
    ASSERT_TRUE(window);
    EXPECT_FALSE(list.context->values.contains(delivery::noteexport::kMarked));  // held by the window only
    EXPECT_EQ(window->path(), target());
    EXPECT_FALSE(window->excelEnabled());
    window->excel();  // before a pass: nothing is opened
    EXPECT_TRUE(opened_.empty());
    // Runs the whole pass before returning, unlike pressStart() with step(), so the result can be
    // checked at once.
    ASSERT_TRUE(window->start());
    EXPECT_TRUE(window->excelEnabled());
    window->excel();
    // One entry only: the call made before the pass left no trace.
    EXPECT_EQ(opened_, std::vector<QString>{target()});
    EXPECT_EQ(window->cancelCaption(), QStringLiteral("Zapri"));
    EXPECT_EQ(window->lastResult()->rows, 1);
    window->close();
    EXPECT_EQ(messages_.shown().back().text, delivery::noteexport::kClosing + target());
    EXPECT_FALSE(NoteExportWindow::topmost(*list.context));
    EXPECT_EQ(platform::ui::rowFocusMoves(lines) - moves, 1);  // then back on the lines
    EXPECT_EQ(readWorkbook(target()).size(), 2);
}

TEST_F(NoteExportTest, TwoListsExportTheirOwnMarksAtOnce)
{
    delivery::installNoteExport();
    auto one = openNotes(delivery::NoteListKind::Selection, listValues("V", 31, 1));
    auto two = openNotes(delivery::NoteListKind::Selection, listValues("V", 31, 1));
    one->lines().toggleMark(0);
    two->lines().markAll();
    exportButtonOf(one->lines()).action(one->lines());
    exportButtonOf(two->lines()).action(two->lines());
    // Each window is found through the context of its own list. Marks kept in a place common to
    // both lists would give the two windows the same lines.
    NoteExportWindow* first = NoteExportWindow::topmost(*one.context);
    NoteExportWindow* second = NoteExportWindow::topmost(*two.context);
    ASSERT_TRUE(first && second);
    // Started in the opposite order to their opening, so neither window can rely on being the
    // latest. The row counts are compared and not the file, since both write to the same path.
    ASSERT_TRUE(second->start());
    ASSERT_TRUE(first->start());
    EXPECT_EQ(first->lastResult()->rows, 1);
    EXPECT_EQ(second->lastResult()->rows, 2);
    first->close();
    second->close();
}

TEST_F(NoteExportTest, AFailedPassIsShownAndTheExcelButtonStaysOff)
{
    ASSERT_TRUE(QDir().mkpath(target()));  // a folder where the file should go
    // Built directly, without a list; the empty continuation means nothing follows its close.
    auto window = std::make_shared<NoteExportWindow>(context_, MarkedNoteLines{{lineId(1, 1)}}, target(),
                                                     platform::ui::Continuation{});
    EXPECT_FALSE(window->start());
    EXPECT_FALSE(window->excelEnabled());
    EXPECT_TRUE(messages_.shown().back().text.startsWith(QStringLiteral(" Datoteke ") + target()));
}

// In the window "   Excel" is enabled from the first time the focus enters the start
// button (the window opens on it), so the file an earlier export left opens before a
// pass; it stays enabled until the window closes. A window declared to enable it after a
// pass only keeps it off.
TEST_F(NoteExportTest, TheStartButtonsFocusEnablesExcelOnTheFileAnEarlierExportLeft)
{
    {
        // The content need not be a workbook, because the fixture's opener only records the path.
        // The block closes the file before a window is built.
        QFile earlier(target());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    using platform::report::ExportWindow;
    // Lets queued events run, a few rounds because handling one may post another; without it the
    // button states could be read too early.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    for (const bool onFocus : {true, false}) {
        SCOPED_TRACE(onFocus);
        opened_.clear();
        // The plain window's factory returns no pass. That is enough here, since the start button
        // is only focused and never pressed.
        const std::shared_ptr<ExportWindow> window =
            onFocus ? std::make_shared<NoteExportWindow>(context_, MarkedNoteLines{{lineId(1, 1)}}, target(),
                                                         platform::ui::Continuation{})
                    : std::make_shared<ExportWindow>(
                          context_, QString(), target(), [] { return std::unique_ptr<platform::report::ExportPass>(); },
                          platform::ui::Continuation{});
        platform::report::ExportView view(window);
        QPushButton* excel = nullptr;
        QPushButton* start = nullptr;
        for (auto* b : view.findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("   Excel"))
                excel = b;
            if (b->text() == QStringLiteral("Začni"))
                start = b;
        }
        ASSERT_TRUE(excel && start);
        EXPECT_FALSE(excel->isEnabled());
        view.show();
        // Focus events reach the buttons only in an active window.
        QApplication::setActiveWindow(&view);
        settle();
        start->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_EQ(excel->isEnabled(), onFocus);
        EXPECT_EQ(window->excelEnabled(), onFocus);
        // Moves the focus off the start button to show that leaving it does not disable Excel
        // again. In the second round the button is disabled, so it takes no focus and the click
        // below does nothing.
        excel->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_EQ(excel->isEnabled(), onFocus);  // it stays
        excel->click();
        EXPECT_EQ(opened_, onFocus ? std::vector<QString>{target()} : std::vector<QString>{});
        EXPECT_EQ(window->cancelCaption(), onFocus ? QStringLiteral("Zapri") : QStringLiteral("Prekliči"));
        view.reject();
    }
}

TEST_F(NoteExportTest, StartButtonPausesAndResumesThePassAndThePercentageFollowsIt)
{
    // Four ids: position 9 is not stored and position 1 comes twice. Progress counts ids, not
    // written rows, so each is worth 25%.
    auto window = std::make_shared<NoteExportWindow>(
        context_, MarkedNoteLines{{lineId(1, 1), lineId(1, 9), lineId(1, 2), lineId(1, 1)}}, target(),
        platform::ui::Continuation{});
    EXPECT_EQ(window->startCaption(), QStringLiteral("Začni"));
    EXPECT_FALSE(window->step(1));  // nothing runs before "Začni"
    window->pressStart();
    EXPECT_EQ(window->startCaption(), QStringLiteral("Ustavi"));
    // step() returns true while ids remain; it returns false when nothing runs, when paused, and
    // also on the step that finishes the pass.
    EXPECT_TRUE(window->step(1));
    EXPECT_EQ(window->percentText(), QStringLiteral("25% Completed"));
    window->pressStart();
    EXPECT_EQ(window->startCaption(), QStringLiteral("Ponovi"));
    EXPECT_FALSE(window->step(1));  // paused: no line is done
    EXPECT_EQ(window->percent(), 25);
    window->pressStart();
    EXPECT_EQ(window->startCaption(), QStringLiteral("Ustavi"));
    // Takes the missing position 9 and then position 2: 3 of 4 ids are done, hence 75% although
    // only two rows were found.
    EXPECT_TRUE(window->step(2));
    EXPECT_EQ(window->percent(), 75);
    EXPECT_FALSE(window->excelEnabled());
    EXPECT_FALSE(window->step(1));  // the last line: the file is written, the window waits again
    EXPECT_EQ(window->startCaption(), QStringLiteral("Začni"));
    EXPECT_EQ(window->percentText(), QStringLiteral("0% Completed"));
    EXPECT_TRUE(window->excelEnabled());
    // Positions 1, 2 and 1 again: a repeated id is written twice, and the header makes 4 rows in
    // the workbook.
    EXPECT_EQ(window->lastResult()->rows, 3);  // the line no longer stored is left out
    EXPECT_EQ(readWorkbook(target()).size(), 4);
}

TEST(XlsxSheet, NumbersKeepTheirDigitsAndEmptyTextsLeaveEmptyCells)
{
    testsupport::TempFolder folder;
    platform::report::XlsxSheet sheet;
    // Fifteen significant digits, which a double still carries, so the value read back can be
    // compared exactly.
    sheet.number(0, 0, *Decimal::parse("123456789012.345"), QStringLiteral("0.000"));
    sheet.number(0, 1, *Decimal::parse("-0.0001"), QStringLiteral("0.0000"));
    sheet.text(0, 2, QString());
    sheet.text(0, 3, QStringLiteral("Čšž ČŠŽ"));
    ASSERT_TRUE(sheet.save(folder.file(QStringLiteral("a.xlsx"))));
    const QJsonArray row = readWorkbook(folder.file(QStringLiteral("a.xlsx")))[0].toArray();
    EXPECT_EQ(row[0].toArray()[1].toDouble(), 123456789012.345);
    EXPECT_EQ(row[1].toArray()[1].toDouble(), -0.0001);
    EXPECT_TRUE(row[2].toArray()[1].isNull());
    EXPECT_EQ(row[3].toArray()[1].toString(), QStringLiteral("Čšž ČŠŽ"));
}

}  // namespace test_noteexport
