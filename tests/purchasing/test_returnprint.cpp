// The return print's pages: negative quantities and amounts as stored (-5,000, -9,0000,
// total -9,00), the second line band only with its options, the standard text by its
// code, "Stran:" "n od m" over two pages, a return without lines, the return taken
// from the values the list handed (another list's print meanwhile changes nothing),
// the options window's two copies at every opening, and a PDF read back.

#include <QPointer>

#include "platform/report/pagemodel.h"
#include "platform/report/reportfixture.h"
#include "purchasing/returnprint.h"
#include "receiptfixture.h"

namespace test_returnprint {

using namespace receipttest;
using namespace platform::report;
using purchasing::ReturnPrintOptions;
using platform::ui::Continuation;
using platform::ui::Response;

// Prints a supplier return from rows put in the database and looks for the expected texts on the
// pages. The fixture stores return 4 with one line and return 5 with none; a test may add more,
// builds its options and has the report run hand over its page model in place of a preview. The
// last two tests leave that path: one checks how the handed values become options and a procedure,
// the other writes a PDF and reads its text back. Rows must be stored before the run that is to
// print them.
class ReturnPrintTest : public ReceiptTest {
protected:
    ReturnPrintTest()
    {
        shell::globals().NAZIVFIRME = "Čebelar Šinkovec Žiga d.o.o.";
        // An UPDATE changes nothing when no row matches, so the kind 13 must already be among the
        // base fixture's rows.
        runSql("UPDATE sfvrprom SET prometnazalogo = '+', nazivdokumenta = 'VRAČILO BLAGA' WHERE vrstaprometa = 13");
        receipt({.kind = 13, .number = 4, .deliveryNote = "D-15"});
        // -5 × 2 less 10 % is -9, the figure that the amount and the total are later checked
        // against.
        returnLine(4, 1, "-5", "2", "10");
        // KATALOG and POREKLOIZDELKA hold values found nowhere else in the rows, so finding one on
        // a page shows that its option was followed.
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("P1")},
                         {u"NAZIV", QStringLiteral("Škatla")},
                         {u"KATALOG", QStringLiteral("KAT-77")},
                         {u"POREKLOIZDELKA", QStringLiteral("DE")}});
        // The text is keyed by the kind and a code; options() with note 2 asks for this row, its
        // default 0 for none.
        add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{13}},
                          {u"SIFRAOPOMBE", std::int64_t{2}},
                          {u"VRSTICA1", QStringLiteral("Blago vračamo zaradi okvare")}});
        receipt({.kind = 13, .number = 5});  // no lines
    }
    // A line of product P1 on return `number` of kind 13.
    void returnLine(int number, int position, const char* quantity, const char* price, const char* discount)
    {
        // Return and position together tell the lines apart, so a test adding to a return must go
        // on from the positions already used.
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{13}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"EAN", QStringLiteral("P1")},
                          {u"NAZIV", QStringLiteral("Škatla")},
                          {u"KOLICINA", D(quantity)},
                          {u"NABAVNACENA", D(price)},
                          {u"POPUSTIRABATI", D(discount)}});
    }
    // The defaults give the barest print of return 4: no catalogue number, no origin, no standard
    // text. A test names just what it wants to see added.
    static ReturnPrintOptions options(int number = 4, bool catalogue = false, bool origin = false, int note = 0)
    {
        ReturnPrintOptions o;
        o.document = {QStringLiteral("V"), 1, QStringLiteral("N"), 13, number};
        o.catalogue = catalogue;
        o.origin = origin;
        o.noteCode = note;
        return o;
    }
    PageModel pages(const ReturnPrintOptions& o)
    {
        ReportRun run(context_, {}, purchasing::izpisVracilaDobaviteljuVele(o));
        PageModel shown;
        // Takes the place of the preview: it copies the pages and answers Completed at once, since
        // the run would otherwise wait for somebody to close a window. It writes to a local by
        // reference, so the run must be over before pages() returns.
        run.setPresenter([&shown](const PageModel& p, const ReportProcedure&, QWidget*, Continuation done) {
            shown = p;
            done(Response::Completed);
        });
        run.start();
        // EXPECT and not ASSERT, as a gtest ASSERT cannot be used in a function that returns a
        // value. On a timeout the test is marked failed and goes on with whatever pages were
        // shown, perhaps none.
        EXPECT_TRUE(reporttest::waitFor([&run] { return run.isFinished(); }));
        return shown;
    }
    static bool has(const PageModel& p, const QString& text) { return p.find(text).has_value(); }
};

