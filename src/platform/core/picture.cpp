/*
 * Turns numbers, dates, clock times and texts into the layouts that a short picture string
 * describes, and reads typed text back into values. Picture::parse fills the fields once; the
 * format overloads then choose a path by kind_ and convert between value types where the kind
 * needs it. Numbers are written from right to left by writeNumber, which deformatNumber also runs
 * to refuse a value the picture could not show. Dates and times walk a layout string for output,
 * and deformatDate takes the expected order of day, month and year from the same string.
 * Unreadable input gives nothing.
 */
#include "platform/core/picture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QDate>
#include <QLocale>

namespace platform {

namespace {

// Also the length of the buffers that writeNumber fills, so parseNumber must refuse larger sizes.
constexpr int kMaxSize = 100;  // widest number a picture may ask for
constexpr int kMaxPlaces = Decimal::kMaxScale;
// The fraction digits of whole numbers are taken from here. substr would silently give fewer zeros
// than places_ if this were too short, hence the assertion.
constexpr std::string_view kZeros = "000000000000000";
static_assert(kZeros.size() == kMaxPlaces);

// Date layouts, one element a character: D/O day/month first (blank-padded unless the
// picture asks for zeros), d/o zero-padded day/month, e day without padding, y/Y two- and
// four-digit year, M/F English short/full month name, L Slovenian month name, '/' the
// picture's separator; anything else as it stands.
constexpr std::array<std::string_view, 19> kDateLayouts = {
    "",       "O/d/y", "O/d/Y", "M e, Y", "F e, Y", "D/o/y", "D/o/Y", "D M y", "D M Y", "y/o/d",
    "Y/o/d",  "yod",   "Yod",   "O/y",    "O/Y",    "y/o",   "Y/o",   "e. o. Y", "e. L Y",
};
// Time layouts: H hour (blank-padded unless the picture asks for zeros), h hour without
// padding, m minutes, s seconds, A "AM"/"PM" with a 12-hour clock, ':' the separator.
constexpr std::array<std::string_view, 9> kTimeLayouts = {
    "", "H:m", "Hm", "H:mA", "H:m:s", "Hms", "H:m:sA", "h:m", "h:m:s",
};

constexpr std::array<std::string_view, 12> kEnglishMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};

// Built once, at first use, and shared by month output and month matching.
const QLocale& slovenian()
{
    static const QLocale locale(QLocale::Slovenian, QLocale::Slovenia);
    return locale;
}

int elementWidth(char element)
{
    switch (element) {
    case 'Y': return 4;
    case 'M': return 3;
    case 'F':
    case 'L': return 9;  // "September", "september"
    case 'D': case 'O': case 'd': case 'o': case 'e': case 'y':
    case 'H': case 'h': case 'm': case 's': case 'A': return 2;
    default: return 1;
    }
}

// Sums the widest form of each element, so names and unpadded days can come out shorter. Layout 4,
// "F e, Y", counts 9 + 1 + 2 + 1 + 1 + 4 = 18.
int layoutWidth(std::string_view layout)
{
    int width = 0;
    for (char c : layout)
        width += elementWidth(c);
    return width;
}

// 'd' day, 'm' month, 'y' year for an element of a date layout; 0 for the others.
char dateElement(char element)
{
    switch (element) {
    case 'D': case 'd': case 'e': return 'd';
    case 'O': case 'o': case 'M': case 'F': case 'L': return 'm';
    case 'y': case 'Y': return 'y';
    default: return 0;
    }
}

// Only ASCII digits count, which lets callers narrow the character to char.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads the number at `pos`; -1 when there is none.
int readNumber(QStringView text, qsizetype& pos)
{
    int n = -1;
    // The bound keeps n below 10000, so it cannot overflow. Digits left unread after that make the
    // picture invalid in the callers.
    while (pos < text.size() && isDigit(text[pos]) && n < 1000)
        n = (n < 0 ? 0 : n * 10) + text[pos++].digitValue();
    return n;
}

// value must be 0..99, or the first character would not be a digit. Below 10, pad takes the place
// of the tens.
void appendTwo(QString& out, int value, QChar pad)
{
    out += value < 10 ? pad : QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

// Runs of digits and of letters; every other character only separates.
struct Token {
    QStringView text;
    bool digits;
};

// The tokens are views into text and valid only as long as it is. No value means more than `most`
// runs; an empty list means none at all.
std::optional<std::vector<Token>> tokenize(QStringView text, int most)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool digit = isDigit(text[i]);
        if (!digit && !text[i].isLetter()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        // A run also ends where digits turn into letters, so "7:30pm" gives 7, 30 and pm without a
        // blank.
        while (j < text.size() && (digit ? isDigit(text[j]) : text[j].isLetter()))
            ++j;
        if (static_cast<int>(tokens.size()) == most)
            return std::nullopt;
        tokens.push_back({text.sliced(i, j - i), digit});
        i = j;
    }
    return tokens;
}

// 1..12 for an English or Slovenian month name or its first three letters or more.
int monthFromName(QStringView word)
{
    if (word.size() < 3)
        return 0;
    int found = 0;
    for (int m = 1; m <= 12; ++m) {
        const QString english = QString::fromLatin1(kEnglishMonths[m - 1]);
        const QString local = slovenian().standaloneMonthName(m, QLocale::LongFormat);
        if (english.startsWith(word, Qt::CaseInsensitive) || local.startsWith(word, Qt::CaseInsensitive)) {
            // "mar" fits both March and marec, which are the same month; a word that fits two
            // different months is refused.
            if (found && found != m)
                return 0;
            found = m;
        }
    }
    return found;
}

// Two-digit years fall within the hundred years that end twenty years from now.
int fullYear(int twoDigits)
{
    const int current = QDate::currentDate().year();
    int year = current / 100 * 100 + twoDigits;
    // In 2025, 45 stays 2045, while 46 would be 2046 and becomes 1946. The other branch matters
    // late in a century: in 2090, 05 gives 2005 and becomes 2105.
    if (year > current + 20)
        year -= 100;
    else if (year <= current - 80)
        year += 100;
    return year;
}

// The literal is optional in the input and compared without its outer blanks; one made only of
// blanks strips nothing. The result stays a view into text.
QStringView stripText(QStringView text, const QString& literal, bool atStart)
{
    const QStringView core = QStringView(literal).trimmed();
    if (core.isEmpty())
        return text;
    if (atStart && text.startsWith(core))
        return text.sliced(core.size()).trimmed();
    if (!atStart && text.endsWith(core))
        return text.chopped(core.size()).trimmed();
    return text;
}

// The parts are views into the text given to splitNumber, which must outlive them.
struct Digits {
    bool negative = false;
    std::string_view whole, fraction;
};

// "-1234.50" as sign, whole digits and fraction digits.
Digits splitNumber(std::string_view text)
{
    Digits d;
    d.negative = !text.empty() && text.front() == '-';
    if (d.negative)
        text.remove_prefix(1);
    const auto point = text.find('.');
    d.whole = text.substr(0, point);
    if (point != std::string_view::npos)
        d.fraction = text.substr(point + 1);
    return d;
}

bool allZeros(std::string_view digits) { return digits.find_first_not_of('0') == std::string_view::npos; }

// Negating as unsigned keeps the lowest int64 right: its magnitude, 9223372036854775808, does not
// exist as a signed value. The digits returned lie in buffer, which the caller must keep.
std::string_view magnitudeDigits(long long value, std::array<char, 24>& buffer)
{
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

// Clamps before narrowing, so that an oversized value cannot wrap round into a valid day or time.
template <typename T>
T clampTo(long long value, T low, T high)
{
    return static_cast<T>(std::clamp<long long>(value, low, high));
}

}  // namespace

// Reads the type letter, then the rest by that type's rules; leftover characters make the picture
// invalid. A failure returns a default-constructed Picture and never the half-filled pic.
Picture Picture::parse(QStringView picture)
{
    QStringView p = picture.trimmed();
    if (p.startsWith(u'@'))
        p = p.sliced(1);
    if (p.isEmpty())
        return {};

    Picture pic;
    const char16_t type = p[0].toLower().unicode();
    p = p.sliced(1);
    if (type == u'n') {
        if (!pic.parseNumber(p))
            return {};
        pic.kind_ = Kind::Number;
        pic.width_ = static_cast<int>(pic.prefix_.size() + pic.size_ + pic.suffix_.size());
        return pic;
    }
    if (type == u'p') {
        if (p.isEmpty() || p.back().toLower() != u'p')
            return {};
        pic.pattern_ = p.chopped(1).toString();
        // Each '#' or '<' holds one digit, and a pattern without them could show no number.
        // "p<#/##p" has size 4 and width 5.
        for (QChar c : std::as_const(pic.pattern_))
            pic.size_ += c == u'#' || c == u'<';
        if (pic.size_ == 0)
            return {};
        pic.kind_ = Kind::Pattern;
        pic.width_ = static_cast<int>(pic.pattern_.size());
        return pic;
    }

    qsizetype i = 0;
    // Gives a zero character past the end, so the checks below need no bounds tests of their own.
    const auto at = [&](qsizetype k) { return k < p.size() ? p[k].unicode() : u'\0'; };
    // An optional B must be the last character; anything after it makes the picture invalid.
    const auto endsWithBlankMark = [&] {
        if (at(i) == u'B' || at(i) == u'b') {
            pic.blank_ = true;
            ++i;
        }
        return i == p.size();
    };
    if (type == u's') {
        pic.width_ = readNumber(p, i);
        if (pic.width_ < 1 || !endsWithBlankMark())
            return {};
        pic.kind_ = Kind::Text;
        return pic;
    }
    if (type == u'd' || type == u't') {
        const bool date = type == u'd';
        // A leading zero is the padding flag and not part of the layout number: "d06.b" is layout
        // 6, padded with zeros, separated by dots and with the blank mark set.
        pic.zeroPad_ = at(i) == u'0';
        if (pic.zeroPad_)
            ++i;
        pic.layout_ = readNumber(p, i);
        // Entry 0 of both tables is empty, so layout numbers index them directly. This check also
        // guards the lookups in formatting and reading.
        if (pic.layout_ < 1 || pic.layout_ >= static_cast<int>(date ? kDateLayouts.size() : kTimeLayouts.size()))
            return {};
        pic.separator_ = date ? '/' : ':';
        const char16_t sep = at(i);
        if (sep == u'.' || sep == u'/' || sep == u'-' || sep == u',' || sep == u':' || sep == u'_') {
            pic.separator_ = sep == u'_' ? ' ' : static_cast<char>(sep);
            ++i;
        }
        if (!endsWithBlankMark())
            return {};
        pic.kind_ = date ? Kind::Date : Kind::Time;
        pic.width_ = layoutWidth(date ? kDateLayouts[pic.layout_] : kTimeLayouts[pic.layout_]);
        return pic;
    }
    return {};
}

// The parts come in a fixed order: prefix in tildes, leading sign, fill, size, grouping, places,
// closing sign, then suffix and blank mark in either order. Members are written along the way, so
// after false the object is half filled and parse discards it.
bool Picture::parseNumber(QStringView p)
{
    qsizetype i = 0;
    const auto at = [&](qsizetype k) { return k < p.size() ? p[k].unicode() : u'\0'; };
    // Expects i on the opening tilde and leaves it just after the closing one; without a closing
    // tilde it fails.
    const auto readText = [&](QString& into) {
        const qsizetype close = p.indexOf(u'~', i + 1);
        if (close < 0)
            return false;
        into = p.sliced(i + 1, close - i - 1).toString();
        i = close + 1;
        return true;
    };

    if (at(i) == u'~' && !readText(prefix_))
        return false;
    if (at(i) == u'-' || at(i) == u'(') {
        sign_ = at(i) == u'-' ? Sign::Leading : Sign::Parentheses;
        ++i;
    }
    // A leading '0' is the fill and not part of the size: "n010" is ten characters filled with
    // zeros.
    const bool filled = at(i) == u'0' || at(i) == u'_' || at(i) == u'*';
    if (filled) {
        fill_ = at(i) == u'_' ? ' ' : static_cast<char>(at(i));
        ++i;
    }
    size_ = readNumber(p, i);
    if (size_ < 1 || size_ > kMaxSize)
        return false;

    bool explicitGrouping = false;
    const char16_t g = at(i);
    // A dot before a digit is the decimal point, otherwise the grouping. A '-' groups only before
    // a point mark; elsewhere it is left for the trailing sign. "n10.2" has two places, and
    // "n10..2" has two places and groups with dots.
    if ((g == u'.' && !isDigit(QChar(at(i + 1)))) || g == u'_' ||
        (g == u'-' && (at(i + 1) == u'.' || at(i + 1) == u'`'))) {
        grouping_ = g == u'_' ? ' ' : static_cast<char>(g);
        explicitGrouping = true;
        ++i;
    }
    char placesMark = 0;
    if ((at(i) == u'.' || at(i) == u'`') && isDigit(QChar(at(i + 1)))) {
        placesMark = static_cast<char>(at(i++));
        places_ = readNumber(p, i);
        if (places_ > kMaxPlaces)
            return false;
    }
    // After a leading '-', a second one matches neither branch and is refused by the loop below.
    if (at(i) == u'-' && sign_ == Sign::Plain) {
        sign_ = Sign::Trailing;
        ++i;
    } else if (sign_ == Sign::Parentheses) {
        if (at(i) != u')')
            return false;
        ++i;
    }
    while (i < p.size()) {
        if (at(i) == u'~' && suffix_.isEmpty()) {
            if (!readText(suffix_))
                return false;
        } else if ((at(i) == u'B' || at(i) == u'b') && !blank_) {
            blank_ = true;
            ++i;
        } else {
            return false;
        }
    }

    // Without a grouping of its own, a filled picture has none, a backquote picture uses dots and
    // the others use commas. Dot grouping moves the point to a comma, so the two always differ.
    if (!explicitGrouping)
        grouping_ = filled ? 0 : placesMark == '`' ? '.' : ',';
    point_ = placesMark == '`' || grouping_ == '.' ? ',' : '.';
    return true;
}

// Works on a copy and changes comma grouping too, so that it never equals the point: "1,234.50"
// becomes "1.234,50". Blank, hyphen or absent grouping stays.
Picture Picture::withDecimalComma() const
{
    Picture p = *this;
    if (kind_ == Kind::Number && point_ == '.') {
        p.point_ = ',';
        if (p.grouping_ == ',')
            p.grouping_ = '.';
    }
    return p;
}

// Fills the size_ characters before end from right to left; false means that the number does not
// fit and that the buffer holds leftovers. With size 8, -1234.50 would need nine characters as
// "-1,234.50", so the second attempt writes "-1234.50".
bool Picture::writeNumber(bool negative, std::string_view whole, std::string_view fraction, char* end) const
{
    char* const start = end - size_;
    // A negative number gets its minus even when the picture has no sign mark; only the trailing
    // form puts nothing in front.
    const char lead = !negative ? 0 : sign_ == Sign::Parentheses ? '(' : sign_ == Sign::Trailing ? 0 : '-';
    const auto write = [&](char grouping) {
        char* p = end;
        const auto put = [&](char c) {
            if (p == start)
                return false;
            *--p = c;
            return true;
        };
        // The trailing sign and the closing parenthesis take their place even for positive
        // numbers, as a blank, so that the digits of both line up in a column.
        if (sign_ == Sign::Trailing && !put(negative ? '-' : ' '))
            return false;
        if (sign_ == Sign::Parentheses && !put(negative ? ')' : ' '))
            return false;
        for (auto it = fraction.rbegin(); it != fraction.rend(); ++it)
            if (!put(*it))
                return false;
        if (!fraction.empty() && !put(point_))
            return false;
        int count = 0;
        for (auto it = whole.rbegin(); it != whole.rend(); ++it, ++count) {
            if (count > 0 && count % 3 == 0 && grouping && !put(grouping))
                return false;
            if (!put(*it))
                return false;
        }
        // The fill stops one place short when a sign must still go in front, giving "-0012". With
        // blank fill the sign stands next to the digits instead, as in "  -12".
        if (fill_ != ' ')
            while (p - start > (lead ? 1 : 0))
                *--p = fill_;
        if (lead && !put(lead))
            return false;
        std::fill(start, p, ' ');
        return true;
    };
    // A number that fits only without its thousands separators is shown without them.
    return write(grouping_) || (grouping_ && write(0));
}

QString Picture::formatNumber(bool negative, std::string_view whole, std::string_view fraction) const
{
    // Tests the digits after rounding, so -0.004 at two places shows as zero without a minus, or
    // as blank with "B".
    if (allZeros(whole) && allZeros(fraction)) {
        if (blank_)
            return blank();
        negative = false;
    }
    std::array<char, kMaxSize> body;
    const bool fits = writeNumber(negative, whole, fraction, body.data() + size_);

    QString out(width_, Qt::Uninitialized);
    QChar* d = out.data();
    d = std::copy(prefix_.cbegin(), prefix_.cend(), d);
    // Only the number's own part turns into '#'; prefix and suffix still show.
    for (int k = 0; k < size_; ++k)
        *d++ = QLatin1Char(fits ? body[k] : '#');
    std::copy(suffix_.cbegin(), suffix_.cend(), d);
    return out;
}

QString Picture::formatDate(DayNumber day) const
{
    if (day == kNoDate)  // no date: blank with or without "B"
        return blank();
    CivilDate c;
    if (day >= 0 && day < kFirstDay)  // the runtime's days before its first valid date
        c = {1800, 12, 28 + day};
    else if (const auto d = civilFromDay(day))
        c = *d;
    else
        return blank();

    // Applies to the elements D and O. Layout 6 shows 5 March 2024 as " 5/03/2024", or as
    // "05/03/2024" when the picture asks for zeros.
    const QChar firstPad = QLatin1Char(zeroPad_ ? '0' : ' ');
    const QChar zero = u'0';
    QString out;
    out.reserve(width_);
    for (char e : kDateLayouts[layout_]) {
        switch (e) {
        case 'D': appendTwo(out, c.day, firstPad); break;
        case 'O': appendTwo(out, c.month, firstPad); break;
        case 'd': appendTwo(out, c.day, zero); break;
        case 'o': appendTwo(out, c.month, zero); break;
        case 'e':
            if (zeroPad_ || c.day >= 10)
                appendTwo(out, c.day, zero);
            else
                out += QChar(u'0' + c.day);
            break;
        case 'y': appendTwo(out, c.year % 100, zero); break;
        case 'Y':
            appendTwo(out, c.year / 100, zero);
            appendTwo(out, c.year % 100, zero);
            break;
        case 'M': out += QLatin1String(kEnglishMonths[c.month - 1].substr(0, 3)).toString().toUpper(); break;
        case 'F': out += QLatin1String(kEnglishMonths[c.month - 1]); break;
        case 'L': out += slovenian().monthName(c.month, QLocale::LongFormat); break;
        case '/': out += QLatin1Char(separator_); break;
        default: out += QLatin1Char(e); break;
        }
    }
    return out;
}

QString Picture::formatTime(ClockValue clock) const
{
    const auto t = timeFromClock(clock);
    if (!t)
        return blank();
    const std::string_view layout = kTimeLayouts[layout_];
    const bool twelveHour = layout.find('A') != std::string_view::npos;
    // Hours 0 and 12 both show as 12, and 13 shows as 1. The AM or PM below must go by t->hour,
    // since this value no longer tells them apart.
    const int hour = twelveHour ? (t->hour % 12 == 0 ? 12 : t->hour % 12) : t->hour;
    const QChar zero = u'0';
    QString out;
    out.reserve(width_);
    for (char e : layout) {
        switch (e) {
        case 'H': appendTwo(out, hour, QLatin1Char(zeroPad_ ? '0' : ' ')); break;
        case 'h':
            if (zeroPad_ || hour >= 10)
                appendTwo(out, hour, zero);
            else
                out += QChar(u'0' + hour);
            break;
        case 'm': appendTwo(out, t->minute, zero); break;
        case 's': appendTwo(out, t->second, zero); break;
        case 'A': out += QLatin1String(t->hour < 12 ? "AM" : "PM"); break;
        default: out += QLatin1Char(separator_); break;
        }
    }
    return out;
}

QString Picture::formatPattern(bool negative, std::string_view digits) const
{
    const auto first = digits.find_first_not_of('0');
    const std::string_view significant = first == std::string_view::npos ? std::string_view() : digits.substr(first);
    // Zero has no significant digits and comes out blank, with or without "B".
    if (significant.empty())
        return blank();
    if (negative || static_cast<int>(significant.size()) > size_)
        return QString(width_, u'#');

    // Digits are aligned to the right over the marks. In "<#/##", 123 has one leading zero, which
    // '<' turns into a blank: " 1/23".
    const int leadingZeros = size_ - static_cast<int>(significant.size());
    QString out = pattern_;
    int position = 0;
    bool suppressing = true;
    for (QChar& c : out) {
        if (c != u'#' && c != u'<')
            continue;
        const char digit = position < leadingZeros ? '0' : significant[position - leadingZeros];
        ++position;
        // After the first non-zero digit '<' prints zeros as well: 105 in "<<#" stays "105".
        suppressing = suppressing && digit == '0';
        c = QChar::fromLatin1(c == u'<' && suppressing ? ' ' : digit);
    }
    return out;
}

QString Picture::format(const Decimal& value) const
{
    switch (kind_) {
    case Kind::Number: {
        // Rounded here to exactly places_ places. text must outlive d, whose parts point into it.
        const std::string text = value.toString(places_, '.');
        const Digits d = splitNumber(text);
        return formatNumber(d.negative, d.whole, d.fraction);
    }
    case Kind::Pattern: {
        const std::string text = value.toString(0, '.');  // the whole part after rounding
        const Digits d = splitNumber(text);
        return formatPattern(d.negative, d.whole);
    }
    case Kind::Date:
    case Kind::Time:
        // Days and clock values are whole numbers, so a fraction is cut off and not rounded.
        return format(value.toInt64());
    case Kind::Text:
        return format(QString::fromLatin1(value.toString()));
    case Kind::Invalid:
        break;
    }
    return QString::fromLatin1(value.toString());
}

QString Picture::format(long long value) const
{
    std::array<char, 24> buffer;
    switch (kind_) {
    case Kind::Number:
        // The fraction is simply places_ zeros: 12 at two places goes on as "12" and "00".
        return formatNumber(value < 0, magnitudeDigits(value, buffer), kZeros.substr(0, places_));
    case Kind::Pattern:
        return formatPattern(value < 0, magnitudeDigits(value, buffer));
    case Kind::Date:
        return formatDate(clampTo<DayNumber>(value, -1, kLastDay + 1));
    case Kind::Time:
        return formatTime(clampTo<ClockValue>(value, -1, kLastClock + 1));
    case Kind::Text:
        return format(QString::number(value));
    case Kind::Invalid:
        break;
    }
    return QString::number(value);
}

QString Picture::format(QStringView text) const
{
    switch (kind_) {
    case Kind::Text: {
        // Cut on the right or padded with blanks, so the result has exactly width_ characters.
        QString out = text.first(std::min<qsizetype>(text.size(), width_)).toString();
        out.resize(width_, u' ');
        return out;
    }
    case Kind::Invalid:
        return text.toString();
    default: {
        // Under the other kinds text is read as a number first: "12abc" counts as 12, and text
        // without a number at its start as 0. latin must stay alive while the view into it is
        // parsed.
        const QByteArray latin = text.toLatin1();
        return format(Decimal::numericValue(std::string_view(latin.constData(), latin.size())));
    }
    }
}

// Undoes formatNumber and formatPattern, but leniently: prefix, suffix, grouping and fill may be
// missing. Under a number picture, empty text is zero at the picture's scale.
std::optional<Decimal> Picture::deformatNumber(QStringView text) const
{
    if (kind_ == Kind::Pattern)
        return deformatPattern(text);
    if (kind_ != Kind::Number)
        return std::nullopt;

    // Prefix and suffix go first because formatNumber puts them outside the sign.
    QStringView t = stripText(stripText(text.trimmed(), prefix_, true), suffix_, false);
    if (t.isEmpty())
        return Decimal().withScale(places_);
    bool negative = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        negative = true;
        t = t.sliced(1, t.size() - 2).trimmed();
    } else if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t = t.sliced(1).trimmed();
    } else if (t.endsWith(u'-')) {
        negative = true;
        t = t.chopped(1).trimmed();
    }

    // The decimal separator: the later of '.' and ',' when both occur; a single one
    // unless it stands where the picture's own grouping would put it.
    const qsizetype lastDot = t.lastIndexOf(u'.');
    const qsizetype lastComma = t.lastIndexOf(u',');
    qsizetype point = -1;
    // "1.234,50" and "1,234.50" both read as 1234.50. The later separator may occur only once, so
    // "1.2,3,4" is refused.
    if (lastDot >= 0 && lastComma >= 0) {
        point = std::max(lastDot, lastComma);
        if (t.count(t[point]) != 1)
            return std::nullopt;
    } else if (const qsizetype last = std::max(lastDot, lastComma); last >= 0 && t.count(t[last]) == 1) {
        // With dot grouping and no places, "1.234" is 1234; with two places the dot is the decimal
        // point and the value rounds to 1.23. A lone kind of separator that occurs twice, as in
        // "1.234.567", is grouping and never gets here.
        const bool grouping = places_ == 0 && t[last] == QLatin1Char(grouping_) && t.size() - last - 1 == 3;
        if (!grouping)
            point = last;
    }
    std::string number;
    number.reserve(t.size());
    // Separators other than the point, blanks and fill characters are dropped wherever they stand;
    // any other character refuses the whole text.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c))
            number += static_cast<char>(c.unicode());
        else if (i == point)
            number += '.';
        else if (c != u'.' && c != u',' && c != u' ' && c != QLatin1Char(fill_) &&
                 !(grouping_ && c == QLatin1Char(grouping_)))
            return std::nullopt;
    }
    const auto parsed = Decimal::parse(number);
    if (!parsed)
        return std::nullopt;
    Decimal value = parsed->withScale(places_);
    if (negative)
        value = -value;

    // A trial run of the output: a value is accepted only when the picture can show it, with its
    // sign and places. The characters written are thrown away.
    const std::string shown = value.toString(places_, '.');
    const Digits d = splitNumber(shown);
    std::array<char, kMaxSize> body;
    if (!writeNumber(d.negative, d.whole, d.fraction, body.data() + size_))
        return std::nullopt;
    return value;
}

