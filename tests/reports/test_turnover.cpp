// The turnover work file: the row rule, the product-code range and the preparations
// into the window's own work rows.

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "platform/data/sqlitestore.h"
#include "platform/report/pass.h"
#include "reports/turnover.h"
#include "reports/turnoverranking.h"
#include "perioddates.h"
#include "reports/turnoverwindows.h"
#include "platform/report/reportfixture.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "support/forwardingstore.h"
#include "support/windowtest.h"

namespace test_turnover {

using platform::DayNumber;
using platform::Decimal;
using platform::data::Record;
using platform::report::PassController;
using platform::report::PassOutcome;
using platform::report::ProgressTexts;
using reports::RowRule;
using reports::RowValues;
using reports::TurnoverOptions;
using reports::TurnoverSource;

// Turns day d of May 2026 into the day number stored in the date fields. Most test documents and
// the usual period lie in this month.
DayNumber may(int d)
{
    return platform::dayFromCivil(2026, 5, d);
}
// The parse result is dereferenced at once, so the text must be a valid decimal with a point, such
// as "14.9".
Decimal dec(const char* text)
{
    return *Decimal::parse(text);
}

// --- the row rule ---------------------------------------------------------------------

class TurnoverRowTest : public testsupport::WindowTest {
protected:
    // Returned by value, so a test can fill several records of the same layout without one
    // changing another.
    Record blank(const char16_t* label) { return file(label).record(); }
};

// Runs one document line through fillTurnoverRow per case and compares both quantities, the sign
// and the three values. The values follow the issued quantity: 2 pieces at 10 and 15 with 10 %
// discount give a cost of 2 x 10 x 0.9 = 18, sales of 2 x 15 x 0.9 = 27 and earnings of 9.
TEST_F(TurnoverRowTest, CountsByTheSignAndByMarkAndKindWithTheDiscountOffBothPricesOfTheIssuedQuantity)
{
    // One line as input and the row it must give. The numbers are kept as text so that they reach
    // Decimal exactly, without passing through a binary fraction.
    struct Case {
        const char* name;
        const char* mark;
        // The kind is set on the document header; the line record of this test carries none, so
        // the rule has to take it from the header.
        int kind;
        const char* sign;
        RowRule rule;
        RowValues values;
        const char* quantity;
        const char* purchase;
        const char* sale;
        const char* discount;
        // expected
        const char* received;
        const char* issued;
        // The sign written to the row, which can differ from the line's own: a '+' line of a
        // kind-31 note ends as '-' under the representative rules, because it also counts as
        // issued.
        const char* rowSign;
        const char* cost;  // NABAVNAVREDNOST
        const char* sales;
        // Sales less cost, except where the purchase price is 0: then 17 % of the sales, as in 27
        // x 0.17 = 4.59.
        const char* earnings;
    };
    // Under the two representative rules kind 31 counts as issued and a receipt of kind 11 as
    // received, whatever the line's sign says; a contrary sign adds the other side as well. The
    // plain rule goes by the sign alone.
    const RowRule R = RowRule::ByRepresentative;
    const RowRule P = RowRule::Plain;
    const RowRule I = RowRule::ByRepresentativeInvoiced;
    const RowValues V = RowValues::Computed;
    // With None the quantities and the sign are still filled in, but cost, sales and earnings stay
    // 0.
    const RowValues N = RowValues::None;
    // Rows that differ in a single input show what that input decides: the same '+' line of kind
    // 31 gives 2 issued under the representative rule and 0 under the plain one. A quantity of 0
    // still keeps the '-' sign, so the sign does not depend on the amount.
    const Case cases[] = {
        {"issue, discount off both prices", "I", 31, "-", R, V, "2", "10", "15", "10", "0", "2", "-", "18", "27", "9"},
        {"purchase price 0: 17 %", "I", 31, "-", R, V, "2", "0", "15", "10", "0", "2", "-", "0", "27", "4.59"},
        {"cost above the sale", "I", 31, "-", R, V, "1", "20", "15", "0", "0", "1", "-", "20", "15", "-5"},
        {"discount 100", "I", 31, "-", R, V, "2", "10", "15", "100", "0", "2", "-", "0", "0", "0"},
        {"4-place price", "I", 31, "-", R, V, "1000", "0", "0.0149", "0", "0", "1000", "-", "0", "14.9", "2.533"},
        {"'+' line of a kind-31 note: both", "I", 31, "+", R, V, "2", "10", "15", "10", "2", "2", "-", "18", "27", "9"},
        {"'+' line of a kind-36 note", "I", 36, "+", R, V, "2", "10", "15", "10", "2", "0", "+", "0", "0", "0"},
        {"'-' line of a receipt kind 11: both", "N", 11, "-", R, V, "3", "10", "15", "0", "3", "3", "-", "30", "45",
         "15"},
        {"no sign, kind 31", "I", 31, "", R, V, "2", "10", "15", "0", "0", "2", "-", "20", "30", "10"},
        {"no sign, kind 36", "I", 36, "", R, V, "2", "10", "15", "0", "0", "0", "", "0", "0", "0"},
        {"no sign, receipt kind 11: no values", "N", 11, "", R, V, "3", "10", "15", "0", "3", "0", "+", "0", "0", "0"},
        {"receipt '+' of kind 11: no values", "N", 11, "+", R, V, "3", "10", "15", "10", "3", "0", "+", "0", "0",
         "0"},
        {"receipt '+', plain rule: no values", "N", 11, "+", P, V, "3", "10", "15", "10", "3", "0", "+", "0", "0",
         "0"},
        {"no sign, receipt, plain rule", "N", 11, "", P, V, "3", "10", "15", "0", "0", "0", "", "0", "0", "0"},
        {"'+' on kind 31, plain rule", "I", 31, "+", P, V, "2", "10", "15", "0", "2", "0", "+", "0", "0", "0"},
        {"no sign, kind 31, plain rule", "I", 31, "", P, V, "2", "10", "15", "0", "0", "0", "", "0", "0", "0"},
        {"issue of a preparation without values", "I", 31, "-", P, N, "2", "10", "15", "10", "0", "2", "-", "0", "0",
         "0"},
        {"order without a sign", "L", 0, "", R, V, "4", "10", "15", "0", "0", "0", "", "0", "0", "0"},
        {"quantity 0", "I", 31, "-", R, V, "0", "10", "15", "0", "0", "0", "-", "0", "0", "0"},
        {"another sign of kind 36 keeps it", "I", 36, "*", R, V, "2", "10", "15", "0", "0", "0", "*", "0", "0", "0"},
        {"invoiced: another sign gives none", "I", 36, "*", I, V, "2", "10", "15", "0", "0", "0", "", "0", "0", "0"},
        {"invoiced: '+' line of a kind-31 note", "I", 31, "+", I, V, "2", "10", "15", "10", "2", "2", "-", "18", "27",
         "9"},
        {"invoiced: '+' line of a kind-36 note", "I", 36, "+", I, V, "2", "10", "15", "10", "2", "0", "+", "0", "0",
         "0"},
    };
    for (const Case& c : cases) {
        Record header = blank(u"DOKUMENT");
        // Cleared so that a field the case does not set is blank and cannot decide the result.
        header.clear();
        header.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(c.mark));
        header.setInteger(u"VRSTAPROMETA", c.kind);
        Record line = blank(u"DOKPROME");
        line.clear();
        line.setText(u"PROMETNAZALOGO", QString::fromLatin1(c.sign));
        line.setDecimal(u"KOLICINA", dec(c.quantity));
        line.setDecimal(u"NABAVNACENA", dec(c.purchase));
        line.setDecimal(u"PRODAJNACENABREZDDV", dec(c.sale));
        line.setDecimal(u"POPUSTIRABATI", dec(c.discount));
        Record row = blank(u"TEMPBLAG");
        // Text left in the row as if from the line before. No product is passed below, so the row
        // rule itself has to blank the field; otherwise a product missing from the file would show
        // its predecessor's catalogue number.
        row.setText(u"KATALOG", QStringLiteral("from an earlier row"));
        // The null product stands for a code that is not in the product file; the empty braces
        // leave the extra fields at their defaults.
        reports::fillTurnoverRow(row, header, line, nullptr, c.rule, c.values, {});
        EXPECT_EQ(row.decimal(u"KOLICINAPREJEM"), dec(c.received)) << c.name;
        EXPECT_EQ(row.decimal(u"KOLICINAIZDAJE"), dec(c.issued)) << c.name;
        EXPECT_EQ(row.text(u"PROMETNAZALOGO").trimmed(), QString::fromLatin1(c.rowSign)) << c.name;
        EXPECT_EQ(row.decimal(u"NABAVNAVREDNOST"), dec(c.cost)) << c.name;
        EXPECT_EQ(row.decimal(u"PRODAJNAVREDNOST"), dec(c.sales)) << c.name;
        EXPECT_EQ(row.decimal(u"ZALOGAVREDNOST"), dec(c.earnings)) << c.name;
        EXPECT_TRUE(row.text(u"KATALOG").trimmed().isEmpty()) << c.name;
    }
}

