// The general invoice layout read from the engine's page model: invoice A over two
// pages with its VAT entries, reverse charge, totals from the document-amount routine
// and delivery notes; the fiscal block of a confirmed invoice taken from the invoice
// itself; numbered copies; the printer without preview; the e-invoice PDF read back
// with pdftotext; the range print; and the cancel.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

#include "platform/report/progressdialog.h"

#include "printfixture.h"

namespace test_printrun {

using namespace printtest;
using platform::report::PageModel;
using platform::report::PlacedText;

class PrintRunTest : public PrintTest {
protected:
    // Runs one print down the preview path, with no PDF asked for, and returns the pages the
    // preview was given. It expects a single entry in previewed_, so a test that calls it twice
    // has to clear that list in between.
    PageModel preview(InvoicePrintJob j)
    {
        const PrintResult r = run([&](PrintDone done) { IzpisRacunaVele2(context_, j, false, {}, done); });
        EXPECT_EQ(r.outcome, PrintOutcome::Printed);
        EXPECT_EQ(previewed_.size(), 1u);
        // The checks above do not stop the test, so an empty list has to be caught here: back() on
        // an empty vector is undefined.
        return previewed_.empty() ? PageModel() : previewed_.back();
    }
};

TEST_F(PrintRunTest, InvoiceOfTwoPagesWithItsEntriesTotalsAndNotes)
{
    const PageModel pages = preview(job(57));
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_TRUE(pages.textsOf(1).contains(QStringLiteral("1 od 2")));
    EXPECT_TRUE(pages.textsOf(2).contains(QStringLiteral("2 od 2")));
    const QStringList texts = allTexts(pages);
    EXPECT_TRUE(texts.contains(QStringLiteral("RAČUN št. 57 - 1234 - 2024")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Čevljarstvo Šuštar Žiga")));
    // The mark stands once, at the exempt line; its explanation, "### - DDV ni obračunan.", is a
    // longer text and is not counted, because the list is searched for whole texts.
    EXPECT_EQ(texts.count(QStringLiteral("###")), 1);

    // The entries by (rate, reverse-charge rate), in the order they first occur: the
    // exempt line and the reverse-charge line have entries of their own.
    const invoices::DocumentAmounts amounts = amountsOf(invoiceId(57));
    // The size is asserted, not just expected, because the loop below indexes both lists up to 3.
    ASSERT_EQ(amounts.groups.size(), 4u);
    const std::vector<QStringList> entries = linesOf(pages, QStringLiteral("Osnova  in  znesek DDV"));
    ASSERT_EQ(entries.size(), 4u);
    // Two entries share 22,00 %, so the rate alone cannot tell them apart. The loop therefore also
    // compares each entry's reverse-charge label with its group, in both directions: the label
    // must be missing from the ordinary 22 % entry too.
    const char* rates[] = {"9,50 %", "22,00 %", "0,00 %", "22,00 %"};
    for (std::size_t i = 0; i < 4; ++i) {
        const invoices::VatGroup& g = amounts.groups[i];
        EXPECT_TRUE(entries[i].contains(QString::fromUtf8(rates[i]))) << entries[i].join(u'|').toStdString();
        EXPECT_TRUE(entries[i].contains(money(g.shownBase()))) << entries[i].join(u'|').toStdString();
        EXPECT_EQ(entries[i].contains(QStringLiteral("Obr. dav. obv. :")), g.isReverseCharge());
    }
    EXPECT_TRUE(entries[3].contains(money(amounts.groups[3].reverseBase)));

    // Totals and the amount to pay from the document-amount routine.
    EXPECT_TRUE(linesOf(pages, QStringLiteral("Vrednost z DDV :")).front().contains(money(amounts.gross)));
    // Invoice 57 has 100 paid in advance, so the amount to pay is the gross total less 100 while
    // the line above it shows the full gross.
    EXPECT_TRUE(linesOf(pages, QStringLiteral("ZA PLAČILO v EUR :")).front().contains(money(amounts.gross - d("100"))));
    EXPECT_TRUE(linesOf(pages, QStringLiteral("Skupaj brez DDV :")).front().contains(money(amounts.beforeDiscount)));
    EXPECT_TRUE(texts.contains(QStringLiteral("### - DDV ni obračunan.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Obrnjena davčna obveznost po 76.a členu ZDDV-1 !")));

    // Twelve delivery notes: nine on the first line, three on the second.
    const auto first = std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(u"Dobavnice:"); });
    // Must stop the test when nothing is found, since the iterator is dereferenced next.
    ASSERT_NE(first, texts.end());
    EXPECT_EQ(first->count(u','), 9);
    // The continuation line is expected right after the first in the list of texts, and here
    // without the leading blank that linkLines puts before it.
    EXPECT_EQ(*(first + 1), QStringLiteral("110-05.03.24, 111-05.03.24, 112-05.03.24,"));

    // Payment: the first account and the reference of warehouse 2.
    EXPECT_TRUE(texts.contains(QStringLiteral("Znesek nakažite na naš račun - IBAN SI56 0201 0001 2345 678")));
    // The reference comes from unit 2 and invoice 57: 2 * 100000 + 57 = 200057.
    EXPECT_TRUE(texts.contains(QStringLiteral("Koda namena plačila : GDSV,    sklic na št.:  1234 - 200057")));
    EXPECT_TRUE(hasImage(pages, logo_));  // the logo header
    // Showing the preview already counts as printing: the day is written back to the invoice
    // although no printer was involved.
    EXPECT_EQ(storedField(invoiceId(57), "datumizpisadokumenta"), QString::number(kToday));
    // The firm's register date is not given: blank, not a day of 1800.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.startsWith(u"SRG št. 1/2345 z dne , sodišče"); }));
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains(u"1800"); }));
}