std::optional<Decimal> Picture::deformatPattern(QStringView text) const
{
    std::string digits;
    for (QChar c : text) {
        // The pattern's own characters may be typed or left out: with "##/##", "12/34" and "1234"
        // give the same number.
        if (isDigit(c))
            digits += static_cast<char>(c.unicode());
        else if (c != u' ' && !pattern_.contains(c))
            return std::nullopt;
    }
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return Decimal();
    // Leading zeros do not count against the size, so "0012" fits a pattern of two digits.
    if (static_cast<int>(digits.size() - first) > size_)
        return std::nullopt;
    return Decimal::parse(digits);
}

std::optional<DayNumber> Picture::deformatDate(QStringView text) const
{
    if (kind_ != Kind::Date)
        return std::nullopt;
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return kNoDate;

    // The layout's elements in order: 'd' day, 'm' month, 'y' year.
    std::array<char, 3> order{};
    int count = 0;
    for (char e : kDateLayouts[layout_])
        if (const char what = dateElement(e))
            order[count++] = what;
    const auto tokens = tokenize(t, count);
    if (!tokens)
        return std::nullopt;

    // The day stays 1 in layouts of month and year only, so "03/2024" means 1 March 2024.
    int day = 1, month = 0, year = 0;
    // Stores one element and returns false for a wrong number of digits. A year has one, two or
    // four; any other count leaves it 0, which is refused just like a typed year of 0000.
    const auto take = [&](char what, QStringView digits) {
        const int value = digits.toInt();
        if (what == 'y') {
            year = digits.size() <= 2 ? fullYear(value) : digits.size() == 4 ? value : 0;
            return year != 0;
        }
        (what == 'd' ? day : month) = value;
        return digits.size() <= 2;
    };
    if (tokens->size() == 1 && tokens->front().digits && count > 1) {
        // Typed without separators: two digits an element, or four for the year.
        const QStringView digits = tokens->front().text;
        // Three elements take six digits with a short year or eight with a full one: "05032024" in
        // the order day, month, year splits into 05, 03 and 2024.
        const qsizetype yearDigits = digits.size() == 2 * count ? 2 : digits.size() == 2 * count + 2 ? 4 : 0;
        if (yearDigits == 0)
            return std::nullopt;
        qsizetype pos = 0;
        for (int k = 0; k < count; ++k) {
            const qsizetype w = order[k] == 'y' ? yearDigits : 2;
            if (!take(order[k], digits.sliced(pos, w)))
                return std::nullopt;
            pos += w;
        }
    } else if (static_cast<int>(tokens->size()) == count) {
        for (int k = 0; k < count; ++k) {
            const Token& token = (*tokens)[k];
            // A month name is accepted even where the layout shows digits, and digits where it
            // shows a name, but a word in the place of a day or year is refused.
            if (!token.digits) {
                if (order[k] != 'm' || (month = monthFromName(token.text)) == 0)
                    return std::nullopt;
            } else if (!take(order[k], token.text)) {
                return std::nullopt;
            }
        }
    } else {
        return std::nullopt;
    }
    // Here kNoDate means that the parts form no date, which must give nothing; returned as a value
    // it would look like the empty input above.
    const DayNumber result = dayFromCivil(year, month, day);
    if (result == kNoDate)
        return std::nullopt;
    return result;
}

