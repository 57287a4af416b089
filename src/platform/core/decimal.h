#pragma once
// Exact decimal numbers for money, quantities, prices and rates.
//
// A value is a signed integer coefficient of at most 38 digits with a scale
// (0..kMaxScale digits after the point); no binary floating point is involved in
// any operation and nothing is allocated on the heap.
//
// Range and overflow: every value of up to 38 significant digits is exact, so any
// dec field (at most 31 digits) and any sum or product of such values whose exact
// result has at most 38 digits. Intermediate results are computed in 256 bits.
// A result with more digits than fit keeps all of its integer digits and is rounded
// half away from zero to as many places as still fit. A result whose integer part
// alone has more than 38 digits saturates to +-(10^38 - 1); that never happens with
// the amounts of this program.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Decimal {
public:
    static constexpr int kMaxScale = 15;      // most digits after the point
    static constexpr int kMaxDigits = 31;     // digits every operation keeps exactly (dec 31)
    static constexpr int kMaxCoefficientDigits = 38;  // digits of the coefficient
    static constexpr int kDivisionScale = 15; // places of a quotient before it is trimmed
    static constexpr int kMaxPackedDigits = 31;

    Decimal() = default;                       // zero
    Decimal(int v) : Decimal(static_cast<long long>(v)) {}
    Decimal(long long v) : coef_(v) {}         // whole number
    Decimal(unsigned long long v) : coef_(v) {}
    Decimal(long v) : Decimal(static_cast<long long>(v)) {}
    Decimal(unsigned int v) : Decimal(static_cast<unsigned long long>(v)) {}
    Decimal(unsigned long v) : Decimal(static_cast<unsigned long long>(v)) {}

    // coefficient * 10^-scale. A scale above kMaxScale is rounded half away from zero,
    // a negative scale multiplies (fromScaled(5, -2) is 500).
    static Decimal fromScaled(long long coefficient, int scale);

    // Strict parse: optional sign, digits, one decimal separator ('.' or ',', both
    // accepted; digits on at least one side), surrounding blanks allowed. Returns
    // nothing for anything else and for more than 38 integer digits. More places than
    // kMaxScale (or than fit beside the integer digits) are rounded half away from zero.
    static std::optional<Decimal> parse(std::string_view text);

    // The old runtime's numeric value of a text, used for settings values: the number
    // at the start of the text after leading blanks, the rest ignored ("9.5" -> 9.5,
    // " 12" -> 12, "12abc" -> 12, "abc" -> 0, "" -> 0). A comma counts as the decimal
    // point too ("-3,5" -> -3.5): settings written by hand on Slovenian machines use it.
    // A number too large for the type gives 0.
    static Decimal numericValue(std::string_view text);

    // Plain text: '-' for negatives, no grouping, the value's own scale
    // ("12.50" stays "12.50"); decimalPoint is '.' or ','.
    std::string toString(char decimalPoint = '.') const;
    // Rounded (half away from zero) to `places` places and shown with exactly
    // max(places, 0) places.
    std::string toString(int places, char decimalPoint = '.') const;

    int scale() const { return scale_; }
    int sign() const { return coef_ < 0 ? -1 : (coef_ > 0 ? 1 : 0); }
    bool isZero() const { return coef_ == 0; }
    bool isNegative() const { return coef_ < 0; }
    Decimal abs() const { return isNegative() ? -*this : *this; }

    // Rounding to p places (p may be negative: -2 rounds to hundreds). The scale
    // becomes at most max(p, 0); a value with fewer places is returned unchanged.
    Decimal rounded(int places) const;    // half away from zero: 1.005 -> 1.01, -1.005 -> -1.01
    Decimal truncated(int places) const;  // cut towards zero: 1.009 -> 1.00, -1.009 -> -1.00
    // Drops trailing zeros of the fraction (scale becomes as small as possible).
    Decimal normalized() const;
    // Same value at scale p, p clamped to 0..kMaxScale (more places: exact; fewer:
    // rounded half away from zero). A value with too many integer digits for p places
    // gets as many places as fit.
    Decimal withScale(int places) const;

    // Whole-number part, cut towards zero; saturates at the int64 limits.
    long long toInt64() const;
    // Coefficient at `places` places after rounding half away from zero; ok=false (and 0)
    // when it does not fit into int64.
    long long toScaledInt64(int places, bool* ok = nullptr) const;
    // Only for libraries that demand a double (dBase numeric columns, charts). The
    // nearest double.
    double toDouble() const;
    // Rounds the shortest text that reads back as v to `places` places; NaN and
    // infinities give 0, magnitudes beyond the range saturate.
    static Decimal fromDouble(double v, int places);

    Decimal operator-() const { return make(-coef_, scale_); }
    friend Decimal operator+(const Decimal& a, const Decimal& b) {
        Coefficient sum;  // inline for the common case of list totals: same scale, no overflow
        if (a.scale_ == b.scale_ && !__builtin_add_overflow(a.coef_, b.coef_, &sum) && sum <= kMaxCoefficient &&
            sum >= -kMaxCoefficient)
            return make(sum, a.scale_);
        return add(a, b);
    }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }
    // Exact product; when the exact scale exceeds kMaxScale it is rounded half away from zero.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Quotient rounded half away from zero to kDivisionScale places, trailing zeros
    // dropped. A zero divisor yields 0, as the old runtime did.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    // Division with an explicit result scale (clamped to 0..kMaxScale), rounded half
    // away from zero; returns nothing for a zero divisor.
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int places);

    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

    friend bool operator==(const Decimal& a, const Decimal& b) {  // by value: 1.50 == 1.5
        return a.scale_ == b.scale_ ? a.coef_ == b.coef_ : compare(a, b) == 0;
    }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
        return a.scale_ == b.scale_ ? a.coef_ <=> b.coef_ : compare(a, b);
    }

    // Packed decimal of `digits` digits (odd, 1..kMaxPackedDigits) with `places`
    // (0..min(digits, kMaxScale)) after the point: (digits+1)/2 bytes, most significant
    // digit first, the sign in the last half byte (0xB or 0xD negative, 0xA, 0xC, 0xE,
    // 0xF positive; written as 0xC / 0xD).
    // fromPacked returns nothing for a bad layout, a digit half byte above 9 or a sign
    // half byte below 0xA. toPacked rounds to `places` half away from zero and returns
    // false when the layout is bad or the value does not fit (the bytes are then left
    // untouched).
    static std::optional<Decimal> fromPacked(const unsigned char* bytes, int digits, int places);
    bool toPacked(unsigned char* out, int digits, int places) const;

    // Storage: the exact canonical text (no trailing zeros, '.' point) and back; every
    // value survives the round trip. Text that is not a number reads as 0.
    std::string toStorageText() const { return normalized().toString('.'); }
    static Decimal fromStorageText(std::string_view text) { return parse(text).value_or(Decimal()); }

private:
    __extension__ typedef __int128 Coefficient;

    static constexpr Coefficient kMaxCoefficient = [] {
        Coefficient p = 1;
        for (int i = 0; i < kMaxCoefficientDigits; ++i)
            p *= 10;
        return p - 1;
    }();

    Coefficient coef_ = 0;  // |coef_| <= kMaxCoefficient
    int scale_ = 0;         // 0..kMaxScale

    static Decimal make(Coefficient coef, int scale) {
        Decimal d;
        d.coef_ = coef;
        d.scale_ = scale;
        return d;
    }
    Decimal cut(int places, bool roundHalfUp) const;
    static Decimal add(const Decimal& a, const Decimal& b);
    static std::strong_ordering compare(const Decimal& a, const Decimal& b);  // different scales
    friend struct DecimalMath;
};

}  // namespace platform
