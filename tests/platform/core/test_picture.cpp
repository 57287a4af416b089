#include "platform/core/picture.h"

#include <gtest/gtest.h>

#include <QDate>

#include <limits>
#include <ostream>

// Readable failure messages.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace test_picture {

using namespace platform;

// value() throws on unreadable text, so a mistyped table entry ends the test instead of passing on
// as zero.
Decimal dec(const char* text) { return Decimal::parse(text).value(); }

// An invalid picture is reported but still returned, and the test carries on with it. Tests that
// expect a refusal therefore call Picture::parse themselves.
Picture pic(const char* text)
{
    const Picture p = Picture::parse(QString::fromUtf8(text));
    EXPECT_TRUE(p.isValid()) << text;
    return p;
}

struct NumberCase {
    // The size in a picture counts digits, sign, separators and places; text between tildes comes
    // on top. So @n8`2~ %~ shows 9.5 as eight characters plus " %", ten in all. A backquote before
    // the places means a decimal comma with points as group marks, a point the reverse.
    const char* picture;
    // Rounding to the picture's places comes before any other choice. With a trailing B a zero
    // shows as blanks, so 0.004 under @n-9`2~%~B is blank as well.
    const char* value;
    // Group marks give way before digits do: @n6 shows 1234 as " 1,234", but 123456, which would
    // need seven characters with its comma, goes without. Only a number too wide even then turns
    // into #, as 12345 does in @n4.
    const char* shown;
};

