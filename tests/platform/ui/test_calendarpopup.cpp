// The calendar pop-up of date fields: its state driven headless, and its dialog
// opened offscreen for a window.

#include "platform/ui/calendarpopup.h"

#include "platform/services/messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace test_calendarpopup {

using namespace platform;
using namespace platform::ui;

// Feeds a calendar pop-up field texts, keys, month jumps and cell clicks, and compares the
// selected day, the day grid and the text it ends with. The state tests build a popup directly,
// without a widget, and read it back after each move. Message boxes land in a
// ScriptedMessageService that is not handed to the popup, so it has to be alive while the popup is
// driven. The last test opens the real dialog over an MDI window and follows the chosen text back
// through the callback.
const Picture kDayMonthYear = Picture::parse(u"@D06.");
// A fixed day instead of the clock's, so the fallback to today and the Home key have one known
// answer.
const DayNumber kToday = dayFromCivil(2024, 3, 15);

// The date goes in as formatted text, so each start also passes through the popup's own reading of
// it. Keep it within 1801 to 2099: a later year would open on 31 December 2099 instead.
CalendarPopup popupOn(int year, int month, int day)
{
    return CalendarPopup(kDayMonthYear.format(static_cast<long long>(dayFromCivil(year, month, day))), kDayMonthYear,
                         kToday);
}

CivilDate selectedDate(const CalendarPopup& popup)
{
    // A selection that has no civil date becomes a default CivilDate and shows up as a failed
    // comparison, instead of reading an empty optional.
    return civilFromDay(popup.selected()).value_or(CivilDate{});
}

TEST(CalendarPopup, StartsFromTheFieldsTextOrToday)
{
    struct Case {
        const char* text;
        const char* picture;
        CivilDate start;
    };
    // The text decides more than the picture does: "07.02.2023" is read as a date even under
    // "@s20". Text that gives no real date falls back to today, while a real date past the range
    // is pulled to its last day.
    const Case cases[] = {
        {"07.02.2023", "@D06.", {2023, 2, 7}},
        {" 7.02.2023", "@d6.", {2023, 2, 7}},
        {"7.2.2023", "@D06.B", {2023, 2, 7}},
        {"07.02.2023", "@s20", {2023, 2, 7}},   // a field that is no date field
        {"Ljubljana", "@s20", {2024, 3, 15}},   // text that is no date
        {"", "@D06.B", {2024, 3, 15}},          // no date
        {"32.01.2023", "@D06.", {2024, 3, 15}}, // an impossible date
        {"01.06.2150", "@D06.", {2099, 12, 31}},
    };
    ScriptedMessageService messages;
    for (const Case& c : cases) {
        const CalendarPopup popup(QString::fromUtf8(c.text), Picture::parse(QString::fromLatin1(c.picture)), kToday);
        EXPECT_EQ(selectedDate(popup), c.start) << c.text << " " << c.picture;
        EXPECT_EQ(popup.title(), "Koledar");
        EXPECT_FALSE(popup.finished());
    }
    // Pulling 2150 back to 2099 on opening is silent; only a move past the limit brings the
    // message.
    EXPECT_TRUE(messages.shown().empty());
}

TEST(CalendarPopup, GridRunsFromMondayAndMarksTheSelectedDay)
{
    // 1 March 2024 is a Friday; 1 June 2024 a Saturday (31 days need the sixth row
    // only in months that start on Saturday or Sunday).
    CalendarPopup popup = popupOn(2024, 3, 15);
    // A cell holds its day number, or 0 when blank, and its index is row * 7 + column with Monday
    // as column 0. Friday the 1st is therefore cell 4, the 15th is 4 + 14 = 18 and the 31st is 4 +
    // 30 = 34.
    auto cells = popup.cells();
    EXPECT_EQ(cells[3], 0);
    EXPECT_EQ(cells[4], 1);
    EXPECT_EQ(cells[34], 31);
    EXPECT_EQ(cells[35], 0);
    EXPECT_EQ(popup.selectedCell(), 18);

    // Sunday the 1st sits in cell 6, so the 30th lands in 6 + 29 = 35, the first cell of the sixth
    // row. The selected day of the month, 15, is carried over.
    popup.showMonth(2024, 9);  // 1 September 2024 is a Sunday
    cells = popup.cells();
    EXPECT_EQ(cells[6], 1);
    EXPECT_EQ(cells[35], 30);
    EXPECT_EQ(cells[36], 0);
    EXPECT_EQ(selectedDate(popup), (CivilDate{2024, 9, 15}));
}