// Checks the fields that are copied and not computed: the document's date, mark and number come
// from the header, the kind, unit, code and tax rate from the line, the names from the product and
// the last three from the extras.
TEST_F(TurnoverRowTest, CopiesIdentityProductAndExtrasWithThePricesToFourPlaces)
{
    Record header = blank(u"DOKUMENT");
    header.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
    header.setInteger(u"DATUMDOKUMENTA", may(5));
    header.setInteger(u"STEVILKADOKUMENTA", 77);
    Record line = blank(u"DOKPROME");
    // Here the kind stands on the line and the header has none, so the row's kind of 31 can only
    // be the line's.
    line.setInteger(u"VRSTAPROMETA", 31);
    line.setInteger(u"ENOTA", 2);
    line.setText(u"EAN", QStringLiteral("123"));
    line.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
    // Prices are rounded to four places with a half going up: 1.234567 becomes 1.2346 and 2.00005
    // becomes 2.0001.
    line.setDecimal(u"NABAVNACENA", dec("1.234567"));
    line.setDecimal(u"PRODAJNACENABREZDDV", dec("2.00005"));
    line.setDecimal(u"STOPNJADDV", dec("22"));
    Record product = blank(u"ARTIKLI");
    product.setText(u"KATALOG", QStringLiteral("K-1"));
    product.setText(u"KRATEKNAZIV", QStringLiteral("Vijak"));
    product.setText(u"DRUGIDELNAZIVA", QStringLiteral("M8 pocinkan, škatla po 100 kosov"));
    Record row = blank(u"TEMPBLAG");
    reports::fillTurnoverRow(row, header, line, &product, RowRule::Plain, RowValues::Computed,
                             {QStringLiteral("0"), 9, 1200});
    // The code is right-justified to 13 characters, here ten blanks and "123". Sorting by code
    // relies on this padding.
    EXPECT_EQ(row.text(u"EAN"), QStringLiteral("          123"));
    EXPECT_EQ(row.integer(u"VRSTAPROMETA"), 31);
    EXPECT_EQ(row.integer(u"ENOTA"), 2);
    EXPECT_EQ(row.day(u"DATUMDOKUMENTA"), may(5));
    EXPECT_EQ(row.text(u"NABAVAIZDAJA"), QStringLiteral("I"));
    EXPECT_EQ(row.integer(u"STEVILKADOKUMENTA"), 77);
    EXPECT_EQ(row.text(u"KATALOG").trimmed(), QStringLiteral("K-1"));
    // The short name is padded to 20 characters and the second part follows, cut so that the whole
    // takes 40. "M8 pocinkan, škatla" is 19 characters, and the blank after it, the 40th, is lost
    // to trimmed().
    EXPECT_EQ(row.text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Vijak               M8 pocinkan, škatla"));
    // The three extras in their order: the partner text, then the whole number, then the number
    // that goes into a decimal field.
    EXPECT_EQ(row.text(u"PARTNER").trimmed(), QStringLiteral("0"));
    EXPECT_EQ(row.integer(u"VHODSTEVILKADOKUMENTA"), 9);
    EXPECT_EQ(row.decimal(u"ZALOGAKOLICINA"), dec("1200"));
    EXPECT_EQ(row.decimal(u"NABAVNACENA"), dec("1.2346"));
    EXPECT_EQ(row.decimal(u"PRODAJNACENABREZDDV"), dec("2.0001"));
    EXPECT_EQ(row.decimal(u"STOPNJADDV"), dec("22"));
}

// Adds work rows to a ranking and compares its lines, formatted as text, with the expected ones.
// Lines are grouped by the clipped PARTNER text, run from the smallest sales upwards and show the
// earnings as a percentage of the sales: 34 of 200 is 17.
TEST_F(TurnoverRowTest, RankingOrdersBySalesIssuedRowsOnlyAndNamesByCode)
{
    // The fields of a work row that the ranking reads. An issued quantity of 0 marks a receipt
    // row, which must not create a line.
    struct Row {
        const char* partner;
        const char* issued;
        const char* sales;
        const char* earnings;
    };
    struct Case {
        const char* name;
        reports::RankingOf of;
        reports::Attribution attribution;
        std::vector<Row> rows;
        QStringList expected;  // "place name sales earnings share"
    };
    // The ranking's subject decides the text for a missing name: " NI DOLOČEN " for
    // representatives and "KONČNI KUPCI" for partners.
    const auto Reps = reports::RankingOf::Representatives;
    const auto Partners = reports::RankingOf::Partners;
    // IssuedBy takes the PARTNER text of a representative's row as the name itself; MadeBy takes
    // it as a code whose name has to be looked up.
    const auto By = reports::Attribution::IssuedBy;
    const auto Made = reports::Attribution::MadeBy;
    // Shares are rounded to two places: 1 of 6 is 16.67 and 1 of 7 is 14.29. With sales of 0 there
    // is nothing to divide by, so the line has no share and shows "-" here. Nameless partners 0
    // and 12 share a text but stay two lines, as they are kept apart by code.
    const Case cases[] = {
        {"ascending, the smallest first",
         Reps,
         By,
         {{"Ana", "1", "100", "10"}, {"Bor", "1", "50", "5"}},
         {"1 Bor 50 5 10", "2 Ana 100 10 10"}},
        {"share", Reps, By, {{"Ana", "1", "120", "20"}, {"Ana", "2", "80", "14"}}, {"1 Ana 200 34 17"}},
        {"sales 0: no share, a line all the same",
         Reps,
         By,
         {{"Ana", "1", "0", "0"}, {"Bor", "1", "5", "1"}},
         {"1 Ana 0 0 -", "2 Bor 5 1 20"}},
        {"receipt rows count nothing", Reps, By, {{"Ana", "0", "0", "0"}, {"Bor", "1", "5", "1"}}, {"1 Bor 5 1 20"}},
        {"equal sales by name",
         Reps,
         By,
         {{"Cene", "1", "5", "1"}, {"Ana", "1", "5", "1"}},
         {"1 Ana 5 1 20", "2 Cene 5 1 20"}},
        {"a code without a name",
         Reps,
         Made,
         {{"7", "1", "5", "1"}, {"3", "1", "6", "1"}},
         {"1  NI DOLOČEN  5 1 20", "2 Tina 6 1 16.67"}},
        {"two nameless partners apart",
         Partners,
         By,
         {{"0", "1", "5", "1"}, {"12", "1", "6", "1"}, {"3", "1", "7", "1"}},
         {"1 KONČNI KUPCI 5 1 20", "2 KONČNI KUPCI 6 1 16.67", "3 Tina 7 1 14.29"}},
        {"a partner's rows apart, the text clipped",
         Reps,
         By,
         {{"Ana", "1", "1", "0"}, {"Bor", "1", "5", "1"}, {"Ana  ", "1", "2", "1"}},
         {"1 Ana 3 1 33.33", "2 Bor 5 1 20"}},
    };
    // Each row added by its fields' names, and by their places as a pass finds them once.
    for (const bool byPlace : {false, true})
        for (const Case& c : cases) {
            // A new ranking for each case and each way of adding, since the sums build up inside
            // it.
            reports::TurnoverRanking ranking(c.of, c.attribution);
            Decimal sales, earnings;
            for (const Row& r : c.rows) {
                Record row = blank(u"TEMPBLAG");
                row.setText(u"PARTNER", QString::fromLatin1(r.partner));
                row.setDecimal(u"KOLICINAIZDAJE", dec(r.issued));
                row.setDecimal(u"PRODAJNAVREDNOST", dec(r.sales));
                row.setDecimal(u"ZALOGAVREDNOST", dec(r.earnings));
                // Both overloads must give the same lines. A pass over many rows can find the
                // field places once and reuse them; here they are found anew for each row because
                // each row is a new record.
                if (byPlace)
                    ranking.add(row, reports::TurnoverRanking::fieldsOf(row));
                else
                    ranking.add(row);
                // Summed over the rows independently of the ranking. This equals the ranking's
                // totals because the receipt row in the cases has sales and earnings of 0; a
                // receipt row with values would need to be left out here.
                sales += dec(r.sales);
                earnings += dec(r.earnings);
            }
            QStringList got;
            // Knows a name for code 3 and returns an empty one for the others, which is how the
            // lines get their text for a missing name.
            for (const reports::RankingLine& l : ranking.lines([](std::int64_t code) {
                     return reports::TurnoverRanking::Name{code == 3 ? QStringLiteral("Tina") : QString(), {}};
                 }))
                got << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(l.place)
                           .arg(l.name)
                           .arg(QString::fromStdString(l.sales.toStorageText()))
                           .arg(QString::fromStdString(l.earnings.toStorageText()))
                           .arg(l.share ? QString::fromStdString(l.share->toStorageText()) : QStringLiteral("-"));
            EXPECT_EQ(got, c.expected) << c.name << (byPlace ? " (by place)" : "");
            EXPECT_EQ(ranking.totalSales(), sales) << c.name;
            EXPECT_EQ(ranking.totalEarnings(), earnings) << c.name;
        }
}

// Sums are rounded after each addition, so the result depends on the steps and not just on the
// exact sum. The total adds the rounded lines: for 1.2345 it is 3.69 + 1.23 = 4.92, where the
// exact sum of four rows, 4.938, would round to 4.94.
TEST_F(TurnoverRowTest, RankingSumsAreKeptToTwoPlacesAtEachRowAndTheTotalsAddTheLines)
{
    struct Case {
        const char* value;  // of each of three rows of partner 9, and of one row of partner 12
        const char* line9;  // partner 9's sums as kept
        const char* total;
    };
    const Case cases[] = {
        {"0.0049", "0", "0"},       // each addition kept as 0,00 (exact: 0,0147 and 0,0196)
        {"0.005", "0.03", "0.04"},  // 0,01, 0,015 kept as 0,02, 0,025 as 0,03
        {"1.2345", "3.69", "4.92"},  // 1,23, 2,4645 kept as 2,46, 3,6945 as 3,69 (exact: 3,7035)
    };
    for (const Case& c : cases) {
        reports::TurnoverRanking ranking(reports::RankingOf::Partners, reports::Attribution::IssuedBy);
        // Partner 12 comes between the rows of partner 9, so the sum of partner 9 has to be taken
        // up again after another partner's row.
        for (const char* partner : {"9", "9", "12", "9"}) {
            Record row = blank(u"TEMPBLAG");
            row.setText(u"PARTNER", QString::fromLatin1(partner));
            row.setDecimal(u"KOLICINAIZDAJE", dec("1"));
            row.setDecimal(u"PRODAJNAVREDNOST", dec(c.value));
            // Sales and earnings get the same value, so one expected number checks the rounding of
            // both.
            row.setDecimal(u"ZALOGAVREDNOST", dec(c.value));
            ranking.add(row);
        }
        Decimal lineSales;
        // No names are needed here: the line is picked by its code, not by its text or place.
        for (const reports::RankingLine& l : ranking.lines({}))
            if (l.code == 9) {
                lineSales = l.sales;
                EXPECT_EQ(l.earnings, dec(c.line9)) << c.value;
            }
        EXPECT_EQ(lineSales, dec(c.line9)) << c.value;
        EXPECT_EQ(ranking.totalSales(), dec(c.total)) << c.value;
        EXPECT_EQ(ranking.totalEarnings(), dec(c.total)) << c.value;
    }
}

// The text goes to the progress window as it stands, so the comparison includes the blank at the
// end of the last one.
TEST(TurnoverTextTest, EachPreparationShowsItsOwnProgressText)
{
    EXPECT_EQ(reports::turnoverUserText(TurnoverSource::AllPartners), QStringLiteral("Priprava podatkov - vsi kupci"));
    EXPECT_EQ(reports::turnoverUserText(TurnoverSource::RepresentativeInvoices),
              QStringLiteral("Priprava podatkov - izbrane fakture"));
    EXPECT_EQ(reports::turnoverUserText(TurnoverSource::RepresentativeDocuments),
              QStringLiteral("Priprava podatkov - po komercialistih v "));
}

// Both ends belong to the range, and codes compare by their number: "100" lies within "99" to
// "100", although as text it would sort before "99". Text that is not a whole number behaves as 0,
// so "AB12" falls below a first code of 1 but within a range that has just a last code of 200.
TEST(TurnoverRangeTest, TypedEndsCompareAsWholeNumbersAndAnEmptyEndSetsNoLimit)
{
    struct Case {
        const char* first;
        const char* last;
        const char* code;
        bool taken;
    };
    const Case cases[] = {
        {"", "", "AB12", true},    {"", "", "9999999999999", true}, {"0123", "123", "123", true},
        {"123", "", "0123", true}, {"1", "", "AB12", false},        {"", "200", "AB12", true},
        {"124", "", "123", false}, {"", "99", "123", false},        {"99", "100", "100", true},
        {"AB", "", "5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::CodeRange::of(QString::fromLatin1(c.first), QString::fromLatin1(c.last))
                      .contains(QString::fromLatin1(c.code)),
                  c.taken)
            << c.first << ".." << c.last << " " << c.code;
}

// --- the preparations -----------------------------------------------------------------

// A store that refuses every new row, as a full disk would.
class RowRefusingStore final : public testsupport::ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    // Gives no row id, which is how a store reports a refused insert, and does not pass the row on
    // to the real store. The other calls still reach that store, so the file can be opened and
    // read.
    std::optional<std::int64_t> insert(int, const std::vector<platform::data::StoredValue>&, std::int64_t*) override
    {
        return std::nullopt;
    }
    // Answers with the refusal prepared below. The wrapped store saw no failing call and so would
    // have no reason to give.
    const platform::data::FileError& lastError() const override { return error_; }

private:
    platform::data::FileError error_ =
        platform::data::makeFileError(platform::data::StoreFailure, QStringLiteral("disk full"));
};

// Warehouses 1 and 2 (named) in May: a receipt, delivery notes of kinds 31 and 36, an order
// without signs and a retail note in warehouse 1; a note in warehouse 2 dated before
// the period; products "123" and "AB12" (and "55" missing); invoices linking notes;
// representative 7 and partner 9 named (3, 0 and 10 not).
class TurnoverPassTest : public testsupport::WindowTest {
protected:
    // Fills the files through the helpers below. The numbers matter to the expected rows of the
    // tests that follow, so a new document in warehouse 1 in May, or a new link, changes several
    // of them.
    TurnoverPassTest()
    {
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("123")}, {u"KRATEKNAZIV", QStringLiteral("Vijak")}});
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("AB12")}, {u"KRATEKNAZIV", QStringLiteral("Matica")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{1}}, {u"NAZIV", QStringLiteral("GLAVNO SKLADIŠČE")}});
        add(u"SFENOTE", {{u"ENOTA", std::int64_t{2}}, {u"NAZIV", QStringLiteral("TRGOVINA")}});
        add(u"SFPRODAJ", {{u"SIFRA", std::int64_t{7}}, {u"IME", QStringLiteral("Marko Novak")}});
        add(u"SFPARTN", {{u"SIFRA", std::int64_t{9}}, {u"NAZIV", QStringLiteral("Kupec d.o.o.")}});
        // The earliest document of the period, yet its row comes last in the representative lists,
        // which go by the document key and not by date.
        doc("V", 1, "N", 11, 1, may(3), 9, "Ana", 3);
        line("V", 1, "N", 11, 1, 1, "123", "+", "5", "10", "15", "0");
        doc("V", 1, "I", 31, 4, may(4), 10, "Referent a", 0);
        line("V", 1, "I", 31, 4, 1, "123", "-", "2", "10", "15", "10");
        // "0123" is another code than "123" but the same whole number, so a range from 123 to 123
        // takes both. The '+' on a kind-31 note makes the line count both ways.
        line("V", 1, "I", 31, 4, 2, "0123", "+", "1", "10", "15", "0");
        // Product 55 is not in the product file; the line must still give a row.
        line("V", 1, "I", 31, 4, 3, "55", "-", "1", "0", "20", "0");
        // The issuer differs from that of note 4 in letter case alone, and the work rows keep each
        // spelling as written.
        doc("V", 1, "I", 36, 5, may(6), 0, "REFERENT A", 7);
        line("V", 1, "I", 36, 5, 1, "AB12", "+", "3", "1", "2", "0");
        doc("V", 1, "L", 0, 6, may(7), 9, "Ana", 7);
        line("V", 1, "L", 0, 6, 1, "123", "", "4", "10", "15", "0");
        doc("M", 1, "I", 31, 7, may(8), 0, "Ana", 0);
        line("M", 1, "I", 31, 7, 1, "123", "-", "1", "10", "15", "0");
        // One day past the end of May, so it must stay out although its warehouse and kind fit.
        doc("V", 1, "I", 31, 8, platform::dayFromCivil(2026, 6, 1), 9, "Ana", 3);  // after the period
        line("V", 1, "I", 31, 8, 1, "123", "-", "1", "10", "15", "0");
        // Outside both the warehouse and the dates that the tests choose, this note can come in
        // solely through its link from invoice 100.
        doc("V", 2, "I", 31, 3, platform::dayFromCivil(2026, 4, 28), 10, "Bor", 3);  // invoiced in May
        line("V", 2, "I", 31, 3, 1, "123", "-", "1", "10", "15", "0");
        // Invoices: #100 links notes 2/3 and 1/4 and a missing 1/99; #101 the missing one
        // again; #102 no link; #103 after the period.
        invoice(100, may(10));
        link(100, 2, 3);
        link(100, 1, 4);
        // Note 99 does not exist. It is linked twice, here and from invoice 101, to show that it
        // is reported once.
        link(100, 1, 99);
        invoice(101, may(11));
        link(101, 1, 99);
        invoice(102, may(12));
        invoice(103, platform::dayFromCivil(2026, 6, 2));
        // Points to an existing note of May, but from an invoice of June, so note 5 must be absent
        // from the invoiced turnover.
        link(103, 1, 5);
    }

    void doc(const char* type, int unit, const char* mark, int kind, int number, DayNumber date, int partner,
             const char* izdal, int referent)
    {
        // The record id is just a running number. Lines find their document by sales type, unit,
        // mark, kind and number, so the call to line() must repeat exactly the values given here.
        add(u"DOKUMENT", {{u"ID", std::int64_t{++ids_}},
                          {u"VRSTAPRODAJE", QString::fromLatin1(type)},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"DATUMDOKUMENTA", std::int64_t{date}},
                          {u"PARTNER", std::int64_t{partner}},
                          {u"IZDAL", QString::fromUtf8(izdal)},
                          {u"REFERENT", std::int64_t{referent}}});
    }
    void line(const char* type, int unit, const char* mark, int kind, int number, int position, const char* ean,
              const char* sign, const char* quantity, const char* purchase, const char* sale, const char* discount)
    {
        // Nothing checks that the document exists, so lines may also be written before their
        // header, as the test with 40000 lines does.
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QString::fromLatin1(type)},
                          {u"ENOTA", std::int64_t{unit}},
                          {u"OZNAKADOKUMENTA", QString::fromLatin1(mark)},
                          {u"VRSTAPROMETA", std::int64_t{kind}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"EAN", QString::fromLatin1(ean)},
                          {u"PROMETNAZALOGO", QString::fromLatin1(sign)},
                          {u"KOLICINA", dec(quantity)},
                          {u"NABAVNACENA", dec(purchase)},
                          {u"PRODAJNACENABREZDDV", dec(sale)},
                          {u"POPUSTIRABATI", dec(discount)}});
    }
    void invoice(int number, DayNumber date)
    {
        // Type, mark, kind and unit are the same for the invoices of these tests; the number alone
        // tells them apart, and link() repeats the type, mark and kind to reach them.
        add(u"RACUNI", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"OZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"VRSTAPROMETA", std::int64_t{51}},
                        {u"STEVILKADOKUMENTA", std::int64_t{number}},
                        {u"ENOTA", std::int64_t{1}},
                        {u"DATUMDOKUMENTA", std::int64_t{date}}});
    }
    void link(int invoiceNumber, int unit, int note)
    {
        // The RAC fields name the invoice and the rest name the delivery note. The note's kind is
        // worked out from its number: note 5 of warehouse 1 is of kind 36 and the others are of
        // kind 31, so a linked note of another kind needs a change here.
        add(u"RACDOB", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                        {u"RACOZNAKADOKUMENTA", QStringLiteral("F")},
                        {u"RACVRSTAPROMETA", std::int64_t{51}},
                        {u"RACSTEVILKADOKUMENTA", std::int64_t{invoiceNumber}},
                        {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                        {u"VRSTAPROMETA", std::int64_t{unit == 2 ? 31 : (note == 5 ? 36 : 31)}},
                        {u"STEVILKADOKUMENTA", std::int64_t{note}},
                        {u"ENOTA", std::int64_t{unit}}});
    }

    // Raised before use, so the first document gets id 1.
    std::int64_t ids_ = 0;
    // The windows leave their choices in the program's values; each test starts anew.
    std::shared_ptr<void> globals_{nullptr, [saved = shell::globals()](void*) { shell::globals() = saved; }};

    // Sets the unit and the month and leaves the rest at the defaults: attribution to the issuer
    // and no limits on the product code.
    static TurnoverOptions may2026(std::uint16_t unit = 1)
    {
        TurnoverOptions o;
        o.unit = unit;
        o.from = may(1);
        o.to = may(31);
        return o;
    }

    // Runs one preparation as a window would, through a pass controller, and waits for its
    // outcome. The rows land in the work file of the window passed in; the result, where given, is
    // filled by the pass and must live until this returns.
    PassOutcome prepare(platform::ui::WindowContext& window, TurnoverSource source, const TurnoverOptions& options,
                        reports::TurnoverPassResult* result = nullptr, bool cancelFirst = false)
    {
        // The source and options are captured by value and the result by pointer, so the pass
        // works on its own copy of the choices and writes into the caller's result.
        PassController c(window.data(), QStringLiteral("ProcesVsiPartnerjiPriprava"),
                         ProgressTexts::process(reports::turnoverUserText(source)),
                         [source, options, result](platform::report::PassControl& control) {
                             return reports::prepareTurnover(control, source, options, result);
                         });
        // Cancelling before the start makes the outcome certain; a cancel during the run would
        // depend on how far the pass had got.
        if (cancelFirst)
            c.cancel();
        c.start();
        // If the wait ends without an outcome, the pass counts as failed, so a test expecting
        // completion does not succeed by accident.
        return c.wait().value_or(PassOutcome::Failed);
    }

    // "number:ean:received:issued:sign:PARTNER" of every row of the window's work file, in order.
    static std::vector<QString> rows(platform::ui::WindowContext& window)
    {
        platform::data::FileAccess& f = *window.data().file(reports::kTurnoverFile);
        // These checks are EXPECT and not ASSERT, because ASSERT returns without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(f.open(), platform::data::Status::Ok);
        std::vector<QString> out;
        EXPECT_EQ(f.setToStart(), platform::data::Status::Ok);
        // Reads in the order in which the file delivers the rows, which is what the order checks
        // depend on. The loop ends at the first status other than Ok.
        while (f.next() == platform::data::Status::Ok) {
            const Record& r = f.record();
            // The partner comes last, as the sixth part between colons; the test of all partners
            // cuts it out by that position.
            out.push_back(QStringLiteral("%1:%2:%3:%4:%5:%6")
                              .arg(r.integer(u"STEVILKADOKUMENTA"))
                              .arg(r.text(u"EAN").trimmed())
                              .arg(QString::fromStdString(r.decimal(u"KOLICINAPREJEM").toStorageText()))
                              .arg(QString::fromStdString(r.decimal(u"KOLICINAIZDAJE").toStorageText()))
                              .arg(r.text(u"PROMETNAZALOGO").trimmed())
                              .arg(r.text(u"PARTNER").trimmed()));
        }
        EXPECT_EQ(f.close(), platform::data::Status::Ok);
        return out;
    }
};

