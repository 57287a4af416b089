// The amounts of a document: the line values, the VAT groups, the totals that every
// print, fiscal request, e-invoice and payment takes, the delivery-note line form's
// path and the two roundings of the delivery-note lists.

#include "invoices/amounts.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace test_amounts {

using invoices::AmountLine;
using invoices::Decimal;
using invoices::ListRounding;
using invoices::PriceBasis;

Decimal d(std::string_view text)
{
    const auto v = Decimal::parse(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Decimal());
}

// quantity, price, discount, rate, reverse-charge rate, cost price
AmountLine line(std::string_view quantity, std::string_view price, std::string_view discount = "0",
                std::string_view rate = "22", std::string_view reverseRate = "0", std::string_view cost = "0")
{
    AmountLine l;
    l.quantity = d(quantity);
    l.price = d(price);
    l.discount = d(discount);
    l.rate = d(rate);
    l.reverseRate = d(reverseRate);
    l.costPrice = d(cost);
    return l;
}

std::string text(const Decimal& v)
{
    return v.toString();
}

const invoices::RateSettings kDefaultRates{d("22"), d("9.5"), d("22"), d("9.5")};

TEST(LineValues, AreKeptToFourPlacesHalfAwayFromZero)
{
    struct Case {
        AmountLine line;
        const char *net, *vat, *gross, *reverseVat, *beforeDiscount, *discount, *costValue;
    };
    const Case cases[] = {
        {line("3", "10.333333"), "31.0000", "6.8200", "37.8200", "0", "31.0000", "0.0000", "0.0000"},
        {line("1.5", "7.77", "10", "9.5"), "10.4895", "0.9965", "11.4860", "0", "11.6550", "1.1655", "0.0000"},
        // a credit: negative values, rounded away from zero as well
        {line("-1", "1.00005", "0", "0"), "-1.0001", "0.0000", "-1.0001", "0", "-1.0001", "0.0000", "0.0000"},
        {line("-2", "10", "0", "22", "0", "6.5"), "-20.0000", "-4.4000", "-24.4000", "0", "-20.0000", "0.0000",
         "-13.0000"},
        // reverse charge: no VAT, the reverse-charge VAT apart
        {line("4", "12.345678", "5", "0", "9.5"), "46.9136", "0.0000", "46.9136", "4.4568", "49.3827", "2.4691",
         "0.0000"},
        // a discount of 100 leaves nothing but the cost value
        {line("2", "15", "100", "22", "0", "9.123456"), "0.0000", "0.0000", "0.0000", "0", "30.0000", "30.0000",
         "18.2469"},
    };
    for (const Case& c : cases) {
        const auto v = invoices::lineValues(c.line);
        SCOPED_TRACE(text(c.line.quantity) + " x " + text(c.line.price));
        EXPECT_EQ(v.net, d(c.net)) << text(v.net);
        EXPECT_EQ(v.vat, d(c.vat)) << text(v.vat);
        EXPECT_EQ(v.gross, d(c.gross)) << text(v.gross);
        EXPECT_EQ(v.reverseVat, d(c.reverseVat));
        EXPECT_EQ(v.beforeDiscount, d(c.beforeDiscount)) << text(v.beforeDiscount);
        EXPECT_EQ(v.discount, d(c.discount)) << text(v.discount);
        EXPECT_EQ(v.costValue, d(c.costValue));
    }
}

// One invoice with lines at both rates, at rate 0 and at two reverse-charge rates.
class MixedInvoice : public ::testing::Test {
protected:
    std::vector<AmountLine> lines_{
        line("3", "10.333333"),                  // 0: 22 %
        line("1.5", "7.77", "10", "9.5"),        // 1: 9.5 %
        line("2", "4.999", "0", "0"),            // 2: 0 %
        line("1", "100", "0", "0", "22"),        // 3: reverse charge 22 %
        line("4", "12.345678", "5", "0", "9.5"), // 4: reverse charge 9.5 %
        line("1", "3.33"),                       // 5: 22 % again
        line("2", "50", "0", "0", "22"),         // 6: reverse charge 22 % again
    };
};