// Every numeric picture form that the program's windows, reports and exports use.
const NumberCase kNumberCases[] = {
    {"@n1", "7", "7"},
    {"@n1", "12", "#"},
    {"@N1", "0", "0"},
    {"@n1B", "0", " "},
    {"@n2", "71", "71"},
    {"@n2", "5", " 5"},
    {"@n2B", "0", "  "},
    {"@N2B", "12", "12"},
    {"@n3", "5", "  5"},
    {"@N3", "12", " 12"},
    {"@n3B", "123", "123"},
    {"@n3B", "0", "   "},
    {"@n4", "1234", "1234"},
    {"@n4", "12345", "####"},
    {"@N4", "5", "   5"},
    {"@n4B", "1234", "1234"},
    {"@n4B", "0", "    "},
    {"@n4.B", "12", "  12"},
    {"@n6", "1234", " 1,234"},
    {"@n6", "123456", "123456"},
    {"@N6", "1", "     1"},
    {"@n6B", "0", "      "},
    {"@n6.B", "1234", " 1.234"},
    {"@n8", "12345", "  12,345"},
    {"@N8B", "1234", "   1,234"},
    {"@N9`2B", "1234.5", " 1.234,50"},
    {"@N11`2B", "12345.678", "  12.345,68"},
    {"@n14`2B", "1234.5", "      1.234,50"},
    {"@n03B", "7", "007"},
    {"@n03B", "0", "   "},
    {"@n04", "2024", "2024"},
    {"@n04", "5", "0005"},
    {"@n08", "1234567", "01234567"},
    {"@N015", "51008012345678", "051008012345678"},
    {"@N02", "3", "03"},
    {"@n_3", "7", "  7"},
    {"@n_4", "1234", "1234"},
    {"@n_4B", "0", "    "},
    {"@n_5", "123", "  123"},
    {"@n_6", "123456", "123456"},
    {"@N_6", "12", "    12"},
    {"@n_6B", "0", "      "},
    {"@n_7", "1234567", "1234567"},
    {"@n_7B", "0", "       "},
    {"@n_8", "123", "     123"},
    {"@n_8B", "12345678", "12345678"},
    {"@N_8B", "0", "        "},
    {"@n_08", "42", "      42"},
    {"@N_10", "12345", "     12345"},
    {"@n_10.", "12345", "    12.345"},
    {"@n_12B", "123", "         123"},
    {"@N_15`4", "12.3456", "        12,3456"},
    {"@N_15`4", "11.11", "        11,1100"},
    {"@N_8`2B", "1234.5", " 1234,50"},
    {"@n_4~.~", "12", "  12."},
    {"@n_5~.~", "3", "    3."},
    {"@n_6~.~", "1", "     1."},
    {"@n_7~.~", "1234567", "1234567."},
    {"@n_8~ .~", "5", "       5 ."},
    {"@N_8`2~ %~", "10", "   10,00 %"},
    {"@N5`1~%~", "12.5", " 12,5%"},
    {"@n8`2", "1234.5", "1.234,50"},
    {"@n8`2~ %~", "9.5", "    9,50 %"},
    {"@N8.`2~ %~", "22", "   22,00 %"},
    {"@N8.`2~ %~B", "0", "          "},
    {"@n-7`2B", "-5.5", "  -5,50"},
    {"@N-7`2B", "0", "       "},
    {"@N-8`2B", "10", "   10,00"},
    {"@N-8.`2~ %~B", "-2.5", "   -2,50 %"},
    {"@N-8`2~ %~", "100", "  100,00 %"},
    {"@N-9`2", "-1234.5", "-1.234,50"},
    {"@N-9`2~ %~", "12.345", "    12,35 %"},
    {"@N-9`2~ %~B", "0", "           "},
    {"@n-9`2~%~", "5", "     5,00%"},
    {"@n-9`2~%~B", "0.004", "          "},
    {"@N-9.`2B", "-1234.5", "-1.234,50"},
    {"@N-9.`2~ %~B", "3", "     3,00 %"},
    {"@n-10`2", "-1234567.891", "##########"},
    {"@N-11.`2", "-1234.5", "  -1.234,50"},
    {"@N-11`2B", "1234567.8", " 1234567,80"},
    {"@n-11`3B", "-2.5", "     -2,500"},
    {"@N-12.2", "1234.5", "    1,234.50"},
    {"@N-12.2", "-1234.5", "   -1,234.50"},
    {"@N-12.2B", "0", "            "},
    {"@N-12.`2B", "1234567.891", "1.234.567,89"},
    {"@N-12.`3", "0", "       0,000"},
    {"@n-12`3", "1", "       1,000"},
    {"@n-12`3B", "-12.3456", "     -12,346"},
    {"@N-12`4B", "1.23456", "      1,2346"},
    {"@n-12`4B", "0.00004", "            "},
    {"@N-13.2", "-0.5", "        -0.50"},
    {"@N-13.`2B", "1000000", " 1.000.000,00"},
    {"@N-13.`3", "2.5", "        2,500"},
    {"@N-13.`3b", "0", "             "},
    {"@N-13`2", "-0.001", "         0,00"},
    {"@n-13`2", "99.995", "       100,00"},
    {"@n-13`2B", "-99.995", "      -100,00"},
    {"@n-13`3", "1234.5678", "    1.234,568"},
    {"@n-13`3B", "2.5", "        2,500"},
    {"@n-13`3B", "-1234.5", "   -1.234,500"},
    {"@n-13`4", "1", "       1,0000"},
    {"@n-13`4B", "0", "             "},
    {"@N-13`4B", "-12.34567", "     -12,3457"},
    {"@n-14", "-1234567", "    -1,234,567"},
    {"@n-14.6", "1.5", "      1.500000"},
    {"@n-14.6B", "0", "              "},
    {"@N-14.`2", "-1234.5", "     -1.234,50"},
    {"@N-14.`2B", "1234567.89", "  1.234.567,89"},
    {"@N-14.`3B", "12.5", "        12,500"},
    {"@n-14`2", "0", "          0,00"},
    {"@n-14`2B", "5", "          5,00"},
    {"@n-14`3", "-1", "        -1,000"},
    {"@n-14`4", "3.14159", "        3,1416"},
    {"@n-14`4B", "0", "              "},
    {"@n-15.2B", "1234567.891", "   1,234,567.89"},
    {"@n-15.3B", "2.5", "          2.500"},
    {"@N-15.`2", "0", "           0,00"},
    {"@N-15.`2B", "-1234567.891", "  -1.234.567,89"},
    {"@N-15.`3B", "1234.5", "      1.234,500"},
    {"@N-15.`4", "1.5", "         1,5000"},
    {"@N-15.`4B", "-1.5", "        -1,5000"},
    {"@n-15`2", "-1234.5", "      -1.234,50"},
    {"@n-15`2B", "0", "               "},
    {"@n-15`3", "1000", "      1.000,000"},
    {"@n-15`4", "12.3456", "        12,3456"},
    {"@N-15`4", "-12.3456", "       -12,3456"},
    {"@N-15`4B", "0", "               "},
    {"@n-16`2", "123456789.5", "  123.456.789,50"},
    {"@n-16`4", "-0.5", "         -0,5000"},
    {"@N-17.`2", "1234567890.12", " 1.234.567.890,12"},
    {"@N-17.`2B", "0", "                 "},
    {"@n-17`2", "0", "             0,00"},
    {"@n-17`2B", "-1", "            -1,00"},
    {"@N-_12.2", "-1234.5", "    -1234.50"},
    {"@N-13.`3B", "-0.0004", "             "},
    {"@N-13`2B", "-7", "        -7,00"},
    {"@N-13`4", "1234.5", "   1.234,5000"},
    {"@N-14`2B", "1000", "      1.000,00"},
    {"@N-14`4", "-0.00005", "       -0,0001"},
    {"@N-14`4B", "12", "       12,0000"},
    {"@N-15`2", "-999999.999", "  -1.000.000,00"},
    {"@N-15`2B", "0", "               "},
    {"@N_8", "1234", "    1234"},
    {"@n-11`2B", "-12345.6", " -12.345,60"},
    {"@n-14.`2B", "1234567.891", "  1.234.567,89"},
    {"@n-15.`2B", "-5", "          -5,00"},
    {"@n-9`2~ %~", "-2.5", "    -2,50 %"},
    {"@n-9`2~ %~B", "0", "           "},
    {"N-12.2", "1234.5", "    1,234.50"},
    {"n_5~.~", "7", "    7."},
    {"@n(10.2)", "-1234.5", "(1,234.50)"},
    {"@n(10.2)", "5", "     5.00 "},
    {"@n10.2-", "-1234.5", " 1,234.50-"},
    {"@n10.2-", "5", "     5.00 "},
    {"@n8", "-5", "      -5"},
    {"@n-05", "-5", "-0005"},
    {"@n*8", "123", "*****123"},
    {"@n9_`2", "1234.5", " 1 234,50"},
    {"@n10-.2", "1234.5", "  1-234.50"},
    {"@n~EUR ~10`2", "1234.5", "EUR   1.234,50"},
    {"@n-39", "-12345678901234567890123456789", "-12,345,678,901,234,567,890,123,456,789"},
};

