#pragma once
// Display pictures of the old runtime: how windows, reports and exports show a
// value, and how typed text is read back. Parse a picture once and format with
// it many times.
//
// Numbers  @n / @N  [~text~] [- or (] [0 _ *] size [. - _] [. or ` places] [- or )] [~text~] [B]
//          size counts every character of the number (sign, separators, decimals);
//          "-" or "(" before the size shows negatives with a leading minus or in
//          parentheses, "-" after the places with a trailing minus (a blank for
//          positives keeps the digits aligned).
//          "0" fills with zeros, "*" with asterisks, "_" with blanks; any fill drops
//          the default grouping. After the size "." "-" "_" choose period, hyphen or
//          blank grouping. ".N" gives N decimals after a point (commas between
//          thousands), "`N" N decimals after a comma (periods between thousands); with
//          period grouping the decimal separator is always a comma. Without a fill
//          or grouping mark the thousands are grouped. "~text~" is written before or
//          after the number, outside its size. A number that fits the size only
//          without its thousands separators is shown without them ("@n4" shows 1234);
//          one that does not fit at all fills the size with "#". A picture without a
//          sign still shows a leading minus rather than hide it.
// Dates    @d / @D  [0] layout [. / - _ ,] [B]  on day numbers
//          1 mm/dd/yy   2 mm/dd/yyyy   3 MON d, yyyy    4 Month d, yyyy
//          5 dd/mm/yy   6 dd/mm/yyyy   7 dd MON yy      8 dd MON yyyy
//          9 yy/mm/dd  10 yyyy/mm/dd  11 yymmdd        12 yyyymmdd
//         13 mm/yy     14 mm/yyyy     15 yy/mm         16 yyyy/mm
//         17 d. mm. yyyy               18 d. month yyyy (the Slovenian short and long forms)
//          The separator defaults to "/", "_" means a blank. Without the leading "0"
//          the first element is padded with a blank instead of a zero. Day number 0
//          (no date) is always blank; 1 to 3 show as 29 to 31 December 1800.
// Times    @t / @T  [0] layout [. : - _ ,] [B]  on clock values
//          1 hh:mm  2 hhmm  3 hh:mmAM  4 hh:mm:ss  5 hhmmss  6 hh:mm:ssAM  7 h:mm  8 h:mm:ss
//          The separator defaults to ":". Clock value 0 (no time) is always blank.
// Texts    @s / @S  width [B]: the first `width` characters, blank-padded.
// Patterns @p ... p: "#" a digit, "<" a digit shown as a blank while only zeros
//          precede it, any other character as it stands ("@P####-####-####-###P").
//          The number, rounded to a whole one, fills the digits from the right; zero
//          shows as a blank field, a negative or too long number as "#".
//
// The leading "@" may be left out; letters are matched without regard to case. Every
// result of a valid picture is exactly width() characters long, except the date
// layouts with an unpadded day or a month name (3, 4, 17, 18), which may be shorter.
// "B" makes a zero value (after rounding to the picture's places) a blank field of
// that width.

#include <optional>
#include <string_view>

#include <QString>
#include <QStringView>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"

namespace platform {

class Picture {
public:
    enum class Kind { Invalid, Number, Date, Time, Text, Pattern };

    Picture() = default;  // invalid
    // A picture that is not understood gives Kind::Invalid.
    static Picture parse(QStringView picture);

    Kind kind() const { return kind_; }
    bool isValid() const { return kind_ != Kind::Invalid; }
    int width() const { return width_; }
    bool blankWhenZero() const { return blank_; }
    int places() const { return places_; }
    // Whether an entry with this picture takes a minus sign: numbers whose picture has
    // a sign. Shown values always keep their sign, and reading back always accepts it.
    bool allowsNegative() const { return kind_ == Kind::Number && sign_ != Sign::Plain; }

    // The value as the picture shows it: a number for numeric and pattern pictures,
    // a day number for date pictures, a clock value for time pictures; a text picture
    // shows the number's plain text. An invalid picture gives the plain text.
    QString format(const Decimal& value) const;
    QString format(long long value) const;  // whole numbers, day numbers, clock values
    // Text pictures cut and pad the text; other pictures take the text's numeric value
    // first, as the runtime does with a text field shown through a number picture.
    QString format(QStringView text) const;

    // Typed text read back. Blank input gives 0 / no date / no time. Nothing for text
    // that the picture cannot hold or that is not a valid value.
    // Numbers: "1.234,56", "1,234.56", "1234,5", "-12", "12-", "(12)"; the last "." or
    // "," is the decimal separator when both occur. Rounded to the picture's places;
    // a value too wide for the size is refused. Pattern pictures read the digits.
    std::optional<Decimal> deformatNumber(QStringView text) const;
    // "31.12.24", "311224", "31.12.2024", "31122024", "1.1.2024", in the order of the
    // picture's layout; two-digit years fall within the hundred years that end twenty
    // years after the current one.
    std::optional<DayNumber> deformatDate(QStringView text) const;
    // "14:30", "1430", "14:30:15", "143015", "2:30PM", "14".
    std::optional<ClockValue> deformatTime(QStringView text) const;

    // The same number picture written with a decimal comma (and periods between
    // thousands where commas grouped them): "@n-12.3" shows as "@n-12`3" does. Other
    // pictures are returned as they are.
    Picture withDecimalComma() const;

private:
    enum class Sign : char { Plain, Leading, Trailing, Parentheses };

    bool parseNumber(QStringView p);
    // Writes the number right-aligned into the `size_` characters that end at `end`,
    // without grouping when only that makes it fit; false when it does not fit at all.
    bool writeNumber(bool negative, std::string_view whole, std::string_view fraction, char* end) const;
    QString formatNumber(bool negative, std::string_view whole, std::string_view fraction) const;
    QString formatDate(DayNumber day) const;
    QString formatTime(ClockValue clock) const;
    QString formatPattern(bool negative, std::string_view digits) const;
    QString blank() const { return QString(width_, u' '); }
    std::optional<Decimal> deformatPattern(QStringView text) const;

    Kind kind_ = Kind::Invalid;
    int width_ = 0;
    bool blank_ = false;
    // numbers
    int size_ = 0;
    int places_ = 0;
    Sign sign_ = Sign::Plain;
    char fill_ = ' ';
    char grouping_ = 0;  // 0: none
    char point_ = '.';
    // dates and times
    int layout_ = 0;
    bool zeroPad_ = false;
    char separator_ = 0;
    // texts before and after a number; the characters of a pattern
    QString prefix_, suffix_, pattern_;
};

}  // namespace platform
