#pragma once
// Exact decimal numbers for money, quantities, prices and rates.
//
// A value is a signed integer coefficient with a scale (0..kMaxScale digits
// after the point). At least 31 significant digits are exact; no binary
// floating point is involved in any operation.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Decimal {
public:
    static constexpr int kMaxScale = 15;      // most digits after the point
    static constexpr int kMaxDigits = 31;     // significant digits kept exactly
    static constexpr int kDivisionScale = 15; // places of a quotient before it is trimmed

    Decimal() = default;                       // zero
    Decimal(int v) : Decimal(static_cast<long long>(v)) {}
    Decimal(long long v);                      // whole number
    Decimal(unsigned long long v);
    Decimal(long v) : Decimal(static_cast<long long>(v)) {}
    Decimal(unsigned int v) : Decimal(static_cast<unsigned long long>(v)) {}
    Decimal(unsigned long v) : Decimal(static_cast<unsigned long long>(v)) {}

    // coefficient * 10^-scale; scale 0..kMaxScale.
    static Decimal fromScaled(long long coefficient, int scale);

    // Strict parse: optional sign, digits, one decimal separator ('.' or ',', both accepted),
    // surrounding blanks allowed. Returns nothing for anything else, for more than
    // kMaxDigits integer digits, or when the value would need more than kMaxScale places
    // (then it is rounded half away from zero to kMaxScale places, not refused).
    static std::optional<Decimal> parse(std::string_view text);

    // The runtime's numeric value of a text: the leading number of the text
    // ("9.5" -> 9.5, "12abc" -> 12, "abc" -> 0, "" -> 0). Used for settings values.
    static Decimal numericValue(std::string_view text);

    // Plain text: '-' for negatives, no grouping, the value's own scale
    // ("12.50" stays "12.50"); decimalPoint is '.' or ','.
    std::string toString(char decimalPoint = '.') const;
    // Rounded (half away from zero) to exactly `places` places.
    std::string toString(int places, char decimalPoint = '.') const;

    int scale() const { return scale_; }
    int sign() const;               // -1, 0, 1
    bool isZero() const { return sign() == 0; }
    bool isNegative() const { return sign() < 0; }
    Decimal abs() const;

    // Rounding to p places (p may be negative: -2 rounds to hundreds).
    Decimal rounded(int places) const;    // half away from zero: 1.005 -> 1.01, -1.005 -> -1.01
    Decimal truncated(int places) const;  // cut towards zero: 1.009 -> 1.00, -1.009 -> -1.00
    // Drops trailing zeros of the fraction (scale becomes as small as possible).
    Decimal normalized() const;
    // Same value at scale p (more places: exact; fewer: rounded half away from zero).
    Decimal withScale(int places) const;

    // Whole-number part, cut towards zero; saturates at the int64 limits.
    long long toInt64() const;
    // Coefficient at `places` places after rounding half away from zero; ok=false when it
    // does not fit into int64.
    long long toScaledInt64(int places, bool* ok = nullptr) const;
    // Only for libraries that demand a double (dBase numeric columns, charts).
    double toDouble() const;
    static Decimal fromDouble(double v, int places);  // rounds the shortest exact text of v

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    // Exact product; when the exact scale exceeds kMaxScale it is rounded half away from zero.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Quotient rounded half away from zero to kDivisionScale places, trailing zeros
    // dropped. A zero divisor yields 0, as the old runtime did.
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    // Division with an explicit result scale, rounded half away from zero; returns
    // nothing for a zero divisor.
    static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int places);

    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

    friend bool operator==(const Decimal& a, const Decimal& b);  // by value: 1.50 == 1.5
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

    // Packed decimal of `digits` digits (odd) with `places` after the point: (digits+1)/2
    // bytes, most significant digit first, the sign in the last half byte (0xC or 0xF
    // positive, 0xD negative; written as 0xC / 0xD). toPacked rounds to `places` and
    // returns false when the value does not fit (the bytes are then left untouched).
    static std::optional<Decimal> fromPacked(const unsigned char* bytes, int digits, int places);
    bool toPacked(unsigned char* out, int digits, int places) const;

    // Storage: the exact canonical text (no trailing zeros, '.' point) and back.
    std::string toStorageText() const { return normalized().toString('.'); }
    static Decimal fromStorageText(std::string_view text) { return parse(text).value_or(Decimal()); }

private:
    // The coefficient is kept in 128 bits; at most 38 digits (31 guaranteed after rounding).
    __int128 coef_ = 0;
    int scale_ = 0;

    static Decimal make(__int128 coef, int scale);
    friend struct DecimalAccess;
};

}  // namespace platform
