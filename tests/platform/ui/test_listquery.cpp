// The query line's language: what each sign and word matches, how terms combine,
// and how numbers and days compare through the column's picture.

#include <gtest/gtest.h>

#include "listfixture.h"
#include "platform/ui/listquery.h"

namespace test_listquery {

using namespace listtest;

using Names = std::vector<QString>;

// Adds nothing to the fixture, but gives the tests that need a store and an open list a suite of
// their own: googletest does not let TEST and TEST_F share one suite name, and the ListQuery tests
// run without a fixture.
class ListQueryTest : public ListTest {};

// Parses each query and matches it against a single cell text, with no list or store involved. The
// three rows of "^mer & -d.d. | nina" pin down the precedence: "Lesnina d.d." fails the "&" pair
// but passes through "nina", whereas with "|" binding closer the failed "^mer" would reject it.
// "Merkur d.d." fails both sides, and "Merkur d.o.o." passes the pair.
TEST(ListQuery, TableOfQueries)
{
    constexpr QueryMode S = QueryMode::StartsWith;
    constexpr QueryMode C = QueryMode::Contains;
    const struct {
        // A term whose text is empty sets no condition, so "^" and "&|" are expected to match.
        const char* query;
        // Applies only to a term without a sign or word of its own: "*NIN" finds the middle of a
        // text even under S, and "^nina" stays bound to the start even under C.
        QueryMode mode;
        const char* cell;
        // Decides how a comparison reads the cell. With "@n4" the cell "12" is above 5; with "@s4"
        // the same cell is compared as text, where "1" comes before "5", so ">5" fails.
        const char* picture;
        bool match;
    } cases[] = {
        // signs on texts, case ignored
        {"les", S, "Lesnina d.d.", "@s30", true},
        {"nina", S, "Lesnina d.d.", "@s30", false},
        {"nina", C, "Lesnina d.d.", "@s30", true},
        {"*NIN", S, "Lesnina d.d.", "@s30", true},
        {"-nin", C, "Lesnina d.d.", "@s30", false},
        {"-d.o.o.", C, "Lesnina d.d.", "@s30", true},
        {"^nina", C, "Lesnina d.d.", "@s30", false},
        {".d.d.", S, "Lesnina d.d.", "@s30", true},
        {".lesnina", S, "Lesnina d.d.", "@s30", false},
        {"=lesnina d.d.", S, "Lesnina d.d.", "@s30", true},
        {"=lesnina", S, "Lesnina d.d.", "@s30", false},
        {"<>lesnina", S, "Lesnina d.d.", "@s30", true},
        {"čeb", S, "ČEBELA", "@s30", true},
        {"?Mayer", S, "Trgovina Meyer", "@s30", true},  // sounds like
        {"?Maier", S, "Trgovina Meyer", "@s30", true},
        {"?Müller", S, "Trgovina Meyer", "@s30", false},
        {"?Kovac", S, "Janez Kovač", "@s30", true},
        // words
        {"CONTAINS nin", S, "Lesnina d.d.", "@s30", true},
        {"WITHOUT nin", S, "Lesnina d.d.", "@s30", false},
        {"STARTSWITH nin", C, "Lesnina d.d.", "@s30", false},
        {"ENDSWITH d.d.", S, "Lesnina d.d.", "@s30", true},
        {"NOT EQUAL lesnina d.d.", S, "Lesnina d.d.", "@s30", false},
        {"NOT les", S, "Lesnina d.d.", "@s30", false},
        {"les AND nina", C, "Lesnina d.d.", "@s30", true},
        {"merkur OR les", S, "Lesnina d.d.", "@s30", true},
        {"CONTAINS", S, "CONTAINS", "@s30", true},  // a word without a text is the text
        // negation, combination, empty terms, quotes
        {"~les", S, "Lesnina d.d.", "@s30", false},
        {"~~les", S, "Lesnina d.d.", "@s30", true},
        {"~*x", S, "Lesnina d.d.", "@s30", true},
        {"^les & d.o.o.", C, "Lesnina d.d.", "@s30", false},
        {"^mer & -d.d. | nina", C, "Lesnina d.d.", "@s30", true},  // "&" binds closer than "|"
        {"^mer & -d.d. | nina", C, "Merkur d.d.", "@s30", false},
        {"^mer & -d.d. | nina", C, "Merkur d.o.o.", "@s30", true},
        {"  ^les  ", S, "Lesnina d.d.", "@s30", true},
        {"^", S, "Lesnina d.d.", "@s30", true},
        {"&|", S, "x", "@s30", true},
        {"\"A & B\"", S, "A & B d.o.o.", "@s30", true},
        {"\"A & B\"", S, "A d.o.o.", "@s30", false},
        {"=\"-5\"", S, "-5", "@s30", true},
        {"*\"say \"\"hi\"\"\"", S, "they say \"hi\"", "@s30", true},
        // numbers through the column's picture
        {">5", S, "12", "@n4", true},  // as numbers, not as texts
        {">5", S, "12", "@s4", false},
        {"<10", S, "9,50", "@n-10`2", true},
        {"<=9,5", S, "9,50", "@n-10`2", true},
        {">=9,51", S, "9,50", "@n-10`2", false},
        {"=12", S, "12,00", "@n-10`2", true},
        {"=12", S, "3120", "@n4", false},
        {"<0", S, "-3,00", "@n-10`2", true},
        {"!10..20", S, "15", "@n4", true},
        {"!10..20", S, "20", "@n4", true},
        {"!10..20", S, "21", "@n4", false},
        {"!..20", S, "3", "@n4", true},
        {"!10..", S, "3", "@n4", false},
        {"RANGE 1000..2000,5", S, "1.500,00", "@n-12`2", true},
        {">5", S, "abc", "@n4", false},  // a cell that is no number passes no comparison
        // days: a date column, or "@" on a text
        {">1.3.2026", S, "02.03.26", "@D05.B", true},
        {"<1.3.26", S, "02.03.26", "@D05.B", false},
        {"=@2.3.2026", S, "2.3.2026", "@s10", true},
        {"@2.3.2026", S, "02.03.2026", "@s10", true},
        {"!1.3.26..31.3.26", S, "15.03.26", "@D05.B", true},
        {"!1.3.26..31.3.26", S, "15.04.26", "@D05.B", false},
        {">1.1.26", S, "", "@D05.B", false},  // no date
        {"DATE 2.3.26", S, "02.03.26", "@s10", true},
    };
    for (const auto& c : cases) {
        const ListQuery q = ListQuery::parse(QString::fromUtf8(c.query), c.mode);
        // The rows have no names, so the message identifies the failing one; EXPECT rather than
        // ASSERT lets the remaining rows still run.
        EXPECT_EQ(q.matches(QString::fromUtf8(c.cell), QString::fromUtf8(c.picture)), c.match)
            << c.query << " / " << c.cell << " / " << c.picture;
    }
}

// A single unsigned, unquoted text in StartsWith mode is the one form that counts as plain. "^Les"
// and the quoted "Les" do not, although they too look for a start.
TEST(ListQuery, OnlyPlainTextFollowsTheKey)
{
    const struct {
        const char* query;
        QueryMode mode;
        bool plain;
    } cases[] = {
        {"Les", QueryMode::StartsWith, true},     {"Les", QueryMode::Contains, false},
        {"^Les", QueryMode::StartsWith, false},   {"Les & d", QueryMode::StartsWith, false},
        {"~Les", QueryMode::StartsWith, false},   {"\"Les\"", QueryMode::StartsWith, false},
        {"A OR B", QueryMode::StartsWith, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListQuery::parse(QString::fromUtf8(c.query), c.mode).isPlainStartsWith(), c.plain) << c.query;
}

// The words cover the rules that are easily broken: in "Ashcraft" the "h" does not separate "s"
// and "c", which give one 2; in "Tymczak" the vowel does separate "z" and "k", which give two; in
// "Pfister" the "f" falls away because it shares the code of the first letter. Short words are
// filled with zeros, and "Č" and "Đ" count as C and D.
TEST(ListQuery, SoundexCodes)
{
    const struct {
        const char* word;
        const char* code;
    } cases[] = {{"Robert", "R163"},  {"Rupert", "R163"}, {"Ashcraft", "A261"}, {"Tymczak", "T522"},
                 {"Pfister", "P236"}, {"Lee", "L000"},    {"Čop", "C100"},      {"Đuro", "D600"}};
    for (const auto& c : cases)
        EXPECT_EQ(soundexCode(QString::fromUtf8(c.word)), QString::fromUtf8(c.code)) << c.word;
}

// A search folds case by the program's own table, as the stores' searches do: the
// capitals of Windows-1250 find their small letters both ways; other letters (Greek
// capital mu against the micro sign, which Qt's folding would join) are only themselves.
TEST_F(ListQueryTest, SearchFoldsCaseAsTheStoresDo)
{
    add({{1, QStringLiteral("ČAJ ZELENI"), 1},
         {2, QStringLiteral("čajnik Šumi"), 1},
         {3, QStringLiteral("Žaga ŽARKO"), 1},
         {4, QStringLiteral("Upor 10 µF"), 1}});
    auto list = openList();
    // The query is matched against the sort column, so the names must be sorted on first. Calling
    // this again for the same column would reverse the order, and the expected pages below are
    // ascending.
    list->sortByColumn(1);
    const struct {
        const char* query;
        QueryMode mode;
        // In the list's order, not the order of adding: "-Č" gives "Upor" before "Žaga", though
        // "Žaga" was added first.
        Names found;
    } cases[] = {
        {"čaj", QueryMode::Contains, {"ČAJ ZELENI", "čajnik Šumi"}},
        {"ČAJN", QueryMode::Contains, {"čajnik Šumi"}},
        {"šUM", QueryMode::Contains, {"čajnik Šumi"}},
        {"žarko", QueryMode::Contains, {"Žaga ŽARKO"}},
        {"^ŽAGA", QueryMode::Contains, {"Žaga ŽARKO"}},
        {".Šumi", QueryMode::StartsWith, {"čajnik Šumi"}},
        {"-Č", QueryMode::Contains, {"Upor 10 µF", "Žaga ŽARKO"}},
        {"µf", QueryMode::Contains, {"Upor 10 µF"}},
        {"\u039cF", QueryMode::Contains, {}},
    };
    for (const auto& c : cases) {
        // One list serves all the cases, because each query replaces the one before it instead of
        // narrowing its result.
        list->setQuery(QString::fromUtf8(c.query), c.mode);
        EXPECT_EQ(page(*list), c.found) << c.query;
    }
}

// The list applies the language to its sort column, a number column by its values.
TEST_F(ListQueryTest, QueryLanguageOnTheSortColumn)
{
    addNumbered(30);
    auto list = openList();
    list->sortByColumn(0);
    list->setQuery(QStringLiteral(">25"));
    EXPECT_EQ(page(*list), (Names{"N0026", "N0027", "N0028", "N0029", "N0030"}));
    // Both ends of the range belong to it, and the rows of the two terms come out merged in the
    // column's order.
    list->setQuery(QStringLiteral("!3..5 | =17"));
    EXPECT_EQ(page(*list), (Names{"N0003", "N0004", "N0005", "N0017"}));
    // From here the query is matched against the names instead of the numbers.
    list->sortByColumn(1);
    list->setQuery(QStringLiteral("*002 & -N0020"));
    // Ten names pass, N0002 and N0021 to N0029; the page holds only the first five.
    EXPECT_EQ(page(*list), (Names{"N0002", "N0021", "N0022", "N0023", "N0024"}));
}

}  // namespace test_listquery
