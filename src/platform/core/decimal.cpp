/*
 * Does decimal arithmetic on a signed 128-bit coefficient of up to 38 digits and a count of
 * places. Sums, products and quotients end in DecimalMath::fit, which rounds half away from zero
 * in a single step, gives up places when the integer digits need the room, and saturates beyond
 * the range. Each operation tries 128-bit arithmetic first and turns to U256 when that could
 * overflow. Text is read by scan and written by format, while packed decimals are converted nibble
 * by nibble.
 */
#include "platform/core/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

constexpr int kCoefDigits = Decimal::kMaxCoefficientDigits;

constexpr std::array<u128, kCoefDigits + 1> kPow10 = [] {
    std::array<u128, kCoefDigits + 1> p{};
    p[0] = 1;
    for (int i = 1; i <= kCoefDigits; ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

constexpr u128 kMaxCoef = kPow10[kCoefDigits] - 1;
// The largest power of ten that fits 64 bits, so wide numbers are scaled and split in steps of 19
// digits.
constexpr std::uint64_t kPow10_19 = 10'000'000'000'000'000'000ull;

// Negating as unsigned also works for the lowest i128, which has no positive counterpart in i128.
u128 magnitude(i128 v) { return v < 0 ? u128(0) - u128(v) : u128(v); }

// Number of decimal digits of v (1 for 0).
int digitCount(u128 v) {
    int d = 1;
    // The bound on d keeps the index inside the table; a value of 10^38 or more leaves the loop
    // with 39, which is right for every u128 that large.
    while (d <= kCoefDigits && v >= kPow10[d])
        ++d;
    return d;
}

// v / 10^k rounded half away from zero or cut; k >= 0.
u128 dividePow10(u128 v, int k, bool roundHalfUp) {
    if (k == 0)
        return v;
    if (k > kCoefDigits)
        return 0;  // every caller's v is below 5 * 10^38
    const auto divide = [&](auto n, auto p) -> u128 {
        auto q = n / p;
        const auto r = n % p;
        // Same as 2 * r >= p, but without the doubling, which could overflow 64 bits when p is
        // 10^19.
        if (roundHalfUp && r >= p - r)
            ++q;
        return q;
    };
    if (v >> 64 == 0 && k <= 19)  // a hardware division instead of a library call
        return divide(std::uint64_t(v), std::uint64_t(kPow10[k]));
    return divide(v, kPow10[k]);
}

// Unsigned 256-bit integer for the intermediate results that do not fit 128 bits.
struct U256 {
    std::array<std::uint64_t, 4> w{};  // least significant limb first

    U256() = default;
    explicit U256(u128 v) : w{std::uint64_t(v), std::uint64_t(v >> 64), 0, 0} {}

    bool fits128() const { return w[2] == 0 && w[3] == 0; }
    u128 low128() const { return (u128(w[1]) << 64) | w[0]; }
    bool isZero() const { return w == std::array<std::uint64_t, 4>{}; }

    // The highest limb that differs decides, so the comparison runs from the top down.
    friend std::strong_ordering operator<=>(const U256& a, const U256& b) {
        for (int i = 3; i >= 0; --i)
            if (a.w[i] != b.w[i])
                return a.w[i] <=> b.w[i];
        return std::strong_ordering::equal;
    }
    friend bool operator==(const U256&, const U256&) = default;

    // A carry out of the top limb is dropped, so the sum has to fit 256 bits.
    U256& operator+=(const U256& o) {
        unsigned carry = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 s = u128(w[i]) + o.w[i] + carry;
            w[i] = std::uint64_t(s);
            carry = unsigned(s >> 64);
        }
        return *this;
    }
    U256& operator-=(const U256& o) {  // requires *this >= o
        unsigned borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 d = u128(w[i]) - o.w[i] - borrow;
            w[i] = std::uint64_t(d);
            // When the difference is below zero the 128-bit value wraps and its upper half is all
            // ones; one bit of it is the borrow for the next limb.
            borrow = unsigned(d >> 64) & 1;
        }
        return *this;
    }
    U256& operator*=(std::uint64_t m) {
        std::uint64_t carry = 0;
        for (auto& limb : w) {
            const u128 p = u128(limb) * m + carry;
            limb = std::uint64_t(p);
            carry = std::uint64_t(p >> 64);
        }
        return *this;
    }
    // Multiplies in place by 10^k, where k must not be negative: k = 25 goes as 10^19 and then
    // 10^6. The product has to fit 256 bits.
    U256& mulPow10(int k) {
        for (; k > 19; k -= 19)
            *this *= kPow10_19;
        return *this *= std::uint64_t(kPow10[k]);
    }
    static U256 product(u128 a, u128 b) {
        const std::uint64_t x[2] = {std::uint64_t(a), std::uint64_t(a >> 64)};
        const std::uint64_t y[2] = {std::uint64_t(b), std::uint64_t(b >> 64)};
        U256 r;
        for (int i = 0; i < 2; ++i) {
            std::uint64_t carry = 0;
            for (int j = 0; j < 2; ++j) {
                // Cannot overflow: the largest product of two limbs plus two more limbs is exactly
                // 2^128 - 1.
                const u128 p = u128(x[i]) * y[j] + r.w[i + j] + carry;
                r.w[i + j] = std::uint64_t(p);
                carry = std::uint64_t(p >> 64);
            }
            // This limb has not been written yet when the row ends, so the carry is assigned, not
            // added.
            r.w[i + 2] = carry;
        }
        return r;
    }
    // Divides in place by d (0 < d < 2^127) and returns the remainder.
    u128 divide(u128 d) {
        if (d >> 64 == 0) {
            const std::uint64_t d64 = std::uint64_t(d);
            std::uint64_t rem = 0;
            for (int i = 3; i >= 0; --i) {
                // The remainder is below d64, so each partial quotient fits one limb.
                const u128 cur = (u128(rem) << 64) | w[i];
                w[i] = std::uint64_t(cur / d64);
                rem = std::uint64_t(cur % d64);
            }
            return rem;
        }
        // Binary long division; the remainder stays below d < 2^127, so shifting it
        // left by one cannot overflow.
        U256 q;
        u128 rem = 0;
        for (int bit = 255; bit >= 0; --bit) {
            rem = (rem << 1) | ((w[bit / 64] >> (bit % 64)) & 1);
            if (rem >= d) {
                rem -= d;
                q.w[bit / 64] |= std::uint64_t(1) << (bit % 64);
            }
        }
        *this = q;
        return rem;
    }
    // Divides in place by 10^k, rounding half away from zero or cutting.
    U256& dividePow10(int k, bool roundHalfUp) {
        // Needed before the rounding step, which uses k - 1 as an exponent.
        if (k == 0)
            return *this;
        // Adding half the divisor and then cutting rounds half up on the magnitude: for k = 2, 149
        // becomes 199 and gives 1, while 150 becomes 200 and gives 2.
        if (roundHalfUp) {
            U256 half(5);
            *this += half.mulPow10(k - 1);
        }
        // Cutting in several steps gives the same result as one cut by the whole power; rounding
        // each step would not, which is why the half is added beforehand.
        for (; k > 19; k -= 19)
            divide(kPow10_19);
        divide(kPow10[k]);
        return *this;
    }
    int digitCount() const {
        U256 v = *this;
        int d = 0;
        // Each division takes off exactly 19 digits, because a value beyond 128 bits has at least
        // 39.
        for (; !v.fits128(); d += 19)
            v.divide(kPow10_19);
        return d + platform::digitCount(v.low128());
    }
};

