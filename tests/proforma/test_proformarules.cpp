// The pro-forma rules: a line's prices by the line form's rule, the discount limit, the
// proposed purchase price, the re-pricing after the total discount changed (carried
// lines left alone, a sum above 100 refused by name, a failure leaving every line), the
// date carried into the lines, the totals and the advance proposal.

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "proformafixture.h"

namespace test_proformarules {

using namespace proformatest;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Status;
using shell::DiscountCombination;

// Exercises the pro-forma calculations at two levels. The price, cost, total and advance rules are
// mostly called on values built in memory, while repricing, the date carry and the stored totals
// run against rows that the fixture writes through header() and line() and reads back with
// linesOf(). SQL triggers make a chosen line's update fail, so that rollback can be seen in the
// rows themselves. Expected amounts are decimal strings parsed by d(), which makes each comparison
// exact and pins every rounding step.
class RulesTest : public ProformaTest {};

TEST_F(RulesTest, LinePricesKeepFourPlacesAndAMarginOnlyWithAPurchasePrice)
{
    // The columns up to last are inputs, the rest are expected results; last is passed as the
    // second argument of linePrices and is the base of the margin.
    struct Case {
        const char* quantity;
        const char* price;
        const char* discount;
        const char* rate;
        const char* last;
        const char* net;
        const char* gross;
        const char* value;
        const char* margin;
    };
    // Net is rounded to four places before VAT is added: 10.3333 less 7.5 % is 9.5583025, kept as
    // 9.5583, and times 1.22 gives 11.6611. The margin is relative to the purchase price, so 10
    // against 8 is 25, a net of 0 against 8 is -100, and a purchase price of 0 yields 0 instead of
    // a division by zero.
    const Case cases[] = {
        {"3", "10", "10", "22", "0", "9", "10.98", "32.94", "0"},
        {"1", "10.3333", "7.5", "22", "0", "9.5583", "11.6611", "11.6611", "0"},
        {"2", "10", "0", "9.5", "8", "10", "10.95", "21.9", "25"},
        {"1", "10", "100", "22", "8", "0", "0", "0", "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        Record line = file(u"DOKPROME").record();
        // The record serves only as an in-memory buffer; clearing it keeps fields of the previous
        // case out of this one.
        line.clear();
        line.setDecimal(u"KOLICINA", d(c.quantity));
        line.setDecimal(u"PRODAJNACENABREZDDV", d(c.price));
        line.setDecimal(u"POPUSTIRABATI", d(c.discount));
        line.setDecimal(u"STOPNJADDV", d(c.rate));
        const auto p = proforma::linePrices(line, d(c.last));
        EXPECT_EQ(p.netUnitPrice, d(c.net));
        EXPECT_EQ(p.grossUnitPrice, d(c.gross));
        EXPECT_EQ(p.grossValue, d(c.value));
        EXPECT_EQ(p.margin, d(c.margin));
    }
    // The limit is inclusive: 100 % passes and the first hundredth above it does not.
    EXPECT_TRUE(proforma::discountAllowed(d("100")));
    EXPECT_FALSE(proforma::discountAllowed(d("100.01")));
}

TEST_F(RulesTest, ProposedCostIsTheStockValuePerUnitAndZeroForNoStock)
{
    using delivery::StockFigures;
    struct Case {
        const char* name;
        std::optional<StockFigures> stock;
        const char* cost;
    };
    // The figures are quantity, value and last price. The cost is value over quantity to six
    // places, so 10 / 3 gives 3.333333, and two negatives still give a positive cost, -10 / -4 =
    // 2.5. A zero quantity gives 0 even though a last price of 5 is there.
    const Case cases[] = {
        {"average", StockFigures{d("10"), d("25"), d("2.4")}, "2.5"},
        {"six places", StockFigures{d("3"), d("10"), d("2.4")}, "3.333333"},
        {"quantity 0: not the last price", StockFigures{d("0"), d("0"), d("5")}, "0"},
        {"negative stock", StockFigures{d("-4"), d("-10"), d("6")}, "2.5"},
        {"no stock record", std::nullopt, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proforma::proposedCost(c.stock), d(c.cost));
    }
}

class RepricingTest : public ProformaTest {
protected:
    // Runs the repricing on the stored lines of the given pro-forma, so header and lines must be
    // written before the call.
    delivery::RepricingResult reprice(const char* total, DiscountCombination how, int number = 1)
    {
        return proforma::repriceLines(context_.data(), proformaId(number), d(total), how);
    }
};

TEST_F(RepricingTest, LinesTakeTheCombinedDiscountAndCarriedLinesStay)
{
    struct Case {
        const char* name;
        const char* lineDiscount;
        int carried;
        const char* total;
        DiscountCombination how;
        const char* discount;  // after
        const char* gross;     // PRODAJNACENAZDDV after
        const char* price = "10";
    };
    // Here the net price is rounded to two places before VAT, unlike the four places of
    // linePrices. Adding 5 to 10 gives 15 %, so 10 becomes 8.50 and then 10.37 with VAT; replacing
    // gives 5 %, 9.50 and 11.59.
    const Case cases[] = {
        {"0 to 5 adding on 10", "10", 0, "5", DiscountCombination::Add, "15", "10.37"},
        {"0 to 5 replacing", "10", 0, "5", DiscountCombination::Replace, "5", "11.59"},
        // 9.223 kept as 9.22, then 11.2484 as 11.25.
        {"two places", "0", 0, "7.77", DiscountCombination::Replace, "7.77", "11.25"},
        {"a carried line", "10", 1, "5", DiscountCombination::Add, "10", "99"},
        // 1.11105 kept as 1.11, then 1.3542 as 1.35 (not 1.3555).
        {"price 1.2345", "0", 0, "10", DiscountCombination::Replace, "10", "1.35", "1.2345"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pro-forma, so linesOf finds exactly one line and earlier cases
        // cannot disturb the result.
        ++number;
        header({.number = number, .discount = c.total});
        // The gross of 99 matches no calculated price: a carried line must still show it, and a
        // repriced line must not.
        line(proformaId(number), {.price = c.price, .discount = c.lineDiscount, .carried = c.carried, .gross = "99"});
        const auto r = reprice(c.total, c.how, number);
        EXPECT_TRUE(r.ok()) << r.text.toStdString();
        EXPECT_EQ(r.lines, c.carried ? 0 : 1);
        const auto lines = linesOf(proformaId(number));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].decimal(u"POPUSTIRABATI"), d(c.discount));
        EXPECT_EQ(lines[0].decimal(u"PRODAJNACENAZDDV"), d(c.gross));
        EXPECT_EQ(lines[0].decimal(u"PRODAJNACENABREZDDV"), d(c.price));
    }
}

TEST_F(RepricingTest, ASumAbove100IsRefusedByNameAndAFailureChangesNothing)
{
    header({.discount = "50"});
    line(proformaId(1), {.position = 1, .discount = "10"});
    line(proformaId(1), {.position = 2, .discount = "60"});
    line(proformaId(1), {.position = 3, .discount = "0"});
    auto r = reprice("50", DiscountCombination::Add);
    EXPECT_EQ(r.outcome, delivery::RepricingResult::Outcome::Refused);
    EXPECT_EQ(r.refusedLine, 2);
    EXPECT_TRUE(r.text.contains(u"postavke 2 (60 %)")) << r.text.toStdString();
    auto lines = linesOf(proformaId(1));
    EXPECT_EQ(lines[0].decimal(u"POPUSTIRABATI"), d("10"));

    // A store refusing line 3: lines 1 and 2 are rolled back as well.
    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 3 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Replacing with 20 % passes the limit on every line, so the only obstacle left is the
    // trigger, and the outcome is Failed rather than Refused.
    r = reprice("20", DiscountCombination::Replace);
    EXPECT_EQ(r.outcome, delivery::RepricingResult::Outcome::Failed);
    EXPECT_TRUE(r.text.startsWith(delivery::repricing::kWriteFailed));
    lines = linesOf(proformaId(1));
    EXPECT_EQ(lines[0].decimal(u"POPUSTIRABATI"), d("10"));
    EXPECT_EQ(lines[1].decimal(u"POPUSTIRABATI"), d("60"));
    EXPECT_EQ(lines[2].decimal(u"POPUSTIRABATI"), d("0"));

    // A pro-forma gone meanwhile.
    runSql("DELETE FROM dokument");
    EXPECT_EQ(reprice("20", DiscountCombination::Replace).outcome, delivery::RepricingResult::Outcome::Refused);
}

TEST_F(RepricingTest, OnlyASavedChangedTotalIsCarriedOver)
{
    // The first argument says whether the edit was saved. The discounts are compared as numbers,
    // so 5 and 5.00 count as unchanged.
    EXPECT_TRUE(proforma::discountChanged(true, d("0"), d("5")));
    EXPECT_FALSE(proforma::discountChanged(true, d("5"), d("5.00")));
    EXPECT_FALSE(proforma::discountChanged(false, d("0"), d("5")));  // cancel, view
}

TEST_F(RulesTest, TheDateGoesToEveryLineOrNoneNamingTheLine)
{
    header({});
    line(proformaId(1), {.position = 1});
    line(proformaId(1), {.position = 2, .ean = "S"});
    line(proformaId(2), {.position = 1});  // another pro-forma
    const auto newDate = kDate + 3;
    // carryDateToLines reports a failure but leaves the transaction to its caller, so the rollback
    // here is what restores lines already written. The transaction ends before the file is closed.
    const auto carry = [&]() {
        DataContext& data = context_.data();
        FileAccess& lines = *data.file(u"DOKPROME");
        EXPECT_EQ(lines.open(), Status::Ok);
        DataContext::Transaction tx(data);
        auto failure = proforma::carryDateToLines(lines, proformaId(1), newDate);
        if (failure)
            tx.rollback();
        else
            EXPECT_TRUE(tx.commit());
        (void)lines.close();
        return failure;
    };

    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 2 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const auto failure = carry();
    // An assertion that stops the test, because the lines below dereference the optional.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->line, 2);
    const QString text = failure->text();
    EXPECT_TRUE(text.contains(u"Postavka: 2| Izdelek: S - Izdelek S")) << text.toStdString();
    for (const Record& l : linesOf(proformaId(1)))
        EXPECT_EQ(l.day(u"DATUMDOKUMENTA"), kDate);

    runSql("DROP TRIGGER refuse");
    EXPECT_FALSE(carry().has_value());
    for (const Record& l : linesOf(proformaId(1)))
        EXPECT_EQ(l.day(u"DATUMDOKUMENTA"), newDate);
    EXPECT_EQ(linesOf(proformaId(2))[0].day(u"DATUMDOKUMENTA"), kDate);
}

TEST_F(RulesTest, TotalsSumTheLineValuesAsEachListKeepsThem)
{
    using invoices::ListRounding;
    const ListRounding byTwo = proforma::listRounding(false);
    const ListRounding twin = proforma::listRounding(true);
    header({});
    line(proformaId(1), {.position = 1, .quantity = "3", .price = "10", .discount = "10"});
    // 3 x 9 = 27 net and 5.94 VAT fit in two places, so both roundings agree here; the cases below
    // are where they part.
    EXPECT_EQ(proforma::storedTotals(context_.data(), proformaId(1), byTwo),
              (proforma::Totals{1, d("27"), d("32.94")}));
    EXPECT_EQ(proforma::storedTotals(context_.data(), proformaId(1), twin), (proforma::Totals{1, d("27"), d("32.94")}));
    // A pro-forma without lines gives default totals, not an error.
    EXPECT_EQ(proforma::storedTotals(context_.data(), proformaId(2), byTwo), (proforma::Totals{}));

    struct Case {
        const char* name;
        int lines;
        const char* price;
        const char* rate;
        ListRounding rounding;
        const char* net;
        const char* gross;
    };
    // Rounding happens per line, before summing. For 0.333 at 9.5 %, the VAT of 0.031635 is kept
    // as 0.03, so a line is 0.363 and two are 0.726.
    const Case cases[] = {
        // Each line 0.13 and 0.16: not 0.25 and a VAT of 0.055 kept once.
        {"two at 2 places", 2, "0.125", "22", byTwo, "0.26", "0.32"},
        {"three at 2 places", 3, "0.125", "22", byTwo, "0.39", "0.48"},
        // Each line 0.125 with a VAT of 0.03: 0.155.
        {"three at 4 places, VAT 2", 3, "0.125", "22", twin, "0.375", "0.465"},
        {"two at 4 places, VAT 2", 2, "0.333", "9.5", twin, "0.666", "0.726"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<invoices::AmountLine> lines(std::size_t(c.lines));
        for (invoices::AmountLine& l : lines) {
            l.quantity = d("1");
            l.price = d(c.price);
            l.rate = d(c.rate);
        }
        EXPECT_EQ(proforma::totalsOf(lines, c.rounding), (proforma::Totals{c.lines, d(c.net), d(c.gross)}));
    }
}

TEST_F(RulesTest, TheAdvanceProposalComesFromTheListsSums)
{
    // The proposal takes its date from STEVILKADN and its predplacilo from TECAJVALUTE, so only
    // these two fields are filled.
    Record h = file(u"DOKUMENT").record();
    h.clear();
    h.setDay(u"STEVILKADN", kDate);
    h.setDecimal(u"TECAJVALUTE", d("10"));
    struct Case {
        proforma::Totals totals;
        const char* rate;
        const char* kind;
    };
    // The rate is derived from gross over net, 32.94 / 27 = 1.22 giving 22. The kind is V when
    // that rate lies near the 22 passed in: 21.6 still counts, 21.4 does not. A net of 0 gives
    // rate 0 without dividing. In the last row the unrounded gross matters: 0.47 / 0.375 would
    // give over 25 instead of 24.
    const Case cases[] = {
        {{1, d("27"), d("32.94")}, "22", "V"},
        {{1, d("100"), d("109.5")}, "9.5", "N"},
        {{2, d("100"), d("121.6")}, "21.6", "V"},
        {{2, d("100"), d("121.4")}, "21.4", "N"},
        {{0, d("0"), d("0")}, "0", "N"},
        // The toolbar list's sums as kept: 0.465 to 2 places, the rate from 0.465 / 0.375.
        {{3, d("0.375"), d("0.465")}, "24", "N"},
    };
    for (const Case& c : cases) {
        const auto p = proforma::advanceProposal(h, c.totals, d("22"));
        EXPECT_EQ(p.datum, kDate);
        EXPECT_EQ(p.predplacilo, d("10"));
        EXPECT_EQ(p.znesek, c.totals.gross.rounded(2));
        EXPECT_EQ(p.stopnja, d(c.rate));
        EXPECT_EQ(p.stopnjaAvansa, QString::fromUtf8(c.kind));
    }
}

}  // namespace test_proformarules