TEST_F(MixedInvoice, GroupsByRateAndReverseChargeRateInOrderOfFirstOccurrence)
{
    const auto a = invoices::documentAmounts(lines_);
    struct Group {
        const char *rate, *reverseRate, *base, *vat, *reverseBase, *reverseVat, *shownRate, *shownBase;
        std::vector<int> lines;
    };
    const Group expected[] = {
        {"22", "0", "34.33", "7.55", "0", "0", "22", "34.33", {0, 5}},
        {"9.5", "0", "10.49", "1.00", "0", "0", "9.5", "10.49", {1}},
        {"0", "0", "10.00", "0.00", "0", "0", "0", "10.00", {2}},
        // the two reverse-charge rates stay apart, each with its own rate and VAT
        {"0", "22", "200.00", "0.00", "200.00", "44.00", "22", "0", {3, 6}},
        {"0", "9.5", "46.91", "0.00", "46.91", "4.46", "9.5", "0", {4}},
    };
    ASSERT_EQ(a.groups.size(), std::size(expected));
    for (std::size_t i = 0; i < a.groups.size(); ++i) {
        const auto& g = a.groups[i];
        const Group& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(g.rate, d(e.rate));
        EXPECT_EQ(g.reverseRate, d(e.reverseRate));
        EXPECT_EQ(g.base, d(e.base)) << text(g.base);
        EXPECT_EQ(g.vat, d(e.vat));
        EXPECT_EQ(g.reverseBase, d(e.reverseBase));
        EXPECT_EQ(g.reverseVat, d(e.reverseVat));
        EXPECT_EQ(g.shownRate(), d(e.shownRate));
        EXPECT_EQ(g.shownBase(), d(e.shownBase));
        EXPECT_EQ(g.lines, e.lines);
    }
    EXPECT_TRUE(a.hasReverseCharge());
}

TEST_F(MixedInvoice, PrintFiscalRequestEInvoiceAndPaymentAgreeToTheCent)
{
    const auto a = invoices::documentAmounts(lines_);
    const auto filed = invoices::settingsGroups(a, kDefaultRates);

    EXPECT_EQ(a.net, d("301.73")) << text(a.net);
    EXPECT_EQ(a.vat, d("8.55")) << text(a.vat);
    EXPECT_EQ(a.gross, d("310.28")) << text(a.gross);
    EXPECT_EQ(a.reverseVat, d("48.46")) << text(a.reverseVat);
    EXPECT_EQ(a.beforeDiscount, d("305.37")) << text(a.beforeDiscount);
    EXPECT_EQ(a.discount, d("3.64")) << text(a.discount);

    // The print: its recapitulation adds up to its totals.
    Decimal recapBase, recapVat;
    for (const auto& g : a.groups) {
        recapBase += g.base;
        recapVat += g.vat;
    }
    EXPECT_EQ(recapBase, a.net);
    EXPECT_EQ(recapVat, a.vat);
    EXPECT_EQ(a.beforeDiscount - a.discount, a.net);
    const Decimal printTotal = a.gross;

    // The fiscal request: its groups, every line matched.
    EXPECT_TRUE(filed.unmatched.empty());
    EXPECT_EQ(filed.higherBase, d("34.33")) << text(filed.higherBase);
    EXPECT_EQ(filed.higherVat, d("7.55")) << text(filed.higherVat);
    EXPECT_EQ(filed.lowerBase, d("10.49")) << text(filed.lowerBase);
    EXPECT_EQ(filed.lowerVat, d("1.00")) << text(filed.lowerVat);
    EXPECT_EQ(filed.zeroBase, d("10.00")) << text(filed.zeroBase);
    EXPECT_EQ(filed.reverseHigherBase, d("200.00")) << text(filed.reverseHigherBase);
    EXPECT_EQ(filed.reverseHigherVat, d("44.00")) << text(filed.reverseHigherVat);
    EXPECT_EQ(filed.reverseLowerBase, d("46.91")) << text(filed.reverseLowerBase);
    EXPECT_EQ(filed.reverseLowerVat, d("4.46")) << text(filed.reverseLowerVat);
    EXPECT_EQ(filed.reverseVat(), a.reverseVat);
    const Decimal fiscalTotal = filed.matchedGross();

    // The e-invoice: bases (the reverse-charged ones with the zero rate) plus taxes is
    // its total; before discount less the discounts is the bases.
    const Decimal eBases = filed.higherBase + filed.lowerBase + filed.zeroBase + filed.reverseBase();
    const Decimal eTaxes = filed.higherVat + filed.lowerVat;
    EXPECT_EQ(eBases + eTaxes, a.gross);
    EXPECT_EQ(a.beforeDiscount - a.discount, eBases);
    const Decimal eInvoiceTotal = a.gross;

    const Decimal payment = a.gross;
    EXPECT_EQ(fiscalTotal, printTotal);
    EXPECT_EQ(eInvoiceTotal, printTotal);
    EXPECT_EQ(payment, printTotal);
}

