/*
 * Pins down how platform::Decimal reads text, rounds, calculates, compares, converts and stores
 * values. Inputs mostly enter as text through dec(), and results are mostly compared as text,
 * because equality ignores trailing zeros and only the text or scale() shows how many places were
 * kept. Two limits shape the tables: at most 15 places and at most 38 digits. A result that is too
 * long gives up places first, and one beyond the range stops at the largest value.
 */
#include "platform/core/decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace test_decimal {

using platform::Decimal;

// A text that cannot be parsed is reported as a failure, yet the test goes on with zero, so one
// bad table row does not hide the rows after it.
Decimal dec(std::string_view text) {
    const auto v = Decimal::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Decimal());
}

// The largest magnitude used here, 38 nines. Some table rows keep only a string_view of it, so it
// has to outlive them, as a namespace-level string does.
const std::string kMax38 = "99999999999999999999999999999999999999";

TEST(Decimal, ParseAcceptsPointOrCommaAndRefusesOtherText) {
    struct Case {
        std::string_view text;
        std::optional<std::string> shown;  // toString() of the result; nothing = refused
    };
    // Places typed after the point are kept, so 0001.10 gives 1.10 with its last zero, while
    // leading zeros, a plus sign and the sign of zero are dropped. Blanks may stand around the
    // number but not inside it, which is why "- 1" and "1 2" are refused.
    const Case cases[] = {
        {"12.50", "12.50"},
        {"12,50", "12.50"},
        {" -3.5\t", "-3.5"},
        {"+7", "7"},
        {".5", "0.5"},
        {"5.", "5"},
        {"0001.10", "1.10"},
        {"-0", "0"},
        {"1.0000000000000005", "1.000000000000001"},    // 16th place rounds half away
        {"-1.0000000000000005", "-1.000000000000001"},
        {"1234567890123456.789012345678901", "1234567890123456.789012345678901"},
        {kMax38, kMax38},
        // 30 integer digits leave room for 8 places
        {"123456789012345678901234567890.123456785", "123456789012345678901234567890.12345679"},
        {"999999999999999999999999999999999999999", std::nullopt},  // 39 integer digits
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1 2", std::nullopt},
        {"--1", std::nullopt},
        {"- 1", std::nullopt},
        {"1e5", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = Decimal::parse(c.text);
        ASSERT_EQ(v.has_value(), c.shown.has_value()) << "'" << c.text << "'";
        if (v) {
            EXPECT_EQ(v->toString(), *c.shown) << c.text;
        }
    }
}

TEST(Decimal, NumericValueTakesTheLeadingNumber) {
    // Nothing is refused here: reading stops at the first character that cannot continue the
    // number, so 1.2.3 gives 1.2. Where no digit was reached the result is 0, as for "- 5" with
    // its blank after the sign.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"9.5", "9.5"}, {"abc", "0"},   {"", "0"},         {" 12", "12"},  {"12abc", "12"},
        {"-3,5", "-3.5"}, {"1.2.3", "1.2"}, {"- 5", "0"}, {"7 kg", "7"}, {"+.25x", "0.25"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Decimal::numericValue(text).toString(), expected) << text;
}

TEST(Decimal, RoundsHalfAwayFromZeroAndCutsTowardsZero) {
    struct Case {
        std::string_view value;
        int places;
        std::string_view rounded, truncated;
    };
    // A negative place count works left of the point: 1250 at -2 rounds to 1300 and cuts to 1200,
    // and at -5 nothing of 1234.5 is left. Rounding kMax38 up at -1 would need 1 followed by 38
    // zeros, a 39th digit, so it stays at the limit, while cutting still works.
    const Case cases[] = {
        {"1.005", 2, "1.01", "1.00"},
        {"-1.005", 2, "-1.01", "-1.00"},
        {"1.009", 2, "1.01", "1.00"},
        {"2.5", 0, "3", "2"},
        {"-2.5", 0, "-3", "-2"},
        {"0.4", 0, "0", "0"},
        {"-0.4", 0, "0", "0"},
        {"99.95", 1, "100.0", "99.9"},
        {"1249.99", -2, "1200", "1200"},
        {"1250", -2, "1300", "1200"},
        {"-1250", -2, "-1300", "-1200"},
        {"1234.5", -5, "0", "0"},
        {"1.5", 3, "1.5", "1.5"},  // fewer places than asked: unchanged
        {"0.000000000000005", 14, "0.00000000000001", "0.00000000000000"},
        {kMax38, -1, kMax38, "99999999999999999999999999999999999990"},  // saturates
    };
    for (const auto& c : cases) {
        const Decimal v = dec(c.value);
        EXPECT_EQ(v.rounded(c.places).toString(), c.rounded) << c.value << " @" << c.places;
        EXPECT_EQ(v.truncated(c.places).toString(), c.truncated) << c.value << " @" << c.places;
    }
}

TEST(Decimal, ToStringWithPlacesAndScaleChanges) {
    EXPECT_EQ(dec("2.5").toString(0), "3");
    EXPECT_EQ(dec("12").toString(2, ','), "12,00");
    EXPECT_EQ(dec("-0.05").toString(','), "-0,05");
    EXPECT_EQ(dec("1234.5").toString(-2), "1200");
    // The sign is settled after rounding, so no -0.00 appears.
    EXPECT_EQ(dec("-0.004").toString(2), "0.00");
    EXPECT_EQ(dec("1.005").toString(2), "1.01");
    EXPECT_EQ(dec("3.14159").withScale(3).toString(), "3.142");
    EXPECT_EQ(dec("3.1").withScale(4).toString(), "3.1000");
    EXPECT_EQ(dec(kMax38).withScale(2).toString(), kMax38);  // no room for places
    EXPECT_EQ(dec("12.5000").normalized().toString(), "12.5");
    EXPECT_EQ(dec("-100.00").normalized().toString(), "-100");
    EXPECT_EQ(Decimal(std::numeric_limits<unsigned long long>::max()).toString(), "18446744073709551615");
    EXPECT_EQ(Decimal(-5).toString(), "-5");
    EXPECT_EQ(Decimal::fromScaled(12345, 2).toString(), "123.45");
    EXPECT_EQ(Decimal::fromScaled(-5, -2).toString(), "-500");
    // 123456 with 17 places is 0.00000000000123456; brought back to 15 places, its digits round to
    // 1235.
    EXPECT_EQ(Decimal::fromScaled(123456, 17).toString(), "0.000000000001235");
}

TEST(Decimal, ArithmeticIsExact) {
    struct Case {
        std::string_view a;
        char op;
        std::string_view b;
        // Owns its text, because "-" + kMax38 in the table is a temporary that a string_view would
        // outlive.
        std::string result;
    };
    // A sum keeps the larger number of places (1.50 - 1.5 is 0.00), a product adds them up to 15
    // (0.125 * 0.5 has four), and a quotient drops trailing zeros (100.00 / 0.25 is 400). What
    // does not fit is rounded half away from zero: a 26-digit whole part leaves 12 places, so
    // ...454.9999999999999 becomes ...455.000000000000. Dividing by zero with the operator gives
    // 0.
    const Case cases[] = {
        {"1.1", '+', "2.25", "3.35"},
        {"0.1", '+', "0.2", "0.3"},
        {"1.50", '-', "1.5", "0.00"},
        {"-5", '-', "-7.5", "2.5"},
        {"9999999999999999999999999999999", '+', "1", "10000000000000000000000000000000"},
        // mixed scales beyond 128 bits once aligned: the places that fit are kept
        {"12345678901234567890123456", '-', "1.0000000000001", "12345678901234567890123455.000000000000"},
        {kMax38, '+', "0.5", kMax38 /* rounds up past the range: saturates */},
        {"0.125", '*', "0.5", "0.0625"},
        {"-3", '*', "0.25", "-0.75"},
        {"1.23456789", '*', "1.23456789", "1.524157875019052"},
        {"0.000000000000001", '*', "0.5", "0.000000000000001"},
        {"-0.000000000000001", '*', "0.5", "-0.000000000000001"},
        {"0.000000000000001", '*', "0.4", "0.000000000000000"},
        // two 31-digit factors: a 256-bit product rounded to the places that fit
        {"1234567890123456.789012345678901", '*', "9876543210987654.321098765432109",
         "12193263113702179522618503273383.279987"},
        {"9999999999999999999999999999999", '*', "9999999999999999999999999999999", kMax38},
        {"-9999999999999999999999999999999", '*', "9999999999999999999999999999999", "-" + kMax38},
        {"10", '/', "4", "2.5"},
        {"1", '/', "3", "0.333333333333333"},
        {"2", '/', "3", "0.666666666666667"},
        {"-2", '/', "3", "-0.666666666666667"},
        {"100.00", '/', "0.25", "400"},
        {"1", '/', "0", "0"},
        {"0.000000000000001", '/', "1000", "0"},
        {"1234567890123456789012345678901", '/', "7", "176366841446208112716049382700.14285714"},
        // 14 places fit; rounding first to 15 places would end in ...225
        {"-933807886242209239154031", '/', "-0.98", "952865190043070652197990.81632653061224"},
        {"1234567890123456789012345678901", '/', "98765432109876543210.12345", "12499999886.093750001533204"},
    };
    for (const auto& c : cases) {
        const Decimal a = dec(c.a), b = dec(c.b);
        Decimal r;
        switch (c.op) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        case '/': r = a / b; break;
        }
        EXPECT_EQ(r.toString(), c.result) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(Decimal, DivideToGivenPlaces) {
    struct Case {
        std::string_view a, b;
        int places;
        std::string_view result;
    };
    // The quotient carries the places asked for, so 7 / 2 at 3 is 3.500, unlike the trimmed result
    // of operator/. Asking for 20 places gets the limit of 15.
    const Case cases[] = {
        {"10", "3", 2, "3.33"},      {"-10", "6", 0, "-2"},       {"1", "8", 2, "0.13"},
        {"-1", "8", 2, "-0.13"},     {"1.000000000000005", "1", 14, "1.00000000000001"},
        {"7", "2", 3, "3.500"},      {"0.001", "3", 20, "0.000333333333333"},
    };
    for (const auto& c : cases) {
        const auto r = Decimal::divide(dec(c.a), dec(c.b), c.places);
        ASSERT_TRUE(r) << c.a << " / " << c.b;
        EXPECT_EQ(r->toString(), c.result) << c.a << " / " << c.b;
    }
    // A zero divisor gives no value here, so a caller can tell it from a true 0, which operator/
    // does not allow.
    EXPECT_FALSE(Decimal::divide(Decimal(1), Decimal(), 2));
}

TEST(Decimal, ComparesByValue) {
    struct Case {
        std::string a, b;
        int order;
    };
    // Scale plays no part: 1.50 equals 1.5. The pair 1.01 and 1.009 catches a comparison of the
    // bare digits, where 101 would lose to 1009.
    const Case cases[] = {
        {"1.50", "1.5", 0},
        {"0.00", "0", 0},
        {"-0.1", "0", -1},
        {"2", "10", -1},
        {"-2", "-10", 1},
        {"0.000000000000001", "0", 1},
        {"1.01", "1.009", 1},
        {kMax38, "9999999999999999999999999999999999999.9", 1},  // aligned beyond 128 bits
        {"-" + kMax38, "-9999999999999999999999999999999999999.9", -1},
    };
    for (const auto& c : cases) {
        const Decimal a = dec(c.a), b = dec(c.b);
        const auto order = a <=> b;
        EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.order) << c.a << " <=> " << c.b;
        // Checked apart from the order, because a hand-written <=> does not provide ==.
        EXPECT_EQ(a == b, c.order == 0) << c.a << " == " << c.b;
    }
}

TEST(Decimal, IntegerAndDoubleConversions) {
    EXPECT_EQ(dec("12.99").toInt64(), 12);
    EXPECT_EQ(dec("-12.99").toInt64(), -12);
    EXPECT_EQ(dec(kMax38).toInt64(), std::numeric_limits<long long>::max());

    bool ok = false;
    EXPECT_EQ(dec("1.005").toScaledInt64(2, &ok), 101);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dec("-1.005").toScaledInt64(2), -101);
    EXPECT_EQ(dec("12").toScaledInt64(3), 12000);
    EXPECT_EQ(dec("1250").toScaledInt64(-2), 13);
    // 10^20 exceeds 64 bits. The 0 returned looks like a real zero, and only ok tells the two
    // apart.
    EXPECT_EQ(dec("100000000000000000000").toScaledInt64(0, &ok), 0);
    EXPECT_FALSE(ok);

    EXPECT_EQ(dec("0.1").toDouble(), 0.1);
    EXPECT_EQ(dec("-1234.5678").toDouble(), -1234.5678);
    EXPECT_EQ(dec("12345678901234567890.123").toDouble(), 12345678901234567890.123);

    EXPECT_EQ(Decimal::fromDouble(1.005, 2).toString(), "1.01");  // the binary value is below 1.005
    EXPECT_EQ(Decimal::fromDouble(-0.1, 3).toString(), "-0.1");
    EXPECT_EQ(Decimal::fromDouble(14.5, -1).toString(), "10");
    // 2.675 as a double is also slightly below its decimal form, so rounding the binary value
    // would give 2.67.
    EXPECT_EQ(Decimal::fromDouble(2.675, 2).toString(), "2.68");
    EXPECT_TRUE(Decimal::fromDouble(std::nan(""), 2).isZero());
    EXPECT_EQ(Decimal::fromDouble(-1e300, 2).toString(), "-" + kMax38);
}

