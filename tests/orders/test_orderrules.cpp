// The rules of supplier orders: the list's sum and the print's total of an order's lines,
// the checks of its dates, the checks and the proposed price of a line, and the discount
// of the supplier's latest receipt holding a product.

#include <vector>

#include "orderfixture.h"
#include "orders/orderrules.h"
#include "shell/linewarnings.h"

namespace test_orderrules {

using namespace orders;
using namespace shell;  // the purchase lines' checks the order line takes
using ordertest::d;

// Figures come in as text so that cases such as 0.005 avoid binary floating-point literals. The
// braces fill OrderLineFigures by position, so the four arguments must stay in its order.
OrderLineFigures fig(const char* quantity, const char* price, const char* discount = "0", const char* costs = "0")
{
    return {d(quantity), d(price), d(discount), d(costs)};
}

TEST(OrderFiguresTest, TheListAddsLineValuesToTwoPlacesAndThePrintAddsHeldLineValuesToATwoPlaceTotal)
{
    const struct {
        const char* what;
        std::vector<OrderLineFigures> lines;
        const char* list;
        const char* print;
    } cases[] = {
        {"empty", {}, "0", "0"},
        {"100 % discount adds its costs only", {fig("3", "10", "100", "1.25")}, "1.25", "0"},
        {"costs are added to the list only", {fig("2", "1.5", "0", "0.50")}, "3.50", "3"},
        // 1 × 0.005 three times: each line is 0.01 in the list; the print's total is
        // rounded at each addition: 0.01, 0.02, 0.03.
        {"odd cents", {fig("1", "0.005"), fig("1", "0.005"), fig("1", "0.005")}, "0.03", "0.03"},
        {"discount", {fig("1.5", "3.3333", "10")}, "4.50", "4.50"},
        // The print takes the net price held to 4 places: 1.11105 is 1.1111.
        {"held net price", {fig("1000", "1.2345", "10")}, "1111.05", "1111.10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The "discount" case reaches 4.50 by two routes: the list rounds 1.5 × 3.3333 × 0.9 =
        // 4.499955, while the print first holds the net price 2.99997 as 3.0000 and then
        // multiplies by 1.5.
        EXPECT_EQ(listTotal(c.lines), d(c.list));
        EXPECT_EQ(printTotal(c.lines), d(c.print));
    }
    EXPECT_EQ(heldNetPrice(d("1.2345"), d("10")), d("1.1111"));
    // The held value itself is not cut to cents: 3 × 0.3334 stays 1.0002 below. Rounding to two
    // places comes only when printTotal adds the lines up.
    EXPECT_EQ(heldNetValue(fig("1000", "1.2345", "10")), d("1111.1"));
    EXPECT_EQ(heldNetValue(fig("3", "0.33335", "0")), d("1.0002"));  // 0.3334 × 3
}

TEST(OrderDatesTest, AnOrderAfterTodayOrOnTheClosingDateAndAPastDeliveryDateAreRefused)
{
    // A fixed day keeps the cases independent of the date on which the tests run.
    const DayNumber today = platform::dayFromCivil(2026, 5, 20);
    const struct {
        DayNumber date;
        // The last closed day, itself included: with today - 1 here, that day is refused and today
        // is accepted. With 0, the day before today passes.
        DayNumber closedTo;
        DateFault fault;
    } dates[] = {
        {today, today - 1, DateFault::None},       {today + 1, 0, DateFault::AfterToday},
        {today - 1, today - 1, DateFault::Closed}, {today - 2, today - 1, DateFault::Closed},
        {today - 1, 0, DateFault::None},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.date - today);
        EXPECT_EQ(orderDateFault(c.date, today, c.closedTo), c.fault);
    }
    // A delivery date of 0 gets no exemption as an unset date; it is refused as past, just like
    // yesterday. Today is the earliest day accepted here.
    EXPECT_EQ(deliveryDateFault(0, today), DateFault::DeliveryPast);
    EXPECT_EQ(deliveryDateFault(today - 1, today), DateFault::DeliveryPast);
    EXPECT_EQ(deliveryDateFault(today, today), DateFault::None);
    EXPECT_EQ(dateFaultText(DateFault::Closed), header::kDateClosed);
    EXPECT_TRUE(dateFaultText(DateFault::None).isEmpty());
}

TEST(OrderLineChecksTest, RefusalsAndWarnings)
{
    EXPECT_TRUE(discountRefused(d("101")));
    // The limit of 100 is inclusive, and a hundredth above it is already refused.
    EXPECT_TRUE(discountRefused(d("100.01")));
    EXPECT_FALSE(discountRefused(d("100")));
    EXPECT_TRUE(priceRefused(d("-0.000001")));
    EXPECT_FALSE(priceRefused(d("0")));

    // 1000 is 200 times 5 and doubtful, 500 is 100 times 5 and passes. A second figure of zero or
    // less switches the check off.
    EXPECT_TRUE(quantityDoubtful(d("1000"), d("5")));
    EXPECT_FALSE(quantityDoubtful(d("500"), d("5")));
    EXPECT_FALSE(quantityDoubtful(d("1000"), d("0")));
    EXPECT_FALSE(quantityDoubtful(d("1000"), d("-5")));

    // 10 less 10 % is 9. A net price equal to the sale price raises nothing; it takes 9.01 against
    // 9.
    const Decimal net = netPrice(d("10"), d("10"));
    EXPECT_EQ(net, d("9"));
    EXPECT_FALSE(netAboveSale(net, d("9")));
    EXPECT_TRUE(netAboveSale(netPrice(d("9.01"), d("0")), d("9")));

    // The margin is a percentage of the net price: (12 - 10) / 10 = 20 %. A net price of 0 has no
    // margin, so the result is empty rather than a number.
    EXPECT_EQ(newMargin(d("12"), d("10")), d("20"));
    EXPECT_FALSE(newMargin(d("12"), d("0")).has_value());
    // The limit must be exceeded: 15 over 10 is 50 % and doubtful, 14 over 10 is exactly 40 % and
    // passes.
    EXPECT_TRUE(marginDoubtful(newMargin(d("15"), d("10")), d("40")));
    EXPECT_FALSE(marginDoubtful(newMargin(d("14"), d("10")), d("40")));
    EXPECT_FALSE(marginDoubtful(newMargin(d("50"), d("10")), d("0")));  // no limit set
    // 14.0001 over 10 is 40.001 %, so the chosen MarginFigure decides whether the limit of 40 is
    // passed.
    EXPECT_TRUE(marginDoubtful(newMargin(d("14.0001"), d("10")), d("40")));                        // judged exactly
    EXPECT_FALSE(marginDoubtful(newMargin(d("14.0001"), d("10"), MarginFigure::Cents), d("40")));  // to cents: 40.00
    EXPECT_EQ(newMargin(d("10"), d("3"), MarginFigure::Cents), d("233.33"));
    // The margin is taken as handed in, not worked out from the two prices beside it. Comparing
    // whole vectors also fixes the order of the warnings, margin first.
    EXPECT_EQ(priceWarnings(newMargin(d("15"), d("10")), d("10.01"), d("10"), d("40")),
              (std::vector<PriceWarning>{PriceWarning::MarginHigh, PriceWarning::NetOverSale}));
    EXPECT_TRUE(priceWarnings(std::nullopt, d("10"), d("10"), d("40")).empty());
}

TEST(OrderLineChecksTest, TheProposedPriceIsTheLastPriceElseTheStockValueByItsQuantity)
{
    using delivery::StockFigures;
    const struct {
        const char* what;
        // Quantity, value and last purchase price, in that order. A last price of 0 counts as none
        // and leads to value / quantity, as in 10 / 4 = 2.5.
        std::optional<StockFigures> stock;
        const char* price;
    } cases[] = {
        {"no stock record", std::nullopt, "0"},
        {"last purchase price first", StockFigures{d("10"), d("50"), d("4.5")}, "4.5"},
        {"value by quantity", StockFigures{d("4"), d("10"), d("0")}, "2.5"},
        {"zero stock: a division by 0 gives 0", StockFigures{d("0"), d("0"), d("0")}, "0"},
        {"zero stock with a value", StockFigures{d("0"), d("10"), d("0")}, "0"},
        {"negative stock and value", StockFigures{d("-4"), d("-10"), d("0")}, "2.5"},
        {"stock with no value", StockFigures{d("10"), d("0"), d("0")}, "0"},
        {"negative value", StockFigures{d("4"), d("-10"), d("0")}, "-2.5"},
        {"kept to 6 places", StockFigures{d("3"), d("1"), d("0")}, "0.333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(proposedPrice(c.stock), d(c.price));
    }
}

// Each seeded line has its own discount, the last argument of docLine, so the figure found tells
// which document it was read from.
class LastDiscountTest : public ordertest::OrderTest {
protected:
    LastDiscountTest()
    {
        // Supplier A: P1 last month (7), P2 yesterday (5), P1 tomorrow (9, not yet);
        // in warehouse 2 P1 (3); supplier B: P3 (4).
        document("N", 11, 1, 1, today_ - 30, 10);
        docLine("N", 11, 1, 1, 1, "P1", "1", "1", "7");
        // Newer than the receipt holding P1 but without P1, so the search has to go past it to
        // find 7.
        document("N", 11, 1, 2, today_ - 1, 10);
        docLine("N", 11, 1, 2, 1, "P2", "1", "1", "5");
        document("N", 11, 1, 3, today_ + 1, 10);
        docLine("N", 11, 1, 3, 1, "P1", "1", "1", "9");
        // Newer than the 7 of warehouse 1, so a search that ignored the warehouse would give 3
        // there.
        document("N", 11, 2, 4, today_ - 3, 10);
        docLine("N", 11, 2, 4, 1, "P1", "1", "1", "3");
        document("N", 11, 1, 5, today_ - 2, 20);
        docLine("N", 11, 1, 5, 1, "P3", "1", "1", "4");
        // An order of A holding P3 is no receipt.
        document("L", 41, 1, 1, today_ - 1, 10);
        // Were orders counted, supplier 10 would get 8 for P3 instead of nothing.
        docLine("L", 41, 1, 1, 1, "P3", "1", "1", "8");
    }
    // Initialised before the constructor's body runs, so the dates seeded there can rely on it.
    const DayNumber today_ = platform::dayFromCivil(2026, 5, 20);
};

TEST_F(LastDiscountTest, TheNewestReceiptUpToTodayOfTheSupplierInTheWarehouseGivesIt)
{
    const struct {
        int supplier;
        int unit;
        const char* product;
        const char* discount;  // nullptr: none
    } cases[] = {
        {10, 1, "P1", "7"},  // dated a month before today: found
        {10, 1, "P2", "5"}, {10, 1, "P3", nullptr}, {10, 2, "P1", "3"},
        {20, 1, "P3", "4"}, {20, 1, "P1", nullptr}, {10, 1, "", nullptr},
    };
    auto& data = context_.data();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.supplier << " " << c.unit << " " << c.product);
        const auto found = lastReceiptDiscount(data, std::uint32_t(c.supplier), QStringLiteral("V"),
                                               std::uint16_t(c.unit), QString::fromUtf8(c.product), today_);
        // An empty optional never equals a value, so a receipt not found fails the comparison
        // without being dereferenced.
        if (c.discount)
            EXPECT_EQ(found, d(c.discount));
        else
            EXPECT_FALSE(found.has_value());
    }
    // The receipt dated tomorrow counts from then on.
    EXPECT_EQ(lastReceiptDiscount(data, 10, QStringLiteral("V"), 1, QStringLiteral("P1"), today_ + 1), d("9"));
}

}  // namespace test_orderrules