// An invoice made without delivery notes (a service invoice) names its order: what
// there is of its number and date, and no line at all without either.
TEST_F(PrintRunTest, TheOrderLineOfAnInvoiceWithoutNotesShowsWhatThereIs)
{
    const platform::DayNumber orderDay = platform::dayFromCivil(2024, 3, 4);
    const struct {
        const char* order;
        platform::DayNumber date;
        const char* shown;
    } cases[] = {
        {"", 0, ""},
        {"N-12/24", 0, "Del.nalog / naročilnica: N-12/24"},
        {"N-12/24", orderDay, "Del.nalog / naročilnica: N-12/24, datum: 4.03.2024"},
        {"", orderDay, "Del.nalog / naročilnica: datum: 4.03.2024"},
    };
    for (const auto& c : cases) {
        // The order number and its date are kept in regkamiona and regpriklopnika, the date as a
        // day number in text; a missing date is stored as an empty string. The UTF-8 temporary
        // lives to the end of the full expression, so the pointer from constData() is valid during
        // the call.
        runSql(QStringLiteral("UPDATE racuni SET regkamiona = '%1', regpriklopnika = '%2' WHERE stevilkadokumenta = 59")
                   .arg(QString::fromUtf8(c.order), c.date ? QString::number(c.date) : QString())
                   .toUtf8()
                   .constData());
        const InvoicePrintJob j = job(59);
        InvoiceDocument doc;
        // The document is read directly, without laying out or printing pages, so the text is
        // compared before any layout can cut it.
        ASSERT_EQ(readInvoiceDocument(context_.data(), j.invoice, j.options, j.settings, LayoutVariant::General, doc),
                  ReadResult::Ok);
        EXPECT_EQ(doc.deliveryText.toStdString(), c.shown) << c.order << " " << c.date;
        // Guards the case with a date but no number, where joining the parts blindly would leave a
        // comma right after the label.
        EXPECT_FALSE(doc.deliveryText.contains(QStringLiteral(": ,")));
    }
}