TEST(NumberPictures, ShowEveryFormInItsWidth)
{
    for (const auto& c : kNumberCases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.value);
        const Picture p = pic(c.picture);
        EXPECT_EQ(p.kind(), Picture::Kind::Number);
        const QString shown = p.format(dec(c.value));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        // The width includes any text added by the picture, and number pictures fill it exactly,
        // even when blank or overflowing.
        EXPECT_EQ(shown.size(), p.width());
    }
}

TEST(NumberPictures, WholeNumbersAndTextsShowAsTheirDecimalValue)
{
    for (const auto& c : kNumberCases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.value);
        const Picture p = pic(c.picture);
        const Decimal value = dec(c.value);
        EXPECT_EQ(p.format(QString::fromLatin1(c.value)), p.format(value));
        // Only values that toInt64() returns unchanged can be compared this way: it cuts off
        // places and stops at the 64-bit limit. The bound keeps out rows such as the 29-digit
        // number, while 51008012345678 still takes part.
        if (value.scale() == 0 && value.abs() < Decimal(1'000'000'000'000'000LL)) {
            EXPECT_EQ(p.format(value.toInt64()), p.format(value));
        }
    }
    EXPECT_EQ(pic("@N_8B").format(QStringLiteral("  42")), QStringLiteral("      42"));
    // Text that is no number counts as zero, which the B turns into blanks.
    EXPECT_EQ(pic("@N_8B").format(QStringLiteral("abc")), QStringLiteral("        "));
    // The magnitude of the smallest long long does not fit in a long long, so negating it as one
    // would overflow. Its 19 digits, six commas and sign fill the 26 characters exactly.
    EXPECT_EQ(pic("@n-26").format(std::numeric_limits<long long>::min()),
              QStringLiteral("-9,223,372,036,854,775,808"));
}

TEST(NumberPictures, NegativeZeroAndRoundingToTheShownPlaces)
{
    // The minus depends on the rounded value: -0.004 shows as 0,00 without a sign, while -0.005
    // rounds away from zero to -0,01.
    EXPECT_EQ(pic("@n-8`2").format(dec("-0.004")), QStringLiteral("    0,00"));
    EXPECT_EQ(pic("@n-8`2").format(dec("-0.005")), QStringLiteral("   -0,01"));
    EXPECT_EQ(pic("@n-8`2").format(dec("0.005")), QStringLiteral("    0,01"));
    EXPECT_EQ(pic("@n-8`2B").format(dec("0.004")), QStringLiteral("        "));
    EXPECT_EQ(pic("@n-8`2B").format(dec("0.005")), QStringLiteral("    0,01"));
    EXPECT_EQ(pic("@n5").format(dec("2.5")), QStringLiteral("    3"));
    EXPECT_EQ(pic("@n5").format(dec("-2.5")), QStringLiteral("   -3"));
}

TEST(NumberPictures, OnlySignedPicturesTakeAMinusInAnEntry)
{
    for (const char* text : {"@n-13`2", "@n(10.2)", "@n10.2-", "@N-_12.2"})
        EXPECT_TRUE(pic(text).allowsNegative()) << text;
    // The flag stands apart from showing and reading: @n8 shows -5 with its minus, and @n4B reads
    // "-5" back as a number, although neither kind of picture allows a negative entry here.
    for (const char* text : {"@n4B", "@n_8", "@n8`2~ %~", "@D6.", "@p###p"})
        EXPECT_FALSE(pic(text).allowsNegative()) << text;
}

TEST(NumberPictures, OverflowFillsTheSizeAndKeepsTheTexts)
{
    // The sign and separators use up the size too. -100,00 takes seven characters, so it overflows
    // at 5 and 6 and just fits at 7, and (12345) needs 7 for its brackets. Only the sized part
    // fills with #; the " %" after it stays.
    EXPECT_EQ(pic("@n_3").format(1000), QStringLiteral("###"));
    EXPECT_EQ(pic("@n-5`2").format(dec("-100")), QStringLiteral("#####"));
    EXPECT_EQ(pic("@n-6`2").format(dec("-100")), QStringLiteral("######"));
    EXPECT_EQ(pic("@n-7`2").format(dec("-100")), QStringLiteral("-100,00"));
    EXPECT_EQ(pic("@n4`2~ %~").format(dec("100")), QStringLiteral("#### %"));
    EXPECT_EQ(pic("@n03").format(1000), QStringLiteral("###"));
    EXPECT_EQ(pic("@n(6)").format(-12345), QStringLiteral("######"));
    EXPECT_EQ(pic("@n(7)").format(-12345), QStringLiteral("(12345)"));
}

