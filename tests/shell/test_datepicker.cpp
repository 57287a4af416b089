// The month calendar: its state driven headless, and its dialog opened offscreen.

#include "shell/datepicker.h"

#include "platform/services/messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace test_datepicker {

using namespace platform;
using shell::IzbiraDatuma;

// Checks the month calendar first as a bare state object, through keys, cell clicks and the
// setters behind the spins, then through the dialog that wraps it. Most tests pass both the start
// day and "today", so that their results do not depend on the clock. The calendar lays a month out
// in 37 cells starting on Sunday, and a choice or an escape finishes it and settles its result.
// The dialog hands that result to a callback. kNoDate means "no date" both on the way in and on
// the way out.
const DayNumber kToday = dayFromCivil(2024, 3, 15);  // a Friday

// Blank cells hold 0, so counting the others gives the length of the month whatever weekday it
// starts on.
int daysShown(const IzbiraDatuma& calendar)
{
    const auto& cells = calendar.cells();
    return int(std::count_if(cells.begin(), cells.end(), [](int day) { return day != 0; }));
}

TEST(IzbiraDatuma, OpensOnTodayWithTodayMarked)
{
    const IzbiraDatuma calendar(kNoDate, kToday);
    EXPECT_EQ(calendar.title(), "March 2024");
    // 1 March 2024 is a Friday: five blank cells from Sunday.
    EXPECT_EQ(calendar.cells()[4], 0);
    // A day sits at cell blanks + day - 1. With five blanks the 1st is in cell 5, the 15th in cell
    // 19 and the 31st in cell 35, which leaves cell 36 blank.
    EXPECT_EQ(calendar.cells()[5], 1);
    EXPECT_EQ(calendar.cells()[35], 31);
    EXPECT_EQ(calendar.cells()[36], 0);
    EXPECT_EQ(calendar.markedCell(), 19);
    EXPECT_EQ(calendar.cells()[19], 15);

    // Without a second argument the calendar takes today from the clock.
    const IzbiraDatuma onTheClock(kNoDate);
    EXPECT_EQ(onTheClock.month(), monthOf(today()));
    EXPECT_EQ(onTheClock.cells()[onTheClock.markedCell()], dayOf(today()));
}

TEST(IzbiraDatuma, DaysOfTheMonth)
{
    struct Case {
        int year, month, days;
    };
    // 1900 divides by 100 but not by 400, so its February has 28 days, while 2000 divides by 400
    // and gets 29.
    const Case cases[] = {{2000, 2, 29}, {2024, 2, 29}, {1900, 2, 28}, {2023, 2, 28},
                          {2024, 4, 30}, {2024, 9, 30}, {2024, 12, 31}, {1801, 1, 31}};
    for (const Case& c : cases) {
        const IzbiraDatuma calendar(dayFromCivil(c.year, c.month, 1), kToday);
        EXPECT_EQ(daysShown(calendar), c.days) << c.year << "-" << c.month;
    }

    // March 2025 starts on a Saturday: its 31 days need all 37 cells.
    const IzbiraDatuma march(dayFromCivil(2025, 3, 10), kToday);
    EXPECT_EQ(march.cells()[5], 0);
    EXPECT_EQ(march.cells()[6], 1);
    EXPECT_EQ(march.cells()[36], 31);
}

TEST(IzbiraDatuma, BrowsingMonthsAndYears)
{
    ScriptedMessageService messages;
    IzbiraDatuma calendar(dayFromCivil(2024, 1, 31), kToday);
    EXPECT_TRUE(calendar.pressKey(Qt::Key_Right));
    EXPECT_EQ(calendar.title(), "February 2024");
    EXPECT_EQ(calendar.markedCell(), -1);  // February has no 31st
    // The wanted day stays 31 while February is shown and is not cut to 29, so the mark returns in
    // March.
    EXPECT_TRUE(calendar.pressKey(Qt::Key_Down));
    EXPECT_EQ(calendar.title(), "March 2024");
    EXPECT_EQ(calendar.cells()[calendar.markedCell()], 31);
    calendar.pressKey(Qt::Key_Left);
    calendar.pressKey(Qt::Key_Up);
    EXPECT_EQ(calendar.title(), "January 2024");
    calendar.pressKey(Qt::Key_Up);
    EXPECT_EQ(calendar.title(), "December 2023");
    calendar.pressKey(Qt::Key_PageDown);
    calendar.pressKey(Qt::Key_PageDown);
    EXPECT_EQ(calendar.title(), "December 2025");
    calendar.pressKey(Qt::Key_PageUp);
    EXPECT_EQ(calendar.title(), "December 2024");

    // The spins: a month past either end steps into the year around.
    calendar.setMonth(13);
    EXPECT_EQ(calendar.title(), "January 2025");
    // Month 0 is the one before January, so from January 2025 it leads to December 2024.
    calendar.setMonth(0);
    EXPECT_EQ(calendar.title(), "December 2024");
    calendar.setMonth(6);
    calendar.setYear(1999);
    EXPECT_EQ(calendar.title(), "June 1999");
    // The return value tells whether the calendar used the key; Home is not one of its keys.
    EXPECT_FALSE(calendar.pressKey(Qt::Key_Home));
    EXPECT_FALSE(calendar.finished());
    EXPECT_TRUE(messages.shown().empty());
}