TEST(Decimal, PackedRoundTrips) {
    struct Case {
        std::string_view value;
        int digits, places;
    };
    const Case cases[] = {
        {"0", 9, 2},
        {"123.45", 9, 2},
        {"-123.45", 9, 2},
        {"-0.001", 9, 3},
        {"99999999.999", 11, 3},
        {"5", 1, 0},
        {"-0.000001", 21, 6},
        {"123456789012345.123456", 21, 6},
        {"1234567890123456.789012345678901", 31, 15},
        {"-9999999999999999999999999999999", 31, 0},
        {"-9999999999999999.999999999999999", 31, 15},
    };
    for (const auto& c : cases) {
        const Decimal v = dec(c.value);
        std::array<unsigned char, 16> bytes{};
        ASSERT_TRUE(v.toPacked(bytes.data(), c.digits, c.places)) << c.value;
        const auto back = Decimal::fromPacked(bytes.data(), c.digits, c.places);
        ASSERT_TRUE(back) << c.value;
        // Equality ignores scale, so the places are checked on their own below: 0 stored with 2
        // places comes back with 2.
        EXPECT_EQ(*back, v) << c.value;
        EXPECT_EQ(back->scale(), c.places) << c.value;
    }
}

TEST(Decimal, PackedBytes) {
    using Bytes = std::vector<unsigned char>;
    const auto pack = [](std::string_view value, int digits, int places) {
        // One half byte per digit and one for the sign make (digits + 1) / 2 bytes, so 7 digits
        // take 4. The 0xEE filling makes a byte left unwritten show up in the comparison. An empty
        // result stands for a refusal.
        Bytes out(std::size_t((digits + 1) / 2), 0xEE);
        return dec(value).toPacked(out.data(), digits, places) ? out : Bytes{};
    };
    // 12345 is padded to 7 digits, 0012345, and the sign half byte follows: C for plus, D for
    // minus.
    EXPECT_EQ(pack("123.45", 7, 2), (Bytes{0x00, 0x12, 0x34, 0x5C}));
    EXPECT_EQ(pack("-1.5", 5, 2), (Bytes{0x00, 0x15, 0x0D}));
    EXPECT_EQ(pack("0", 3, 0), (Bytes{0x00, 0x0C}));
    EXPECT_EQ(pack("-0.004", 5, 2), (Bytes{0x00, 0x00, 0x0C}));  // rounds to zero: no negative zero
    EXPECT_EQ(pack("1.005", 5, 2), (Bytes{0x00, 0x10, 0x1C}));   // rounds on store
    EXPECT_EQ(pack("100000.00", 7, 2), Bytes{});                  // 8 digits into 7
    EXPECT_EQ(pack("99999.995", 7, 2), Bytes{});                  // rounds to 8 digits
    EXPECT_EQ(pack("1", 4, 0), Bytes{});                          // even digit count
    EXPECT_EQ(pack("1", 33, 0), Bytes{});
    EXPECT_EQ(pack("1", 5, 16), Bytes{});

    // A refused store has to leave the caller's buffer as it was, so the size must be checked
    // before the first byte is written.
    Bytes untouched{0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(dec("100000").toPacked(untouched.data(), 7, 2));
    EXPECT_EQ(untouched, (Bytes{0xEE, 0xEE, 0xEE, 0xEE}));

    const auto unpack = [](Bytes bytes, int digits, int places) {
        const auto v = Decimal::fromPacked(bytes.data(), digits, places);
        return v ? v->toString() : std::string("refused");
    };
    // Reading takes more signs than writing gives: F counts as plus and B as minus.
    EXPECT_EQ(unpack({0x00, 0x12, 0x34, 0x5F}, 7, 2), "123.45");
    EXPECT_EQ(unpack({0x00, 0x12, 0x34, 0x5B}, 7, 2), "-123.45");
    EXPECT_EQ(unpack({0x00, 0x0D}, 3, 1), "0.0");
    EXPECT_EQ(unpack({0x0A, 0x12, 0x34, 0x5C}, 7, 2), "refused");  // digit half byte above 9
    EXPECT_EQ(unpack({0x00, 0x00, 0x00, 0x00}, 7, 2), "refused");  // no sign
}

TEST(Decimal, StorageTextRoundTrips) {
    // The stored form drops zeros after the point, so 12.50 comes back as 12.5; the round trip
    // still holds because equality ignores scale.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"12.50", "12.5"},
        {"0.000", "0"},
        {"100", "100"},
        {"-0.000000000000001", "-0.000000000000001"},
        {kMax38, kMax38},
        {"-1234567890123456.789012345678901", "-1234567890123456.789012345678901"},
    };
    for (const auto& [value, stored] : cases) {
        const Decimal v = dec(value);
        EXPECT_EQ(v.toStorageText(), stored);
        EXPECT_EQ(Decimal::fromStorageText(v.toStorageText()), v);
    }
    EXPECT_TRUE(Decimal::fromStorageText("garbage").isZero());
}

}  // namespace test_decimal