TEST(NumberPictures, WithADecimalCommaShowTheSameAsTheCommaPicture)
{
    // A point picture turned to a decimal comma shows exactly what the comma picture
    // shows, and reads the comma back; pictures without a point stay as they are.
    const struct {
        const char* point;
        const char* comma;
        const char* value;
    } cases[] = {{"@n-12.3", "@n-12`3", "-1234.5"},  {"@n-15.4", "@n-15`4", "0.1825"},
                 {"@n6.2", "@n6`2", "22"},            {"@n-14.2B", "@n-14`2B", "0"},
                 {"@n-15`2", "@n-15`2", "1234567.891"}, {"@n_10.2", "@n_10`2", "1234.5"},
                 {"@n3", "@n3", "7"}};
    for (const auto& c : cases) {
        const Picture turned = pic(c.point).withDecimalComma();
        // Turning the picture swaps the group mark along with the decimal mark, so -1234.5 under
        // @n-12.3 becomes "  -1.234,500".
        EXPECT_EQ(turned.format(dec(c.value)), pic(c.comma).format(dec(c.value))) << c.point << " " << c.value;
        EXPECT_EQ(turned.width(), pic(c.point).width()) << c.point;
        EXPECT_EQ(turned.deformatNumber(turned.format(dec(c.value))),
                  pic(c.comma).deformatNumber(pic(c.comma).format(dec(c.value))))
            << c.point;
    }
    // Day 4 is 1 January 1801, as the date table shows day 3 as 31.12.1800. The point in @d6. is a
    // date separator and must not be turned into a comma.
    EXPECT_EQ(pic("@d6.").withDecimalComma().format(4), pic("@d6.").format(4));
    EXPECT_EQ(pic("@s5").withDecimalComma().format(QStringView(u"ab,c.")), QStringLiteral("ab,c."));
}

struct DateCase {
    const char* picture;
    // Days count from 1 for 29.12.1800. Days 1 to 3 lie before kFirstDay and are still shown,
    // although the same dates are refused when typed. Negative days and days after kLastDay show
    // as blanks.
    DayNumber day;
    // A 0 before the layout number fills the first field with a zero instead of a blank: "
    // 5.03.2021" under @D6. is "05.03.2021" under @D06. A mark after the number replaces the usual
    // separator.
    const char* shown;
};

// Written as plain numbers so that the table does not depend on dayFromCivil;
// DatePictures.ShowEveryForm checks that both agree. The two days lie 1397 apart: 1096 to 5 March
// 2024 and 301 more to 31 December.
constexpr DayNumber k5March2021 = 80421;
constexpr DayNumber k31December2024 = 81818;

const DateCase kDateCases[] = {
    {"@D06.B", k5March2021, "05.03.2021"},
    {"@D06.B", kNoDate, "          "},
    {"@d06.b", k31December2024, "31.12.2024"},
    {"@d06.B", k5March2021, "05.03.2021"},
    {"@D06.", kNoDate, "          "},
    {"@D06.", 1, "29.12.1800"},
    {"@D06.", 3, "31.12.1800"},
    {"@D06.", kFirstDay, "01.01.1801"},
    {"@D06B", k5March2021, "05/03/2021"},
    {"@D6.", k5March2021, " 5.03.2021"},
    {"@d6.", k31December2024, "31.12.2024"},
    {"@D6.B", kNoDate, "          "},
    {"@D6.b", k5March2021, " 5.03.2021"},
    {"@d6.B", k31December2024, "31.12.2024"},
    {"@d6.b", kNoDate, "          "},
    {"@D5.", k5March2021, " 5.03.21"},
    {"@d5.b", k31December2024, "31.12.24"},
    {"@d5.B", kNoDate, "        "},
    {"@D05.", k5March2021, "05.03.21"},
    {"@d05.b", k5March2021, "05.03.21"},
    {"@d05.B", kNoDate, "        "},
    {"@D2", k5March2021, " 3/05/2021"},
    {"@D2b", kNoDate, "          "},
    {"@D10-", k5March2021, "2021-03-05"},
    {"@D010-", k5March2021, "2021-03-05"},
    {"D6.", k31December2024, "31.12.2024"},
    {"@D1", k5March2021, " 3/05/21"},
    {"@D01", k5March2021, "03/05/21"},
    {"@D3", k5March2021, "MAR 5, 2021"},
    {"@D4", k31December2024, "December 31, 2024"},
    {"@D7", k5March2021, " 5 MAR 21"},
    {"@D8", k31December2024, "31 DEC 2024"},
    {"@D9", k5March2021, "21/03/05"},
    {"@D11", k5March2021, "210305"},
    {"@D12", k5March2021, "20210305"},
    {"@D13", k5March2021, " 3/21"},
    {"@D14", k5March2021, " 3/2021"},
    {"@D15", k5March2021, "21/03"},
    {"@D16", k5March2021, "2021/03"},
    {"@D17", k5March2021, "5. 03. 2021"},
    {"@D18", k5March2021, "5. marec 2021"},
    {"@D6_", k5March2021, " 5 03 2021"},
    {"@D06,", k5March2021, "05,03,2021"},
    {"@D06.", kLastDay, "31.12.9999"},
    {"@D06.", -1, "          "},
    {"@D06.", kLastDay + 1, "          "},
};

