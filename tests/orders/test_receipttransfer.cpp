// An order turned into a goods receipt: the price of each line by its source, the
// receipt it goes to (new, existing, refused), one transaction for all of it (a refused
// write, a cancel or a second station leave nothing), the numbers given inside it, and
// stock posted by the receipt kind's sign for goods only.

#include "transferfixture.h"

namespace test_receipttransfer {

using namespace orders;
using TransferOutcome = TransferResult::Outcome;
using ordertest::d;
using ordertest::kG1;
using ordertest::kG2;
using ordertest::kG3;
using ordertest::kG4;
using ordertest::kS1;

// Adds nothing to the shared fixture. The two plain TESTs below do without it because they call
// functions that work only on the values handed in.
class ReceiptTransferTest : public ordertest::TransferTest {};

// Each row hands transferPrice a source, the order's price with its discount, and the stock
// figures or none. A price taken from stock comes with discount 0; only the order's own price
// keeps its discount.
TEST(TransferPrice, BySourceAndStockRecord)
{
    using delivery::StockFigures;
    const TransferPrice order{d("10"), d("10")};
    // Quantity, value and last price. 25 / 10 gives an average of 2.5, different from the last
    // price 3, so mixing up the two sources would show.
    const StockFigures tenWorth25{d("10"), d("25"), d("3")};
    const StockFigures zeroLast4{d("0"), d("0"), d("4")};
    // Dividing here would give 10 / -2 = -5, and the last price is 0 as well, so nothing in the
    // stock record is usable.
    const StockFigures minus2Worth10{d("-2"), d("10"), d("0")};
    const StockFigures zeroNoPrice{d("0"), d("0"), d("0")};
    struct Case {
        PriceSource source;
        std::optional<StockFigures> stock;
        TransferPrice expected;
    };
    // The fallback runs in one direction: average, then last price, then the order. With a
    // quantity of 0 there is nothing to divide by, so the average source gives the last price 4; a
    // last price of 0 counts as none.
    const Case cases[] = {
        {PriceSource::Order, tenWorth25, order},
        {PriceSource::Last, tenWorth25, {d("3"), d("0")}},
        {PriceSource::Last, zeroLast4, {d("4"), d("0")}},
        {PriceSource::Last, zeroNoPrice, order},
        {PriceSource::Last, std::nullopt, order},
        {PriceSource::Average, tenWorth25, {d("2.5"), d("0")}},
        {PriceSource::Average, zeroLast4, {d("4"), d("0")}},
        // Negative stock has no average: as the last price, else the order's.
        {PriceSource::Average, minus2Worth10, order},
        {PriceSource::Average, zeroNoPrice, order},
        {PriceSource::Average, std::nullopt, order},
    };
    // The source is streamed as its character, so a failing row names it by letter.
    for (const Case& c : cases)
        EXPECT_EQ(transferPrice(c.source, order, c.stock), c.expected) << char(c.source);
}

TEST(TransferDates, AsTheReceiptHeaderFormChecksThem)
{
    // A fixed day keeps the rows independent of the clock. The calls below put the monthly closing
    // 60 days back and the end of the closed period 30 days back.
    const platform::DayNumber today = platform::dayFromCivil(2026, 12, 15);
    struct Case {
        int date, delivery;  // days from today
        int refusals;
    };
    // The refusals add up rather than stopping at the first. Day -60 with a note of -61 breaks two
    // rules, since the closing day itself counts as closed; day -31 lies after the closing but
    // within the period ending at -30, so it breaks one.
    const Case cases[] = {
        {0, -1, 0},    {0, 0, 0},     {1, 0, 1},  // after today
        {-2, -1, 1},                              // before the delivery note
        {0, 0, 0},     {-60, -61, 2},             // on the monthly closing, and in the closed period
        {-31, -31, 1},                            // in the closed period only
        {-100, 0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(newReceiptDateRefusals(today + c.date, today + c.delivery, today, today - 60, today - 30).size(),
                  std::size_t(c.refusals))
            << c.date << " " << c.delivery;
    // Breaks all three rules at once to fix the order of the messages: the date against the
    // delivery note, the monthly closing, then the closed period.
    const auto three = newReceiptDateRefusals(today - 100, today, today, today - 60, today - 30);
    // Must stop the test on a wrong size, because the lines below index the three entries.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].text, QStringLiteral(" Verjetna napaka pri vnosu datuma dokumenta ali datuma dobavnice !"));
    EXPECT_EQ(three[1].text, QStringLiteral(" Za ta datum je napravljen zaključek mesečne obdelave !"));
    EXPECT_TRUE(three[2].text.startsWith(QStringLiteral("Promet do datuma ")));
}

TEST_F(ReceiptTransferTest, ANewReceiptTakesTheLinesWithTheirStockAndTheOrderIsMarked)
{
    // Receipts 1 to 4 already exist for this kind, so the new one gets number 5.
    const TransferResult r = transfer(1, newReceipt());
    ASSERT_EQ(r.outcome, TransferOutcome::Transferred) << r.text.toStdString();
    EXPECT_EQ(r.receipt, 5);
    EXPECT_EQ(r.text, QStringLiteral("Naročilnica je bila prenesena na nov prevzem štev. 5."));
    // Each text reads line, code, quantity, price, discount and a day offset. The order's price
    // and discount are copied unchanged, and the service line is copied like the goods.
    EXPECT_EQ(receiptLines(5), (std::vector<QString>{"1:" + QString(kG1) + ":3.000:10.000000:10.00:0",
                                                     "2:" + QString(kS1) + ":1.000:20.000000:0.00:0",
                                                     "3:" + QString(kG4) + ":2.000:5.000000:100.00:0"}));
    // 3 × 10.00 − 10 %: 3 pieces worth 27.00 at 9 on top of 10 worth 25.00; the service
    // has no stock record; a 100 % discount raises the quantity only.
    EXPECT_EQ(stockOf(kG1), QStringLiteral("13.000/52.00/9.000000"));
    EXPECT_EQ(stockOf(kS1), QStringLiteral("-"));
    EXPECT_EQ(stockOf(kG4), QStringLiteral("2.000/0.00/0.000000"));
    // This status is also what makes a later transfer of the same order refused.
    EXPECT_EQ(orderStatus(1), QStringLiteral("Z"));
    // The lambda fills the key fields of the index before the lookup; all five are needed to name
    // one document.
    const auto header = storedRecord(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", [](platform::data::Record& h) {
        h.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        h.setInteger(u"ENOTA", 1);
        h.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
        h.setInteger(u"VRSTAPROMETA", 11);
        h.setInteger(u"STEVILKADOKUMENTA", 5);
    });
    ASSERT_TRUE(header);
    EXPECT_EQ(header->integer(u"PARTNER"), 10);
    EXPECT_EQ(header->integer(u"REFERENT"), 5);
    EXPECT_EQ(header->text(u"STEVILKADOBAVNICE").trimmed(), QStringLiteral("DOB-1"));
    EXPECT_EQ(header->text(u"PREVZEL").trimmed(), QStringLiteral("Skladiščnik"));
    EXPECT_GT(header->integer(u"ID"), 0);
}

TEST_F(ReceiptTransferTest, ThePriceSourceDecidesTheLinesPrice)
{
    ReceiptTransfer c = newReceipt();
    // Only the source changes against the test above, so differences in the lines and stock come
    // from it alone.
    c.source = PriceSource::Average;
    ASSERT_TRUE(transfer(1, c).ok());
    // G1 at its average 2.5 without discount; G4 without stock at the order's.
    EXPECT_EQ(receiptLines(5).front(), "1:" + QString(kG1) + ":3.000:2.500000:0.00:0");
    EXPECT_EQ(receiptLines(5).back(), "3:" + QString(kG4) + ":2.000:5.000000:100.00:0");
    // 3 pieces at 2.50 add 7.50 to the 25.00 in stock: 32.50 / 13 = 2.50, so receiving at the
    // average leaves the average as it was.
    EXPECT_EQ(stockOf(kG1), QStringLiteral("13.000/32.50/2.500000"));
}

// Price source "B": a stock record that cannot be read is told in a box without title or
// icon, and the line takes the order's price and discount.
TEST_F(ReceiptTransferTest, AStockRecordThatCannotBeReadForThePriceIsToldAndTheOrdersPriceTaken)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingStockReads;
    const auto store = failingStockStore();
    platform::data::DataContext& failing = store->data;
    ReceiptTransfer c = newReceipt();
    c.source = PriceSource::Last;
    // With a single failing read, the later reads succeed, including the one for posting this
    // line, and the transfer can still complete.
    FailingStockReads::times = 1;  // the first line's price only
    FailingStockReads::failing = true;
    const TransferResult r = transferOrderToReceipt(failing, orderCall(1), c);
    // The switches are shared statics. They are set back before the first ASSERT, which could
    // leave the test early and let the failure reach later tests.
    FailingStockReads::failing = false;
    FailingStockReads::times = -1;
    ASSERT_TRUE(r.ok()) << r.text.toStdString();
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().front().title, QString());
    EXPECT_EQ(messages_.shown().front().icon, platform::MessageIcon::None);
    EXPECT_EQ(messages_.shown().front().text,
              QStringLiteral(" Napaka pri branju zaloge izdelka ") + kG1 + QStringLiteral("!|| 90 - disk I/O error"));
    EXPECT_EQ(receiptLines(5).front(), "1:" + QString(kG1) + ":3.000:10.000000:10.00:0");
}