// The rows follow the document key: sales type M before V, then the marks I, L and N, then kind
// and number. That gives notes 7, 4, 5, order 6 and receipt 1. Document 8 is left out by its date
// and note 3 by its warehouse.
TEST_F(TurnoverPassTest, DocumentsOfTheUnitAndPeriodInKeyOrderAttributedAsChosen)
{
    TurnoverOptions o = may2026();
    ASSERT_EQ(prepare(context_, TurnoverSource::RepresentativeDocuments, o), PassOutcome::Completed);
    // Retail (M) sorts after wholesale (V) by sales type; the order's line counts as neither;
    // the '+' line of kind-31 note 4 counts both ways.
    EXPECT_EQ(rows(context_), (std::vector<QString>{
                                  "7:123:0:1:-:Ana",
                                  "4:123:0:2:-:Referent a",
                                  "4:0123:1:1:-:Referent a",
                                  "4:55:0:1:-:Referent a",
                                  "5:AB12:3:0:+:REFERENT A",
                                  "6:123:0:0::Ana",
                                  "1:123:5:0:+:Ana",
                              }));
    // MadeBy puts the code from REFERENT into the PARTNER field in place of the issuer's name, so
    // note 4 shows 0 and the receipt 3.
    o.attribution = reports::Attribution::MadeBy;
    // Both ends are the number 123, so "123" and "0123" stay while "55" and "AB12" drop out, and
    // with "AB12" the whole of note 5. The five rows also show that a new preparation replaces the
    // seven earlier ones.
    o.firstCode = QStringLiteral("0123");
    o.lastCode = QStringLiteral("123");
    ASSERT_EQ(prepare(context_, TurnoverSource::RepresentativeDocuments, o), PassOutcome::Completed);
    EXPECT_EQ(rows(context_), (std::vector<QString>{"7:123:0:1:-:0", "4:123:0:2:-:0", "4:0123:1:1:-:0", "6:123:0:0::7",
                                                    "1:123:5:0:+:3"}));
}