TEST_F(PrintRunTest, ConfirmedInvoiceShowsItsFiscalBlockAndCopyNumber)
{
    InvoicePrintJob j = job(58);
    // The number is given by the job, so the page must show this one, and the same number is
    // written to the invoice's stevkopija once the print is done.
    j.copyNumbers = {2};
    const PageModel pages = preview(j);
    const QStringList texts = allTexts(pages);
    EXPECT_TRUE(texts.contains(QStringLiteral("KOPIJA RAČUNA št.: 2")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ZOI: ZOI0123456789abcdef")));
    EXPECT_TRUE(texts.contains(QStringLiteral("EOR : a1b2c3d4-e5f6-4711-8899-aabbccddeeff")));
    EXPECT_TRUE(texts.contains(QStringLiteral("GOTOVINA")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Račun plačan v GOTOVINI na blagajni prodajalne.")));
    EXPECT_TRUE(hasImage(pages, picture_));
    // Its totals are the document's, as the fiscal request takes them.
    const invoices::DocumentAmounts amounts = amountsOf(invoiceId(58));
    EXPECT_TRUE(linesOf(pages, QStringLiteral("ZA PLAČILO v EUR :")).front().contains(money(amounts.gross)));
    EXPECT_EQ(storedField(invoiceId(58), "stevkopija"), QStringLiteral("2"));
}

TEST_F(PrintRunTest, FiscalBlockComesFromTheInvoiceNotTheCallersBuffer)
{
    // The caller's buffer holds confirmed B; C is printed.
    platform::data::FileAccess& racuni = file(u"RACUNI");
    // The test opens the file itself and fetches invoice 58 by its key, so the buffer really holds
    // fiscal codes and a picture that would show up on the page of 59 if the print took them from
    // there.
    ASSERT_EQ(racuni.open(), platform::data::Status::Ok);
    invoiceId(58).setInto(racuni.record());
    ASSERT_EQ(racuni.fetch(u"RACUNI:STEVILKAKLJUC"), platform::data::Status::Ok);
    const PageModel pages = preview(job(59));
    const QStringList texts = allTexts(pages);
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(u"ZOI"); }));
    EXPECT_FALSE(texts.contains(QStringLiteral("GOTOVINA")));
    EXPECT_FALSE(hasImage(pages, picture_));
    (void)racuni.close();
}

TEST_F(PrintRunTest, MissingFiscalPicturePrintsNone)
{
    // The picture is removed before the print; the codes must still appear as text, since they are
    // read from the invoice and do not depend on the file.
    QFile::remove(picture_);
    const PageModel pages = preview(job(58));
    EXPECT_TRUE(allTexts(pages).contains(QStringLiteral("ZOI: ZOI0123456789abcdef")));
    EXPECT_FALSE(hasImage(pages, picture_));
    EXPECT_FALSE(QFileInfo::exists(picture_));  // nothing generated
}

TEST_F(PrintRunTest, UnreadableLogoPrintsTheTextHeader)
{
    // Firm 2 gets a logo path that leads to no file. Setting SifraFirme makes it the printing
    // firm, and its name and tax line must then stand where the logo would have been.
    add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{2}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina Čuk")},
                    {u"LOGOTIP1", folder_.file(QStringLiteral("missing.png"))}});
    shell::globals().SifraFirme = 2;
    const QStringList texts = allTexts(preview(job(59)));
    EXPECT_TRUE(texts.contains(QStringLiteral("Veletrgovina Čuk d.o.o.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ident. štev. za DDV:  SI12345678   Zavezanec: DA")));
}

