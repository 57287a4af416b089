/*
 * Checks the price arithmetic between purchase price, discount, VAT rate, margin and the prices
 * without and with VAT, with no database or window involved. The tests are tables: a case holds
 * the values before, one edited field and the values after, and a loop applies the edit to a copy
 * and compares the whole struct, so a field changed by mistake fails too. PriceRow cases go
 * through run(), which picks the PriceCalc method by an enum and passes on whether it computed.
 * ProductPrices cases carry their edit as a function, because those methods also need a rate.
 */
#include "products/pricecalc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test_pricecalc {

using platform::Decimal;
using products::PriceCalc;
using products::PriceRow;
using products::ProductPrices;

// Builds the value from decimal text, so a figure such as 0.01 enters the tables exactly and not
// through binary floating point. The text has to be one that parse() accepts.
Decimal d(std::string_view text)
{
    return Decimal::parse(text).value();
}

// Spells out the row for the failure message, in the order in which the tables list the fields.
std::string shown(const PriceRow& r)
{
    return "P=" + r.purchase.toString() + " d=" + r.discount.toString() + " r=" + r.rate.toString() +
           " m=" + r.margin.toString() + " N=" + r.net.toString() + " G=" + r.gross.toString();
}

// Names the field the user has just left; the other fields are worked out from it.
enum class Row { Purchase, Margin, Net, Gross };

// Changes the row in place and returns the method's own answer: false means that a guard stopped
// it and the row stays as it was.
bool run(Row row, PriceRow& values)
{
    const PriceCalc calc;
    switch (row) {
    case Row::Purchase: return calc.purchaseLeft(values);
    case Row::Margin: return calc.marginLeft(values);
    case Row::Net: return calc.netLeft(values);
    case Row::Gross: return calc.grossLeft(values);
    }
    // The switch covers the four enumerators; this return only serves a value outside them.
    return false;
}

