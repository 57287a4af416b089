/*
 * Checks the conversions between calendar dates and day numbers, and between times of day and
 * clock values, in both directions. Fixed tables give the known answers, a walk over three
 * centuries checks that days follow one another, and QDate and QTime serve as a second opinion. A
 * clock value counts hundredths of a second from midnight, starting at 1. Input outside the valid
 * range has to end as kNoDate, kNoTime, an empty optional or an invalid Qt value, never as a
 * neighbouring valid date or time.
 */
#include "platform/core/dates.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

namespace test_dates {

using namespace platform;

struct KnownDay {
    CivilDate date;
    // 28 December 1800 is day 0, so 29, 30 and 31 December are days 1 to 3 and 1 January 1801 is
    // day 4.
    DayNumber day;
    int weekday;  // 0 Sunday
};

// Day numbers counted independently (days since 28 December 1800).
const KnownDay kKnownDays[] = {
    {{1801, 1, 1}, 4, 4},        // the first valid day, a Thursday
    {{1801, 12, 31}, 368, 4},
    {{1900, 2, 28}, 36221, 3},
    {{1900, 3, 1}, 36222, 4},    // 1900 has no 29 February
    {{2000, 2, 29}, 72746, 2},
    {{2000, 3, 1}, 72747, 3},
    {{2024, 2, 29}, 81512, 4},
    {{2024, 12, 31}, 81818, 2},
    {{2099, 12, 31}, 109211, 4},
    {{9999, 12, 31}, kLastDay, 5},
};

TEST(DayNumbers, KnownDaysConvertBothWaysWithTheirWeekday)
{
    for (const auto& k : kKnownDays) {
        SCOPED_TRACE(testing::Message() << k.date.year << "-" << k.date.month << "-" << k.date.day);
        EXPECT_EQ(dayFromCivil(k.date), k.day);
        // Stops here on an empty result, because the next line dereferences it.
        ASSERT_TRUE(civilFromDay(k.day).has_value());
        EXPECT_EQ(*civilFromDay(k.day), k.date);
        EXPECT_EQ(weekday(k.day), k.weekday);
        EXPECT_EQ(yearOf(k.day), k.date.year);
        EXPECT_EQ(monthOf(k.day), k.date.month);
        EXPECT_EQ(dayOf(k.day), k.date.day);
        EXPECT_EQ(dayFromQDate(QDate(k.date.year, k.date.month, k.date.day)), k.day);
        EXPECT_EQ(qdateFromDay(k.day), QDate(k.date.year, k.date.month, k.date.day));
    }
}

TEST(DayNumbers, EveryDayFrom1801To2100RoundTripsAndFollowsTheDayBefore)
{
    const DayNumber last = dayFromCivil(2100, 12, 31);
    // The walk compares each day with the one before, so it starts from the first valid day and
    // the loop from the second.
    CivilDate previous = *civilFromDay(kFirstDay);
    // The span covers each kind of century year: 1900 and 2100 have no leap day, 2000 has one. The
    // checks inside are ASSERTs, so a fault stops at its first day instead of being reported for
    // some hundred thousand more.
    for (DayNumber day = kFirstDay + 1; day <= last; ++day) {
        const auto d = civilFromDay(day);
        ASSERT_TRUE(d.has_value()) << day;
        ASSERT_EQ(dayFromCivil(*d), day);
        const bool nextDay = d->year == previous.year && d->month == previous.month && d->day == previous.day + 1;
        // A new month may begin only after the full length of the old one: 1 March 1900 is
        // accepted after 28 February, as daysInMonth(1900, 2) is 28. The second half lets the
        // month go up by one, or back to 1 with the next year.
        const bool nextMonth = d->day == 1 && previous.day == daysInMonth(previous.year, previous.month) &&
                               (d->month == previous.month + 1 || (d->month == 1 && d->year == previous.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << day;
        previous = *d;
    }
}

TEST(DayNumbers, LeapYearsAndMonthLengths)
{
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_FALSE(isLeapYear(2023));
    EXPECT_EQ(daysInMonth(1900, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(daysInMonth(2024, 2), 29);
    EXPECT_EQ(daysInMonth(2024, 4), 30);
    EXPECT_EQ(daysInMonth(2024, 12), 31);
    // A month outside 1 to 12 has length 0, so no day number can be valid in it.
    EXPECT_EQ(daysInMonth(2024, 0), 0);
    EXPECT_EQ(daysInMonth(2024, 13), 0);
}

TEST(DayNumbers, ImpossibleDatesGiveNoDate)
{
    // Besides days and months that do not exist, the list holds two real dates just outside the
    // range: the day before 1 January 1801 and the day after 31 December 9999.
    const CivilDate impossible[] = {
        {1900, 2, 29}, {2023, 2, 29}, {2024, 2, 30}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
        {2024, 1, 0},  {2024, 1, 32}, {2024, -1, 1}, {2024, 1, 300}, {1800, 12, 31}, {10000, 1, 1},
        {0, 0, 0},
    };
    for (const auto& d : impossible)
        EXPECT_EQ(dayFromCivil(d), kNoDate) << d.year << "-" << d.month << "-" << d.day;
}

TEST(DayNumbers, DayNumbersOutsideTheRangeHaveNoCalendarDate)
{
    // Days 1 and 3 do lie after the starting point of the count, but before 1801, so they have no
    // date either. Functions that return a day number pass the fault on as kNoDate, so a chain of
    // calls keeps it.
    for (DayNumber day : {kNoDate, 1, 3, -1, kLastDay + 1}) {
        EXPECT_FALSE(civilFromDay(day).has_value()) << day;
        EXPECT_EQ(yearOf(day), 0) << day;
        EXPECT_FALSE(qdateFromDay(day).isValid()) << day;
        EXPECT_EQ(lastDayOfMonth(day), kNoDate) << day;
        EXPECT_EQ(firstDayOfMonth(day), kNoDate) << day;
        EXPECT_EQ(addMonths(day, 1), kNoDate) << day;
    }
    EXPECT_EQ(dayFromQDate(QDate()), kNoDate);
    EXPECT_EQ(dayFromQDate(QDate(1800, 12, 31)), kNoDate);
    EXPECT_EQ(dayFromQDate(QDate(10000, 1, 1)), kNoDate);
}

TEST(DayNumbers, WeekdayIsTheDayNumberModuloSeven)
{
    EXPECT_EQ(weekday(dayFromCivil(2024, 3, 10)), 0);  // Sunday
    EXPECT_EQ(weekday(dayFromCivil(2024, 3, 16)), 6);  // Saturday
    for (DayNumber day = 81000; day < 81014; ++day)
        EXPECT_EQ(weekday(day), day % 7);
    // Qt numbers Monday 1 to Sunday 7; modulo 7 turns its Sunday into the 0 used here and leaves
    // the other days alone.
    EXPECT_EQ(weekday(dayFromCivil(2024, 3, 11)), qdateFromDay(dayFromCivil(2024, 3, 11)).dayOfWeek() % 7);
}

TEST(DayNumbers, AddMonthsClampsToTheEndOfTheTargetMonth)
{
    struct Case {
        CivilDate from;
        int months;
        CivilDate to;
    };
    // The day is kept where the target month has it and otherwise lowered to that month's last
    // day: 29 February 2024 plus 12 months is 28 February 2025, but plus 48 it is 29 February
    // 2028. Negative counts cross years too: January 2024 minus 13 months is December 2022.
    const Case cases[] = {
        {{2024, 1, 31}, 1, {2024, 2, 29}},
        {{2023, 1, 31}, 1, {2023, 2, 28}},
        {{1900, 1, 31}, 1, {1900, 2, 28}},
        {{2000, 1, 31}, 1, {2000, 2, 29}},
        {{2024, 3, 31}, -1, {2024, 2, 29}},
        {{2024, 5, 31}, 1, {2024, 6, 30}},
        {{2024, 2, 29}, 12, {2025, 2, 28}},
        {{2024, 2, 29}, 48, {2028, 2, 29}},
        {{2024, 11, 15}, 2, {2025, 1, 15}},
        {{2024, 1, 15}, -1, {2023, 12, 15}},
        {{2024, 1, 15}, -13, {2022, 12, 15}},
        {{2024, 8, 31}, 0, {2024, 8, 31}},
        {{1801, 1, 31}, 1, {1801, 2, 28}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(civilFromDay(addMonths(dayFromCivil(c.from), c.months)), c.to)
            << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.months;

    // A step out of the valid range gives no date; it is not clamped to the first or last valid
    // day.
    EXPECT_EQ(addMonths(dayFromCivil(1801, 1, 15), -1), kNoDate);
    EXPECT_EQ(addMonths(dayFromCivil(9999, 12, 1), 1), kNoDate);
}

TEST(DayNumbers, FirstAndLastDayOfMonth)
{
    const DayNumber day = dayFromCivil(2024, 2, 10);
    EXPECT_EQ(firstDayOfMonth(day), dayFromCivil(2024, 2, 1));
    EXPECT_EQ(lastDayOfMonth(day), dayFromCivil(2024, 2, 29));
    EXPECT_EQ(lastDayOfMonth(dayFromCivil(1900, 2, 1)), dayFromCivil(1900, 2, 28));
    EXPECT_EQ(firstDayOfMonth(kFirstDay), kFirstDay);
    EXPECT_EQ(lastDayOfMonth(kLastDay), kLastDay);
}

TEST(DayNumbers, TodayIsTheWorkstationDate)
{
    // The date is read on both sides of the call, since midnight may pass in between; today() must
    // match one of the two.
    const QDate before = QDate::currentDate();
    const DayNumber day = today();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(qdateFromDay(day) == before || qdateFromDay(day) == after);
}

TEST(ClockValues, PartsConvertBothWays)
{
    struct Case {
        ClockTime time;
        ClockValue clock;
    };
    // For example 14:30 is 52200 seconds, so 5220000 hundredths, plus 1 gives 5220001. The added 1
    // makes midnight itself 1.
    const Case cases[] = {
        {{0, 0, 0, 0}, 1},
        {{0, 0, 0, 99}, 100},
        {{0, 0, 1, 0}, 101},
        {{0, 1, 0, 0}, 6001},
        {{1, 0, 0, 0}, 360001},
        {{14, 30, 0, 0}, 5220001},
        {{23, 59, 59, 99}, kLastClock},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clockFromTime(c.time), c.clock);
        EXPECT_EQ(timeFromClock(c.clock), c.time) << c.clock;
        EXPECT_EQ(clockFromQTime(qtimeFromClock(c.clock)), c.clock);
    }
    EXPECT_EQ(qtimeFromClock(5220001), QTime(14, 30));
    // Milliseconds are cut to hundredths, not rounded: 678 ms gives 67, where rounding would give
    // 68.
    EXPECT_EQ(clockFromQTime(QTime(14, 30, 15, 678)), clockFromTime(14, 30, 15, 67));
}

TEST(ClockValues, OutOfRangePartsAndValuesAreNoTime)
{
    // Each entry has one part just outside its range. Nothing is carried over: 100 hundredths is
    // no time, not one second.
    const ClockTime bad[] = {{24, 0, 0, 0}, {-1, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 100}, {0, 0, 0, -1}};
    for (const auto& t : bad)
        EXPECT_EQ(clockFromTime(t), kNoTime) << t.hour << ":" << t.minute << ":" << t.second << "." << t.hundredths;
    for (ClockValue c : {kNoTime, -5, kLastClock + 1}) {
        EXPECT_FALSE(timeFromClock(c).has_value()) << c;
        EXPECT_FALSE(qtimeFromClock(c).isValid()) << c;
    }
    EXPECT_EQ(clockFromQTime(QTime()), kNoTime);
}

TEST(ClockValues, ClockNowIsTheWorkstationTime)
{
    const ClockValue before = clockFromQTime(QTime::currentTime());
    const ClockValue now = clockNow();
    const ClockValue after = clockFromQTime(QTime::currentTime());
    // Around midnight the clock starts again from 1.
    EXPECT_TRUE((now >= before && now <= after) || after < before);
}

}  // namespace test_dates
