#pragma once
// Day numbers and clock values of the old runtime, as every data file and
// settings file stores them.
//
// A day number counts days since 28 December 1800: 1 January 1801 is day 4,
// 0 means "no date". Valid dates run from 1 January 1801 to 31 December 9999.
// A clock value is hundredths of a second since midnight plus one: 1 is
// 00:00:00.00, 8640000 is 23:59:59.99, 0 means "no time".

#include <cstdint>
#include <optional>

class QDate;
class QTime;

namespace platform {

using DayNumber = std::int32_t;
using ClockValue = std::int32_t;

struct CivilDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct ClockTime {
    int hour = 0, minute = 0, second = 0, hundredths = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

constexpr DayNumber kNoDate = 0;
constexpr ClockValue kNoTime = 0;
constexpr DayNumber kFirstDay = 4;        // 1 January 1801
constexpr DayNumber kLastDay = 2994626;   // 31 December 9999
constexpr ClockValue kLastClock = 8640000;  // 23:59:59.99

bool isLeapYear(int year);
// 0 for a month outside 1..12.
int daysInMonth(int year, int month);

// 0 for an impossible date (31 February, year before 1801 or after 9999, ...).
DayNumber dayFromCivil(int year, int month, int day);
DayNumber dayFromCivil(const CivilDate& d);
// Nothing for day numbers below kFirstDay (0 included) or past kLastDay.
std::optional<CivilDate> civilFromDay(DayNumber day);

int yearOf(DayNumber day);   // 0 for no date (and for any invalid day number)
int monthOf(DayNumber day);
int dayOf(DayNumber day);
// 0 Sunday .. 6 Saturday, as the runtime numbers weekdays (day number modulo 7).
int weekday(DayNumber day);

// The same day `months` months later (or earlier); a day past the end of the
// target month becomes its last day (31 January + 1 month = 28/29 February).
// No date, or a result outside the valid range, gives 0.
DayNumber addMonths(DayNumber day, int months);
DayNumber lastDayOfMonth(DayNumber day);   // 0 for no date
DayNumber firstDayOfMonth(DayNumber day);  // 0 for no date

// The workstation's local date and time.
DayNumber today();
ClockValue clockNow();

// 0 for out-of-range parts.
ClockValue clockFromTime(int hour, int minute, int second = 0, int hundredths = 0);
ClockValue clockFromTime(const ClockTime& t);
// Nothing for 0 and for values outside 1..kLastClock.
std::optional<ClockTime> timeFromClock(ClockValue clock);

// Bridges to Qt; an invalid QDate/QTime maps to 0 and back, and so does a
// QDate outside the valid range.
DayNumber dayFromQDate(const QDate& d);
QDate qdateFromDay(DayNumber day);
ClockValue clockFromQTime(const QTime& t);  // milliseconds are cut to hundredths
QTime qtimeFromClock(ClockValue clock);

}  // namespace platform