TEST_F(PrintRunTest, PreviewOfNumberedCopiesShowsEachOnceAndPrintsOnce)
{
    InvoicePrintJob j = job(58);
    // Two copies and two numbers do not multiply: the one-page invoice is laid out once per
    // number, giving two pages in a single model, and each copy counts its own pages, hence "1 od
    // 1" on the second.
    j.options.copies = 2;
    j.copyNumbers = {3, 4};
    const PageModel pages = preview(j);
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_TRUE(pages.textsOf(1).contains(QStringLiteral("KOPIJA RAČUNA št.: 3")));
    EXPECT_TRUE(pages.textsOf(2).contains(QStringLiteral("KOPIJA RAČUNA št.: 4")));
    EXPECT_TRUE(pages.textsOf(2).contains(QStringLiteral("1 od 1")));
    // The preview is told to print one copy, because both numbered copies are already in its
    // pages; passing on 2 would put out four sheets.
    EXPECT_EQ(previewCopies_, std::vector<int>{1});
    // Of the numbers 3 and 4 the last one is kept on the invoice.
    EXPECT_EQ(storedField(invoiceId(58), "stevkopija"), QStringLiteral("4"));
}

TEST_F(PrintRunTest, WithoutPreviewPrintsTheCopiesAndCopiesEachNumberOnce)
{
    InvoicePrintJob plain = job(59);
    plain.options.copies = 2;
    EXPECT_EQ(run([&](PrintDone done) { IzpisRacunaVele2NEpredogled(context_, plain, done); }).outcome,
              PrintOutcome::Printed);
    InvoicePrintJob copies = job(58);
    copies.options.copies = 2;
    copies.copyNumbers = {1, 2};
    EXPECT_EQ(run([&](PrintDone done) { IzpisRacunaVele2NEpredogled(context_, copies, done); }).outcome,
              PrintOutcome::Printed);
    // Unnumbered copies are identical, so they go out as one print job with a count of 2. Numbered
    // ones differ in their text, so each needs a job of its own with a count of 1: three jobs in
    // all.
    EXPECT_EQ(printedCopies_, (std::vector<int>{2, 1, 1}));
    ASSERT_EQ(printedTexts_.size(), 3u);
    EXPECT_TRUE(printedTexts_[1].contains(QStringLiteral("KOPIJA RAČUNA št.: 1")));
    EXPECT_TRUE(printedTexts_[2].contains(QStringLiteral("KOPIJA RAČUNA št.: 2")));
    EXPECT_TRUE(previewed_.empty());
}

// A printer that fails is told in Slovenian with the offer of the preview: declined,
// nothing is written back; taken, the same pages are shown and the print written back.
TEST_F(PrintRunTest, AFailingPrinterIsToldAndOffersThePreview)
{
    PrintOutputs failing = recordingOutputs();
    // Only the printer is replaced; the preview still records, which is what lets the second case
    // below prove that the pages were shown.
    failing.print = [](const PageModel&, const platform::report::PrintJob&, QString* error) {
        *error = QStringLiteral("Tiskalnika ni mogoče zagnati");
        return false;
    };
    setPrintOutputs(failing);
    const struct {
        // The answer is the button's position counted from 1: 1 is " Predogled", 2 is " Prekliči".
        // A declined offer ends as Failed, an accepted one as Printed with today's date.
        int answer;
        PrintOutcome outcome;
        std::size_t previews;
        QString printedOn;
    } cases[] = {
        {2, PrintOutcome::Failed, 0, QStringLiteral("0")},
        {1, PrintOutcome::Printed, 1, QString::number(kToday)},
    };
    for (const auto& c : cases) {
        // Resets the date so that each case proves its own write-back and does not depend on the
        // order of the cases.
        runSql("UPDATE racuni SET datumizpisadokumenta = 0");
        messages_.clear();
        previewed_.clear();
        // The answer has to be queued before the run, because the question is asked while the
        // print is in progress.
        messages_.answer(c.answer);
        const PrintResult r = run([&](PrintDone done) { IzpisRacunaVele2NEpredogled(context_, job(59), done); });
        EXPECT_EQ(r.outcome, c.outcome) << c.answer;
        ASSERT_EQ(messages_.shown().size(), 1u);
        const platform::Message m = messages_.shown().front();
        EXPECT_EQ(m.title, QStringLiteral(" OPOZORILO"));
        EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Računa ni mogoče natisniti: Tiskalnika ni mogoče zagnati !")));
        EXPECT_EQ(m.buttons, (QStringList{QStringLiteral(" Predogled"), QStringLiteral(" Prekliči")}));
        EXPECT_EQ(previewed_.size(), c.previews);
        EXPECT_EQ(storedField(invoiceId(59), "datumizpisadokumenta"), c.printedOn) << c.answer;
        EXPECT_TRUE(messages_.allAnswersUsed());
    }
}

