// A whole receipt turned into an issue or mirrored into another warehouse: header,
// lines, stock and the receipt's mark, all or nothing.

#include <gtest/gtest.h>

#include "purchasing/receipttransfer.h"
#include "transferfixture.h"

namespace receipttest {
namespace test_receipttransfer {

using purchasing::TransferWay;

// Runs whole transfers of a receipt against the fixture's database and reads the result back from
// the tables. A test enters a source receipt with its lines and stock records, builds a
// TransferOrder and hands it to makeReceiptTransfer, then compares the returned result with the
// new header, the new lines, the stock records and the source's status. Refused orders and writes
// refused by a trigger are checked by record counts and untouched stock. The last test calls
// checkTransferStock, which reports shortages and is given just a source and a warehouse.
class ReceiptTransferTest : public TransferTest {};

// One row of the table below. The expected values are compared as text, so their decimal places
// count: stock quantity has three, stock value two, last price four, the line's quantity three and
// its cost six.
struct Case {
    const char* name;
    TransferWay way;
    int kind;
    // Works as a switch between two set-ups: 1 is the receipt's own warehouse and is used as it
    // stands, while another number is replaced in the loop by a warehouse made for that case.
    int warehouse;
    const char* quantity;  // of the source line of product A
    // Price and discount shape the cost only where the target has no stock record: 10 less 10 %
    // gives 9.000000. With 10 pieces worth 125 on record the cost is 12.500000 whatever the line
    // says.
    const char* price;
    const char* discount;
    // Stock of A in the target warehouse before ("" none) as quantity/value/last.
    const char* before[3];
    // After.
    const char* after[3];
    const char* lineQuantity;
    const char* lineCost;  // DOKPROME:NABAVNACENA of the new line
    const char* lineSign;
};

// Runs in two passes over the same table: the first enters the receipts, the second transfers them
// one by one and compares stock, lines and mark.
TEST_F(ReceiptTransferTest, EachWayKindAndStockRecordMovesWhatTheLineHolds)
{
    // The sign of the kind and the sign of the quantity work together. A mirror writes the
    // quantity negated, so -4 under '+' takes 4 pieces at 12.50 out (10 to 6, 125 to 75), while -4
    // under '-' brings them in (14 worth 175). Without a sign the line still gets its cost, but
    // the stock stays as it was.
    const Case cases[] = {
        // The worked example: 10 pieces worth 125.00, 4 out at 12.50 each.
        {"issue, record, '-'",
         TransferWay::Issue,
         31,
         1,
         "4",
         "10",
         "0",
         {"10", "125", "9"},
         {"6.000", "75.00", "9.0000"},
         "4.000",
         "12.500000",
         "-"},
        {"issue of all, the value follows to 0",
         TransferWay::Issue,
         31,
         1,
         "10",
         "10",
         "0",
         {"10", "125", "9"},
         {"0.000", "0.00", "9.0000"},
         "10.000",
         "12.500000",
         "-"},
        // The discount is not taken again: quantity x average.
        {"issue, discount 10",
         TransferWay::Issue,
         31,
         1,
         "4",
         "10",
         "10",
         {"10", "125", "9"},
         {"6.000", "75.00", "9.0000"},
         "4.000",
         "12.500000",
         "-"},
        // The average in cents: 10.00 / 3 = 3.33 a piece, 2 out leave 3.34.
        {"issue, average of more places",
         TransferWay::Issue,
         31,
         1,
         "2",
         "10",
         "0",
         {"3", "10", "9"},
         {"1.000", "3.34", "9.0000"},
         "2.000",
         "3.330000",
         "-"},
        {"mirror, average of more places",
         TransferWay::Warehouse,
         16,
         2,
         "2",
         "10",
         "0",
         {"3", "10", "9"},
         {"1.000", "3.34", "9.0000"},
         "-2.000",
         "3.330000",
         "+"},
        // No record: from 0 down, at the line's net price, which becomes the last price.
        {"issue, no record",
         TransferWay::Issue,
         31,
         2,
         "5",
         "10",
         "10",
         {"", "", ""},
         {"-5.000", "-45.00", "9.0000"},
         "5.000",
         "9.000000",
         "-"},
        // A record without quantity: the last purchase price.
        {"issue, quantity 0 with value",
         TransferWay::Issue,
         31,
         1,
         "5",
         "10",
         "0",
         {"0", "30", "7"},
         {"-5.000", "-5.00", "7.0000"},
         "5.000",
         "7.000000",
         "-"},
        // The '+' case of a missing record: -3 at 2.00 less 10 %.
        {"kind '+', negative line, no record",
         TransferWay::Issue,
         32,
         2,
         "-3",
         "2",
         "10",
         {"", "", ""},
         {"-3.000", "-5.40", "1.8000"},
         "-3.000",
         "1.800000",
         "+"},
        {"kind '+', record",
         TransferWay::Issue,
         32,
         1,
         "4",
         "10",
         "0",
         {"10", "125", "9"},
         {"14.000", "175.00", "9.0000"},
         "4.000",
         "12.500000",
         "+"},
        {"kind without sign",
         TransferWay::Issue,
         33,
         1,
         "4",
         "10",
         "0",
         {"10", "125", "9"},
         {"10.000", "125.00", "9.0000"},
         "4.000",
         "12.500000",
         ""},
        // The mirror of a receipt ('+') takes the goods out of the other warehouse.
        {"mirror, no record",
         TransferWay::Warehouse,
         16,
         2,
         "5",
         "10",
         "10",
         {"", "", ""},
         {"-5.000", "-45.00", "9.0000"},
         "-5.000",
         "9.000000",
         "+"},
        {"mirror, record",
         TransferWay::Warehouse,
         16,
         2,
         "4",
         "10",
         "0",
         {"10", "125", "9"},
         {"6.000", "75.00", "9.0000"},
         "-4.000",
         "12.500000",
         "+"},
        {"mirror, kind '-'",
         TransferWay::Warehouse,
         13,
         2,
         "4",
         "10",
         "0",
         {"10", "125", "9"},
         {"14.000", "175.00", "9.0000"},
         "-4.000",
         "12.500000",
         "-"},
    };
    // The receipts first (their record ids are the fixture's), one per case.
    int number = 100;
    for (const Case& c : cases) {
        ++number;
        // Every case gets a warehouse numbered 10 above its receipt, so receipt 101 goes with
        // warehouse 111. It has to exist in SFENOTE, because a transfer into an unknown warehouse
        // is refused.
        add(u"SFENOTE",
            {{u"ENOTA", std::int64_t{10 + number}}, {u"NAZIV", QStringLiteral("Skladišče %1").arg(number)}});
        receipt({.kind = 16, .number = number});
        sourceLine(0, "B", "99", "1", "0", number);
        sourceLine(1, "A", c.quantity, c.price, c.discount, number);
        sourceLine(2, "S", "1", "20", "0", number);
    }
    // Counting starts again at 100 so that each case meets the receipt entered for it in the first
    // pass.
    number = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // Each case in a warehouse of its own, so earlier cases leave nothing behind.
        const int unit = 10 + number;
        const char* ean = "A";
        const int target = c.warehouse == 1 ? 1 : unit;
        // Cases in warehouse 1 share their stock records. The first one leaves 6 pieces of A
        // there, and the next must start from 10 again, so the records are removed beforehand.
        if (c.warehouse == 1) {
            // The issue's warehouse is the receipt's: its record of A is the case's.
            runSql("DELETE FROM zaloga WHERE ENOTA = 1");
        }
        // An empty first string stands for a missing record, so nothing is entered and the
        // transfer has to start from 0. That differs from a record with quantity "0", which
        // supplies its last price as the cost.
        if (*c.before[0])
            stockOf(target, ean, c.before[0], c.before[1], c.before[2]);
        purchasing::TransferOrder o = order(c.way, c.kind, target);
        // The order comes from the fixture with a source already set; it is replaced by the
        // receipt of this case.
        o.source = sourceId(number);
        const purchasing::TransferResult r = purchasing::makeReceiptTransfer(context_.data(), o);
        // A failed transfer ends the whole test here, since the checks below need a made document;
        // the trace and the text tell which case it was.
        ASSERT_TRUE(r.ok) << r.text.toStdString();
        EXPECT_EQ(r.lines, 2);
        EXPECT_EQ(stockRow(target, ean), (StockRow{c.after[0], c.after[1], c.after[2]}));
        // S is a service: its line is copied, but no stock record may appear for it. The fixture's
        // stockRow answers "missing" when there is none.
        EXPECT_EQ(stockRow(target, "S").quantity, QStringLiteral("missing"));
        const auto lines = linesOf(r.made);
        ASSERT_EQ(lines.size(), 2u);  // line 0 is not copied
        EXPECT_EQ(lines[0].integer(u"POSTAVKADOKUMENTA"), 1);
        EXPECT_EQ(QString::fromStdString(lines[0].decimal(u"KOLICINA").toString(3)), QString::fromUtf8(c.lineQuantity));
        EXPECT_EQ(QString::fromStdString(lines[0].decimal(u"NABAVNACENA").toString(6)), QString::fromUtf8(c.lineCost));
        // NABAVNACENA already is the net price or the stock average, so a discount left on the new
        // line would lower the value a second time.
        EXPECT_TRUE(lines[0].decimal(u"POPUSTIRABATI").isZero());
        // The sign of the kind is stored on the line itself; for the kind without a sign the
        // column is blank once trimmed.
        EXPECT_EQ(lines[0].text(u"PROMETNAZALOGO").trimmed(), QString::fromUtf8(c.lineSign));
        EXPECT_EQ(lines[1].text(u"EAN").trimmed(), u"S");
        EXPECT_EQ(sourceStatus(number), u"Z");
    }
}

// Makes both kinds of document from one receipt. The issue has already marked the receipt when the
// mirror is made, so this also shows that the mark does not stop a further transfer.
TEST_F(ReceiptTransferTest, TheHeadersOfTheTwoWays)
{
    source();
    sourceLine(1, "A", "2", "10");
    purchasing::TransferOrder issue = order(TransferWay::Issue, 31, 2);
    issue.customer = 100;
    // The name has 34 characters and PREVZEL takes the first 20, which cuts it to "Dobavitelj Prvi
    // s pr".
    issue.customerName = QStringLiteral("Dobavitelj Prvi s predolgim imenom");
    // Two days later than the document date expected below, so that DATUMSTORITVE and
    // DATUMDOKUMENTA cannot be mixed up unnoticed.
    issue.deliveryDate = kAfter + 3;
    const purchasing::TransferResult i = purchasing::makeReceiptTransfer(context_.data(), issue);
    ASSERT_TRUE(i.ok) << i.text.toStdString();
    EXPECT_EQ(i.made.oznakaDokumenta, u"I");
    EXPECT_EQ(i.made.stevilka, 1);
    const auto ih = headerOf(i.made);
    ASSERT_TRUE(ih);
    EXPECT_EQ(ih->integer(u"PARTNER"), 100);
    EXPECT_EQ(ih->text(u"STATUSPARTNERJA").trimmed(), u"N");  // the customer has no VAT mark
    EXPECT_EQ(ih->text(u"PREVZEL"), QStringLiteral("Dobavitelj Prvi s pr"));
    EXPECT_EQ(ih->integer(u"DATUMSTORITVE"), kAfter + 3);
    EXPECT_EQ(ih->integer(u"DATUMDOKUMENTA"), kAfter + 1);
    EXPECT_EQ(ih->text(u"IZDAL").trimmed(), u"Bor Referent");
    // The issue's lines take the date of the new header, kAfter + 1, unlike those of the mirror
    // further down.
    EXPECT_EQ(linesOf(i.made).front().integer(u"DATUMDOKUMENTA"), kAfter + 1);

    const purchasing::TransferResult m =
        purchasing::makeReceiptTransfer(context_.data(), order(TransferWay::Warehouse, 16, 2));
    ASSERT_TRUE(m.ok) << m.text.toStdString();
    const auto mh = headerOf(m.made);
    ASSERT_TRUE(mh);
    EXPECT_EQ(m.made.oznakaDokumenta, u"N");
    EXPECT_EQ(mh->integer(u"PARTNER"), 100);
    EXPECT_EQ(mh->text(u"STATUSPARTNERJA").trimmed(), u"D");
    EXPECT_EQ(mh->text(u"STEVILKADOBAVNICE").trimmed(), u"5");
    EXPECT_EQ(mh->integer(u"DATUMDOBAVNICE"), kAfter);
    EXPECT_EQ(linesOf(m.made).front().integer(u"DATUMDOKUMENTA"), kAfter);  // the mirror keeps the lines' dates
}

TEST_F(ReceiptTransferTest, AReceiptWithoutLinesMakesAHeaderAndIsMarked)
{
    source();
    const purchasing::TransferResult r =
        purchasing::makeReceiptTransfer(context_.data(), order(TransferWay::Issue, 31, 1));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines, 0);
    EXPECT_TRUE(headerOf(r.made));
    EXPECT_EQ(sourceStatus(), u"Z");
}