// A signed 256-bit value: magnitude and sign.
struct SignedWide {
    U256 mag;
    bool neg = false;

    SignedWide(i128 coef, int raise) : mag(magnitude(coef)), neg(coef < 0) { mag.mulPow10(raise); }

    SignedWide& operator+=(const SignedWide& o) {
        if (neg == o.neg) {
            mag += o.mag;
        } else if (mag >= o.mag) {
            // Equal magnitudes leave a zero that may still carry neg; make turns it into a plain
            // 0, since negating 0 changes nothing.
            mag -= o.mag;
        } else {
            U256 m = o.mag;
            m -= mag;
            mag = m;
            neg = o.neg;
        }
        return *this;
    }
};

}  // namespace

// The steps shared by Decimal's operations. Sign and magnitude are handled apart, so that rounding
// is the same on both sides of zero: 2.5 goes to 3 and -2.5 to -3.
struct DecimalMath {
    static_assert(kMaxCoef == u128(Decimal::kMaxCoefficient));

    static Decimal saturated(bool neg) { return make(neg, kMaxCoef, 0); }

    // The value neg * (mag + f) * 10^-scale as a Decimal, where scale >= 0 and the
    // fraction f (0 <= f < 1) is known only as roundUp = (f >= 1/2): rounded half away
    // from zero to at most maxPlaces places, fewer when the integer digits leave no room,
    // saturated beyond the range. Every digit is dropped in one step, never rounded twice.
    static Decimal fit(bool neg, u128 mag, int scale, int maxPlaces = Decimal::kMaxScale, bool roundUp = false) {
        if (scale <= maxPlaces) {
            // Comparing with the limit less roundUp leaves room for the one added below.
            if (mag <= kMaxCoef - roundUp)
                return make(neg, mag + roundUp, scale);
        } else {
            // Dropping digits: the rounding of the truncated value is the rounding of
            // the exact one (f only matters at the last digit kept).
            const u128 m = dividePow10(mag, scale - maxPlaces, true);
            if (m <= kMaxCoef)
                return make(neg, m, maxPlaces);
        }
        return fit(neg, U256(mag), scale, maxPlaces, roundUp);
    }