TEST_F(PrintRunTest, EInvoicePdfIsReadBackAndTheInvoiceCountsAsPrinted)
{
    const QString pdf = eInvoicePdfName(folder_.path() + u'/', 57, 2024);
    EXPECT_TRUE(pdf.endsWith(u"/ePriloga_57_2024.PDF"));
    const PrintResult r = run([&](PrintDone done) { IzpisRacunaVele2(context_, job(57), true, pdf, done); });
    ASSERT_EQ(r.outcome, PrintOutcome::Printed) << r.error.toStdString();
    // Reads the written file back, so the check covers fonts and encoding of the Slovenian letters
    // as well as the page count.
    const QStringList pages = reporttest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Čevljarstvo Šuštar Žiga")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 od 2")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("2 od 2")));
    // The PDF replaces both outputs, yet the date below is written back just as for a preview or a
    // paper print.
    EXPECT_TRUE(previewed_.empty());
    EXPECT_TRUE(printed_.empty());
    EXPECT_EQ(storedField(invoiceId(57), "datumizpisadokumenta"), QString::number(kToday));
    EXPECT_FALSE(QFileInfo::exists(folder_.file(QStringLiteral("BRISI_ME.PDF"))));
    // No working file may stay behind next to the PDF; hidden files are listed too, so one with a
    // hidden name is also found.
    EXPECT_EQ(QDir(folder_.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(PrintRunTest, EInvoicePdfOfAConfirmedInvoiceIsANumberedCopy)
{
    const QString pdf = folder_.file(QStringLiteral("ePriloga_58_2024.PDF"));
    // The job brings no copy number. Since 58 is confirmed, the print itself enters a copy in the
    // register, and in an empty register that is number 1.
    ASSERT_EQ(run([&](PrintDone done) { IzpisRacunaVele2(context_, job(58), true, pdf, done); }).outcome,
              PrintOutcome::Printed);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT stevilkadokumenta, stevilka FROM rackop")),
              QStringList{QStringLiteral("58|1")});
    EXPECT_TRUE(reporttest::pdfPages(pdf).join(u' ').contains(QStringLiteral("KOPIJA RAČUNA št.: 1")));
}

TEST_F(PrintRunTest, UnwritablePdfFolderIsReturnedAndLeavesNoFile)
{
    const QString pdf = folder_.file(QStringLiteral("missing/folder/ePriloga_57_2024.PDF"));
    // The folder does not exist, so the file cannot be created. The reason comes back in the
    // result, and the print date stays 0 because the write-back depends on a finished output.
    const PrintResult r = run([&](PrintDone done) { IzpisRacunaVele2(context_, job(57), true, pdf, done); });
    EXPECT_EQ(r.outcome, PrintOutcome::Failed);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(storedField(invoiceId(57), "datumizpisadokumenta"), QStringLiteral("0"));
}

// The copy of a confirmed invoice logged for a print that was neither printed nor
// shown is taken out again: a PDF that could not be written, a range whose printer
// fails on that invoice.
TEST_F(PrintRunTest, ACopyThatWasNotPrintedLeavesTheRegister)
{
    const QString pdf = folder_.file(QStringLiteral("missing/folder/ePriloga_58_2024.PDF"));
    // The copy needs its number before the pages can be laid out, so it is registered ahead of the
    // output and has to be taken back when that fails.
    EXPECT_EQ(run([&](PrintDone done) { IzpisRacunaVele2(context_, job(58), true, pdf, done); }).outcome,
              PrintOutcome::Failed);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT stevilkadokumenta, stevilka FROM rackop")), QStringList{});

    PrintOutputs failing = recordingOutputs();
    failing.print = [](const PageModel&, const platform::report::PrintJob&, QString* error) {
        *error = QStringLiteral("Tiskalnik se ne odziva");
        return false;
    };
    setPrintOutputs(failing);
    InvoicePrintJob j = job(58);
    // A proposal of 0 leaves the number to the register, which takes the next after the highest
    // one stored.
    j.copyProposal = 0;
    EXPECT_EQ(run([&](PrintDone done) { IzpisRacunaOdDoVele2(context_, j, 59, done); }).outcome,
              PrintOutcome::Failed);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT stevilkadokumenta, stevilka FROM rackop")), QStringList{});

    // Printed, the copy is logged with the number the failed prints left free.
    setPrintOutputs(recordingOutputs());
    // Number 1 here proves that neither failed print used it up: had either row stayed, this copy
    // would be number 2.
    EXPECT_EQ(run([&](PrintDone done) { IzpisRacunaOdDoVele2(context_, j, 58, done); }).outcome,
              PrintOutcome::Printed);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT stevilkadokumenta, stevilka FROM rackop")),
              QStringList{QStringLiteral("58|1")});
}