// An order that cannot be carried out is refused with a text, and the tables are as they were
// before it.
TEST_F(ReceiptTransferTest, AMissingKindOrWarehouseOrTheMirrorsOwnWarehouseMakesNothing)
{
    source();
    sourceLine(1, "A", "2", "10");
    stockOf(1, "A", "10", "100", "10");
    const struct {
        const char* name;
        TransferWay way;
        int kind;
        int warehouse;
    } cases[] = {
        {"kind not in SFVRPROM", TransferWay::Issue, 39, 1},
        {"kind 0", TransferWay::Issue, 0, 1},
        {"a receipt kind for an issue", TransferWay::Issue, 11, 1},
        {"warehouse 0", TransferWay::Issue, 31, 0},
        {"warehouse missing", TransferWay::Warehouse, 16, 7},
        {"the mirror's own warehouse", TransferWay::Warehouse, 16, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const purchasing::TransferResult r =
            purchasing::makeReceiptTransfer(context_.data(), order(c.way, c.kind, c.warehouse));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.text.isEmpty());
    }
    // The one header and the one line left are those of the source receipt. The counts are taken
    // after the loop, so a document made by any of the cases would show here.
    EXPECT_EQ(recordCount(u"DOKUMENT"), 1);
    EXPECT_EQ(recordCount(u"DOKPROME"), 1);
    EXPECT_EQ(stockRow(1, "A"), (StockRow{"10.000", "100.00", "10.0000"}));
    EXPECT_EQ(sourceStatus(), u"");
}