TEST(DocumentAmounts, SumsAreRoundedOnceNotLineByLine)
{
    // Three lines of 0.005: 0.015 rounds to 0.02 once; rounded line by line they
    // would make 0.03.
    const std::vector<AmountLine> lines(3, line("1", "0.005", "0", "0"));
    const auto a = invoices::documentAmounts(lines);
    EXPECT_EQ(a.net, d("0.02")) << text(a.net);
    EXPECT_EQ(a.gross, d("0.02")) << text(a.gross);
}

TEST(DocumentAmounts, NoLinesGiveZeroTotalsAndNoGroups)
{
    const auto a = invoices::documentAmounts({});
    EXPECT_TRUE(a.groups.empty());
    EXPECT_TRUE(a.gross.isZero());
    EXPECT_FALSE(a.hasReverseCharge());
}

TEST(SettingsGroups, LinesMatchingNoSettingAreNamedAndLeftOut)
{
    std::vector<AmountLine> lines{line("1", "10"), line("2", "5", "0", "20"), line("1", "10", "0", "0", "5")};
    lines[1].vatCode = 7;
    lines[1].name = QStringLiteral("Vijak M8");
    const auto a = invoices::documentAmounts(lines);
    const auto filed = invoices::settingsGroups(a, kDefaultRates);
    EXPECT_EQ(filed.unmatched, (std::vector<int>{1, 2}));
    EXPECT_EQ(filed.matchedGross(), d("12.20")) << text(filed.matchedGross());
    EXPECT_EQ(invoices::unmatchedRatesText(lines[1]),
              QStringLiteral(" Davčna stopnja ne ustreza tistim v nastavitvah !| Stopnja : 20| Obrnjena : 0 | Šifra: "
                             "7| Postavka računa: Vijak M8"));
    EXPECT_EQ(invoices::unmatchedRatesText(line("1", "1", "0", "9.50")).section(u'|', 1, 1),
              QStringLiteral(" Stopnja : 9.5"));
}

