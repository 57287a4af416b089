/*
 * Converts between day numbers and calendar dates and between clock values and times of day, with
 * std::chrono doing the calendar arithmetic. A day number is taken apart by civilFromDay and a
 * date is put together by dayFromCivil, so range checks sit in these two and the month functions
 * build on them. Bad input comes back as 0 or an empty optional. The one piece of shared state is
 * the day that today keeps between calls.
 */
#include "platform/core/dates.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

#include <QDate>
#include <QTime>

namespace platform {

namespace {

namespace chr = std::chrono;

// Day 0 itself. From 28 December 1800 to 1 January 1801 is four days, hence kFirstDay is 4; the
// asserts below tie both ends of the range to this epoch.
constexpr chr::sys_days kEpoch{chr::year{1800} / chr::December / 28};
constexpr int kFirstYear = 1801;
constexpr int kLastYear = 9999;

static_assert((chr::sys_days{chr::year{1801} / chr::January / 1} - kEpoch).count() == kFirstDay);
static_assert((chr::sys_days{chr::year{9999} / chr::December / 31} - kEpoch).count() == kLastDay);

constexpr int kHundredthsPerDay = 24 * 60 * 60 * 100;
static_assert(kHundredthsPerDay == kLastClock);

bool isValidDay(DayNumber day) { return day >= kFirstDay && day <= kLastDay; }

}  // namespace

bool isLeapYear(int year) { return chr::year{year}.is_leap(); }

int daysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    const auto last = chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::last;
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

DayNumber dayFromCivil(int year, int month, int day)
{
    // A month outside 1..12 is refused here too: daysInMonth gives 0 for it, and any day from 1 up
    // is past that.
    if (year < kFirstYear || year > kLastYear || day < 1 || day > daysInMonth(year, month))
        return kNoDate;
    const chr::year_month_day ymd{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                                  chr::day{static_cast<unsigned>(day)}};
    return static_cast<DayNumber>((chr::sys_days{ymd} - kEpoch).count());
}

DayNumber dayFromCivil(const CivilDate& d) { return dayFromCivil(d.year, d.month, d.day); }

std::optional<CivilDate> civilFromDay(DayNumber day)
{
    if (!isValidDay(day))
        return std::nullopt;
    const chr::year_month_day ymd{kEpoch + chr::days{day}};
    return CivilDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int yearOf(DayNumber day) { return civilFromDay(day).value_or(CivilDate{}).year; }
int monthOf(DayNumber day) { return civilFromDay(day).value_or(CivilDate{}).month; }
int dayOf(DayNumber day) { return civilFromDay(day).value_or(CivilDate{}).day; }

// C++ remainders take the sign of the dividend; adding 7 brings them back into 0..6, so -1 gives
// 6.
int weekday(DayNumber day) { return (day % 7 + 7) % 7; }

DayNumber addMonths(DayNumber day, int months)
{
    const auto d = civilFromDay(day);
    if (!d)
        return kNoDate;
    // Month index counted from January of year 0; floor division keeps it right for
    // results before the start month as well.
    const long long index = static_cast<long long>(d->year) * 12 + (d->month - 1) + months;
    const long long year = index >= 0 ? index / 12 : (index - 11) / 12;
    if (year < kFirstYear || year > kLastYear)
        return kNoDate;
    // 31 March 2023 less one month: index 24277, year 2023, 24277 - 24276 + 1 = month 2, and the
    // day is then held to 28.
    const int month = static_cast<int>(index - year * 12) + 1;
    const int y = static_cast<int>(year);
    return dayFromCivil(y, month, std::min(d->day, daysInMonth(y, month)));
}

DayNumber lastDayOfMonth(DayNumber day)
{
    const auto d = civilFromDay(day);
    return d ? dayFromCivil(d->year, d->month, daysInMonth(d->year, d->month)) : kNoDate;
}

DayNumber firstDayOfMonth(DayNumber day)
{
    const auto d = civilFromDay(day);
    // Cannot fall below the valid range, because the range starts on the first of a month.
    return d ? day - (d->day - 1) : kNoDate;
}

DayNumber today()
{
    // Asking the system for the local date reads its time zone each time, and files are
    // opened by the dozen a second, each wanting the day: the day is kept for the second
    // it was asked in.
    static std::atomic<std::uint64_t> kept{0};  // second << 24 | day number
    const auto second = std::uint64_t(std::time(nullptr));
    // Relaxed order is enough: second and day travel in one value, so a reader sees a matching
    // pair, and a thread that loses the race merely asks the system again.
    const std::uint64_t k = kept.load(std::memory_order_relaxed);
    if (k != 0 && k >> 24 == second)
        return DayNumber(k & 0xFFFFFF);
    const DayNumber day = dayFromQDate(QDate::currentDate());
    // The day must fit the low 24 bits or it would spill into the second; kLastDay is well below
    // that limit.
    if (day > 0 && day < 0xFFFFFF)
        kept.store(second << 24 | std::uint64_t(day), std::memory_order_relaxed);
    return day;
}

ClockValue clockNow() { return clockFromQTime(QTime::currentTime()); }

ClockValue clockFromTime(int hour, int minute, int second, int hundredths)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        hundredths < 0 || hundredths > 99)
        return kNoTime;
    // The added one keeps midnight apart from kNoTime: 00:00 gives 1 and 12:30 gives 4500001.
    return ((hour * 60 + minute) * 60 + second) * 100 + hundredths + 1;
}

ClockValue clockFromTime(const ClockTime& t) { return clockFromTime(t.hour, t.minute, t.second, t.hundredths); }

std::optional<ClockTime> timeFromClock(ClockValue clock)
{
    if (clock < 1 || clock > kLastClock)
        return std::nullopt;
    // The added one comes off before splitting: 4500001 becomes 4500000, which is 12 hours (of
    // 360000) and 750 minutes, 30 after the modulo.
    const int h = clock - 1;
    return ClockTime{h / 360000, h / 6000 % 60, h / 100 % 60, h % 100};
}

DayNumber dayFromQDate(const QDate& d)
{
    if (!d.isValid())
        return kNoDate;
    return dayFromCivil(d.year(), d.month(), d.day());
}

QDate qdateFromDay(DayNumber day)
{
    const auto d = civilFromDay(day);
    return d ? QDate(d->year, d->month, d->day) : QDate();
}

ClockValue clockFromQTime(const QTime& t)
{
    if (!t.isValid())
        return kNoTime;
    return clockFromTime(t.hour(), t.minute(), t.second(), t.msec() / 10);
}

QTime qtimeFromClock(ClockValue clock)
{
    const auto t = timeFromClock(clock);
    return t ? QTime(t->hour, t->minute, t->second, t->hundredths * 10) : QTime();
}

}  // namespace platform