// Partner 9 has to come before 10, which an order by text would reverse. Notes 5 and 7 give the
// two rows of partner 0, receipt 1 and order 6 those of partner 9, and the three lines of note 4
// those of partner 10.
TEST_F(TurnoverPassTest, AllPartnersInNumericPartnerOrderByTheLinesSignOnly)
{
    ASSERT_EQ(prepare(context_, TurnoverSource::AllPartners, may2026()), PassOutcome::Completed);
    const std::vector<QString> got = rows(context_);
    ASSERT_EQ(got.size(), 7u);
    QStringList partners;
    // Section 5, counted from 0, is the partner at the end of the row text.
    for (const QString& r : got)
        partners << r.section(u':', 5);
    EXPECT_EQ(partners, (QStringList{"0", "0", "9", "9", "10", "10", "10"}));
    // The order's line has no sign, so it counts as neither received nor issued, but it is still
    // listed.
    EXPECT_TRUE(std::find(got.begin(), got.end(), QStringLiteral("6:123:0:0::9")) != got.end());
}

// Here the period applies to the invoices and not to the notes. Of the three May invoices, 100
// brings notes 3 and 4, 101 has just the missing note, and 102 has no link.
TEST_F(TurnoverPassTest, InvoicedTakesEveryUnitsLinkedNotesWithTheNotesDateAndListsAMissingNoteOnce)
{
    reports::TurnoverPassResult result;
    ASSERT_EQ(prepare(context_, TurnoverSource::RepresentativeInvoices, may2026(), &result), PassOutcome::Completed);
    EXPECT_EQ(rows(context_), (std::vector<QString>{"3:123:0:1:-:Bor", "4:123:0:2:-:Referent a",
                                                    "4:0123:1:1:-:Referent a", "4:55:0:1:-:Referent a"}));
    EXPECT_EQ(result.rows, 4);
    // A missing note is described by its full key, so the user can tell which one is meant.
    EXPECT_EQ(result.missingNotes,
              QStringList{QStringLiteral("|DOK:VrstaProdaje = V|DOK:Enota = 1|DOK:OznakaDokumenta = I"
                                         "|DOK:VrstaPrometa = 31|DOK:StevilkaDokumenta = 99")});
    // The pass hands the missing note back in its result and shows no message itself.
    EXPECT_TRUE(shown().empty());

    platform::data::FileAccess& f = *context_.data().file(reports::kTurnoverFile);
    ASSERT_EQ(f.open(), platform::data::Status::Ok);
    ASSERT_EQ(f.setToStart(), platform::data::Status::Ok);
    ASSERT_EQ(f.next(), platform::data::Status::Ok);
    // The first row is note 3: it keeps its own date of 28 April, although the period starts on 1
    // May.
    EXPECT_EQ(f.record().day(u"DATUMDOKUMENTA"), platform::dayFromCivil(2026, 4, 28));
    // In this preparation the field carries the number of the invoice that links the note.
    EXPECT_EQ(f.record().decimal(u"ZALOGAKOLICINA"), Decimal(100));
    EXPECT_EQ(f.record().integer(u"VHODSTEVILKADOKUMENTA"), 10);
    EXPECT_EQ(f.close(), platform::data::Status::Ok);
}

