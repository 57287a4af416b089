/*
 * Tests the code page 1250 conversions, the Slovenian ordering with its sort keys, and a few text
 * helpers. The byte table and the case folding are checked against iconv, so their expected values
 * don't come from the code under test. The ordering exists as comparators on UTF-16 and UTF-8 and
 * as byte keys, with and without case. The tests hold these forms to one another on a hand-ordered
 * list, on chosen pairs and on random text, and last in an SQLite table that sees nothing but the
 * key bytes.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sqlite3.h>

#include <QStringList>

#include <algorithm>
#include <random>

namespace test_text {

using namespace platform;

// The system's own converter, as an independent reference for the code page.
QString iconvFromCp1250(unsigned char byte)
{
    // Naming the byte order keeps iconv from writing a byte order mark, which would count as an
    // extra character. The result is read back as char16_t, so this relies on a little-endian
    // host.
    iconv_t cd = iconv_open("UTF-16LE", "CP1250");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[1] = {static_cast<char>(byte)};
    char16_t out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof(out);
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // A failed conversion gives an empty text, which callers can tell from a converted byte by its
    // size.
    if (rc == static_cast<size_t>(-1))
        return {};
    // outLeft counts unused bytes: of the 8 in the buffer one letter leaves 6, and (8 - 6) / 2
    // gives a length of 1.
    return QString::fromUtf16(out, (sizeof(out) - outLeft) / sizeof(char16_t));
}

// Comparators and QByteArray::compare promise a sign, not a magnitude, so results are brought to
// -1, 0 or 1 before they are compared with each other.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(Cp1250, EveryDefinedByteMatchesTheSystemConverterAndRoundTrips)
{
    // Bytes to which the code page gives no character. They decode to U+FFFD, which has no byte of
    // its own and goes back as a question mark, so they can't round-trip and are left out of the
    // count: 256 - 5 = 251.
    const QList<unsigned char> undefined = {0x81, 0x83, 0x88, 0x90, 0x98};
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const QByteArray raw(1, static_cast<char>(byte));
        const QString text = fromCp1250(raw);
        ASSERT_EQ(text.size(), 1) << b;
        if (undefined.contains(byte)) {
            EXPECT_EQ(text, QString(QChar(0xFFFD))) << b;
            EXPECT_FALSE(fitsCp1250(text)) << b;
            EXPECT_EQ(toCp1250(text), QByteArray("?")) << b;
            continue;
        }
        ++defined;
        EXPECT_EQ(text, iconvFromCp1250(byte)) << "byte " << b;
        EXPECT_TRUE(fitsCp1250(text)) << b;
        EXPECT_EQ(toCp1250(text), raw) << b;
    }
    EXPECT_EQ(defined, 251);
}

TEST(Cp1250, SlovenianLettersAndUnmappableText)
{
    const QString letters = QStringLiteral("čćđšžČĆĐŠŽ");
    const QByteArray bytes("\xE8\xE6\xF0\x9A\x9E\xC8\xC6\xD0\x8A\x8E");
    EXPECT_EQ(toCp1250(letters), bytes);
    EXPECT_EQ(fromCp1250(bytes), letters);
    // The N after the escape is no hex digit, so the escape ends at 8A; a letter from A to F there
    // would be swallowed into it.
    EXPECT_EQ(fromCp1250(QByteArray("SPLO\x8ANO")), QStringLiteral("SPLOŠNO"));

    struct Case { QString text; bool fits; QByteArray bytes; };
    // Where fits is false, bytes still holds a full conversion with one question mark for each
    // character that has no byte. The case with a leading zero character passes its length of 2,
    // since QByteArray would otherwise stop at the zero.
    const Case cases[] = {
        {QStringLiteral("Zaključnica 10 €"), true, QByteArray("Zaklju\xE8nica 10 \x80")},
        {QString(QChar(0)) + QStringLiteral("a"), true, QByteArray("\0a", 2)},
        {QStringLiteral("Ωmega"), false, QByteArray("?mega")},
        {QStringLiteral("a😀b"), false, QByteArray("a?b")},  // a surrogate pair is one character
        {QStringLiteral("ñ"), false, QByteArray("?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitsCp1250(c.text), c.fits) << c.text.toStdString();
        EXPECT_EQ(toCp1250(c.text), c.bytes) << c.text.toStdString();
    }
}

// The sign of a byte-by-byte comparison of two sort keys.
int keyOrder(const QByteArray& a, const QByteArray& b) { return sign(a.compare(b)); }

// Strictly ascending in the case-sensitive order. A tab sorts before the empty text,
// which compares as blanks.
const QStringList kAscending = {
    QStringLiteral("\t"), QString(), QStringLiteral("!"), QStringLiteral("0"), QStringLiteral("9"),
    QStringLiteral("a"), QStringLiteral("a b"), QStringLiteral("ab"), QStringLiteral("A"),
    QStringLiteral("Ab"), QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("C"),
    QStringLiteral("Cesta"), QStringLiteral("č"), QStringLiteral("Čebela"), QStringLiteral("ć"),
    QStringLiteral("Ć"), QStringLiteral("d"), QStringLiteral("Dom"), QStringLiteral("đ"),
    QStringLiteral("Đurđa"), QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("é"),
    QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("šal"), QStringLiteral("Šal"),
    QStringLiteral("ß"), QStringLiteral("ś"), QStringLiteral("t"), QStringLiteral("u"),
    QStringLiteral("U"), QStringLiteral("ü"), QStringLiteral("Ü"), QStringLiteral("v"),
    QStringLiteral("z"), QStringLiteral("Z"), QStringLiteral("ž"), QStringLiteral("Žaga"),
    QStringLiteral("Ω"),
};

TEST(SlovenianOrder, TableIsAscendingInBothEncodings)
{
    // Each pair is taken in both directions and each text also against itself, so the position in
    // the list gives the expected sign: "ab" at 7 against "A" at 8 gives -1. That pair also shows
    // that case is decided at the first differing character, not after the whole word.
    for (int i = 0; i < kAscending.size(); ++i) {
        for (int j = 0; j < kAscending.size(); ++j) {
            const QString& a = kAscending[i];
            const QString& b = kAscending[j];
            const int expected = sign(i - j);
            EXPECT_EQ(sign(compareSlovenian(a, b)), expected) << a.toStdString() << " vs " << b.toStdString();
            EXPECT_EQ(sign(compareSlovenianUtf8(a.toStdString(), b.toStdString())), expected)
                << a.toStdString() << " vs " << b.toStdString();
            EXPECT_EQ(keyOrder(sortKeySlovenian(a), sortKeySlovenian(b)), expected)
                << a.toStdString() << " vs " << b.toStdString();
            // Positions can't serve here, because "a" at 5 and "A" at 8 are equal without case.
            // The key is held to the comparator instead.
            EXPECT_EQ(keyOrder(sortKeySlovenianNoCase(a), sortKeySlovenianNoCase(b)),
                      sign(compareSlovenianNoCase(a, b)))
                << a.toStdString() << " vs " << b.toStdString();
        }
    }
}

TEST(SlovenianOrder, CaseAndTrailingBlanks)
{
    struct Case { QString a, b; int exact, noCase; };
    // The shorter text counts as filled up with blanks. "abc" equals "abc" with three blanks,
    // while "abc" and a tab falls below "abc", since the tab meets a blank and sorts under it. In
    // "a", two blanks, tab against "a", blank, "!", the third place sets a blank against "!" and
    // decides for -1.
    const Case cases[] = {
        {QStringLiteral("Cesta"), QStringLiteral("Čebela"), -1, -1},
        {QStringLiteral("Čebela"), QStringLiteral("Dom"), -1, -1},
        {QStringLiteral("čebela"), QStringLiteral("ČEBELA"), -1, 0},
        {QStringLiteral("cebela"), QStringLiteral("ČEBELA"), -1, -1},  // č is not c
        {QStringLiteral("Ćevapčiči"), QStringLiteral("ćevapčiči"), 1, 0},
        {QStringLiteral("Dom"), QStringLiteral("DOM   "), -1, 0},
        {QStringLiteral("abc"), QStringLiteral("abc   "), 0, 0},
        {QStringLiteral("abc\t"), QStringLiteral("abc"), -1, -1},  // below a blank
        {QStringLiteral("abc !"), QStringLiteral("abc"), 1, 1},
        {QStringLiteral("ÜBER"), QStringLiteral("über"), 1, 0},
        {QStringLiteral("a  \t"), QStringLiteral("a"), -1, -1},  // blanks, then below a blank
        {QStringLiteral("a \t"), QStringLiteral("a  \t"), -1, -1},
        {QStringLiteral("a  !"), QStringLiteral("a !"), -1, -1},
        {QStringLiteral("a  \t"), QStringLiteral("a !"), -1, -1},
        {QStringLiteral("a \x01"), QStringLiteral("a\x01"), 1, 1},
    };
    for (const Case& c : cases) {
        const std::string a = c.a.toStdString(), b = c.b.toStdString();
        EXPECT_EQ(sign(compareSlovenian(c.a, c.b)), c.exact) << a << " vs " << b;
        EXPECT_EQ(sign(compareSlovenianNoCase(c.a, c.b)), c.noCase) << a << " vs " << b;
        EXPECT_EQ(sign(compareSlovenianUtf8(a, b)), c.exact) << a << " vs " << b;
        EXPECT_EQ(sign(compareSlovenianNoCaseUtf8(a, b)), c.noCase) << a << " vs " << b;
        // Swapping the arguments must flip the sign, which catches padding applied to one side
        // alone.
        EXPECT_EQ(sign(compareSlovenianNoCase(c.b, c.a)), -c.noCase) << a << " vs " << b;
        // A byte comparison puts a prefix first and knows no padding, so the keys must carry that
        // rule themselves: equal bytes for "abc" with or without trailing blanks, and lower bytes
        // for "abc" and a tab than for "abc".
        EXPECT_EQ(keyOrder(sortKeySlovenian(c.a), sortKeySlovenian(c.b)), c.exact) << a << " vs " << b;
        EXPECT_EQ(keyOrder(sortKeySlovenianNoCase(c.a), sortKeySlovenianNoCase(c.b)), c.noCase) << a << " vs " << b;
    }
}

TEST(SlovenianOrder, Utf8AgreesWithUtf16OnRandomText)
{
    // Three blanks make runs of blanks likely, and the tab sorts below them. U+FFFF and the emoji
    // are there because they change places with the encoding: by UTF-16 units the emoji's D83D is
    // below FFFF, by code point 1F600 is above it.
    const QString alphabet = QStringLiteral("   \t!09aAcCčČćĆdDđĐsSšŠzZžŽüÜßΩ😀") + QChar(0xFFFF);
    // A fixed seed, so a failing pair comes up again on the next run.
    std::mt19937 rng(1250);
    const auto randomText = [&] {
        QString s;
        const int len = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int i = 0; i < len; ++i) {
            const int k = std::uniform_int_distribution<int>(0, alphabet.size() - 1)(rng);
            // A draw that hits the first half of the pair takes both halves, and one that hits the
            // second adds nothing. A lone half, which UTF-8 can't carry, therefore never gets in,
            // and a text may come out shorter than len.
            if (alphabet[k].isHighSurrogate())
                s += alphabet.mid(k, 2);
            else if (!alphabet[k].isLowSurrogate())
                s += alphabet[k];
        }
        return s;
    };
    for (int n = 0; n < 5000; ++n) {
        const QString a = randomText(), b = randomText();
        const std::string ua = a.toStdString(), ub = b.toStdString();
        ASSERT_EQ(sign(compareSlovenian(a, b)), sign(compareSlovenianUtf8(ua, ub))) << ua << " vs " << ub;
        ASSERT_EQ(sign(compareSlovenianNoCase(a, b)), sign(compareSlovenianNoCaseUtf8(ua, ub))) << ua << " vs " << ub;
        ASSERT_EQ(sign(compareSlovenian(a, b)), -sign(compareSlovenian(b, a)));
        ASSERT_EQ(keyOrder(sortKeySlovenian(a), sortKeySlovenian(b)), sign(compareSlovenian(a, b)))
            << ua << " vs " << ub;
        ASSERT_EQ(keyOrder(sortKeySlovenianNoCase(a), sortKeySlovenianNoCase(b)), sign(compareSlovenianNoCase(a, b)))
            << ua << " vs " << ub;
    }
    // Malformed UTF-8 counts as U+FFFD and is still ordered consistently.
    EXPECT_EQ(compareSlovenianUtf8("a\xC4", "a\xEF\xBF\xBD"), 0);
    // The bytes C4 8D are the letter č, so the left text is the right one cut inside a character.
    // The order has to come from the decoded characters, not from the shared bytes.
    EXPECT_LT(compareSlovenianUtf8("a\xC4", "a\xC4\x8D"), 0);  // a symbol, before every letter
}

// The keys in a plain SQLite table (no collation of the program's own): a unique
// binary index on the case-free key refuses case variants, and ordering by the exact
// key gives the Slovenian order.
TEST(SlovenianOrder, SortKeysOrderAndKeepKeysUniqueInPlainBinaryIndexes)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t(name TEXT, exact BLOB, folded BLOB);"
                           "CREATE UNIQUE INDEX t_folded ON t(folded);"
                           "CREATE INDEX t_exact ON t(exact);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    // Shuffled so that the order read back can't be a leftover of the insertion order. The shuffle
    // also decides which of several case variants arrives first and is kept.
    QStringList shuffled = kAscending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?)", -1, &insert, nullptr), SQLITE_OK);
    QStringList kept;  // the names the case-insensitive key lets in
    for (const QString& name : shuffled) {
        const QByteArray utf8 = name.toUtf8();
        const QByteArray exact = sortKeySlovenian(name), folded = sortKeySlovenianNoCase(name);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding doesn't depend on these
        // buffers, which end with the loop pass.
        sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, exact.constData(), int(exact.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
        // The comparator predicts whether the unique index will refuse the row. If key and
        // comparator disagreed on any name, the step below would return the other code.
        const bool duplicate = std::any_of(kept.begin(), kept.end(),
                                           [&](const QString& k) { return compareSlovenianNoCase(k, name) == 0; });
        EXPECT_EQ(sqlite3_step(insert), duplicate ? SQLITE_CONSTRAINT : SQLITE_DONE) << name.toStdString();
        if (!duplicate)
            kept << name;
        // Needed after a refused row as well as a stored one: SQLite rejects new bindings on a
        // statement that has been stepped and not reset.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Guards the test itself: without a single collision the refusing branch would go unchecked.
    EXPECT_LT(kept.size(), kAscending.size());  // "A" and "a", "Z" and "z" ... collide

    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM t ORDER BY exact", -1, &select, nullptr), SQLITE_OK);
    QStringList read;
    // The column's text is valid until the next step, so it is copied into a QString at once.
    while (sqlite3_step(select) == SQLITE_ROW)
        read << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    sqlite3_finalize(select);
    // Comes after both statements are finalized, because sqlite3_close refuses a connection that
    // still has open ones.
    sqlite3_close(db);

    QStringList expected;
    // Filtering the ordered list keeps its order, and contains() compares exactly, so of "a" and
    // "A" the variant that was stored is the one expected.
    for (const QString& name : kAscending)
        if (kept.contains(name))
            expected << name;
    EXPECT_EQ(read, expected);
}

TEST(TextHelpers, ClippedDropsTrailingBlanksOnlyAndTrimmedRightAnyWhitespace)
{
    struct Case {
        QString text;
        QString clipped;
        QString trimmedRight;
    };
    // clipped stops at the first character from the right that isn't a blank, so a newline
    // protects the blank before it: "ABC", blank, newline, blank loses just the last one.
    // trimmedRight removes all three, and a no-break space too.
    const QList<Case> cases = {
        {QString(), QString(), QString()},
        {QStringLiteral("   "), QString(), QString()},
        {QStringLiteral("ABC"), QStringLiteral("ABC"), QStringLiteral("ABC")},
        {QStringLiteral("ABC   "), QStringLiteral("ABC"), QStringLiteral("ABC")},
        {QStringLiteral("  ABC  "), QStringLiteral("  ABC"), QStringLiteral("  ABC")},
        {QStringLiteral("A B  "), QStringLiteral("A B"), QStringLiteral("A B")},
        {QStringLiteral("ABC\t"), QStringLiteral("ABC\t"), QStringLiteral("ABC")},
        {QStringLiteral("ABC\t  "), QStringLiteral("ABC\t"), QStringLiteral("ABC")},
        {QStringLiteral("ABC\r\n"), QStringLiteral("ABC\r\n"), QStringLiteral("ABC")},
        {QStringLiteral("ABC \n "), QStringLiteral("ABC \n"), QStringLiteral("ABC")},
        {QStringLiteral("ABC\u00a0"), QStringLiteral("ABC\u00a0"), QStringLiteral("ABC")},
        {QStringLiteral("ŠČŽ  "), QStringLiteral("ŠČŽ"), QStringLiteral("ŠČŽ")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clipped(c.text), c.clipped) << c.text.toStdString();
        EXPECT_EQ(trimmedRight(c.text), c.trimmedRight) << c.text.toStdString();
    }
}

TEST(TextHelpers, QsReadsUtf8OfTheGivenLengthOnly)
{
    EXPECT_EQ(qs(""), QString());
    EXPECT_EQ(qs("SFVRPROM:PRIMARYKEY"), QStringLiteral("SFVRPROM:PRIMARYKEY"));
    EXPECT_EQ(qs("Skladišče"), QStringLiteral("Skladišče"));
    // The view covers 5 of 10 characters and has no terminator at its end; reading on to the
    // terminator would give the whole word.
    const std::string_view head = std::string_view("NAZIVKLJUC").substr(0, 5);
    EXPECT_EQ(qs(head), QStringLiteral("NAZIV"));
}

// The search folding: every capital of the code page has its small letter (checked
// against the system's converter), and nothing outside A-Z and those capitals changes,
// so a store that folds with the same table finds the same rows.
TEST(TextHelpers, FoldedCaseTakesEveryCapitalOfTheCodePageAndNothingElse)
{
    // Parallel texts: the letter at an index in small is the lower case of the one at that index
    // in capitals. Byte C8, for example, adds Č to one and č to the other.
    QString capitals, small;
    for (int byte = 0x41; byte <= 0xFF; ++byte) {
        const QString c = iconvFromCp1250(static_cast<unsigned char>(byte));
        // The size is tested first because a byte that iconv can't convert comes back empty, and
        // at(0) needs a character. The last test leaves out capitals without a single small letter
        // of their own.
        if (c.size() == 1 && c.at(0).isUpper() && c.at(0).toLower() != c.at(0)) {
            capitals += c;
            small += c.at(0).toLower();
        }
    }
    EXPECT_EQ(foldedCase(capitals), small);
    // Folding text that is already folded must change nothing.
    EXPECT_EQ(foldedCase(small), small);
    const struct {
        QString given, folded;
    } cases[] = {
        {QStringLiteral("ČAJ in Šola, ŽAGA"), QStringLiteral("čaj in šola, žaga")},
        {QStringLiteral("ĆEVAPČIČI Đ Ő Ű"), QStringLiteral("ćevapčiči đ ő ű")},
        {QStringLiteral("µ ß ΣΩ Я İ 12-Ab"), QStringLiteral("µ ß ΣΩ Я İ 12-ab")},  // outside the table: as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldedCase(c.given), c.folded) << c.given.toStdString();
    // The capital Č in the searched text folds to č and matches. Folding removes case but not the
    // caron, so the plain C below must not match.
    EXPECT_TRUE(containsFolded(u"Zeleni ČAJ", u"čaj"));
    EXPECT_FALSE(containsFolded(u"Zeleni CAJ", u"čaj"));
}

}  // namespace test_text