TEST(IzbiraDatuma, YearsStayWithin1801And2099)
{
    struct Case {
        CivilDate start;
        std::function<void(IzbiraDatuma&)> move;
        const char* title;
        const char* limit;
    };
    // A refused year leaves the year as it was and shows one message. In the last case the month
    // still wraps: Right from December 2099 ends on January 2099.
    const Case cases[] = {
        {{1801, 1, 10}, [](IzbiraDatuma& c) { c.pressKey(Qt::Key_PageUp); }, "January 1801",
         "dates before the year 1801"},
        {{1801, 5, 10}, [](IzbiraDatuma& c) { c.setYear(1800); }, "May 1801", "dates before the year 1801"},
        {{2099, 7, 10}, [](IzbiraDatuma& c) { c.pressKey(Qt::Key_PageDown); }, "July 2099",
         "dates after the year 2099"},
        {{2099, 12, 10}, [](IzbiraDatuma& c) { c.pressKey(Qt::Key_Right); }, "January 2099",
         "dates after the year 2099"},
    };
    for (const Case& c : cases) {
        // A new service for each case, so that the single message counted below belongs to this
        // case.
        ScriptedMessageService messages;
        IzbiraDatuma calendar(dayFromCivil(c.start), kToday);
        c.move(calendar);
        EXPECT_EQ(calendar.title(), c.title);
        ASSERT_EQ(messages.shown().size(), 1u) << c.title;
        const Message shown = messages.shown().front();
        EXPECT_EQ(shown.title, "Date Out Of Range");
        EXPECT_EQ(shown.text, QStringLiteral("You cannot use the calendar for|") + QString::fromLatin1(c.limit));
        EXPECT_EQ(shown.icon, MessageIcon::Information);
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
    }
}

TEST(IzbiraDatuma, WhatItReturns)
{
    const DayNumber start = dayFromCivil(2024, 1, 31);

    IzbiraDatuma escaped(start, kToday);
    escaped.pressKey(Qt::Key_Right);
    escaped.pressKey(Qt::Key_PageDown);
    // Escape counts as a used key and finishes the calendar with the day it was opened on,
    // although February 2025 is on show by then.
    EXPECT_TRUE(escaped.pressKey(Qt::Key_Escape));
    EXPECT_TRUE(escaped.finished());
    EXPECT_EQ(escaped.result(), start);  // unchanged by the browsing
    // Once finished, the calendar takes no more keys, so its result stays settled.
    EXPECT_FALSE(escaped.pressKey(Qt::Key_Right));

    IzbiraDatuma rightClicked(kNoDate, kToday);
    rightClicked.rightClick();
    EXPECT_EQ(rightClicked.result(), kToday);  // opened without a date: today

    IzbiraDatuma clicked(start, kToday);
    clicked.pressKey(Qt::Key_Right);  // February 2024 starts on a Thursday
    // Thursday leaves four blanks, cells 0 to 3. Cell 3 is the last of them, and cell 4 + 28 holds
    // the 29th.
    clicked.clickCell(3);
    EXPECT_FALSE(clicked.finished());  // a blank cell
    clicked.clickCell(4 + 28);
    EXPECT_TRUE(clicked.finished());
    EXPECT_EQ(clicked.result(), dayFromCivil(2024, 2, 29));

    // The start day comes back only through Escape or a right click; an unfinished calendar gives
    // kNoDate even when opened on a date.
    const IzbiraDatuma open(start, kToday);  // closed in another way
    EXPECT_EQ(open.result(), kNoDate);
}

TEST(IzbiraDatumaDialog, OpensForItsWindowAndHandsBackTheClickedDay)
{
    QWidget window;
    window.show();
    std::optional<DayNumber> result;
    const auto open = [&] {
        result.reset();
        shell::openIzbiraDatuma(&window, dayFromCivil(2024, 3, 15), [&result](DayNumber day) { result = day; });
        // A closed dialog remains a child of the window until its deferred delete is processed.
        // Without this call findChild could return the earlier dialog instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // an earlier dialog goes
        auto* dialog = window.findChild<shell::IzbiraDatumaDialog*>();
        // An ASSERT cannot be used in a lambda that returns a value, so the callers check the
        // pointer themselves.
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    };

    auto* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "March 2024");
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The calendar's keys work in the year spin too.
    auto* yearSpin = dialog->findChildren<QSpinBox*>().last();
    // Sent to the spin and not to the dialog. A QSpinBox left to itself would step down by ten on
    // Page Down, so 2025 shows that the calendar got the key first.
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(yearSpin, &pageDown);
    EXPECT_EQ(dialog->windowTitle(), "March 2025");
    EXPECT_EQ(yearSpin->value(), 2025);
    // The other direction: a value set in the spin has to reach the calendar, which the title then
    // shows.
    yearSpin->setValue(2026);
    EXPECT_EQ(dialog->windowTitle(), "March 2026");
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "20")
            button->click();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, dayFromCivil(2026, 3, 20));

    // Closed without a choice: 0.
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Closing still runs the callback, so the caller hears of it and gets kNoDate instead of the
    // start day.
    dialog->close();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, kNoDate);
}

}  // namespace test_datepicker
