// The write-back of a print: only the date of print, the payment way, the empty
// fiscal numbering fields and the copy number, on the invoice as it stands when it is
// written; a confirmed invoice keeps its payment way.

#include "invoiceprint/writeback.h"
#include "printfixture.h"

namespace test_writeback {

using namespace printtest;

class WriteBackTest : public PrintTest {};

// The preview callback changes the stored invoice and then lets the print go on. A write-back that
// saved a record read before the preview would bring back the old due date and note, so both are
// checked beside the two fields the print itself must change.
TEST_F(WriteBackTest, ChangeOfAnotherStationMeanwhileIsKept)
{
    // Another station changes the due date while the preview is open.
    PrintOutputs outputs = recordingOutputs();
    outputs.preview = [this](const platform::report::PageModel&, const platform::report::PreviewOptions&, QWidget*,
                             std::function<void()> closed) {
        runSql("UPDATE racuni SET datumvalute = 99999, opombedokumenta1 = 'Druga postaja' WHERE stevilkadokumenta = 59 "
               "AND vrstaprometa = 51");
        // The print waits for this call, so the update above has to run first to count as a change
        // made meanwhile.
        closed();
    };
    setPrintOutputs(outputs);
    InvoicePrintJob j = job(59);
    j.options.nacinPlacila = QStringLiteral("D");
    ASSERT_EQ(run([&](PrintDone done) { IzpisRacunaVele2(context_, j, false, {}, done); }).outcome,
              PrintOutcome::Printed);
    EXPECT_EQ(storedField(invoiceId(59), "datumvalute"), QStringLiteral("99999"));
    EXPECT_EQ(storedField(invoiceId(59), "opombedokumenta1"), QStringLiteral("Druga postaja"));
    EXPECT_EQ(storedField(invoiceId(59), "nacinplacila"), QStringLiteral("D"));
    EXPECT_EQ(storedField(invoiceId(59), "datumizpisadokumenta"), QString::number(kToday));
}

// The job asks for "B" while the stored "G" must survive. The copy number must still arrive, which
// shows that only the payment way is held back and not the whole write-back.
TEST_F(WriteBackTest, ConfirmedInvoiceKeepsItsPaymentWay)
{
    InvoicePrintJob j = job(58);
    j.options.nacinPlacila = QStringLiteral("B");
    j.copyNumbers = {1};
    ASSERT_EQ(run([&](PrintDone done) { IzpisRacunaVele2(context_, j, false, {}, done); }).outcome,
              PrintOutcome::Printed);
    EXPECT_EQ(storedField(invoiceId(58), "nacinplacila"), QStringLiteral("G"));
    EXPECT_EQ(storedField(invoiceId(58), "stevkopija"), QStringLiteral("1"));
}

TEST_F(WriteBackTest, NumberingFieldsOnlyWhenEmpty)
{
    runSql("UPDATE racuni SET oznakaposlovniprostor = 'STARI' WHERE stevilkadokumenta = 59");
    // This goes straight to writeBack() without a print. The empty second value means no payment
    // way was chosen. Of the three numbering values only "TRG1" meets a filled field, so "STARI"
    // stays while "C" and "BLAG1" are stored.
    WriteBack w{invoiceId(59), QString(), 0, QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1"), kToday};
    EXPECT_EQ(writeBack(context_.data(), w), WriteBackResult::Written);
    EXPECT_EQ(storedField(invoiceId(59), "nacindodeljevanjastevilk"), QStringLiteral("C"));
    EXPECT_EQ(storedField(invoiceId(59), "oznakaposlovniprostor"), QStringLiteral("STARI"));
    EXPECT_EQ(storedField(invoiceId(59), "oznakanaprave"), QStringLiteral("BLAG1"));
    EXPECT_EQ(storedField(invoiceId(59), "nacinplacila"), QStringLiteral("B"));  // none chosen: unchanged
}

// Number 57 exists under kinds 51 and 52. Printing kind 52 must show its own delivery notes and
// date only its own record; the print date of kind 51 stays 0.
TEST_F(WriteBackTest, SameNumberUnderAnotherKindIsItsOwnInvoice)
{
    const platform::report::PageModel pages = [&] {
        run([&](PrintDone done) { IzpisRacunaVele2(context_, job(57, 52), false, {}, done); });
        // The print has to run first, because the pages are taken from the last entry it left in
        // previewed_.
        return previewed_.back();
    }();
    const QString texts = allTexts(pages).join(u' ');
    EXPECT_TRUE(texts.contains(QStringLiteral("Dobavnice: 900-05.03.24, 901-05.03.24,")));
    EXPECT_FALSE(texts.contains(QStringLiteral("101-05.03.24")));
    EXPECT_EQ(storedField(invoiceId(57, 52), "datumizpisadokumenta"), QString::number(kToday));
    EXPECT_EQ(storedField(invoiceId(57, 51), "datumizpisadokumenta"), QStringLiteral("0"));
}

TEST_F(WriteBackTest, MissingInvoiceIsReportedAndNothingWritten)
{
    WriteBack w{invoiceId(77), QStringLiteral("B"), 0, {}, {}, {}, kToday};
    // No invoice 77 is stored, so the result is NotFound and a message names the number.
    EXPECT_EQ(writeBack(context_.data(), w), WriteBackResult::NotFound);
    EXPECT_TRUE(hasMessage(u" Napaka pri branju računa 77"));
}

}  // namespace test_writeback