// Each window has its own work file under the same name. The second pass finds nothing, as the one
// note of warehouse 2 is dated April, and must leave the seven rows of the first window alone.
TEST_F(TurnoverPassTest, TwoWindowsKeepTheirOwnRowsAndAnEmptyPeriodEmptiesTheFile)
{
    platform::ui::WindowContext other(env_, QStringLiteral("OknoPrometVsiPartnerji"));
    ASSERT_EQ(prepare(context_, TurnoverSource::RepresentativeDocuments, may2026()), PassOutcome::Completed);
    ASSERT_EQ(prepare(other, TurnoverSource::AllPartners, may2026(2)), PassOutcome::Completed);
    EXPECT_EQ(rows(context_).size(), 7u);
    EXPECT_EQ(rows(other), std::vector<QString>{});

    TurnoverOptions june = may2026();
    // A period of one day. Document 8 of 1 June lies before it, so the pass completes without a
    // row and has to remove the earlier seven.
    june.from = june.to = platform::dayFromCivil(2026, 6, 30);
    ASSERT_EQ(prepare(context_, TurnoverSource::RepresentativeDocuments, june), PassOutcome::Completed);
    EXPECT_TRUE(rows(context_).empty());
}

// Covers the two ways a pass can end early: a cancel keeps the rows of the pass before, and a
// refused insert leaves the file empty and tells the user once.
TEST_F(TurnoverPassTest, ACancelOrARefusedRowLeavesNoRows)
{
    ASSERT_EQ(prepare(context_, TurnoverSource::AllPartners, may2026()), PassOutcome::Completed);
    EXPECT_EQ(prepare(context_, TurnoverSource::AllPartners, may2026(), nullptr, true), PassOutcome::Cancelled);
    EXPECT_EQ(rows(context_).size(), 7u);  // the earlier rows stay; nothing of the cancelled pass

    // The same dictionary and file locations as the fixture's environment, but with connections
    // that refuse inserts. It is declared before the window that uses it and so outlives it.
    platform::data::DataEnvironment failing(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); },
        [](platform::data::FileError* error) -> std::unique_ptr<platform::data::StoreConnection> {
            // If the real connection cannot be opened, the null goes back with the error already
            // filled in; wrapping a null store would hide that.
            auto inner = platform::data::openSqliteConnection(error);
            if (!inner)
                return nullptr;
            return std::make_unique<RowRefusingStore>(std::move(inner));
        });
    platform::ui::WindowContext window(failing, QStringLiteral("OknoPrometVsiPartnerji"));
    EXPECT_EQ(prepare(window, TurnoverSource::AllPartners, may2026()), PassOutcome::Failed);
    const auto messages = shown();
    // One message for the whole pass: it stops at the first refused row instead of reporting each
    // line.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, QStringLiteral("Record Insert Error"));
    EXPECT_TRUE(rows(window).empty());
}

}  // namespace test_turnover