    [[gnu::noinline]] static Decimal fit(bool neg, U256 mag, int scale, int maxPlaces = Decimal::kMaxScale,
                                         bool roundUp = false) {
        // A 40-digit magnitude at scale 5 has 35 integer digits, which leaves room for 3 places,
        // so two digits are dropped. For small fractions the count is negative and does not limit
        // the places.
        const int integerDigits = mag.digitCount() - scale;
        int places = std::min({scale, maxPlaces, kCoefDigits - integerDigits});
        // More than 38 integer digits: giving up places cannot help any more.
        if (places < 0)
            return saturated(neg);
        if (places == scale)
            mag += U256(roundUp);
        else
            mag.dividePow10(scale - places, true);
        // At most 38 digits are left, or 10^38 itself after rounding, so the low half holds the
        // whole value.
        u128 m = mag.low128();
        if (m > kMaxCoef) {  // rounding carried into a 39th digit: 10^38
            if (places == 0)
                return saturated(neg);
            // Exact, because the value is 10^38 here; one place is given up for the extra digit.
            m /= 10;
            --places;
        }
        return make(neg, m, places);
    }

    // mag must not exceed kMaxCoef; it then also fits the signed type.
    static Decimal make(bool neg, u128 mag, int scale) { return Decimal::make(neg ? -i128(mag) : i128(mag), scale); }

    [[gnu::noinline]] static Decimal addWide(const Decimal& a, const Decimal& b, int scale) {
        SignedWide w(a.coef_, scale - a.scale_);
        w += SignedWide(b.coef_, scale - b.scale_);
        return fit(w.neg, w.mag, scale);
    }

    static Decimal fit(i128 coef, int scale) { return fit(coef < 0, magnitude(coef), scale); }

    // mag * 10^k (k < 0: divided, rounded or cut); false when it does not fit 128 bits.
    static bool shift(u128 mag, int k, bool roundHalfUp, u128& out) {
        if (k <= 0) {
            out = dividePow10(mag, -k, roundHalfUp);
            return true;
        }
        // Zero is settled first, because k may lie past the end of the power table, and that would
        // otherwise count as not fitting.
        if (mag == 0) {
            out = 0;
            return true;
        }
        return k <= kCoefDigits && !__builtin_mul_overflow(mag, kPow10[k], &out);
    }