TEST(PriceCalc, RowsGiveTheWorkedExamplesAndKeepTheirGuards)
{
    struct Case {
        const char* what;
        PriceRow before;  // purchase, discount, rate, margin, net, gross
        Row row;
        // False goes with an after equal to before. True does not promise new prices: with
        // discount 100 the margin row runs and leaves both prices at 0.
        bool runs;
        PriceRow after;
    };
    // An empty {} is a zero Decimal. Traced: 100 less 10 % is 90, plus margin 20 % is 108, plus 22
    // % VAT is 131.76. Backwards, 18.3 / 1.22 is 15, and 15 over 10 is a margin of 50. The order
    // of rounding shows with 10 / 1.22: stored as 8.1967, over 0.01 it gives 81867, while the
    // unrounded quotient would give 81867.21. Half away from zero shows with 0.0001 * 1.5 =
    // 0.00015, stored as 0.0002.
    const Case cases[] = {
        // retail calculation: 10, 22 %, margin 25 -> 12.5 and 15.25, and back
        {"margin gives both prices", {d("10"), {}, d("22"), d("25"), {}, {}}, Row::Margin, true,
         {d("10"), {}, d("22"), d("25"), d("12.5"), d("15.25")}},
        {"price with VAT gives price and margin back", {d("10"), {}, d("22"), d("7"), d("1"), d("15.25")}, Row::Gross,
         true, {d("10"), {}, d("22"), d("25"), d("12.5"), d("15.25")}},
        {"purchase line: 18.30 gives 15 and 50", {d("10"), {}, d("22"), d("25"), d("12.5"), d("18.3")}, Row::Gross,
         true, {d("10"), {}, d("22"), d("50"), d("15"), d("18.3")}},
        // general calculator: 100, discount 10, 22 %, margin 20 -> 108 and 131.76, and back
        {"discount lowers the purchase price", {d("100"), d("10"), d("22"), d("20"), {}, {}}, Row::Margin, true,
         {d("100"), d("10"), d("22"), d("20"), d("108"), d("131.76")}},
        {"margin over the discounted price", {d("100"), d("10"), d("22"), {}, {}, d("131.76")}, Row::Gross, true,
         {d("100"), d("10"), d("22"), d("20"), d("108"), d("131.76")}},
        {"price without VAT gives margin and price with VAT", {d("100"), d("10"), d("22"), {}, d("108"), {}},
         Row::Net, true, {d("100"), d("10"), d("22"), d("20"), d("108"), d("131.76")}},
        {"new purchase price gives the margin of the kept price", {d("10"), {}, d("22"), d("3"), d("12.5"), d("1")},
         Row::Purchase, true, {d("10"), {}, d("22"), d("25"), d("12.5"), d("1")}},
        {"price below the purchase price: negative margin", {d("10"), {}, d("22"), d("5"), d("8"), {}}, Row::Net,
         true, {d("10"), {}, d("22"), d("-20"), d("8"), d("9.76")}},
        // guards
        {"margin 0 computes nothing", {d("10"), {}, d("22"), {}, d("1"), d("2")}, Row::Margin, false,
         {d("10"), {}, d("22"), {}, d("1"), d("2")}},
        {"negative margin computes nothing", {d("10"), {}, d("22"), d("-5"), d("1"), d("2")}, Row::Margin, false,
         {d("10"), {}, d("22"), d("-5"), d("1"), d("2")}},
        {"price without VAT 0 computes nothing", {d("10"), {}, d("22"), d("5"), {}, d("2")}, Row::Net, false,
         {d("10"), {}, d("22"), d("5"), {}, d("2")}},
        {"price with VAT 0 computes nothing", {d("10"), {}, d("22"), d("5"), d("3"), {}}, Row::Gross, false,
         {d("10"), {}, d("22"), d("5"), d("3"), {}}},
        {"purchase price 0 computes nothing", {{}, {}, d("22"), d("5"), d("3"), d("4")}, Row::Purchase, false,
         {{}, {}, d("22"), d("5"), d("3"), d("4")}},
        // purchase price 0 or discount 100: the margin keeps its value, the prices follow
        {"purchase 0: margin kept, price with VAT follows", {{}, {}, d("22"), d("7"), d("12"), {}}, Row::Net, true,
         {{}, {}, d("22"), d("7"), d("12"), d("14.64")}},
        {"purchase 0: margin kept, price without VAT follows", {{}, {}, d("22"), d("7"), {}, d("14.64")}, Row::Gross,
         true, {{}, {}, d("22"), d("7"), d("12"), d("14.64")}},
        {"discount 100: margin kept", {d("100"), d("100"), d("22"), d("7"), d("50"), {}}, Row::Net, true,
         {d("100"), d("100"), d("22"), d("7"), d("50"), d("61")}},
        {"discount 100: the margin prices nothing", {d("100"), d("100"), d("22"), d("20"), d("5"), d("5")},
         Row::Margin, true, {d("100"), d("100"), d("22"), d("20"), {}, {}}},
        // no VAT record: rate 0, both prices equal
        {"rate 0", {d("10"), {}, {}, d("25"), {}, {}}, Row::Margin, true,
         {d("10"), {}, {}, d("25"), d("12.5"), d("12.5")}},
        // each result is stored with its places before the next step reads it
        {"price without VAT stored with 4 places before the margin",
         {d("0.01"), {}, d("22"), {}, {}, d("10")}, Row::Gross, true,
         {d("0.01"), {}, d("22"), d("81867"), d("8.1967"), d("10")}},
        {"margin rounded half away from zero", {d("3"), {}, {}, {}, d("10"), {}}, Row::Net, true,
         {d("3"), {}, {}, d("233.33"), d("10"), d("10")}},
        {"price rounded half away from zero", {d("1"), {}, d("50"), {}, d("0.0001"), {}}, Row::Net, true,
         {d("1"), {}, d("50"), d("-99.99"), d("0.0001"), d("0.0002")}},
    };
    for (const Case& c : cases) {
        // The methods write into their argument and the table is const, so the case works on a
        // copy.
        PriceRow values = c.before;
        EXPECT_EQ(run(c.row, values), c.runs) << c.what;
        // Stale values are compared as well: after a new purchase price only the margin moves, and
        // the odd price with VAT of 1 has to survive.
        EXPECT_EQ(values, c.after) << c.what << ": " << shown(values);
    }
}