// A stock record that cannot be read for the posting: the message names the product with
// its 13 characters, and nothing of the transfer stays.
TEST_F(ReceiptTransferTest, AStockReadFailureOfThePostingNamesTheProduct)
{
    ZV_SQLITE_STORE_ONLY();
    using testsupport::FailingStockReads;
    const auto store = failingStockStore();
    // Taken before the failure is switched on, so that the comparison at the end covers the whole
    // transfer.
    const QStringList before = everything();
    ReceiptTransfer c = newReceipt();
    c.source = PriceSource::Order;  // no read for the price: the posting's read fails
    FailingStockReads::times = 1;
    FailingStockReads::failing = true;
    const TransferResult r = transferOrderToReceipt(store->data, orderCall(1), c);
    FailingStockReads::failing = false;
    FailingStockReads::times = -1;
    EXPECT_FALSE(r.ok());
    // The result carries the message, and show puts it in the box that is checked next.
    r.show(nullptr);
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().front().title, QStringLiteral(" OPLA ! - RESNA NAPAKA"));
    EXPECT_EQ(messages_.shown().front().text,
              QStringLiteral(" Napaka pri branju datoteke zaloge !") + QString(kG1).leftJustified(13, u' ') +
                  QStringLiteral(" !|| 90 - disk I/O error|| Nove zaloge in nabavne cene ni mogoče ažurirati !"));
    EXPECT_EQ(everything(), before);
}