TEST(CalendarPopup, KeysMoveByDayWeekMonthAndYear)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        CivilDate from, to;
    };
    // Day and week steps count real days: 5 March 2024 less 7 is 27 February, as that February has
    // 29. Month and year steps keep the day number and cut it to the month's length, so 29
    // February 2024 plus a year is 28 February 2025. The last two rows enter the outermost years
    // without a message.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, {2024, 3, 1}, {2024, 2, 29}},
        {Qt::Key_Right, Qt::NoModifier, {2023, 12, 31}, {2024, 1, 1}},
        {Qt::Key_Up, Qt::NoModifier, {2024, 3, 5}, {2024, 2, 27}},
        {Qt::Key_Down, Qt::NoModifier, {2024, 2, 27}, {2024, 3, 5}},
        {Qt::Key_PageDown, Qt::NoModifier, {2024, 1, 31}, {2024, 2, 29}},  // the month is shorter
        {Qt::Key_PageUp, Qt::NoModifier, {2024, 1, 15}, {2023, 12, 15}},
        {Qt::Key_PageDown, Qt::ControlModifier, {2024, 2, 29}, {2025, 2, 28}},
        {Qt::Key_PageUp, Qt::ControlModifier, {2024, 5, 10}, {2023, 5, 10}},
        {Qt::Key_Home, Qt::NoModifier, {1990, 5, 10}, {2024, 3, 15}},
        {Qt::Key_PageDown, Qt::NoModifier, {2098, 12, 1}, {2099, 1, 1}},
        {Qt::Key_PageUp, Qt::NoModifier, {1802, 1, 1}, {1801, 12, 1}},
    };
    ScriptedMessageService messages;
    for (const Case& c : cases) {
        CalendarPopup popup = popupOn(c.from.year, c.from.month, c.from.day);
        EXPECT_TRUE(popup.pressKey(c.key, c.modifiers));
        EXPECT_EQ(selectedDate(popup), c.to) << c.key << " from " << c.from.year << "-" << c.from.month;
        EXPECT_FALSE(popup.finished());
    }
    EXPECT_TRUE(messages.shown().empty());
    CalendarPopup popup = popupOn(2024, 3, 15);
    // False tells the caller that the popup did not use the key.
    EXPECT_FALSE(popup.pressKey(Qt::Key_A));
}

TEST(CalendarPopup, KeepsItsYearsWithin1801And2099)
{
    struct Case {
        CivilDate from;
        std::function<void(CalendarPopup&)> move;
        CivilDate to;
        const char* limit;
    };
    // A move past a limit lands on the limit itself and does not stay put: 5 January 1801 less a
    // week would be 29 December 1800 and becomes 1 January 1801. Month and year moves give up the
    // day number too, so 10 December 2099 plus a month ends on the 31st. Month 13 of 2099 counts
    // as past the end.
    const Case cases[] = {
        {{1801, 1, 1}, [](CalendarPopup& p) { p.pressKey(Qt::Key_Left); }, {1801, 1, 1}, "dates before the year 1801"},
        {{1801, 1, 5}, [](CalendarPopup& p) { p.pressKey(Qt::Key_Up); }, {1801, 1, 1}, "dates before the year 1801"},
        {{1801, 6, 20}, [](CalendarPopup& p) { p.pressKey(Qt::Key_PageUp, Qt::ControlModifier); }, {1801, 1, 1},
         "dates before the year 1801"},
        {{1801, 6, 20}, [](CalendarPopup& p) { p.showMonth(1800, 6); }, {1801, 1, 1}, "dates before the year 1801"},
        {{2099, 12, 31}, [](CalendarPopup& p) { p.pressKey(Qt::Key_Right); }, {2099, 12, 31},
         "dates after the year 2099"},
        {{2099, 12, 10}, [](CalendarPopup& p) { p.pressKey(Qt::Key_PageDown); }, {2099, 12, 31},
         "dates after the year 2099"},
        {{2099, 3, 10}, [](CalendarPopup& p) { p.showMonth(2099, 13); }, {2099, 12, 31}, "dates after the year 2099"},
    };
    for (const Case& c : cases) {
        // A fresh service for each case, so the count of one message below belongs to this move
        // alone.
        ScriptedMessageService messages;
        CalendarPopup popup = popupOn(c.from.year, c.from.month, c.from.day);
        c.move(popup);
        EXPECT_EQ(selectedDate(popup), c.to) << c.limit;
        ASSERT_EQ(messages.shown().size(), 1u) << c.limit;
        const Message shown = messages.shown().front();
        EXPECT_EQ(shown.title, "Date Out Of Range");
        EXPECT_EQ(shown.text, QStringLiteral("You cannot use the calendar for|") + QString::fromLatin1(c.limit));
        EXPECT_EQ(shown.icon, MessageIcon::Information);
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
    }
}