TEST(PriceCalc, MarginIsNotWorkedOutOverAPurchasePriceOfZeroOrBelow)
{
    // The first argument is the price, the second the purchase price it is measured against. Zero
    // would divide by zero, so the function gives no value instead of a number.
    EXPECT_FALSE(products::marginOver(d("12"), Decimal()).has_value());
    EXPECT_FALSE(products::marginOver(d("12"), d("-1")).has_value());
    // 12.5 / 10 is 1.25, hence 25. An empty result would compare unequal and fail the check, not
    // crash it.
    EXPECT_EQ(products::marginOver(d("12.5"), d("10")), d("25"));
}

TEST(PriceCalc, ProductPricesFollowTheRateWithSixPlaces)
{
    struct Case {
        const char* what;
        ProductPrices before;  // wholesale net, gross; retail net, gross
        // The edit itself, with its rate bound inside, as rateChanged() takes the new rate and the
        // other methods the current one.
        std::function<void(ProductPrices&)> change;
        ProductPrices after;
    };
    // Captured by reference in the cases below, so it must be declared before them and live as
    // long as they do.
    const Decimal r22 = d("22");
    // Prices are kept to six places here, against four in PriceRow: 10 / 1.22 gives 8.196721. A
    // new rate starts from the prices without VAT: 10 * 1.095 = 10.95 and 20 * 1.095 = 21.9. In
    // the last case the computed price rounds up to 0.000001, while the entered 0.0000005 keeps
    // its seventh place.
    const Case cases[] = {
        {"wholesale price without VAT fills the empty retail pair", {d("10"), {}, {}, {}},
         [&](ProductPrices& p) { p.wholesaleNetLeft(r22); }, {d("10"), d("12.2"), d("10"), d("12.2")}},
        {"and back from the price with VAT", {{}, d("12.2"), {}, {}},
         [&](ProductPrices& p) { p.wholesaleGrossLeft(r22); }, {d("10"), d("12.2"), d("10"), d("12.2")}},
        {"a retail price is never overwritten by the wholesale price", {d("10"), {}, d("9"), d("1")},
         [&](ProductPrices& p) { p.wholesaleNetLeft(r22); }, {d("10"), d("12.2"), d("9"), d("1")}},
        {"retail price without VAT", {d("1"), d("2"), d("10"), {}}, [&](ProductPrices& p) { p.retailNetLeft(r22); },
         {d("1"), d("2"), d("10"), d("12.2")}},
        {"retail price with VAT, 6 places", {d("1"), d("2"), {}, d("10")},
         [&](ProductPrices& p) { p.retailGrossLeft(r22); }, {d("1"), d("2"), d("8.196721"), d("10")}},
        {"a new rate keeps the prices without VAT", {d("10"), d("12.2"), d("20"), d("24.4")},
         [&](ProductPrices& p) { p.rateChanged(d("9.5")); }, {d("10"), d("10.95"), d("20"), d("21.9")}},
        {"rate 0: prices with VAT equal those without", {d("10"), d("12.2"), d("20"), d("24.4")},
         [&](ProductPrices& p) { p.rateChanged(Decimal()); }, {d("10"), d("10"), d("20"), d("20")}},
        {"price with VAT rounded half away from zero at 6 places", {d("0.0000005"), {}, d("1"), d("1")},
         [&](ProductPrices& p) { p.wholesaleNetLeft(Decimal()); }, {d("0.0000005"), d("0.000001"), d("1"), d("1")}},
    };
    for (const Case& c : cases) {
        ProductPrices prices = c.before;
        c.change(prices);
        // The message lists the four prices in the order of the table: wholesale without and with
        // VAT, then retail.
        EXPECT_EQ(prices, c.after) << c.what << ": " << prices.cenaBrezDdv.toString() << " "
                                   << prices.cenaZDdv.toString() << " " << prices.mpCenaBrezDdv.toString() << " "
                                   << prices.mpCena.toString();
    }
}

}  // namespace test_pricecalc