TEST_F(PrintRunTest, CancelWritesNothingBack)
{
    PrintOutputs cancelling = recordingOutputs();
    // Cancels as the pass starts, before anything can be shown, so the preview list stays empty
    // and the date remains 0.
    cancelling.passStarting = [](platform::report::PassController& pass) { pass.cancel(); };
    setPrintOutputs(cancelling);
    const PrintResult r = run([&](PrintDone done) { IzpisRacunaVele2(context_, job(59), false, {}, done); });
    EXPECT_EQ(r.outcome, PrintOutcome::Cancelled);
    EXPECT_TRUE(previewed_.empty());
    EXPECT_TRUE(hasMessage(u"|Report was canceled!|"));
    EXPECT_EQ(storedField(invoiceId(59), "datumizpisadokumenta"), QStringLiteral("0"));
}

TEST_F(PrintRunTest, MissingInvoiceGivesTheNoticeAndNoWriteBack)
{
    // No invoice 77 exists; the outcome is NotFound, apart from Failed, so a caller can tell a
    // missing invoice from an output that went wrong.
    const PrintResult r = run([&](PrintDone done) { IzpisRacunaVele2(context_, job(77), false, {}, done); });
    EXPECT_EQ(r.outcome, PrintOutcome::NotFound);
    EXPECT_TRUE(hasMessage(u"There are no records available to process."));
}

