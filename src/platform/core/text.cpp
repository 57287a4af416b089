#include "platform/core/text.h"

#include <iterator>
#include <string_view>

#include <QChar>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace platform {

namespace {

// ---------------------------------------------------------------- Windows-1250

constexpr char16_t kUndefined = 0xFFFD;

// Unicode of the bytes 0x80..0xFF; the bytes below 0x80 are ASCII.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x20AC, kUndefined, 0x201A, kUndefined, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    kUndefined, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,      // 88
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,      // 90
    kUndefined, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,      // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,          // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,          // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,          // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,          // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,          // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,          // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,          // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,          // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,          // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,          // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,          // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,          // F8
};

// (Unicode, byte) of every defined high byte, sorted by Unicode.
using ReverseEntry = std::pair<char16_t, unsigned char>;

const std::array<ReverseEntry, 123>& reverseTable()
{
    static const auto table = [] {
        std::array<ReverseEntry, 123> t{};
        std::size_t n = 0;
        for (std::size_t i = 0; i < kHighHalf.size(); ++i)
            if (kHighHalf[i] != kUndefined)
                t[n++] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// The byte of a UTF-16 unit; 0 when the code page lacks it (NUL itself is handled
// by the caller, as it is ASCII).
unsigned char cp1250Byte(char16_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    const auto& table = reverseTable();
    auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{c, 0});
    return (it != table.end() && it->first == c) ? it->second : 0;
}

// ---------------------------------------------------------------- collation

// Weights: non-letters weigh their code point (all below kLetterBase); a Latin letter
// weighs kLetterBase + its base letter's slot + its rank within the slot; letters of
// other scripts weigh kOtherLetters + code point. Within a slot: 0 small, 1 capital,
// 2/3 the listed č Č, đ Đ, š Š, ž Ž, then every other accented form in pairs
// (small, capital) ordered by the small form's code point.
constexpr std::uint32_t kLetterBase = 0x110000;
constexpr std::uint32_t kSlotSize = 0x1000;
constexpr std::uint32_t kOtherLetters = kLetterBase + 26 * kSlotSize;
constexpr std::uint32_t kBlank = 0x20;
constexpr char32_t kTableSize = 0x180;  // ASCII, Latin-1 and Latin Extended-A

struct WeightTables {
    std::array<std::uint32_t, kTableSize> exact{};
    std::array<std::uint32_t, kTableSize> folded{};
};

// The base letter ('a'..'z') of a Latin letter of the table's range, or 0.
char latinBase(char32_t c)
{
    if (c < 0x80)
        return QChar::isLetter(c) ? static_cast<char>(QChar::toLower(c)) : 0;
    if (!QChar::isLetter(c))
        return 0;
    // Letters without a decomposition into a base letter.
    static constexpr std::pair<char32_t, char> kOwnBase[] = {
        {0x00C6, 'a'}, {0x00E6, 'a'}, {0x00D0, 'd'}, {0x00F0, 'd'}, {0x0110, 'd'},
        {0x0111, 'd'}, {0x00D8, 'o'}, {0x00F8, 'o'}, {0x00DF, 's'}, {0x0126, 'h'},
        {0x0127, 'h'}, {0x0131, 'i'}, {0x0138, 'k'}, {0x0141, 'l'}, {0x0142, 'l'},
        {0x0149, 'n'}, {0x014A, 'n'}, {0x014B, 'n'}, {0x0152, 'o'}, {0x0153, 'o'},
        {0x0166, 't'}, {0x0167, 't'},
    };
    for (auto [letter, base] : kOwnBase)
        if (letter == c)
            return base;
    const QString parts = QChar::decomposition(c);
    if (!parts.isEmpty() && parts.front().unicode() < 0x80 && parts.front().isLetter())
        return static_cast<char>(parts.front().toLower().unicode());
    return 0;  // µ, þ: letters of no Latin base letter
}

std::uint32_t listedRank(char32_t c)
{
    switch (c) {
    case 0x010D: case 0x0111: case 0x0161: case 0x017E: return 2;  // č đ š ž
    case 0x010C: case 0x0110: case 0x0160: case 0x017D: return 3;  // Č Đ Š Ž
    default: return 0;
    }
}

const WeightTables& weightTables()
{
    static const WeightTables tables = [] {
        WeightTables t;
        for (char32_t c = 0; c < kTableSize; ++c) {
            const char base = latinBase(c);
            if (base == 0) {
                const bool letter = QChar::isLetter(c);
                t.exact[c] = letter ? kOtherLetters + c : c;
                t.folded[c] = letter ? kOtherLetters + QChar::toCaseFolded(c) : c;
                continue;
            }
            const std::uint32_t capital = QChar::isUpper(c) ? 1 : 0;
            std::uint32_t rank;
            if (c < 0x80) {
                rank = capital;
            } else if (const std::uint32_t listed = listedRank(c)) {
                rank = listed;
            } else {
                // Pair the capital with its small form, unless that is a plain ASCII
                // letter (İ stays apart from i).
                char32_t small = QChar::toLower(c);
                if (small < 0x80)
                    small = c;
                rank = 4 + 2 * small + capital;
            }
            const std::uint32_t slot = kLetterBase + static_cast<std::uint32_t>(base - 'a') * kSlotSize;
            t.exact[c] = slot + rank;
            t.folded[c] = slot + (rank & ~1u);
        }
        return t;
    }();
    return tables;
}

template <bool Fold>
inline std::uint32_t weight(char32_t c, const std::array<std::uint32_t, kTableSize>& table)
{
    if (c < kTableSize)
        return table[c];
    if (!QChar::isLetter(c))
        return c;
    return kOtherLetters + (Fold ? QChar::toCaseFolded(c) : c);
}

// Reads code points from UTF-16.
class Utf16Cursor {
public:
    Utf16Cursor(const char16_t* p, const char16_t* end) : p_(p), end_(end) {}
    bool atEnd() const { return p_ == end_; }
    char32_t next()
    {
        const char16_t c = *p_++;
        if (QChar::isHighSurrogate(c) && p_ != end_ && QChar::isLowSurrogate(*p_))
            return QChar::surrogateToUcs4(c, *p_++);
        return c;
    }

private:
    const char16_t* p_;
    const char16_t* end_;
};

// Reads code points from UTF-8; a malformed sequence yields U+FFFD for its first byte.
class Utf8Cursor {
public:
    Utf8Cursor(const unsigned char* p, const unsigned char* end) : p_(p), end_(end) {}
    bool atEnd() const { return p_ == end_; }
    char32_t next()
    {
        const unsigned char lead = *p_++;
        if (lead < 0x80)
            return lead;
        int extra;
        char32_t c;
        char32_t least;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1; c = lead & 0x1F; least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2; c = lead & 0x0F; least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3; c = lead & 0x07; least = 0x10000;
        } else {
            return kUndefined;
        }
        if (end_ - p_ < extra)
            return kUndefined;
        for (int i = 0; i < extra; ++i) {
            if ((p_[i] & 0xC0) != 0x80)
                return kUndefined;
            c = (c << 6) | (p_[i] & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return kUndefined;
        p_ += extra;
        return c;
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// Sign of the rest of a text against blanks: 0 when only blanks remain.
template <bool Fold, class Cursor>
int restAgainstBlanks(Cursor rest, const std::array<std::uint32_t, kTableSize>& table)
{
    while (!rest.atEnd()) {
        const std::uint32_t w = weight<Fold>(rest.next(), table);
        if (w != kBlank)
            return w < kBlank ? -1 : 1;
    }
    return 0;
}

template <bool Fold, class Cursor>
int compareFrom(Cursor a, Cursor b)
{
    const WeightTables& tables = weightTables();
    const auto& table = Fold ? tables.folded : tables.exact;
    for (;;) {
        if (a.atEnd())
            return -restAgainstBlanks<Fold>(b, table);
        if (b.atEnd())
            return restAgainstBlanks<Fold>(a, table);
        const std::uint32_t wa = weight<Fold>(a.next(), table);
        const std::uint32_t wb = weight<Fold>(b.next(), table);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
}

// Equal leading units weigh the same in both orders, so they are skipped; the
// skip ends on a character boundary.
template <bool Fold>
int compareUtf16(QStringView a, QStringView b)
{
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = std::mismatch(pa, pa + common, pb).first - pa;
    if (i > 0 && QChar::isHighSurrogate(pa[i - 1]))
        --i;
    return compareFrom<Fold>(Utf16Cursor(pa + i, pa + a.size()), Utf16Cursor(pb + i, pb + b.size()));
}

template <bool Fold>
int compareUtf8(const unsigned char* pa, std::size_t na, const unsigned char* pb, std::size_t nb)
{
    const std::size_t common = std::min(na, nb);
    std::size_t i = std::mismatch(pa, pa + common, pb).first - pa;
    const auto continues = [](const unsigned char* p, std::size_t n, std::size_t at) {
        return at < n && (p[at] & 0xC0) == 0x80;
    };
    while (i > 0 && (continues(pa, na, i) || continues(pb, nb, i)))
        --i;
    return compareFrom<Fold>(Utf8Cursor(pa + i, pa + na), Utf8Cursor(pb + i, pb + nb));
}

// Sort keys: three bytes per token, big-endian, so that comparing two keys byte by
// byte gives the order of compareFrom. A character other than a blank is a token of
// its weight; a run of blanks is one token that says how long it is and whether the
// character after it weighs less or more than a blank; the end of the text (trailing
// blanks ignored) is a token between the two kinds of runs. Token values:
//   weights below a blank                  0x000000 + weight
//   a run of n blanks before a lighter one  0x000020 + n          (more blanks: later)
//   the end                                 0x010020
//   a run of n blanks before a heavier one  0x010020 + 0x10000 - n (more blanks: earlier)
//   weights above a blank                   0x020020 + weight - 0x21
// Runs longer than 0xFFFF count as 0xFFFF blanks.
constexpr std::uint32_t kLighterRuns = 0x000020;
constexpr std::uint32_t kEndToken = 0x010020;
constexpr std::uint32_t kLongestRun = 0xFFFF;
constexpr std::uint32_t kHeavierWeights = 0x020020;

char* putToken(char* at, std::uint32_t token)
{
    at[0] = static_cast<char>(token >> 16);
    at[1] = static_cast<char>((token >> 8) & 0xFF);
    at[2] = static_cast<char>(token & 0xFF);
    return at + 3;
}

template <bool Fold>
QByteArray sortKey(QStringView text)
{
    const WeightTables& tables = weightTables();
    const auto& table = Fold ? tables.folded : tables.exact;
    // A token per character at most (a run of blanks goes before a character that is
    // none) and the end's: written in place, the key cut to its length after.
    QByteArray key(3 * text.size() + 3, Qt::Uninitialized);
    char* at = key.data();
    Utf16Cursor cursor(text.utf16(), text.utf16() + text.size());
    std::uint32_t blanks = 0;
    while (!cursor.atEnd()) {
        const std::uint32_t w = weight<Fold>(cursor.next(), table);
        if (w == kBlank) {
            ++blanks;
            continue;
        }
        if (blanks > 0) {
            const std::uint32_t n = std::min(blanks, kLongestRun);
            at = putToken(at, w < kBlank ? kLighterRuns + n : kEndToken + 0x10000 - n);
            blanks = 0;
        }
        at = putToken(at, w < kBlank ? w : kHeavierWeights + w - (kBlank + 1));
    }
    at = putToken(at, kEndToken);
    key.truncate(at - key.data());
    return key;
}

}  // namespace

QString foldedCase(QStringView text)
{
    static_assert(std::size(kFoldedCapitals) == std::size(kFoldedSmall));
    constexpr std::u16string_view capitals(kFoldedCapitals, std::size(kFoldedCapitals) - 1);
    QString out(text.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        else if (c >= 0xC0)
            if (const auto at = capitals.find(c); at != std::u16string_view::npos)
                c = kFoldedSmall[at];
        dst[i] = c;
    }
    return out;
}

bool containsFolded(QStringView text, QStringView part)
{
    return foldedCase(text).contains(foldedCase(part));
}

QString fromCp1250(const char* data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        dst[i] = byte < 0x80 ? byte : kHighHalf[byte - 0x80];
    }
    return out;
}

QString fromCp1250(const QByteArray& bytes)
{
    return fromCp1250(bytes.constData(), bytes.size());
}

QByteArray toCp1250(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;  // one character, outside the code page
        const unsigned char byte = cp1250Byte(c);
        out.append(byte != 0 || c == 0 ? static_cast<char>(byte) : '?');
    }
    return out;
}

bool fitsCp1250(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() == 0 || cp1250Byte(c.unicode()) != 0; });
}

int compareSlovenian(QStringView a, QStringView b) { return compareUtf16<false>(a, b); }
int compareSlovenianNoCase(QStringView a, QStringView b) { return compareUtf16<true>(a, b); }

int compareSlovenianUtf8(std::string_view a, std::string_view b)
{
    return compareUtf8<false>(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                              reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

int compareSlovenianNoCaseUtf8(std::string_view a, std::string_view b)
{
    return compareUtf8<true>(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                             reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

QByteArray sortKeySlovenian(QStringView text) { return sortKey<false>(text); }
QByteArray sortKeySlovenianNoCase(QStringView text) { return sortKey<true>(text); }

// ---------------------------------------------------------------- small helpers

QString clipped(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

QString trimmedRight(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

QString qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

}  // namespace platform