namespace test_turnover {

// Adds the option windows on top of the same documents: a test sets the choices, presses the
// button and reads the list that opens.
class TurnoverWindowTest : public TurnoverPassTest {
protected:
    // Clicks the preparation button and returns the list that the finished pass opens, or null if
    // none appears in time, so callers must check it. A list left open from before would be taken
    // for the result, which is why the tests close theirs.
    platform::ui::ListView* press(platform::report::OptionWindow& window)
    {
        for (auto* b : window.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Priprava na izpis  [F5]"))
                b->click();
        platform::ui::ListView* view = nullptr;
        reporttest::waitFor(
            [&] {
                // The pass reports back and the list window opens through the event loop, so
                // events must be handled while waiting.
                QApplication::processEvents();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                        view = v;
                return view != nullptr;
            },
            std::chrono::seconds(60));  // a large preparation on a loaded machine
        return view;
    }
};

TEST_F(TurnoverWindowTest, ProposesInvoicedByIssuerAndShowsThePressesRowsWhileTheWindowStaysOpen)
{
    // A shared pointer runs its deleter even when it holds null, so the setting is put back at the
    // end of the scope, also when an ASSERT leaves the test early.
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().OSNOVNAENOTA](void*) { shell::globals().OSNOVNAENOTA = saved; });
    shell::globals().OSNOVNAENOTA = 1;
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{may(1)};
    context_.values[reports::turnoverkey::DoDatuma] = qlonglong{may(31)};
    // This value and the next must not be taken over: the window opens with invoiced turnover and
    // the issuer chosen, whatever was kept from before.
    context_.values[reports::turnoverkey::Attribution] = 2;  // an earlier window's choice
    context_.values[reports::turnoverkey::Invoiced] = 0;
    // Declared before the option window, which is its child but lives on the stack. Locals are
    // destroyed in reverse order, so the window leaves its parent first; the other way round the
    // parent would delete it a second time.
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometPoKomercialistihOptions(), host.get());
    window.show();
    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    // Four rows are the invoiced notes 3 and 4. The documents of warehouse 1 would have given
    // seven, so the count shows which preparation ran.
    ASSERT_EQ(list.rowCount(), 4);  // invoiced turnover, attributed to whoever issued the goods
    // Bor issued note 3. Attribution to the maker would have given representative 3, who has no
    // name.
    EXPECT_EQ(list.cellText(0, 2).trimmed(), QStringLiteral("Bor"));
    const QLabel* count = view->window()->findChild<QLabel*>(QStringLiteral("turnoverCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("4"));
    view->window()->close();
    EXPECT_TRUE(window.isVisible());
}

// The window's own controls, found by their text or name.
QRadioButton* radio(QWidget& window, const char* caption)
{
    // The caption must match exactly, including a leading blank. Without a match the result is
    // null.
    for (auto* r : window.findChildren<QRadioButton*>())
        if (r->text() == QString::fromUtf8(caption))
            return r;
    return nullptr;
}

// Finds a control by its type and object name. A base class works too, so QWidget finds a control
// whatever its exact type; null if there is none.
template <class W>
W* named(QWidget& window, const QString& name)
{
    return window.findChild<W*>(name);
}

QString label(const platform::ui::ListView& view, const char* name)
{
    const QLabel* l = view.window()->findChild<QLabel*>(QString::fromLatin1(name));
    // A missing label gives a text of its own, so it cannot pass for a label that is there but
    // empty.
    return l ? l->text().trimmed() : QStringLiteral("<none>");
}

// Chooses attribution to the maker and the unit's documents, then checks the names behind the
// codes, the partner shown for the highlighted row, and sorting and searching.
TEST_F(TurnoverWindowTest, ByRepresentativeShowsNamesByCodeTheRowsPartnerAndSortsAndSearchesByTheParts)
{
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().OSNOVNAENOTA](void*) { shell::globals().OSNOVNAENOTA = saved; });
    shell::globals().OSNOVNAENOTA = 1;
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{may(1)};
    context_.values[reports::turnoverkey::DoDatuma] = qlonglong{may(31)};
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometPoKomercialistihOptions(), host.get());
    window.show();
    radio(window, " Dokument izdelal(a)")->click();
    // Takes the first check box of the window, which is the one for invoiced turnover; another
    // placed before it would be switched instead.
    window.findChild<QCheckBox*>()->setChecked(false);  // the unit's documents
    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    EXPECT_EQ(view->window()->windowTitle(), QStringLiteral(" PROMET ZA VSE KOMERCIALISTE"));
    ASSERT_EQ(list.rowCount(), 7);
    // Rows as written: notes 7 (code 0), 4 (three lines, 0), 5 and 6 (7), receipt 1 (3).
    struct Shown {
        int row;
        const char* code;
        const char* name;
        const char* partnerCode;  // the highlighted row's document's partner
        const char* partnerName;
    };
    // A representative without a name still shows the code, as 3 does in row 6. A partner without
    // a name shows neither: partner 10 in row 1 looks the same as no partner.
    const Shown shown[] = {
        {0, "", "", "", ""},              // partner 0: none
        {1, "", "", "", ""},              // partner 10: none
        {4, "7", "Marko Novak", "", ""},  // partner 0
        {5, "7", "Marko Novak", "9", "Kupec d.o.o."},
        {6, "3", "", "9", "Kupec d.o.o."},  // representative 3 has no name
    };
    for (const Shown& s : shown) {
        list.highlight(s.row);
        // Lets the labels below the list follow the new highlight before they are read.
        QApplication::processEvents();
        EXPECT_EQ(list.cellText(s.row, 1).trimmed(), QString::fromUtf8(s.code)) << s.row;
        EXPECT_EQ(list.cellText(s.row, 2).trimmed(), QString::fromUtf8(s.name)) << s.row;
        EXPECT_EQ(label(*view, "turnoverPartnerCode"), QString::fromUtf8(s.partnerCode)) << s.row;
        EXPECT_EQ(label(*view, "turnoverPartnerName"), QString::fromUtf8(s.partnerName)) << s.row;
    }
    // "Koda (EAN)" sorts by the right-justified code: "55" before "123" before "0123".
    ASSERT_TRUE(list.sortByColumn(6));
    EXPECT_EQ(list.cellText(0, 6).trimmed(), QStringLiteral("55"));
    // A blank sorts before a digit and a digit before a letter. Padded to 13 characters, "55" has
    // eleven blanks in front, "123" ten, "0123" and "AB12" nine, so "AB12" ends last.
    EXPECT_EQ(list.cellText(6, 6).trimmed(), QStringLiteral("AB12"));
    // The name sorts by the representative's text; the query line searches it.
    ASSERT_TRUE(list.sortByColumn(2));
    list.setQuery(QStringLiteral("Marko"));
    // Rows of note 5 and order 6, both made by representative 7. The query has to work on the
    // looked-up name, as the work row holds just the code.
    EXPECT_EQ(list.rowCount(), 2);
    view->window()->close();
}