TEST_F(ReturnPrintTest, NegativeFiguresAsStoredAndTheBandsTheOptionsAsk)
{
    PageModel p = pages(options());
    EXPECT_TRUE(has(p, QStringLiteral("-5,000")));
    EXPECT_TRUE(has(p, QStringLiteral("-9,0000")));
    EXPECT_TRUE(has(p, QStringLiteral("-9,00")));
    EXPECT_TRUE(has(p, QStringLiteral("Vračilo: 4")));  // the kind's description, ": ", the number
    EXPECT_TRUE(has(p, QStringLiteral("VRAČILO BLAGA")));
    EXPECT_TRUE(has(p, QStringLiteral("Oznaka dobavnice: D-15")));
    EXPECT_TRUE(has(p, QStringLiteral("Prejemnik (dobavitelj):")));
    EXPECT_TRUE(has(p, QStringLiteral("Dobavitelj Prvi")));
    // The product has both values stored, so their absence here comes from the options and not
    // from missing data.
    EXPECT_FALSE(has(p, QStringLiteral("KAT-77")));
    EXPECT_FALSE(has(p, QStringLiteral("DE")));
    EXPECT_FALSE(has(p, QStringLiteral("Blago vračamo zaradi okvare")));  // code 0
    // One option is on and the other off, then the reverse below, so that two options swapped in
    // the code would be noticed.
    p = pages(options(4, false, true, 2));
    EXPECT_TRUE(has(p, QStringLiteral("DE")));
    EXPECT_FALSE(has(p, QStringLiteral("KAT-77")));
    EXPECT_TRUE(has(p, QStringLiteral("Blago vračamo zaradi okvare")));
    p = pages(options(4, true, false, 2));
    EXPECT_TRUE(has(p, QStringLiteral("KAT-77")));
}

TEST_F(ReturnPrintTest, ALinesValueIsWorkedOutExactlyAndTheTotalKeptToTwoPlacesAfterEachLine)
{
    receipt({.kind = 13, .number = 6});
    returnLine(6, 1, "-1000", "1.2345", "10");
    // Two lines of half a cent: each moves the total by a whole cent. Added up first and rounded
    // once, the three lines would end at -1111,06 instead of -1111,07.
    returnLine(6, 2, "-1", "0.005", "0");
    returnLine(6, 3, "-1", "0.005", "0");
    const PageModel p = pages(options(6));
    // -1000 × 1.2345 × 90 / 100, not -1000 × 1.1111 (the net price kept to 4 places).
    EXPECT_TRUE(has(p, QStringLiteral("-1.111,0500")));
    EXPECT_FALSE(has(p, QStringLiteral("-1.111,1000")));
    // The total is kept to 2 places after each line: -1111,05, -1111,06, -1111,07.
    EXPECT_TRUE(has(p, QStringLiteral("-1.111,07")));
}

TEST_F(ReturnPrintTest, AReturnWithoutLinesAndOneOfTwoPages)
{
    PageModel p = pages(options(5));
    // No lines must still give a page with a zero total and the signature text, not an empty
    // report.
    ASSERT_EQ(p.pageCount(), 1);
    EXPECT_TRUE(has(p, QStringLiteral("0,00")));
    EXPECT_TRUE(has(p, purchasing::returnprint::kTotalText));
    EXPECT_TRUE(has(p, QStringLiteral("Blago prevzel:")));
    // Adds 39 lines of -1 × 1 at positions 2 to 40, position 1 being the fixture's. They carry no
    // product code and no discount, and must print and count all the same.
    for (int i = 2; i <= 40; ++i)
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{13}},
                          {u"STEVILKADOKUMENTA", std::int64_t{4}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{i}},
                          {u"KOLICINA", D("-1")},
                          {u"NABAVNACENA", D("1")}});
    p = pages(options());
    ASSERT_EQ(p.pageCount(), 2);
    // The first page already names the last one's number, so the page count has to be known before
    // its text is final.
    EXPECT_TRUE(has(p, QStringLiteral("1 od 2")));
    EXPECT_TRUE(has(p, QStringLiteral("2 od 2")));
    EXPECT_TRUE(has(p, QStringLiteral("-48,00")));  // -9 - 39
}