    // Reads sign, digits and an optional point ('.' or ',') with digits from text[pos];
    // keeps at most maxPlaces places (rounding half away from zero). Returns nothing
    // when there is no digit or more than 38 integer digits; pos ends after the number.
    static std::optional<Decimal> scan(std::string_view text, std::size_t& pos, int maxPlaces) {
        std::size_t i = pos;
        bool neg = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            neg = text[i++] == '-';
        const auto isDigit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
        const std::size_t intStart = i;
        while (isDigit(i))
            ++i;
        const std::size_t intEnd = i;
        std::size_t fracStart = i, fracEnd = i;
        if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
            fracStart = fracEnd = ++i;
            while (isDigit(fracEnd))
                ++fracEnd;
        }
        // "5." and ".5" are numbers; a lone sign or point is not, and pos then stays where it was.
        if (intStart == intEnd && fracStart == fracEnd)
            return std::nullopt;
        pos = fracEnd;

        // Leading zeros do not count towards the 38 digits.
        std::size_t sig = intStart;
        while (sig < intEnd && text[sig] == '0')
            ++sig;
        const int integerDigits = int(intEnd - sig);
        const int fracDigits = int(fracEnd - fracStart);
        if (integerDigits > kCoefDigits)
            return std::nullopt;
        // Integer digits have first claim on the 38; the fraction gets what is left, so the loops
        // below cannot overflow m.
        int places = std::min({fracDigits, maxPlaces, kCoefDigits - integerDigits});

        u128 m = 0;
        for (std::size_t k = sig; k < intEnd; ++k)
            m = m * 10 + unsigned(text[k] - '0');
        for (int k = 0; k < places; ++k)
            m = m * 10 + unsigned(text[fracStart + k] - '0');
        // The first dropped digit alone tells whether the rest is a half or more: "2.3449" at 2
        // places gives 2.34, without passing through 2.345.
        if (places < fracDigits && text[fracStart + places] >= '5')
            ++m;
        if (m > kMaxCoef) {  // 99..9.9 rounded up to 10^38
            if (places == 0)
                return std::nullopt;
            m /= 10;
            --places;
        }
        return make(neg, m, places);
    }

    // Text of neg * mag * 10^-scale shown with `places` >= scale places.
    static std::string format(bool neg, u128 mag, int scale, int places, char point) {
        char digits[kCoefDigits + 1];
        char* end = digits + sizeof digits;
        char* p = end;
        // Splits off 19 digits at a time so that single digits are produced with 64-bit division.
        // The inner loop writes all 19, which keeps zeros inside the number.
        for (; mag > u128(std::numeric_limits<std::uint64_t>::max()); mag /= kPow10_19) {
            std::uint64_t chunk = std::uint64_t(mag % kPow10_19);
            for (int i = 0; i < 19; ++i, chunk /= 10)
                *--p = char('0' + chunk % 10);
        }
        // The test for p == end makes zero print one digit.
        for (std::uint64_t rest = std::uint64_t(mag); rest != 0 || p == end; rest /= 10)
            *--p = char('0' + rest % 10);
        const int count = int(end - p);

        std::string text;
        text.reserve(std::size_t(count + places + 3));
        if (neg)
            text += '-';
        if (count > scale)
            text.append(p, std::size_t(count - scale));
        else
            text += '0';
        // With mag 5, scale 3 and 4 places: the integer part is "0", two zeros fill up to the
        // scale, then come the digit and one padding zero, giving "0.0050".
        if (places > 0) {
            text += point;
            if (count < scale)
                text.append(std::size_t(scale - count), '0');
            text.append(end - std::min(count, scale), end);
            text.append(std::size_t(places - scale), '0');
        }
        return text;
    }
};