TEST_F(PrintRunTest, RangeLogsConfirmedInvoicesPrintsEachAndMarksNothing)
{
    invoice(60, 51, "G", "ZOI60", "EOR-60", "0");
    line(60, 51, 1, "1", "5", "0", "22");
    // The 1000 paid in advance is far more than its one small line comes to, so nothing is left to
    // pay; 57 with its 100 is the partly paid counterpart.
    invoice(62, 51, "B", "", "", "1000");  // paid in advance
    line(62, 51, 1, "1", "5", "0", "22");
    InvoicePrintJob j = job(57);
    j.copyProposal = 0;
    // The range runs from 57 to 62 inclusive. With 61 missing, printedTexts_ holds 57, 58, 59, 60
    // and 62 at the indexes 0 to 4, which the checks below rely on.
    const PrintResult r = run([&](PrintDone done) { IzpisRacunaOdDoVele2(context_, j, 62, done); });
    EXPECT_EQ(r.outcome, PrintOutcome::Printed);
    EXPECT_EQ(r.printed, 5);  // 61 is missing: its notice, and the run goes on
    EXPECT_TRUE(hasMessage(u"There are no records available to process."));
    ASSERT_EQ(printedTexts_.size(), 5u);
    // The confirmed ones (58 and 60) are logged, each with its own next number.
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT stevilkadokumenta, stevilka FROM rackop ORDER BY id")),
              (QStringList{QStringLiteral("58|1"), QStringLiteral("60|1")}));
    EXPECT_TRUE(printedTexts_[1].contains(QStringLiteral("KOPIJA RAČUNA št.: 1")));
    EXPECT_TRUE(printedTexts_[1].contains(QStringLiteral("ZOI: ZOI0123456789abcdef")));
    EXPECT_TRUE(printedTexts_[3].contains(QStringLiteral("ZOI: ZOI60")));
    // Index 2 is invoice 59, printed right after the confirmed 58: the fiscal block must not carry
    // over from one invoice to the next.
    EXPECT_FALSE(printedTexts_[2].contains(QStringLiteral("ZOI: ZOI0123456789abcdef")));
    // Each with its own reference; a partial prepayment still shows the amount to pay,
    // a full one none.
    EXPECT_TRUE(printedTexts_[0].contains(
        QStringLiteral("Znesek nakažite na naš račun - IBAN SI56 0201 0001 2345 678   sklic na št.:  1234 - 200057")));
    EXPECT_TRUE(printedTexts_[2].join(u' ').contains(QStringLiteral("1234 - 200059")));
    EXPECT_TRUE(printedTexts_[0].contains(QStringLiteral("ZA PLAČILO v EUR :")));
    EXPECT_TRUE(printedTexts_[0].contains(money(amountsOf(invoiceId(57)).gross - d("100"))));
    EXPECT_FALSE(printedTexts_[4].contains(QStringLiteral("ZA PLAČILO v EUR :")));
    // Unlike the print of a single invoice, a range leaves the print date of its invoices at 0,
    // also for those it printed successfully.
    for (int number : {57, 58, 59, 60, 62})
        EXPECT_EQ(storedField(invoiceId(number), "datumizpisadokumenta"), QStringLiteral("0")) << number;
}

TEST_F(PrintRunTest, ARangeOfAFirmThatIsNoVatPayerStatesItsTaxNumberOnly)
{
    // A firm without a logo prints its text header with the tax line.
    add(u"APPINS", {{u"SIFRAPODJETJA", std::int64_t{2}}, {u"NAZIVPODJETJA", QStringLiteral("Veletrgovina Čuk")},
                    {u"LOGOTIP1", folder_.file(QStringLiteral("missing.png"))}});
    shell::globals().SifraFirme = 2;
    for (const bool payer : {true, false}) {
        // The list collects across runs, so it is emptied for the assertion that each turn prints
        // one invoice.
        printedTexts_.clear();
        InvoicePrintJob j = job(57);
        j.copyProposal = 0;
        j.settings.zavezanec = payer;
        const PrintResult r = run([&](PrintDone done) { IzpisRacunaOdDoVele2(context_, j, 57, done); });
        EXPECT_EQ(r.outcome, PrintOutcome::Printed) << payer;
        ASSERT_EQ(printedTexts_.size(), 1u) << payer;
        const QString page = printedTexts_[0].join(u' ');
        // Both texts are compared with the flag itself, so each turn checks that one is present
        // and the other absent; a page with both, or with neither, fails.
        EXPECT_EQ(page.contains(QStringLiteral("Ident. štev. za DDV:")), payer) << payer;
        EXPECT_EQ(page.contains(QStringLiteral("Nismo zavezanci za DDV")), !payer) << payer;
    }
}