TEST(DatePictures, ShowEveryForm)
{
    for (const auto& c : kDateCases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.day);
        const Picture p = pic(c.picture);
        EXPECT_EQ(p.kind(), Picture::Kind::Date);
        const QString shown = p.format(c.day);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        // Only an upper bound, because layouts with month names, and @D17 without its padding,
        // change length with the date. NumericLayoutsAlwaysFillTheirWidth checks the exact width
        // for the others.
        EXPECT_LE(shown.size(), p.width());
        EXPECT_EQ(p.format(Decimal(c.day)), shown);
    }
    EXPECT_EQ(dayFromCivil(2021, 3, 5), k5March2021);
    EXPECT_EQ(dayFromCivil(2024, 12, 31), k31December2024);
}

// No date is blank in every layout, with or without "B": lists, forms, prints and
// exports all show it so.
TEST(DatePictures, NoDateIsBlankInEveryLayout)
{
    for (int layout = 1; layout <= 18; ++layout)
        for (const char* tail : {"", ".", "-", "B", ".B"}) {
            for (const char* zero : {"", "0"}) {
                const Picture p = Picture::parse(
                    QStringLiteral("@d%1%2%3").arg(QLatin1String(zero)).arg(layout).arg(QLatin1String(tail)));
                ASSERT_EQ(p.kind(), Picture::Kind::Date) << layout << tail;
                const QString blank(p.width(), u' ');
                EXPECT_EQ(p.format(kNoDate), blank) << layout << tail;
                // The text "0" shows as no date, yet deformatDate refuses a typed "0": only a
                // blank entry reads back as kNoDate.
                EXPECT_EQ(p.format(QStringView(u"0")), blank) << layout << tail;
                EXPECT_EQ(p.deformatDate(p.format(kNoDate)), kNoDate) << layout << tail;
            }
        }
}

TEST(DatePictures, NumericLayoutsAlwaysFillTheirWidth)
{
    for (int layout = 1; layout <= 16; ++layout) {
        // These layouts spell out the month, as in "MAR 5, 2021", so their length varies. The loop
        // ends at 16 because 17 and 18 vary too.
        if (layout == 3 || layout == 4)
            continue;
        const Picture p = Picture::parse(QStringLiteral("@d%1.B").arg(layout));
        for (DayNumber day : {kNoDate, kFirstDay, k5March2021, k31December2024})
            EXPECT_EQ(p.format(day).size(), p.width()) << layout << " " << day;
    }
}

struct TimeCase {
    // @T3 and @T6 use a 12-hour clock, where midnight is 12:00AM and noon 12:00PM. @T7 and @T8
    // show the same as @T1 and @T4 but without a leading blank, which is why the test only bounds
    // the length.
    const char* picture;
    // kNoTime and anything past kLastClock, the value for 23:59:59, show as blanks with or without
    // B.
    ClockValue clock;
    const char* shown;
};

const ClockValue k143015 = clockFromTime(14, 30, 15);
const ClockValue k080507 = clockFromTime(8, 5, 7);

const TimeCase kTimeCases[] = {
    {"@T1", k143015, "14:30"},
    {"@T1", k080507, " 8:05"},
    {"@T4", k080507, " 8:05:07"},
    {"@T04", k080507, "08:05:07"},
    {"@T4b", kNoTime, "        "},
    {"@T4", kNoTime, "        "},
    {"@T4", kLastClock, "23:59:59"},
    {"@T4", kLastClock + 1, "        "},
    {"@T2", k143015, "1430"},
    {"@T3", k143015, " 2:30PM"},
    {"@T03", k080507, "08:05AM"},
    {"@T3", clockFromTime(0, 0), "12:00AM"},
    {"@T3", clockFromTime(12, 0), "12:00PM"},
    {"@T5", k143015, "143015"},
    {"@T6", k143015, " 2:30:15PM"},
    {"@T7", k080507, "8:05"},
    {"@T8", k080507, "8:05:07"},
    {"@T4.", k143015, "14.30.15"},
};

TEST(TimePictures, ShowEveryForm)
{
    for (const auto& c : kTimeCases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.clock);
        const Picture p = pic(c.picture);
        EXPECT_EQ(p.kind(), Picture::Kind::Time);
        const QString shown = p.format(c.clock);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_LE(shown.size(), p.width());
    }
}

struct TextCase {
    // A text picture cuts or pads to its size in characters, not UTF-8 bytes, so "Škofja Loka"
    // keeps five letters under @s5. A pattern places digits from the right: # shows leading zeros
    // and < shows them as blanks, so 1234 under ##-### is 01-234 and 1005 under <<<-## is "
    // 10-05". Numbers that are negative or have too many digits turn into #.
    const char* picture;
    const char* text;
    const char* shown;
};