std::optional<ClockValue> Picture::deformatTime(QStringView text) const
{
    if (kind_ != Kind::Time)
        return std::nullopt;
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return kNoTime;
    // At most hours, minutes, seconds and the mark. Text such as ":" yields no tokens, and back()
    // below needs at least one.
    auto tokens = tokenize(t, 4);
    if (!tokens || tokens->empty())
        return std::nullopt;

    // A final "AM"/"PM" (or "A"/"P") turns a 12-hour clock into the 24-hour one.
    int half = -1;
    if (!tokens->back().digits) {
        const QStringView mark = tokens->back().text;
        if (mark.compare(u"am", Qt::CaseInsensitive) == 0 || mark.compare(u"a", Qt::CaseInsensitive) == 0)
            half = 0;
        else if (mark.compare(u"pm", Qt::CaseInsensitive) == 0 || mark.compare(u"p", Qt::CaseInsensitive) == 0)
            half = 1;
        else
            return std::nullopt;
        // A mark typed alone leaves no tokens; the hour then stays 0 and the 12-hour check below
        // refuses it.
        tokens->pop_back();
    }
    std::array<int, 3> parts{};  // hours, minutes, seconds
    if (tokens->size() == 1) {
        // Typed without separators: h, hh, hmm, hhmm, hmmss or hhmmss.
        const QStringView digits = tokens->front().text;
        if (!tokens->front().digits || digits.size() > 6)
            return std::nullopt;
        // Beyond two digits, an odd count means a one-digit hour: "730" splits into 7 and 30,
        // "0730" into 07 and 30, "73015" into 7, 30 and 15.
        const qsizetype hourDigits = digits.size() <= 2 ? digits.size() : 2 - digits.size() % 2;
        parts[0] = digits.first(hourDigits).toInt();
        for (qsizetype pos = hourDigits, k = 1; pos < digits.size(); pos += 2, ++k)
            parts[k] = digits.sliced(pos, 2).toInt();
    } else if (tokens->size() <= 3) {
        for (std::size_t k = 0; k < tokens->size(); ++k) {
            const Token& token = (*tokens)[k];
            if (!token.digits || token.text.size() > 2)
                return std::nullopt;
            parts[k] = token.text.toInt();
        }
    } else {
        return std::nullopt;
    }
    if (half >= 0) {
        if (parts[0] < 1 || parts[0] > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 7 PM becomes 19.
        parts[0] = parts[0] % 12 + 12 * half;
    }
    // Minutes and seconds that were not typed count as 0, so "7" reads as 7:00:00.
    const ClockValue clock = clockFromTime(parts[0], parts[1], parts[2]);
    if (clock == kNoTime)
        return std::nullopt;
    return clock;
}

}  // namespace platform