TEST_F(ReceiptTransferTest, TheTargetTakesTheLinesOrRefusesWithNothingWritten)
{
    // A receipt of 0 marks a refused case. An empty refusal text means that only the outcome and
    // the unchanged data are checked, not the wording.
    struct Case {
        const char* name;
        ReceiptTransfer choices;
        int receipt;        // where the lines go, 0: refused
        int firstLine = 0;  // the first copied line's number
        int dateOffset = 0;
        QString refusal = {};
    };
    // Date and delivery note are moved together, so the note is not later than the date and cannot
    // be the reason for the refusal.
    ReceiptTransfer closedDate = newReceipt();
    closedDate.date = today_ - 31;
    closedDate.deliveryDate = today_ - 31;
    ReceiptTransfer kind13 = newReceipt();
    kind13.kind = 13;
    ReceiptTransfer kind17 = newReceipt();
    kind17.kind = 17;
    ReceiptTransfer kind15 = newReceipt();
    kind15.kind = 15;
    const Case cases[] = {
        {"existing open, lines 1-4", existing(1), 1, 5, -5},
        {"existing empty", existing(2), 2, 1, -4},
        {"existing transferred", existing(3), 0, 0, 0, receipttransfer::kClosed},
        {"existing in the closed period", existing(4), 0, 0, 0, receipttransfer::kClosed},
        {"existing of another kind", existing(1, 12), 0, 0, 0, receipttransfer::kReceiptGone},
        {"new in the closed period", closedDate, 0, 0, 0, {}},
        {"a return kind", kind13, 0, 0, 0, receipttransfer::kWrongKind},
        {"a kind of sign -", kind17, 0, 0, 0, receipttransfer::kWrongKind},
        {"a missing kind", kind15, 0, 0, 0, receipttransfer::kNoKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because the accepted ones before it have changed receipts and
        // stock.
        const QStringList before = everything();
        const TransferResult r = transfer(1, c.choices);
        if (c.receipt == 0) {
            EXPECT_EQ(r.outcome, TransferOutcome::Refused);
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(r.text, c.refusal);
            }
            EXPECT_EQ(everything(), before);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.text.toStdString();
        EXPECT_EQ(r.receipt, c.receipt);
        const auto lines = receiptLines(c.receipt);
        // The order has three lines, so the last number is the first plus 2: 5 + 2 = 7 lines in
        // receipt 1, and 1 + 2 = 3 in receipt 2.
        ASSERT_EQ(lines.size(), std::size_t(c.firstLine + 2));
        EXPECT_TRUE(lines[std::size_t(c.firstLine - 1)].startsWith(QStringLiteral("%1:%2:").arg(c.firstLine).arg(kG1)));
        EXPECT_TRUE(lines.back().endsWith(QStringLiteral(":%1").arg(c.dateOffset)));
        EXPECT_EQ(r.text, QStringLiteral("Naročilnica je bila prenesena na obstoječ prevzem štev. %1.").arg(c.receipt));
        // Takes the mark off order 1 again; otherwise the next case would be refused as already
        // transferred, whatever its target. The stock posted so far stays.
        runSql("UPDATE dokument SET status = '' WHERE oznakadokumenta = 'L' AND stevilkadokumenta = 1");
    }
}

TEST_F(ReceiptTransferTest, AnyFailureOrACancelLeavesEverythingAsItWas)
{
    // Each trigger makes the database refuse one particular write, so the failures fall at
    // different depths of the transfer, from the receipt's header to the mark on the order.
    struct Case {
        const char* name;
        const char* trigger;
        int cancelAt = 0;
    };
    const Case cases[] = {
        {"the header",
         "CREATE TRIGGER t BEFORE INSERT ON dokument WHEN NEW.oznakadokumenta = 'N' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"the 3rd line",
         "CREATE TRIGGER t BEFORE INSERT ON dokprome WHEN NEW.postavkadokumenta = 3 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"a stock write", "CREATE TRIGGER t BEFORE INSERT ON zaloga BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"the order's mark",
         "CREATE TRIGGER t BEFORE UPDATE ON dokument WHEN NEW.status = 'Z' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"a cancel after the 2nd line", nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trigger)
            runSql(c.trigger);
        const QStringList before = everything();
        // The callback gets the number of lines done, and returning false cancels. With cancelAt 2
        // it answers true at 1 and false at 2, when two lines have already been written and must
        // be undone.
        const TransferResult r = transfer(1, newReceipt(), [&c](int done, int) { return done != c.cancelAt; });
        EXPECT_EQ(r.outcome, c.cancelAt ? TransferOutcome::Cancelled : TransferOutcome::Failed);
        EXPECT_EQ(r.receipt, 0);
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(orderStatus(1), QString());
        if (c.trigger)
            runSql("DROP TRIGGER t");
    }
    // Nothing was kept, so the order goes over whole afterwards.
    EXPECT_TRUE(transfer(1, newReceipt()).ok());
    // All three lines arrive under number 5, so the failed attempts used up no receipt number.
    EXPECT_EQ(receiptLines(5).size(), 3u);
}

TEST_F(ReceiptTransferTest, OfTwoStationsTheSecondFindsTheOrderTransferred)
{
    // A second data context on the same environment plays the other station.
    platform::data::DataContext other(env_);
    EXPECT_TRUE(orders::transferOrderToReceipt(other, orderCall(1), newReceipt()).ok());
    const QStringList before = everything();
    // Receipt 2 is open and would take the lines, so only the state of the order can cause this
    // refusal.
    const TransferResult second = transfer(1, existing(2));
    EXPECT_EQ(second.outcome, TransferOutcome::Refused);
    EXPECT_EQ(second.text, receipttransfer::kTransferred);
    EXPECT_EQ(everything(), before);
    // Order 3 has not been transferred in this test, yet it is refused with the same text: the
    // stored order decides, not what this session did.
    EXPECT_EQ(transfer(3, newReceipt()).text, receipttransfer::kTransferred);
}

TEST_F(ReceiptTransferTest, TheNumberIsGivenInsideTheTransactionNotTakenFromTheProposal)
{
    // The last number is 4, so 5 is proposed. It is only a proposal and reserves nothing.
    const std::int32_t proposed = lastReceiptNumber(context_.data(), QStringLiteral("V"), 1, 11) + 1;
    EXPECT_EQ(proposed, 5);
    // Another station adds receipt 5 meanwhile.
    document("N", 11, 1, 5, today_, 20);
    const TransferResult r = transfer(1, newReceipt());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.receipt, 6);
    EXPECT_EQ(r.text, QStringLiteral("Naročilnica je bila prenesena na nov prevzem štev. 6."));
    // The other station's receipt must not receive any of the copied lines.
    EXPECT_TRUE(receiptLines(5).empty());
    EXPECT_EQ(receiptLines(6).size(), 3u);
}

TEST_F(ReceiptTransferTest, AnEmptyOrderMakesAnEmptyReceiptAndIsMarked)
{
    // Order 2 has no lines. That is no reason to refuse: the header is still written and the order
    // marked, so it cannot be transferred a second time.
    TransferResult r = transfer(2, newReceipt());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.lines, 0);
    EXPECT_TRUE(receiptLines(r.receipt).empty());
    EXPECT_EQ(orderStatus(2), QStringLiteral("Z"));
}

}  // namespace test_receipttransfer