const TextCase kTextCases[] = {
    {"@s1", "VP", "V"},
    {"@s3", "E", "E  "},
    {"@S13", "1234", "1234         "},
    {"@S13B", "", "             "},
    {"@s13B", "3830001234567", "3830001234567"},
    {"@s5", "Škofja Loka", "Škofj"},
    {"@s30", "Čevlji d.o.o.", "Čevlji d.o.o.                 "},
    {"@P####-####-####-###P", "51008012345678", "0510-0801-2345-678"},
    {"@P### ### ###P", "41123456", "041 123 456"},
    {"@P### ### ###P", "0", "           "},
    {"@P######P", "42", "000042"},
    {"P######P", "42", "000042"},
    {"@pPage <<<#p", "12", "Page   12"},
    {"@pPage <<<#p", "1005", "Page 1005"},
    {"@p##-###p", "1234", "01-234"},
    {"@p<<#p", "5", "  5"},
    {"@p<<#p", "105", "105"},
    {"@p<<#p", "1234", "###"},
    {"@p<<#p", "-5", "###"},
    {"@p<<<-##p", "1005", " 10-05"},
};

TEST(TextAndPatternPictures, ShowEveryForm)
{
    for (const auto& c : kTextCases) {
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.text);
        const Picture p = pic(c.picture);
        const QString shown = p.format(QString::fromUtf8(c.text));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        EXPECT_EQ(shown.size(), p.width());
        if (p.kind() == Picture::Kind::Pattern) {
            // Patterns treat their text as a number, so both ways in must agree; a text picture
            // would keep the characters as typed.
            EXPECT_EQ(p.format(dec(c.text)), shown);
        }
    }
    // A text picture shows the number with its places as they stand, while the pattern below has
    // none to show and rounds 1234.9 to 1235.
    EXPECT_EQ(pic("@s6").format(dec("12.50")), QStringLiteral("12.50 "));
    EXPECT_EQ(pic("@p##-###p").format(dec("1234.9")), QStringLiteral("01-235"));
}