Decimal Decimal::fromScaled(long long coefficient, int scale) {
    // A negative scale stands for zeros before the point: coefficient 5 at scale -2 is 500, held
    // at scale 0.
    if (scale >= 0)
        return DecimalMath::fit(coefficient, scale);
    // Any nonzero coefficient times 10^39 is beyond the range.
    SignedWide w(coefficient, std::min(-scale, kCoefDigits + 1));
    return DecimalMath::fit(w.neg, w.mag, 0);
}

namespace {

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    return pos;
}

}  // namespace

std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t pos = skipBlanks(text, 0);
    const auto value = DecimalMath::scan(text, pos, kMaxScale);
    // Only blanks may follow the number. When scan finds no number at all, the empty value below
    // reports it, so blank text also gives nothing.
    if (skipBlanks(text, pos) != text.size())
        return std::nullopt;
    return value;
}

// Unlike parse, this takes the number at the start and ignores what follows: "12 kg" gives 12 and
// "abc" gives 0. Point and comma both start the fraction, so "1.234,56" stops at the comma and
// gives 1.234.
Decimal Decimal::numericValue(std::string_view text) {
    std::size_t pos = skipBlanks(text, 0);
    return DecimalMath::scan(text, pos, kMaxScale).value_or(Decimal());
}

std::string Decimal::toString(char decimalPoint) const {
    return DecimalMath::format(coef_ < 0, magnitude(coef_), scale_, scale_, decimalPoint);
}

std::string Decimal::toString(int places, char decimalPoint) const {
    const Decimal r = rounded(places);
    // The rounded value never has more places than are shown, as format requires; missing ones are
    // padded, so 9.5 at 3 places gives "9.500".
    return DecimalMath::format(r.coef_ < 0, magnitude(r.coef_), r.scale_, std::max(places, 0), decimalPoint);
}

Decimal Decimal::cut(int places, bool roundHalfUp) const {
    // Places are not added here; withScale does that.
    if (places >= scale_)
        return *this;
    // Negative places reach into the integer digits: 1250 at -2 places becomes 13 here when
    // rounding, and the shift below brings it back to 1300. That shift may overflow, and the
    // result is then saturated.
    u128 m = dividePow10(magnitude(coef_), scale_ - places, roundHalfUp);
    if (places < 0 && !DecimalMath::shift(m, -places, false, m))
        return DecimalMath::saturated(coef_ < 0);
    return DecimalMath::fit(coef_ < 0, m, std::max(places, 0));
}

Decimal Decimal::rounded(int places) const { return cut(places, true); }
Decimal Decimal::truncated(int places) const { return cut(places, false); }

// Removes trailing zeros after the point only: 1.500 becomes 1.5, while 1200 at scale 0 stays as
// it is.
Decimal Decimal::normalized() const {
    if (coef_ == 0)
        return Decimal();
    int s = scale_;
    const auto strip = [&s](auto c) {
        while (s > 0 && c % 10 == 0) {
            c /= 10;
            --s;
        }
        return Coefficient(c);
    };
    // 64-bit division by a constant is a multiplication; 128-bit division is a call.
    const bool small = coef_ >= std::numeric_limits<std::int64_t>::min() && coef_ <= std::numeric_limits<std::int64_t>::max();
    const Coefficient c = small ? strip(std::int64_t(coef_)) : strip(coef_);
    return make(c, s);
}

Decimal Decimal::withScale(int places) const {
    places = std::clamp(places, 0, kMaxScale);
    if (places <= scale_)
        return rounded(places);
    // Takes as many of the wanted places as the coefficient can hold: a value with 37 integer
    // digits, asked for 3 places, gets 1. If not even one more fits, the value is returned
    // unchanged.
    for (; places > scale_; --places) {
        u128 m;
        if (DecimalMath::shift(magnitude(coef_), places - scale_, false, m) && m <= kMaxCoef)
            return DecimalMath::make(coef_ < 0, m, places);
    }
    return *this;
}