TEST_F(ReturnPrintTest, TheReturnAndCopiesComeFromTheValuesAndTheWindowProposesTwoCopies)
{
    QVariantMap values;
    // The keys are looked up by name: a key renamed in the list but not here or in from() would
    // leave its part of the document's identity unset.
    values.insert(QStringLiteral("GLO:VrstaProdaje"), QStringLiteral("V"));
    values.insert(QStringLiteral("GLO:OznakaDokumenta"), QStringLiteral("N"));
    values.insert(QStringLiteral("GLO:Enota"), 1);
    values.insert(QStringLiteral("GLO:VrsPromZaPrenos"), 13);
    values.insert(QStringLiteral("GLO:STDOKUMZAPRENOS"), 4);
    // 7 is neither the window's proposal of 2 nor the lowest count of 1, so it can have come from
    // the values alone.
    values.insert(purchasing::returnprint::kCopies, 7);
    const ReturnPrintOptions o = ReturnPrintOptions::from(values);
    EXPECT_EQ(o.document.stevilka, 4);
    EXPECT_EQ(o.document.vrstaPrometa, 13);
    EXPECT_EQ(purchasing::izpisVracilaDobaviteljuVele(o).copies, 7);
    // The preview is the print's, not titled as the options window.
    EXPECT_EQ(purchasing::izpisVracilaDobaviteljuVele(o).title, QStringLiteral("Vračilo dobavitelju"));
    // A count of 0 is raised to 1, so the print cannot end up with no copy.
    values.insert(purchasing::returnprint::kCopies, 0);
    EXPECT_EQ(ReturnPrintOptions::from(values).copies, 1);
    const OptionWindowDeclaration d = purchasing::oknoIzpisVracilaOptions();
    const auto copies = std::find_if(d.fields.begin(), d.fields.end(),
                                     [](const OptionField& f) { return f.key == purchasing::returnprint::kCopies; });
    // Must stop the test when the field is not found, because the iterator is dereferenced just
    // below.
    ASSERT_NE(copies, d.fields.end());
    EXPECT_EQ(copies->opening, OptionOpening::Initial);
    EXPECT_EQ(copies->initial.toInt(), 2);
}

TEST_F(ReturnPrintTest, ThePdfReadsBackWithItsLetters)
{
    ReportProcedure pdf = purchasing::izpisVracilaDobaviteljuVele(options());
    pdf.destination = ReportDestination::PdfFile;
    pdf.pdfFile = folder_.file(QStringLiteral("vracilo.pdf"));
    std::optional<Response> response;
    QPointer<ReportRun> run = runReport(context_, {}, pdf, [&response](Response r) { response = r; });
    // Waits for the answer and also for the run to be gone: the callback holds a reference to the
    // local response, and the QPointer turns null when the run is deleted.
    ASSERT_TRUE(reporttest::waitFor([&] { return response.has_value() && run.isNull(); }));
    const QStringList text = reporttest::pdfPages(pdf.pdfFile);
    // Stops here on an empty result, since text[0] is read next.
    ASSERT_EQ(text.size(), 1);
    // Č, Š and Ž lie outside Latin-1, so they read back properly only if the PDF's font and its
    // text mapping carry them.
    EXPECT_TRUE(text[0].contains(QStringLiteral("Čebelar Šinkovec Žiga d.o.o.")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("Škatla")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("-9,00")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("1 od 1")));
}

}  // namespace test_returnprint