TEST(LineFormAmounts, FollowTheLineFormsPlaces)
{
    struct Case {
        AmountLine line;
        const char* lastPurchase;
        PriceBasis basis;
        const char *netUnit, *grossUnit, *grossValue, *margin, *reverseVat, *costValue;
    };
    const Case cases[] = {
        {line("3", "10", "10", "22", "0", "5.5"), "6", PriceBasis::Sale, "9.0000", "10.9800", "32.9400", "50.00", "0",
         "16.5000"},
        // a discount of 100: prices 0, margin -100
        {line("1", "10", "100"), "5", PriceBasis::Sale, "0.0000", "0.0000", "0.0000", "-100.00", "0", "0.0000"},
        // no last purchase price: no margin
        {line("1", "10"), "0", PriceBasis::Sale, "10.0000", "12.2000", "12.2000", "0", "0", "0.0000"},
        // shrinkage: the price with VAT is the price without it
        {line("2", "7.123456", "10", "22"), "7", PriceBasis::Shrinkage, "6.4111", "7.123456", "14.2469", "-8.41", "0",
         "0.0000"},
        // reverse charge, and half away from zero in the fourth place
        {line("2", "100", "5", "0", "22"), "0", PriceBasis::Sale, "95.0000", "95.0000", "190.0000", "0", "41.8000",
         "0.0000"},
        {line("1", "1.00005", "0", "0"), "3", PriceBasis::Sale, "1.0001", "1.0001", "1.0001", "-66.66", "0", "0.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.line.price));
        const auto v = invoices::lineFormAmounts(c.line, d(c.lastPurchase), c.basis);
        EXPECT_EQ(v.netUnitPrice, d(c.netUnit)) << text(v.netUnitPrice);
        EXPECT_EQ(v.grossUnitPrice, d(c.grossUnit)) << text(v.grossUnitPrice);
        EXPECT_EQ(v.grossValue, d(c.grossValue)) << text(v.grossValue);
        EXPECT_EQ(v.margin, d(c.margin));
        EXPECT_EQ(v.reverseVat, d(c.reverseVat));
        EXPECT_EQ(v.costValue, d(c.costValue));
    }
}

TEST(ListTotals, TwoLinesOfOnePointZeroZeroFiveSumDifferentlyInTheTwoDisplays)
{
    const std::vector<AmountLine> lines(2, line("1", "1.005", "0", "0", "0", "0.5"));
    const auto byTwo = invoices::listTotals(lines, ListRounding::LinesTo2);
    EXPECT_EQ(byTwo.net, d("2.02")) << text(byTwo.net);  // 1.01 + 1.01
    const auto byFour = invoices::listTotals(lines, ListRounding::LinesTo4);
    EXPECT_EQ(byFour.net, d("2.0100")) << text(byFour.net);
    EXPECT_EQ(byFour.net.toString(2), "2.01");
    EXPECT_EQ(byFour.lines, 2);
    EXPECT_EQ(byFour.costValue, d("1.0000")) << text(byFour.costValue);
}

TEST(ListLineValues, TakeTheValueWithVatFromTheirOwnValueWithout)
{
    struct Case {
        AmountLine line;
        ListRounding rounding;
        const char *net, *gross;
    };
    const Case cases[] = {
        // to 2 places the value with VAT comes from the rounded value without
        {line("1", "0.0045"), ListRounding::LinesTo2, "0.00", "0.00"},
        // to 4 places from the unrounded one
        {line("1", "0.000045"), ListRounding::LinesTo4, "0.0000", "0.0001"},
        {line("1", "0.0045"), ListRounding::LinesTo4, "0.0045", "0.0055"},
        {line("-1", "1.005", "0", "0"), ListRounding::LinesTo2, "-1.01", "-1.01"},
        // a 100 % discount: no value, the purchase value stays
        {line("2", "3", "100", "22", "0", "1.5"), ListRounding::LinesTo2, "0.00", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.line.price));
        const auto v = invoices::listLineValues(c.line, c.rounding);
        EXPECT_EQ(v.net, d(c.net)) << text(v.net);
        EXPECT_EQ(v.gross, d(c.gross)) << text(v.gross);
        EXPECT_EQ(v.costValue, (c.line.quantity * c.line.costPrice).rounded(4));
    }
}

// --- goods receipts and returns ----------------------------------------------------------

// quantity, purchase price, discount, costs, rate, sale price
invoices::PurchaseLine purchase(std::string_view quantity, std::string_view price, std::string_view discount = "0",
                                std::string_view costs = "0", std::string_view rate = "22",
                                std::string_view salePrice = "0")
{
    invoices::PurchaseLine l;
    l.quantity = d(quantity);
    l.purchasePrice = d(price);
    l.discount = d(discount);
    l.costs = d(costs);
    l.rate = d(rate);
    l.salePrice = d(salePrice);
    return l;
}