long long Decimal::toInt64() const {
    // Integer division cuts towards zero, so 2.7 gives 2 and -2.7 gives -2.
    const i128 whole = coef_ / i128(kPow10[scale_]);
    return std::clamp<i128>(whole, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
}

long long Decimal::toScaledInt64(int places, bool* ok) const {
    u128 m;
    // Rounds when places are dropped: 9.505 at 2 places gives 951. The limit is on the magnitude,
    // so the lowest long long counts as not fitting.
    const bool fits = DecimalMath::shift(magnitude(coef_), places - scale_, true, m) &&
                      m <= u128(std::numeric_limits<long long>::max());
    if (ok)
        *ok = fits;
    if (!fits)
        return 0;
    return coef_ < 0 ? -static_cast<long long>(m) : static_cast<long long>(m);
}

double Decimal::toDouble() const {
    // Both operands exact in a double: one correctly rounded division.
    if (magnitude(coef_) < (u128(1) << 53))
        return double(coef_) / double(kPow10[scale_]);
    const std::string text = toString('.');
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

Decimal Decimal::fromDouble(double v, int places) {
    // Infinities and NaN become 0; finite values that are too large are saturated further down.
    if (!std::isfinite(v))
        return Decimal();
    char buf[400];  // the longest fixed form of a double
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // so 0.1 is scanned as "0.1" and not as its long binary expansion.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    const std::string_view text(buf, std::size_t(res.ptr - buf));
    std::size_t pos = 0;
    // Rounding to tens or hundreds goes through the full fraction: rounding first to
    // whole numbers would round twice (14.5 -> 15 -> 20).
    const auto value = DecimalMath::scan(text, pos, places < 0 ? kMaxScale : std::min(places, kMaxScale));
    // A finite double always yields digits, so a failed scan can only mean that the value is out
    // of range.
    if (!value)
        return DecimalMath::saturated(v < 0);
    return value->rounded(places);
}

Decimal Decimal::add(const Decimal& a, const Decimal& b) {
    const int scale = std::max(a.scale_, b.scale_);
    i128 sum;
    if (a.scale_ == b.scale_) {
        if (!__builtin_add_overflow(a.coef_, b.coef_, &sum))
            return DecimalMath::fit(sum, scale);
    } else {
        const Decimal& low = a.scale_ < b.scale_ ? a : b;
        const Decimal& high = a.scale_ < b.scale_ ? b : a;
        i128 aligned;
        // The operand with fewer places is raised to the other's scale: for 1.5 + 0.25, 15 becomes
        // 150, and 150 + 25 gives 175 at scale 2, or 1.75. On overflow the sum is redone in 256
        // bits.
        if (!__builtin_mul_overflow(low.coef_, i128(kPow10[scale - low.scale_]), &aligned) &&
            !__builtin_add_overflow(aligned, high.coef_, &sum))
            return DecimalMath::fit(sum, scale);
    }
    return DecimalMath::addWide(a, b, scale);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    // The places add up: 1.5 * 0.25 is 15 * 25 = 375 at scale 3. fit brings a scale that is too
    // large back into range.
    const int scale = a.scale_ + b.scale_;
    const u128 x = magnitude(a.coef_), y = magnitude(b.coef_);
    const bool neg = (a.coef_ < 0) != (b.coef_ < 0);
    if ((x | y) >> 63 == 0)  // both below 2^63: the product fits 126 bits
        return DecimalMath::fit(neg, x * y, scale);
    return DecimalMath::fit(neg, U256::product(x, y), scale);
}

std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int places) {
    if (b.isZero())
        return std::nullopt;
    places = std::clamp(places, 0, kMaxScale);
    const bool neg = (a.coef_ < 0) != (b.coef_ < 0);
    const u128 n = magnitude(a.coef_);
    const u128 d = magnitude(b.coef_);
    // The truncated quotient at `scale` places is n * 10^raise / d; fit rounds it to
    // `places` (or fewer when the integer digits need the room) in one step.
    const int scale = std::max(places, a.scale_ - b.scale_);
    // Never negative, since scale is at least the difference of the two scales; so no digit of the
    // dividend is lost before the division.
    const int raise = scale + b.scale_ - a.scale_;
    u128 scaled;
    if (DecimalMath::shift(n, raise, false, scaled)) {
        // For 2 / 3 at 2 places: 200 / 3 is 66 with remainder 2, and 2 >= 3 - 2 rounds it up to
        // 0.67.
        const u128 r = scaled % d;
        return DecimalMath::fit(neg, scaled / d, scale, places, r >= d - r);
    }
    U256 q(n);
    q.mulPow10(raise);
    // The divisor is a coefficient of at most 38 digits and so below 2^127, as this division
    // requires.
    const u128 r = q.divide(d);
    return DecimalMath::fit(neg, q, scale, places, r >= d - r);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    // A zero divisor gives 0, and normalized drops the zeros that filling up to the division scale
    // leaves.
    return Decimal::divide(a, b, Decimal::kDivisionScale).value_or(Decimal()).normalized();
}

std::strong_ordering Decimal::compare(const Decimal& a, const Decimal& b) {
    if (a.sign() != b.sign())
        return a.sign() <=> b.sign();
    // Values are compared at a common scale, so 1.5 and 1.50 are equal.
    const int scale = std::max(a.scale_, b.scale_);
    i128 x, y;
    if (!__builtin_mul_overflow(a.coef_, i128(kPow10[scale - a.scale_]), &x) &&
        !__builtin_mul_overflow(b.coef_, i128(kPow10[scale - b.scale_]), &y))
        return x <=> y;
    const SignedWide x256(a.coef_, scale - a.scale_);
    const SignedWide y256(b.coef_, scale - b.scale_);
    // Both signs are the same here; of two negative values the one with the larger magnitude is
    // the smaller, hence the swapped operands.
    return a.isNegative() ? y256.mag <=> x256.mag : x256.mag <=> y256.mag;
}

namespace {

// The sign takes one nibble, so an odd number of digits fills whole bytes: 5 digits need 3 bytes.
bool validPackedLayout(int digits, int places) {
    return digits >= 1 && digits <= Decimal::kMaxPackedDigits && digits % 2 == 1 && places >= 0 &&
           places <= std::min(digits, Decimal::kMaxScale);
}

}  // namespace

std::optional<Decimal> Decimal::fromPacked(const unsigned char* bytes, int digits, int places) {
    if (!validPackedLayout(digits, places))
        return std::nullopt;
    const int size = (digits + 1) / 2;
    u128 m = 0;
    for (int i = 0; i < digits; ++i) {
        // Digits run from the highest down, the even positions in the upper half of each byte: 12
        // 34 5C with 2 places is 123.45.
        const unsigned nibble = i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 0x0F;
        if (nibble > 9)
            return std::nullopt;
        m = m * 10 + nibble;
    }
    const unsigned signNibble = bytes[size - 1] & 0x0F;
    if (signNibble < 0xA)
        return std::nullopt;
    // B and D mean minus; the other sign nibbles, A, C, E and F, mean plus.
    return DecimalMath::make(signNibble == 0xB || signNibble == 0xD, m, places);
}

bool Decimal::toPacked(unsigned char* out, int digits, int places) const {
    if (!validPackedLayout(digits, places))
        return false;
    u128 m;
    // Checked before the first write, so out is untouched when the value does not fit the digits.
    if (!DecimalMath::shift(magnitude(coef_), places - scale_, true, m) || m >= kPow10[digits])
        return false;
    const int size = (digits + 1) / 2;
    unsigned char* p = out + size - 1;
    *p = (coef_ < 0 && m != 0) ? 0x0D : 0x0C;
    // Fills from the last digit backwards. Even steps add an upper nibble to the current byte, odd
    // steps start the byte before it: -123.45 gives 5D, then 34, then 12.
    for (int i = 0; i < digits; ++i) {
        const unsigned digit = unsigned(m % 10);
        m /= 10;
        if (i % 2 == 0)
            *p |= static_cast<unsigned char>(digit << 4);
        else
            *--p = static_cast<unsigned char>(digit);
    }
    return true;
}

}  // namespace platform