// Checks the partner's code and name per row, sorting by a name that comes from another file, the
// row count and the period shown.
TEST_F(TurnoverWindowTest, AllPartnersShowTheRowsPartnerByCodeAndNameAndThePeriodsDatesWithTheirTips)
{
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().OSNOVNAENOTA](void*) { shell::globals().OSNOVNAENOTA = saved; });
    shell::globals().OSNOVNAENOTA = 1;
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{may(1)};
    context_.values[reports::turnoverkey::DoDatuma] = qlonglong{may(31)};
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometVsiPartnerjiOptions(), host.get());
    window.show();
    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    platform::ui::ListController& list = view->controller();
    EXPECT_EQ(view->window()->windowTitle(), QStringLiteral(" PROMET ZA VSE PARTNERJE"));
    ASSERT_EQ(list.rowCount(), 7);
    QStringList codes, names;
    for (int r = 0; r < list.rowCount(); ++r) {
        codes << list.cellText(r, 1).trimmed();
        names << list.cellText(r, 2).trimmed();
    }
    // Code 0 is shown as blank, while partner 10 keeps its code although it has no name.
    EXPECT_EQ(codes, (QStringList{"", "", "9", "9", "10", "10", "10"}));
    EXPECT_EQ(names, (QStringList{"", "", "Kupec d.o.o.", "Kupec d.o.o.", "", "", ""}));
    // The name sorts on both stores (the rows lie on the workstation, the partners maybe
    // on the server): both ways, the rows without a name as blank.
    const QStringList byName[] = {{"", "", "", "", "", "Kupec d.o.o.", "Kupec d.o.o."},
                                  {"Kupec d.o.o.", "Kupec d.o.o.", "", "", "", "", ""}};
    for (const QStringList& expected : byName) {
        // The first call sorts upwards and the second, on the same column, turns the order round.
        ASSERT_TRUE(list.sortByColumn(2));
        // Goes back to the top, so that the rows are read from the first one after each sort.
        list.home();
        QStringList sorted;
        for (int r = 0; r < list.rowCount(); ++r)
            sorted << list.cellText(r, 2).trimmed();
        EXPECT_EQ(sorted, expected);
    }
    EXPECT_EQ(label(*view, "turnoverCount"), QStringLiteral("7"));
    turnovertest::expectPeriodDates(*view->window(), "turnoverPeriod", "01.05.2026", "31.05.2026");
    view->window()->close();
}

// Builds one document of 40000 lines in warehouse 2 and expects the count to cover them all, not
// just the rows a list would load for display.
TEST_F(TurnoverWindowTest, AYearOfLinesIsCountedInFull)
{
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().OSNOVNAENOTA](void*) { shell::globals().OSNOVNAENOTA = saved; });
    shell::globals().OSNOVNAENOTA = 2;  // warehouse 2 has no other document in May
    {
        platform::data::DataContext data(env_);
        platform::data::FileAccess& lines = *data.file(u"DOKPROME");
        ASSERT_EQ(lines.open(), platform::data::Status::Ok);
        // One transaction for the whole load; a commit for each of the 40000 rows would make the
        // test very slow.
        platform::data::DataContext::Transaction tx(data);
        for (int i = 1; i <= 40000; ++i) {
            Record& l = lines.record();
            // The record buffer is reused for each line, so it is cleared before it is filled.
            l.clear();
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", 2);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
            l.setInteger(u"VRSTAPROMETA", 31);
            l.setInteger(u"STEVILKADOKUMENTA", 20);
            // The position is the one key field that changes, so it keeps the lines of the
            // document apart.
            l.setInteger(u"POSTAVKADOKUMENTA", i);
            l.setText(u"EAN", QStringLiteral("123"));
            l.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
            l.setDecimal(u"KOLICINA", Decimal(1));
            ASSERT_EQ(lines.add(), platform::data::Status::Ok);
        }
        ASSERT_TRUE(tx.commit());
        ASSERT_EQ(lines.close(), platform::data::Status::Ok);
    }
    doc("V", 2, "I", 31, 20, may(15), 9, "Ana", 7);
    context_.values[reports::turnoverkey::OdDatuma] = qlonglong{may(1)};
    context_.values[reports::turnoverkey::DoDatuma] = qlonglong{may(31)};
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometVsiPartnerjiOptions(), host.get());
    window.show();
    platform::ui::ListView* view = press(window);
    ASSERT_NE(view, nullptr);
    // The count is shown with a point between the thousands, which is taken out before the
    // comparison.
    EXPECT_EQ(label(*view, "turnoverCount").remove(u'.'), QStringLiteral("40000"));
    view->window()->close();
}