TEST_F(PrintRunTest, RangeStopsAfterTheInvoiceBeingPrintedWhenCancelled)
{
    PrintOutputs cancelling = recordingOutputs();
    // Set when the pass starts and used in the print callback, so it relies on passStarting being
    // called before the first output.
    platform::report::PassController* running = nullptr;
    cancelling.passStarting = [&running](platform::report::PassController& pass) { running = &pass; };
    cancelling.print = [this, &running](const PageModel& pages, const platform::report::PrintJob&, QString*) {
        // The replaced callback takes over the fixture's recording, and with it the lock that
        // guards printedTexts_.
        std::lock_guard lock(printedMutex_);
        printedTexts_.push_back(allTexts(pages));
        running->cancel();
        // The cancel arrives during the first of three invoices, and the output still reports
        // success: that invoice is finished and recorded, and 58 and 59 are not started.
        return true;
    };
    setPrintOutputs(cancelling);
    const PrintResult r = run([&](PrintDone done) { IzpisRacunaOdDoVele2(context_, job(57), 59, done); });
    EXPECT_EQ(r.outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(printedTexts_.size(), 1u);
}

// The progress window of a print without preview opens where its layout's name keeps it
// and keeps where it was left; that of a range opens at its default place and keeps none.
TEST_F(PrintRunTest, OnlyTheProgressWindowOfOneInvoiceKeepsItsPlace)
{
    QWidget owner;
    owner.show();
    context_.window = &owner;
    // Both sections get the same stored place, so the difference seen later comes from how each
    // print treats it and not from what was stored.
    for (const QString& section : {kRange, kVele2NoPreview}) {
        context_.settings->write(section, QStringLiteral("Maximize"), QStringLiteral("No"));
        context_.settings->write(section, QStringLiteral("XPos"), 37);
        context_.settings->write(section, QStringLiteral("YPos"), 41);
        context_.settings->write(section, QStringLiteral("Width"), 300);
        context_.settings->write(section, QStringLiteral("Height"), 120);
    }
    // Where each progress window opened; then it is moved, as a user would move it.
    std::map<QString, QPoint> opened;
    PrintOutputs watching = recordingOutputs();
    watching.passStarting = [&opened](platform::report::PassController& pass) {
        // The dialog is not handed to the test, so it is looked up among the visible top-level
        // windows and noted under the procedure of the running pass.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<platform::report::ProgressDialog*>(top); progress && progress->isVisible()) {
                opened[pass.procedure()] = progress->geometry().topLeft();
                // The new place differs from the stored 37, 41, so a saved 53 can only come from
                // this move.
                progress->setGeometry(QRect(QPoint(53, 59), progress->size()));
            }
    };
    setPrintOutputs(watching);
    EXPECT_EQ(run([&](PrintDone done) { IzpisRacunaVele2NEpredogled(context_, job(57), done); }).outcome,
              PrintOutcome::Printed);
    EXPECT_EQ(run([&](PrintDone done) { IzpisRacunaOdDoVele2(context_, job(57), 58, done); }).outcome,
              PrintOutcome::Printed);
    // The owner is a local of this test and the context outlives its scope, so the pointer is
    // cleared before the widget is destroyed.
    context_.window = nullptr;

    // Must come before the lookups: operator[] would add a missing entry as the point 0, 0, and
    // the range's check for "not 37, 41" would then pass without any window having opened.
    ASSERT_TRUE(opened.contains(kVele2NoPreview));
    ASSERT_TRUE(opened.contains(kRange));
    EXPECT_EQ(opened[kVele2NoPreview], QPoint(37, 41));
    EXPECT_NE(opened[kRange], QPoint(37, 41));
    EXPECT_EQ(context_.settings->value(kVele2NoPreview, QStringLiteral("XPos")).value_or(QString()), QStringLiteral("53"));
    // Still the stored 37 although this window was moved to 53 as well: the range neither reads
    // its section nor writes to it.
    EXPECT_EQ(context_.settings->value(kRange, QStringLiteral("XPos")).value_or(QString()), QStringLiteral("37"));
}

}  // namespace test_printrun