// Lets the database refuse one write at a time, in the lines, the stock and the mark. The other
// writes of the same transfer are let through, so they have to be taken back.
TEST_F(ReceiptTransferTest, ARefusedLineStockWriteOrMarkLeavesNothingMade)
{
    const struct {
        const char* name;
        const char* trigger;
    } cases[] = {
        {"the second line",
         "CREATE TRIGGER refuse BEFORE INSERT ON dokprome WHEN NEW.POSTAVKADOKUMENTA = 2 AND NEW.OZNAKADOKUMENTA = 'I' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"the second stock write",
         "CREATE TRIGGER refuse BEFORE UPDATE ON zaloga WHEN NEW.EAN = 'B' BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"the mark",
         "CREATE TRIGGER refuse BEFORE UPDATE ON dokument WHEN NEW.STATUS = 'Z' BEGIN SELECT RAISE(ABORT, 'refused'); "
         "END"},
    };
    source();
    sourceLine(1, "A", "2", "10");
    sourceLine(2, "B", "3", "10");
    stockOf(1, "A", "10", "100", "10");
    stockOf(1, "B", "10", "100", "10");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runSql(c.trigger);
        const purchasing::TransferResult r =
            purchasing::makeReceiptTransfer(context_.data(), order(TransferWay::Issue, 31, 1));
        // The trigger goes before the next case creates one of the same name, and before the
        // closing transfer, which must meet no refusal.
        runSql("DROP TRIGGER refuse");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.lines, 0);
        // A failure has to explain itself in one of two ways, by the text or by the posting
        // messages; having neither fails the check.
        EXPECT_FALSE(r.text.isEmpty() && !r.postingMessages);
        EXPECT_EQ(recordCount(u"DOKUMENT"), 1);
        EXPECT_EQ(recordCount(u"DOKPROME"), 2);
        EXPECT_EQ(stockRow(1, "A"), (StockRow{"10.000", "100.00", "10.0000"}));
        EXPECT_EQ(stockRow(1, "B"), (StockRow{"10.000", "100.00", "10.0000"}));
        EXPECT_EQ(sourceStatus(), u"");
    }
    // Without the refusal the same order goes through, numbered 1.
    const purchasing::TransferResult r =
        purchasing::makeReceiptTransfer(context_.data(), order(TransferWay::Issue, 31, 1));
    ASSERT_TRUE(r.ok);
    // Three refused attempts came before this one, so number 1 shows that a transfer taken back
    // uses up no number.
    EXPECT_EQ(r.made.stevilka, 1);
}