// Enter on a code looks up its product and moves the focus. At the first code a known product
// skips the picker button and an unknown one stops on it; at the last code the focus goes on to
// the date in both cases.
TEST_F(TurnoverWindowTest, ATypedCodeTakesItsProductAndTheFocusSkipsTheButtonAsTheEndSays)
{
    struct Case {
        const char* key;
        const char* typed;
        const char* name;  // shown beside
        // Names ending in "/izbira" are buttons and the others are entries, which is why the
        // expected control is looked up in two ways below.
        const char* next;  // the focus after Enter: the entry's button, or the next entry
    };
    const Case cases[] = {
        {"GLO:ODEAN", "123", "Vijak", "GLO:DOEAN"},
        {"GLO:ODEAN", "999", "", "GLO:ODEAN/izbira"},
        {"GLO:DOEAN", "AB12", "Matica", "GLO:OdDatuma"},
        {"GLO:DOEAN", "999", "", "GLO:OdDatuma"},
    };
    for (const Case& c : cases) {
        auto host = std::make_unique<QWidget>();
        context_.window = host.get();
        platform::report::OptionWindow window(context_, reports::oknoPrometVsiPartnerjiOptions(), host.get());
        window.show();
        window.activateWindow();
        // Focus is given within the active window, so the window is made active before the entry
        // asks for it.
        QApplication::setActiveWindow(&window);
        const QString key = QString::fromLatin1(c.key);
        QLineEdit* entry = window.entry(key);
        ASSERT_NE(entry, nullptr);
        entry->setFocus();
        QApplication::processEvents();
        entry->setText(QString::fromLatin1(c.typed));
        // setText() resets the modified mark, so it is set by hand to make the text count as typed
        // by the user.
        entry->setModified(true);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(entry, &enter);
        // Moving the focus can take more than one round of events, as one handler may queue the
        // next.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(named<QLabel>(window, key + QStringLiteral("/naziv"))->text(), QString::fromUtf8(c.name)) << c.typed;
        const QString next = QString::fromLatin1(c.next);
        QWidget* expected =
            window.entry(next) ? static_cast<QWidget*>(window.entry(next)) : named<QWidget>(window, next);
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.key << " " << c.typed;
        // An unknown code such as "999" is kept as typed; the missing product does not clear it.
        EXPECT_EQ(window.values().value(key).toString(), QString::fromLatin1(c.typed));
    }
}

// With a warehouse that does not exist the name stays empty, and the start button must send the
// user to that field instead of running a preparation.
TEST_F(TurnoverWindowTest, NoWarehouseNamePreparesNothingAndPutsTheFocusOnTheName)
{
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().OSNOVNAENOTA](void*) { shell::globals().OSNOVNAENOTA = saved; });
    shell::globals().OSNOVNAENOTA = 5;  // no such warehouse
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometVsiPartnerjiOptions(), host.get());
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    window.startButton()->click();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // Looks through the top-level windows for a visible list, the sign that a preparation has run.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->findChild<platform::ui::ListView*>());
    EXPECT_EQ(QApplication::focusWidget(), named<QWidget>(window, QStringLiteral("GLO:EnotaVnos/naziv")));
    EXPECT_TRUE(window.isVisible());

    // Tabbing onto the button does the same.
    window.startButton()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), named<QWidget>(window, QStringLiteral("GLO:EnotaVnos/naziv")));
}

// The arrows move through the warehouses in name order and stop at both ends without wrapping
// round; the code kept by the window has to change together with the name shown.
TEST_F(TurnoverWindowTest, UpAndDownStepThroughTheWarehousesByNameAndAltDownOpensTheirList)
{
    const std::shared_ptr<void> restore(
        nullptr, [saved = shell::globals().OSNOVNAENOTA](void*) { shell::globals().OSNOVNAENOTA = saved; });
    shell::globals().OSNOVNAENOTA = 1;
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    platform::report::OptionWindow window(context_, reports::oknoPrometVsiPartnerjiOptions(), host.get());
    window.show();
    auto* name = named<QLineEdit>(window, QStringLiteral("GLO:EnotaVnos/naziv"));
    ASSERT_NE(name, nullptr);
    // Sends the key straight to the name field, so the test does not depend on which control has
    // the focus.
    auto key = [name](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, k, m);
        QApplication::sendEvent(name, &event);
    };
    struct Step {
        int key;
        const char* shown;
        int code;
    };
    const Step steps[] = {
        {Qt::Key_Down, "TRGOVINA", 2},
        {Qt::Key_Down, "TRGOVINA", 2},  // the last stays
        {Qt::Key_Up, "GLAVNO SKLADIŠČE", 1},
        {Qt::Key_Up, "GLAVNO SKLADIŠČE", 1},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(name->text(), QString::fromUtf8(s.shown));
        EXPECT_EQ(window.values().value(reports::turnoverkey::EnotaVnos).toInt(), s.code);
    }
    key(Qt::Key_Down, Qt::AltModifier);
    platform::ui::ListView* picker = nullptr;
    ASSERT_TRUE(reporttest::waitFor([&picker] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                picker = v;
        return picker != nullptr;
    }));
    // The list is recognised by its declaration, so another list opening by mistake would be
    // noticed.
    EXPECT_EQ(picker->controller().declaration().procedure, QStringLiteral("BrowseSFENOTE"));
    // Closed so that a later search for a visible list does not find this one.
    picker->window()->close();
}

// Opens the product list from the button twice: once closed without a choice, which changes
// nothing, and once with a choice, which sets the code, the name and the focus.
TEST_F(TurnoverWindowTest, TheProductPickerSetsTheCodeAndNameOrLeavesTheFocusOnItsButton)
{
    auto host = std::make_unique<QWidget>();
    context_.window = host.get();
    // Set before the window is built, as the window takes its first values from here. The fixture
    // puts the whole set of values back after the test.
    shell::globals().ODEAN = "123";  // the first code chosen last in the program
    platform::report::OptionWindow window(context_, reports::oknoPrometVsiPartnerjiOptions(), host.get());
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    auto* button = named<QToolButton>(window, QStringLiteral("GLO:ODEAN/izbira"));
    auto* name = named<QLabel>(window, QStringLiteral("GLO:ODEAN/naziv"));
    ASSERT_TRUE(button && name);
    EXPECT_EQ(name->text(), QStringLiteral("Vijak"));  // the kept code's product
    // Waits until a visible window with a list appears. The list closed earlier is hidden by then
    // and is passed over.
    auto picker = [] {
        platform::ui::ListView* found = nullptr;
        EXPECT_TRUE(reporttest::waitFor([&found] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* v = w->findChild<platform::ui::ListView*>(); v && w->isVisible())
                    found = v;
            return found != nullptr;
        }));
        return found;
    };
    // Gives the closing list and the option window a few rounds of events to pass on the choice
    // and the focus.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };

    button->click();  // opens on the code's product; closed without a choice: nothing changes
    platform::ui::ListView* list = picker();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->controller().rowRecord(list->controller().highlighted()).text(u"EAN").trimmed(),
              QStringLiteral("123"));
    list->window()->close();
    settle();
    EXPECT_EQ(window.values().value(reports::turnoverkey::OdEan).toString(), QStringLiteral("123"));
    // Asks the window for its own focus control, which holds even while another window is the
    // active one.
    EXPECT_EQ(window.focusWidget(), button);

    button->click();  // another product chosen
    list = picker();
    ASSERT_NE(list, nullptr);
    list->controller().home();  // "Matica" first by name
    // Chooses the highlighted row as the user would; the list closes and hands its product to the
    // option window.
    ASSERT_TRUE(list->controller().select());
    settle();
    EXPECT_EQ(window.values().value(reports::turnoverkey::OdEan).toString(), QStringLiteral("AB12"));
    EXPECT_EQ(window.entry(reports::turnoverkey::OdEan)->text(), QStringLiteral("AB12"));
    EXPECT_EQ(name->text(), QStringLiteral("Matica"));
    // After a choice the focus goes on to the last code, just as it does after typing a known one.
    EXPECT_EQ(window.focusWidget(), window.entry(reports::turnoverkey::DoEan));
}

}  // namespace test_turnover
