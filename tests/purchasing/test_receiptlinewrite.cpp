// The receipt line's write apart from its form, called as a test calls it, without a
// window: the line with its stock, the product's prices from a confirmed calculation, the
// price-change record and the buy-back register in one call; a receipt in its
// warehouse's closed period writes nothing and leaves its refusal for after the
// transaction.

#include "purchasing/receiptlinewrite.h"
#include "receiptlinefixture.h"

namespace test_receiptlinewrite {

using namespace receipttest;

class ReceiptLineWriteTest : public ReceiptLineTest {
protected:
    // A new line of G (3 at 6) on receipt 1 in the DOKPROME buffer, the product shown.
    void lineInBuffer()
    {
        DataContext& data = context_.data();
        Record& l = data.file(u"DOKPROME")->record();
        l.clear();
        callFor(1).receipt.setInto(l);
        l.setInteger(u"POSTAVKADOKUMENTA", 1);
        l.setInteger(u"DATUMDOKUMENTA", 80000);
        l.setText(u"EAN", QStringLiteral("G"));
        l.setText(u"NAZIV", QStringLiteral("Izdelek G"));
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        l.setDecimal(u"KOLICINA", D("3"));
        l.setDecimal(u"NABAVNACENA", D("6"));
        if (const auto p = productOf("G"))
            data.file(u"ARTIKLI")->record() = *p;
    }

    // The form's values: a calculation confirmed for G (wholesale 15, with VAT 18.30,
    // margin 150) and the buy-back box ticked.
    static ReceiptLineWrite::Input input()
    {
        ReceiptLineWrite::Input in;
        in.call = callFor(1);
        PurchaseCalcAnswer c;
        c.confirmed = true;
        c.cenaBrezDdv = D("15");
        c.cenaZDdv = D("18.3");
        c.marza = D("150");
        in.calculation = c;
        in.calculatedFor = in.chosenProduct = QStringLiteral("G");
        in.buyBack = true;
        in.datumVracilaBB = 80100;
        in.danes = 80010;
        return in;
    }

    ReceiptLineWrite::Result write()
    {
        stock::KnjizenjeZaloge posting(context_.data());
        EXPECT_TRUE(posting.open());
        return ReceiptLineWrite(context_.data(), posting).write(stock::PostingRequest::Add, input());
    }
};

TEST_F(ReceiptLineWriteTest, WritesTheLineWithItsStockPricesLogAndBuyBack)
{
    lineInBuffer();
    const ReceiptLineWrite::Result r = write();
    EXPECT_EQ(r.status, Status::Ok);
    EXPECT_TRUE(r.afterTransaction.empty());
    EXPECT_TRUE(shown().empty());  // nothing shown by the write itself
    ASSERT_EQ(r.notices.size(), 1u);
    (void)r.notices.run();
    EXPECT_EQ(titles(), std::vector<QString>{receiptline::kInfoTitle});
    EXPECT_EQ(linesOf().size(), 1u);
    EXPECT_EQ(stockOf("G"), S("13", "68", "6"));
    const auto p = productOf("G");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->decimal(u"CENABREZDDV"), D("15"));
    EXPECT_EQ(p->decimal(u"MARZANADEBELO"), D("150"));
    EXPECT_EQ(logRows(), (std::vector<LogRow>{L("G", "3", "5", "6", "10", "10")}));
    const auto bb = storedRange(u"ARTBB", u"ARTBB:ARTIKELDATUMNABAVE", 1, [](Record& k) { k.setInteger(u"ENOTA", 1); });
    ASSERT_EQ(bb.size(), 1u);
    EXPECT_EQ(bb.front().integer(u"DATUMVRACILA"), 80100);
}

// The price-change record keeps the new net purchase price at its field's six places.
TEST_F(ReceiptLineWriteTest, ThePriceChangeRecordKeepsTheNewNetPriceAtSixPlaces)
{
    lineInBuffer();
    Record& l = context_.data().file(u"DOKPROME")->record();
    l.setDecimal(u"NABAVNACENA", D("1.234567"));
    l.setDecimal(u"POPUSTIRABATI", D("10"));
    ReceiptLineWrite::Input in = input();
    in.calculation.reset();
    in.buyBack = false;
    stock::KnjizenjeZaloge posting(context_.data());
    ASSERT_TRUE(posting.open());
    ASSERT_EQ(ReceiptLineWrite(context_.data(), posting).write(stock::PostingRequest::Add, in).status, Status::Ok);
    const auto log = logRows();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], L("G", "3", "5", "1.11111", "10", "10"));  // 1.2345670 x 0.9 = 1.1111103
}

TEST_F(ReceiptLineWriteTest, AClosedReceiptWritesNothingAndTellsWhyAfterTheTransaction)
{
    runSql("UPDATE sfenote SET prometzakljucendodatuma = 80000 WHERE enota = 1");
    lineInBuffer();
    const ReceiptLineWrite::Result r = write();
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_TRUE(shown().empty());
    ASSERT_EQ(r.afterTransaction.size(), 1u);
    (void)r.afterTransaction.run();
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{receiptline::kClosedTitle, receiptline::kClosed}}));
    EXPECT_TRUE(linesOf().empty());
    EXPECT_EQ(stockOf("G"), S("10", "50", "5"));
    EXPECT_TRUE(logRows().empty());
}

}  // namespace test_receiptlinewrite