TEST(PurchaseLineValues, ValueTheLineExactlyAndHoldTheNetPriceToFourPlacesBesideIt)
{
    struct Case {
        invoices::PurchaseLine line;
        const char *netPrice, *atNetPrice, *net, *withCosts, *withVat, *saleValue;
    };
    const Case cases[] = {
        // the stock posting's figures: 10 at 2.00, then 12 at 2.50
        {purchase("10", "2", "0", "0", "22", "3"), "2.0000", "20.0000", "20.0000", "20.00", "24.40", "30.00"},
        {purchase("12", "2.5"), "2.5000", "30.0000", "30.0000", "30.00", "36.60", "0.00"},
        // the value is not c at 4 places times the quantity: 1000 × 1.00005, not 1000 × 1.0001
        {purchase("1000", "1.00005", "0", "0", "9.5"), "1.0001", "1000.1000", "1000.0500", "1000.05", "1095.05",
         "0.00"},
        // a return of 1000 at 1.2345 less 10 %: -1111,05 and with 22 % -1355,48 (not -1111,10 and -1355,54)
        {purchase("-1000", "1.2345", "10", "0", "22"), "1.1111", "-1111.1000", "-1111.0500", "-1111.05", "-1355.48",
         "0.00"},
        {purchase("3", "3.33333", "10"), "3.0000", "9.0000", "9.0000", "9.00", "10.98", "0.00"},
        {purchase("1.5", "7.77", "5", "1.25", "9.5", "9.99"), "7.3815", "11.0723", "11.0723", "12.32", "12.12",
         "14.99"},
        // a discount of 100: nothing but the costs
        {purchase("5", "7.3", "100", "1.50"), "0.0000", "0.0000", "0.0000", "1.50", "0.00", "0.00"},
        // a return: negative values, rounded away from zero
        {purchase("-2", "12.34565", "0", "0", "22", "15.555"), "12.3457", "-24.6914", "-24.6913", "-24.69", "-30.12",
         "-31.11"},
    };
    for (const Case& c : cases) {
        const auto v = invoices::lineValues(c.line);
        SCOPED_TRACE(text(c.line.quantity) + " x " + text(c.line.purchasePrice));
        EXPECT_EQ(v.netPrice, d(c.netPrice)) << text(v.netPrice);
        EXPECT_EQ(v.netPrice, invoices::netPurchasePrice(c.line.purchasePrice, c.line.discount));
        EXPECT_EQ(v.atNetPrice, d(c.atNetPrice)) << text(v.atNetPrice);
        EXPECT_EQ(v.net, d(c.net)) << text(v.net);
        EXPECT_EQ(v.withCosts, d(c.withCosts)) << text(v.withCosts);
        EXPECT_EQ(v.withVat, d(c.withVat)) << text(v.withVat);
        EXPECT_EQ(v.saleValue, d(c.saleValue)) << text(v.saleValue);
    }
}

TEST(PurchaseAmounts, SumTheLinesAtTwoPlacesAndTakeTheHeadersDiscountsAndCosts)
{
    // Lines worth 100.00 with VAT, discount 10.00 and 10 %, costs 5.00: 86.00.
    invoices::PurchaseHeader header{d("10"), d("10"), d("5"), d("0"), d("0")};
    const std::vector<invoices::PurchaseLine> hundred{purchase("1", "100", "0", "0", "0", "120")};
    const auto a = invoices::documentAmounts(hundred, header);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.withVat, d("100.00"));
    EXPECT_EQ(a.saleValue, d("120.00"));
    EXPECT_EQ(a.total, d("86.00")) << text(a.total);

    // Each line's values are held to 2 places before they are summed; every cost counts.
    header = {d("0.01"), d("12.5"), d("0.10"), d("0.20"), d("0.30")};
    const std::vector<invoices::PurchaseLine> small{purchase("1", "0.0041", "0", "0.004"),
                                                    purchase("1", "0.0041", "0", "0.004"),
                                                    purchase("-0.5", "2", "0", "0", "9.5", "1")};
    const auto b = invoices::documentAmounts(small, header);
    ASSERT_EQ(b.lines.size(), 3u);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.quantity, d("1.5"));
    EXPECT_EQ(b.withCosts, d("-0.98")) << text(b.withCosts);  // 0.01 + 0.01 − 1.00
    EXPECT_EQ(b.withVat, d("-1.08")) << text(b.withVat);      // 0.01 + 0.01 − 1.10
    EXPECT_EQ(b.saleValue, d("-0.50"));
    // (−1.08 − 0.01) × 0.875 + 0.60 = −0.35375
    EXPECT_EQ(b.total, d("-0.35")) << text(b.total);

    EXPECT_EQ(invoices::documentAmounts(std::span<const invoices::PurchaseLine>{}, {}).total, d("0"));
}

}  // namespace test_amounts