// Two window contexts over the same environment issue from two different receipts. The second must
// see the number taken by the first, giving 1 and then 2.
TEST_F(ReceiptTransferTest, TwoContextsMakingIssuesOfOneKindTakeConsecutiveNumbers)
{
    source();
    sourceLine(1, "A", "1", "10");
    source(6);
    sourceLine(1, "A", "1", "10", "0", 6);
    platform::ui::WindowContext other(env_, QStringLiteral("other"));
    purchasing::TransferOrder second = order(TransferWay::Issue, 31, 1);
    second.source = sourceId(6);
    const purchasing::TransferResult a =
        purchasing::makeReceiptTransfer(context_.data(), order(TransferWay::Issue, 31, 1));
    const purchasing::TransferResult b = purchasing::makeReceiptTransfer(other.data(), second);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.made.stevilka, 1);
    EXPECT_EQ(b.made.stevilka, 2);
}

// Quantities are added up per product before they are compared with the stock of the given
// warehouse: two lines of 3 need 6 of A, and 5 are there. Line by line, 3 against 5 would pass.
TEST_F(ReceiptTransferTest, TheStockCheckTotalsEachProductInTheIssuesWarehouse)
{
    source();
    sourceLine(1, "A", "3", "10");
    sourceLine(2, "A", "3", "10");         // 6 of A in all
    sourceLine(3, "B", "1", "10");         // no record of B: stock 0
    sourceLine(4, "S", "5", "10");         // a service is not counted
    stockOf(1, "A", "100", "1000", "10");  // the receipt's warehouse holds plenty
    stockOf(2, "A", "5", "50", "10");
    const purchasing::StockCheck two = purchasing::checkTransferStock(context_.data(), sourceId(), 2);
    EXPECT_FALSE(two.readError);
    // The size is asserted first because the checks below index into the list. The order matters
    // too: A comes before B.
    ASSERT_EQ(two.shortages.size(), 2u);
    EXPECT_EQ(two.shortages[0].ean.trimmed(), u"A");
    EXPECT_EQ(two.shortages[0].needed, D("6"));
    EXPECT_EQ(two.shortages[0].stock, D("5"));
    EXPECT_EQ(two.shortages[1].ean.trimmed(), u"B");
    EXPECT_TRUE(two.shortages[1].stock.isZero());
    // One piece of B covers the one needed, so stock equal to the need is no shortage. The 100 of
    // A cover the 6.
    stockOf(1, "B", "1", "10", "10");
    EXPECT_TRUE(purchasing::checkTransferStock(context_.data(), sourceId(), 1).shortages.empty());
}

}  // namespace test_receipttransfer
}  // namespace receipttest