TEST(CalendarPopup, ChoosingOrCancellingEndsIt)
{
    CalendarPopup byEnter(u" 7.02.2023", Picture::parse(u"@d6."), kToday);
    byEnter.pressKey(Qt::Key_Right);
    EXPECT_TRUE(byEnter.pressKey(Qt::Key_Return));
    EXPECT_TRUE(byEnter.finished());
    EXPECT_EQ(byEnter.result(), " 8.02.2023");  // in the field's own picture
    // Once finished, the popup refuses keys and its result stays as it was.
    EXPECT_FALSE(byEnter.pressKey(Qt::Key_Right));
    EXPECT_EQ(byEnter.result(), " 8.02.2023");

    // The field's picture cannot write a date here, so the result comes out as dd.mm.yyyy. The
    // unreadable text starts the popup on today's month, March 2024.
    CalendarPopup byClick(u"Ljubljana", Picture::parse(u"@s20"), kToday);
    byClick.clickCell(0);  // blank: March 2024 starts on a Friday
    EXPECT_FALSE(byClick.finished());
    // One click both selects the day and ends the popup; cell 34 is the 31st.
    byClick.clickCell(34);
    EXPECT_TRUE(byClick.finished());
    EXPECT_EQ(byClick.result(), "31.03.2024");

    CalendarPopup cancelled = popupOn(2024, 3, 15);
    cancelled.pressKey(Qt::Key_PageDown);
    EXPECT_TRUE(cancelled.pressKey(Qt::Key_Escape));
    EXPECT_TRUE(cancelled.finished());
    // The selection had already moved to 15 April, yet cancelling yields an empty text, which is
    // how a caller tells it from a choice.
    EXPECT_EQ(cancelled.result(), "");
}

TEST(CalendarPopupDialog, OpensForItsWindowAndHandsBackTheChosenDate)
{
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    auto* field = new QLineEdit(QStringLiteral("15.03.2024"));
    QMdiSubWindow* form = area->addSubWindow(field);
    // A second child window, there to show that opening the calendar disables only the caller's
    // window and not the whole frame.
    QMdiSubWindow* other = area->addSubWindow(new QLineEdit);
    frame.show();

    std::optional<QString> result;
    // The call returns while the dialog is still open; the answer arrives later through the
    // callback.
    openCalendarPopup(field, field->text(), kDayMonthYear, [&result](const QString& text) { result = text; });
    auto* dialog = frame.findChild<CalendarPopupDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Koledar");
    EXPECT_FALSE(form->isEnabled());  // only the calling window waits
    EXPECT_TRUE(other->isEnabled());

    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(dialog, &pageDown);
    // Looked up after Page Down, so the button found belongs to April's grid.
    QPushButton* twentieth = nullptr;
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "20")
            twentieth = button;
    ASSERT_NE(twentieth, nullptr);
    twentieth->click();
    // The click delivers the answer before it returns, so no event loop has to run first.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "20.04.2024");
    EXPECT_TRUE(form->isEnabled());

    // Escape hands back an empty text.
    result.reset();
    openCalendarPopup(field, field->text(), kDayMonthYear, [&result](const QString& text) { result = text; });
    // Deferred deletes wait for an event loop, which this test does not run. Without this flush
    // findChild could return the finished first dialog instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the first dialog goes
    dialog = frame.findChild<CalendarPopupDialog*>();
    ASSERT_NE(dialog, nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    // Cancelling calls the callback as well; the optional tells an empty answer from no call at
    // all.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "");
}

}  // namespace test_calendarpopup