TEST(Pictures, UnknownPicturesAreInvalidAndShowThePlainValue)
{
    // Parsing takes a picture whole or not at all: unclosed brackets, tildes and patterns,
    // leftover letters, a size of 0 and layout numbers past 18 for dates or 8 for times leave it
    // invalid rather than partly used.
    for (const char* text : {"", "@", "@x5", "@n", "@n-", "@n-15.`2Q", "@n(10.2", "@n10.16", "@n101", "@n~EUR 10",
                             "@d", "@d19", "@d0", "@d6.Bx", "@t9", "@t0", "@s", "@s0", "@sx", "@p###", "@pp",
                             "@e12.2"}) {
        const Picture p = Picture::parse(QString::fromUtf8(text));
        EXPECT_FALSE(p.isValid()) << text;
        EXPECT_EQ(p.kind(), Picture::Kind::Invalid) << text;
    }
    // A default-made picture counts as invalid. It still shows values, unpadded and unrounded, but
    // reads nothing back, not even well-formed text.
    const Picture invalid;
    EXPECT_EQ(invalid.format(dec("-12.50")), QStringLiteral("-12.50"));
    EXPECT_EQ(invalid.format(42), QStringLiteral("42"));
    EXPECT_EQ(invalid.format(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_FALSE(invalid.deformatNumber(QStringLiteral("1")).has_value());
    EXPECT_FALSE(invalid.deformatDate(QStringLiteral("1.1.2024")).has_value());
    EXPECT_FALSE(invalid.deformatTime(QStringLiteral("14:30")).has_value());
}

TEST(NumberPictures, ShownNumbersReadBackToTheirRoundedValue)
{
    for (const auto& c : kNumberCases) {
        const Picture p = pic(c.picture);
        const QString shown = p.format(dec(c.value));
        // An overflowing row has lost its digits, so there is nothing to read back.
        if (shown.contains(u'#'))
            continue;
        SCOPED_TRACE(testing::Message() << c.picture << " " << c.value << " shown as '" << shown.toStdString() << "'");
        const auto back = p.deformatNumber(shown);
        ASSERT_TRUE(back.has_value());
        const Decimal rounded = dec(c.value).rounded(p.places());
        EXPECT_EQ(*back, rounded);
        // Equality ignores scale, and rounded() adds no zeros, so this is checked apart: 11.11
        // under @N_15`4 has to come back with four places.
        EXPECT_EQ(back->scale(), p.places());
    }
}

TEST(NumberPictures, TypedNumbers)
{
    struct Case {
        const char* picture;
        const char* typed;
        std::optional<const char*> value;
    };
    // With both marks present the last one is the decimal mark, so 1.234,56 and 1,234.56 agree; a
    // mark that repeats only groups, as in 1.234.567. A single mark depends on the picture: @n6
    // reads 1,234 as 1234 but 12,5 as 12.5, rounded to 13, while 0,005 under @n-13`2 is a fraction
    // and gives 0.01. What does not fit is refused: 12345678901,12 needs 14 characters and that
    // picture has 13. An empty entry is 0, not a refusal.
    const Case cases[] = {
        {"@n-13`2", "1.234,56", "1234.56"},
        {"@n-13`2", "1,234.56", "1234.56"},
        {"@n-13`2", "1234,5", "1234.5"},
        {"@n-13`2", "1234.5", "1234.5"},
        {"@n-13`2", "1.234.567", "1234567"},
        {"@n-13`2", " -12 ", "-12"},
        {"@n-13`2", "12-", "-12"},
        {"@n-13`2", "(12)", "-12"},
        {"@n-13`2", "+7", "7"},
        {"@n-13`2", "0,005", "0.01"},
        {"@n-13`2", "", "0"},
        {"@n-13`2", "   ", "0"},
        {"@n-13`2", "12a", std::nullopt},
        {"@n-13`2", "-", std::nullopt},
        {"@n-13`2", ",", std::nullopt},
        {"@n-13`2", "1,2,3.4.5", std::nullopt},
        {"@n-13`2", "12345678901,12", std::nullopt},
        {"@n-13`2", "1234567890,12", "1234567890.12"},
        {"@n-13`2", "123456789,12", "123456789.12"},
        {"@n*8", "*****123", "123"},
        {"@n6", "1,234", "1234"},
        {"@n6", "12,5", "13"},
        {"@n6.B", "1.234", "1234"},
        {"@n_8", "1 234", "1234"},
        {"@n4B", "-5", "-5"},
        {"@n4B", "12345", std::nullopt},
        {"@n8`2~ %~", "10 %", "10"},
        {"@n8`2~ %~", "10,5", "10.5"},
        {"@n~EUR ~10`2", "EUR 1.234,50", "1234.5"},
        {"@n(10.2)", "(1,234.50)", "-1234.5"},
        {"@P### ### ###P", "041 123 456", "41123456"},
        {"@P### ### ###P", "041123456", "41123456"},
        {"@P### ### ###P", "", "0"},
        {"@P### ### ###P", "1411234567", std::nullopt},
        {"@P### ### ###P", "041/123", std::nullopt},
        {"@P####-####-####-###P", "0510-0801-2345-678", "51008012345678"},
        {"@D6.", "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " '" << c.typed << "'");
        const auto value = pic(c.picture).deformatNumber(QString::fromUtf8(c.typed));
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_EQ(*value, dec(*c.value));
        }
    }
}

TEST(DatePictures, ShownDatesReadBack)
{
    const char* pictures[] = {"@D06.B", "@d06.b", "@D06.", "@D06B", "@D6.", "@D6.B", "@d6.", "@D5.", "@d5.b",
                              "@D05.", "@d05.b", "@D2", "@D2b", "@D10-", "@D010-", "@D1", "@D3", "@D4", "@D7",
                              "@D8", "@D9", "@D11", "@D12", "@D17", "@D18", "@D6_", "@D06,"};
    const int thisYear = QDate::currentDate().year();
    // Layouts with two-digit years read back correctly only if the year lies between 79 years ago
    // and 20 years ahead, so each day here has to stay in that span. 28 February is used because
    // last year may not have had a 29th.
    const DayNumber days[] = {dayFromCivil(thisYear, 1, 1), dayFromCivil(thisYear - 1, 2, 28),
                              dayFromCivil(thisYear + 1, 12, 31), dayFromCivil(2000, 2, 29), k5March2021};
    for (const char* text : pictures) {
        const Picture p = pic(text);
        for (DayNumber day : days) {
            const QString shown = p.format(day);
            SCOPED_TRACE(testing::Message() << text << " '" << shown.toStdString() << "'");
            EXPECT_EQ(p.deformatDate(shown), day);
        }
        EXPECT_EQ(p.deformatDate(p.format(kNoDate)), kNoDate) << text;
    }
    const Picture monthOnly = pic("@D14.");
    // The layout shows no day, so reading it back gives the first of the month.
    EXPECT_EQ(monthOnly.deformatDate(monthOnly.format(k5March2021)), dayFromCivil(2021, 3, 1));
}

TEST(DatePictures, TypedDates)
{
    struct Case {
        const char* picture;
        const char* typed;
        // An empty CivilDate, with year 0, stands for a blank entry accepted as no date; nothing
        // at all stands for a refusal.
        std::optional<CivilDate> date;
    };
    // The picture sets the order of the fields, not the separators: under @D06 both 5/3/21 and
    // 5-3-2021 are 5 March, while under @D2 the month comes first. Digits without separators are
    // taken six or eight long, so 3112245 is refused. Month names and short forms are read even
    // under the numeric @D6, but "ju", which fits June and July, is refused. 29 February passes in
    // 2000 and fails in 1900, which was no leap year.
    const Case cases[] = {
        {"@D06.B", "31.12.24", CivilDate{2024, 12, 31}},
        {"@D06.B", "311224", CivilDate{2024, 12, 31}},
        {"@D06.B", "31.12.2024", CivilDate{2024, 12, 31}},
        {"@D06.B", "31122024", CivilDate{2024, 12, 31}},
        {"@D06.B", "1.1.2024", CivilDate{2024, 1, 1}},
        {"@D06.B", " 5/3/21 ", CivilDate{2021, 3, 5}},
        {"@D06.B", "5-3-2021", CivilDate{2021, 3, 5}},
        {"@D06.B", "29.2.2000", CivilDate{2000, 2, 29}},
        {"@D06.B", "1.1.1801", CivilDate{1801, 1, 1}},
        {"@D06.B", "", CivilDate{}},
        {"@D06.B", "29.2.1900", std::nullopt},
        {"@D06.B", "29.02.23", std::nullopt},
        {"@D06.B", "32.12.24", std::nullopt},
        {"@D06.B", "31.13.24", std::nullopt},
        {"@D06.B", "31.12.1800", std::nullopt},
        {"@D06.B", "31.12", std::nullopt},
        {"@D06.B", "3112245", std::nullopt},
        {"@D06.B", "31.12.24.1", std::nullopt},
        {"@D06.B", "31.12.202", std::nullopt},
        {"@D06.B", "abc", std::nullopt},
        {"@D06.B", "0", std::nullopt},
        {"@D2", "12/31/2024", CivilDate{2024, 12, 31}},
        {"@D2", "123124", CivilDate{2024, 12, 31}},
        {"@D10-", "2024-12-31", CivilDate{2024, 12, 31}},
        {"@D10-", "20241231", CivilDate{2024, 12, 31}},
        {"@D8", "5 mar 2021", CivilDate{2021, 3, 5}},
        {"@D8", "5 March 2021", CivilDate{2021, 3, 5}},
        {"@D18", "5. marec 2021", CivilDate{2021, 3, 5}},
        {"@D18", "5. avg 2021", CivilDate{2021, 8, 5}},
        {"@D8", "5 ju 2021", std::nullopt},
        {"@D8", "5 xyz 2021", std::nullopt},
        {"@D6", "5 mar 2021", CivilDate{2021, 3, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " '" << c.typed << "'");
        const auto day = pic(c.picture).deformatDate(QString::fromUtf8(c.typed));
        ASSERT_EQ(day.has_value(), c.date.has_value());
        if (day) {
            EXPECT_EQ(*day, c.date->year ? dayFromCivil(*c.date) : kNoDate);
        }
    }
}

TEST(DatePictures, TwoDigitYearsFallWithinAHundredYearsEndingTwentyYearsAhead)
{
    const int thisYear = QDate::currentDate().year();
    const Picture p = pic("@D5.");
    const auto yearTyped = [&](int year) {
        // Types only the last two digits of the year, filled with a zero so that 2005 becomes 05,
        // and returns the full year that the picture made of them.
        return yearOf(p.deformatDate(QStringLiteral("1.1.%1").arg(year % 100, 2, 10, QChar(u'0'))).value());
    };
    EXPECT_EQ(yearTyped(thisYear), thisYear);
    EXPECT_EQ(yearTyped(thisYear + 20), thisYear + 20);
    // Years 21 ahead and 79 back are a hundred apart and typed alike, and the earlier one must
    // win. In 2030, for example, 50 would mean 2050 but 51 would mean 1951.
    EXPECT_EQ(yearTyped(thisYear + 21), thisYear - 79);
    EXPECT_EQ(yearTyped(thisYear - 79), thisYear - 79);
}

TEST(TimePictures, ShownAndTypedTimesReadBack)
{
    for (const char* text : {"@T1", "@T2", "@T3", "@T4", "@T04", "@T4b", "@T5", "@T6", "@T7", "@T8", "@T4."}) {
        const Picture p = pic(text);
        // No seconds here, because layouts such as @T1 show none and could not give them back.
        for (ClockValue clock : {clockFromTime(0, 0), clockFromTime(8, 5), clockFromTime(12, 0), clockFromTime(23, 59)}) {
            const QString shown = p.format(clock);
            SCOPED_TRACE(testing::Message() << text << " '" << shown.toStdString() << "'");
            EXPECT_EQ(p.deformatTime(shown), clock);
        }
    }
    struct Case {
        const char* typed;
        std::optional<ClockValue> clock;
    };
    // Times typed without marks are split by length: 14 is the hour, 930 and 1430 end in minutes,
    // 93015 and 143015 in seconds, and seven digits are refused. With AM or PM, where P alone will
    // do, the hour stops at 12: 12:15AM is 0:15 and 12:15P stays 12:15, while 13:00PM is refused.
    // All of this is read through @T4, which itself shows 24-hour times with seconds.
    const Case cases[] = {
        {"14:30", clockFromTime(14, 30)},
        {"1430", clockFromTime(14, 30)},
        {"930", clockFromTime(9, 30)},
        {"14", clockFromTime(14, 0)},
        {"14:30:15", clockFromTime(14, 30, 15)},
        {"143015", clockFromTime(14, 30, 15)},
        {"93015", clockFromTime(9, 30, 15)},
        {"14.30", clockFromTime(14, 30)},
        {"2:30PM", clockFromTime(14, 30)},
        {"2:30 pm", clockFromTime(14, 30)},
        {"12:15AM", clockFromTime(0, 15)},
        {"12:15P", clockFromTime(12, 15)},
        {"", kNoTime},
        {"24:00", std::nullopt},
        {"14:60", std::nullopt},
        {"13:00PM", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"1234567", std::nullopt},
        {"14:30x", std::nullopt},
        {"143", clockFromTime(1, 43)},
    };
    const Picture p = pic("@T4");
    for (const auto& c : cases)
        EXPECT_EQ(p.deformatTime(QString::fromUtf8(c.typed)), c.clock) << c.typed;
    EXPECT_FALSE(pic("@D6").deformatTime(QStringLiteral("14:30")).has_value());
}

}  // namespace test_picture
