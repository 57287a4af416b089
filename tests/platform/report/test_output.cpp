// The page model on paper: PDF files read back with pdftotext, print jobs into
// files, and the pixels of a painted page.

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>

#include "platform/report/render.h"
#include "platform/report/writer.h"
#include "reportfixture.h"
#include "support/testsupport.h"

namespace test_output {

using namespace platform;
using namespace platform::report;

// These letters go into the page header and are searched for again in the text read back from the
// PDF, so one constant serves both sides. Letters such as Č, Ć and Đ lie outside Latin-1, and one
// lost on the way to the file fails the test.
const QString kLetters = QStringLiteral("ČŠŽčšž Ćć Đđ");

// Three pages of ten rows each: "Vrstica n čšž" with the page-number marker above.
PageModel threePages()
{
    // Both detail fields capture n by reference and read it when a row prints. It is declared
    // before the layout and the writer so that it outlives them, and the print loop must count
    // with this very variable, not one of its own.
    int n = 0;
    ReportLayout l;
    // The header takes 10 mm and ten rows of 5 mm take 50, so 60 of the 80 mm are used and the
    // default margins have to keep an eleventh row off. A change of paper or band heights moves
    // the page count the tests build on.
    l.page.paper = QSizeF(148, 80);
    l.pageHeader = band("Glava", 10, {text(0, 0, 60, 5, "Šifrant " + kLetters), text(90, 0, 14, 5, "Stran:"),
                                      pageNumber(104, 0, 30, 5)});
    l.details = {band("Vrstica", 5, {field(0, 0, 60, 5, [&n] { return QStringLiteral("Vrstica %1 čšž").arg(n); }),
                                     field(80, 0, 40, 5, [&n] { return Decimal::fromScaled(n * 125, 2); }, "@n12`2")
                                         .right()})};
    ReportWriter writer(l);
    for (n = 1; n <= 30; ++n)
        writer.print(u"Vrstica");
    writer.finish();
    PageModel pages = writer.takePages();
    // The total in "1 od 3" is known once all pages exist, so the markers are filled in after
    // finish().
    pages.renumber();
    return pages;
}

// Counts pixels with a grey value under 128. QRect's bottom() and right() are the last row and
// column inside, hence the <= in both loops. The area must lie within the image, because
// QImage::pixel() needs valid coordinates.
int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
        }
    }
    return dark;
}

TEST(ReportOutput, PdfHoldsEveryPageWithCentralEuropeanLetters)
{
    const PageModel pages = threePages();
    ASSERT_EQ(pages.pageCount(), 3);
    testsupport::TempFolder folder;
    const QString file = folder.file("izpis.pdf");
    QString error;
    ASSERT_TRUE(writePdf(pages, file, "IzpisTest", &error)) << error.toStdString();

    const QStringList text = reporttest::pdfPages(file);
    // The checks below index the list up to text[2], so a wrong page count has to end the test
    // here.
    ASSERT_EQ(text.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        const QString& t = text[page - 1];
        EXPECT_TRUE(t.contains("Šifrant " + kLetters)) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("%1 od 3").arg(page))) << t.toStdString();
        EXPECT_FALSE(t.contains("StevilkaStrani"));
    }
    EXPECT_TRUE(text[0].contains("Vrstica 1 čšž"));
    EXPECT_TRUE(text[2].contains("Vrstica 30 čšž"));
    // Row 30 has the amount 30 * 125 = 3750 with two decimals, printed with a decimal comma.
    EXPECT_TRUE(text[2].contains("37,50"));
}

TEST(ReportOutput, PdfIntoAnUnwritablePlaceFails)
{
    QString error;
    EXPECT_FALSE(writePdf(threePages(), "/nonexistent-folder/izpis.pdf", {}, &error));
    EXPECT_EQ(error, QStringLiteral("Datoteke /nonexistent-folder/izpis.pdf ni mogoče zapisati"));
}

// The reasons reach the user as they are ("Please note..."): in Slovenian, and the
// check before a print gives the reason the print would.
TEST(ReportOutput, AMissingPrinterIsToldInSlovenianBeforeAndWhenPrinting)
{
    PrintJob job;
    job.title = "IzpisTest";
    job.printerName = QStringLiteral("Pritličje-HP");
    QString before;
    QString printing;
    EXPECT_FALSE(printerReady(job, &before));
    EXPECT_FALSE(printPages(threePages(), job, &printing));
    EXPECT_EQ(printing, QStringLiteral("Tiskalnik Pritličje-HP ni na voljo"));
    // Both calls get the same job, so a different wording in the check before printing would show
    // here.
    EXPECT_EQ(before, printing);

    testsupport::TempFolder folder;
    job.outputFile = folder.file("v-datoteko.pdf");  // a file needs no printer
    EXPECT_TRUE(printerReady(job));
}

TEST(ReportOutput, PrintJobsMakeTheirCopiesAndPageRanges)
{
    struct Case {
        int copies, from, to;
        QStringList expected;  // page numbers printed, in order
    };
    // A range of 0 to 0 means all pages, and an end past the last page stops at the last one: 3 to
    // 9 prints page 3. Copies come as whole sets, 1 2 3 1 2 3, not page by page.
    const std::vector<Case> cases = {
        {1, 0, 0, {"1 od 3", "2 od 3", "3 od 3"}},
        {2, 0, 0, {"1 od 3", "2 od 3", "3 od 3", "1 od 3", "2 od 3", "3 od 3"}},
        {1, 2, 3, {"2 od 3", "3 od 3"}},
        {2, 3, 9, {"3 od 3", "3 od 3"}},
    };
    const PageModel pages = threePages();
    testsupport::TempFolder folder;
    for (const Case& c : cases) {
        PrintJob job;
        job.title = "IzpisTest";
        job.copies = c.copies;
        job.fromPage = c.from;
        job.toPage = c.to;
        job.outputFile = folder.file(QStringLiteral("tisk-%1-%2-%3.pdf").arg(c.copies).arg(c.from).arg(c.to));
        QString error;
        ASSERT_TRUE(printPages(pages, job, &error)) << error.toStdString();
        QStringList printed;
        for (const QString& page : reporttest::pdfPages(job.outputFile)) {
            // Finding a page by its number text works because the report has three pages; with
            // eleven, "1 od 11" would also be found inside "11 od 11".
            for (const char* number : {"1 od 3", "2 od 3", "3 od 3"}) {
                if (page.contains(number))
                    printed << number;
            }
        }
        EXPECT_EQ(printed, c.expected) << c.copies << " " << c.from << "-" << c.to;
    }
}

TEST(ReportOutput, NothingToPrintIsAnError)
{
    QString error;
    PrintJob job;
    testsupport::TempFolder folder;
    // With an output file set no printer is needed, so the failure can come from the empty model
    // alone.
    job.outputFile = folder.file("prazno.pdf");
    EXPECT_FALSE(printPages(PageModel(), job, &error));
    EXPECT_EQ(error, QStringLiteral("Ničesar ni za tiskanje"));
}

TEST(ReportOutput, PaintedPageShowsTextLinesAndBarcodesInTheirPlaces)
{
    ReportLayout l;
    l.page.paper = QSizeF(100, 60);
    // Without margins the items' millimetres count from the corner of the sheet, which lets the
    // areas below use the same numbers as the layout.
    l.page.margins = QMarginsF(0, 0, 0, 0);
    l.details = {band("V", 60, {text(5, 5, 40, 6, "Čaša"), line(5, 20, 45, 20).withPen(0.5), box(60, 5, 30, 10),
                                barcode(50, 30, 40, 20, BarcodeType::Ean13,
                                        [] { return QStringLiteral("383123456789"); })})};
    ReportWriter writer(l);
    writer.print(u"V");
    writer.finish();

    constexpr double dpi = 254;  // 10 pixels per millimetre
    const QImage image = pageImage(writer.pages(), 1, dpi);
    ASSERT_EQ(image.size(), QSize(1000, 600));
    const auto area = [](double x, double y, double w, double h) {
        return QRect(int(x * 10), int(y * 10), int(w * 10), int(h * 10));
    };
    EXPECT_GT(darkPixels(image, area(5, 5, 40, 6)), 50);       // the text
    // The strip reaches half a millimetre to both sides of the line at y = 20. One full row of the
    // line's 40 mm already gives 400 dark pixels, so the bound leaves room for smoothed edges.
    EXPECT_GT(darkPixels(image, area(5, 19.5, 40, 1)), 300);   // the line, 0.5 mm wide
    EXPECT_EQ(darkPixels(image, area(5, 22, 40, 6)), 0);       // nothing below it
    EXPECT_GT(darkPixels(image, area(60, 5, 30, 1)), 250);     // the box's top edge
    // The area is 2 mm inside the box on all sides, which keeps the box's own edge out of the
    // count.
    EXPECT_EQ(darkPixels(image, area(62, 7, 26, 6)), 0);       // its inside

    // The bar code: many dark bars across the middle of its place, nothing around it.
    const QRect code = area(50, 30, 40, 20);
    EXPECT_GT(darkPixels(image, code), 2000);
    int edges = 0;
    const int middle = code.top() + code.height() / 3;
    // Starts one pixel in, since each pixel is compared with its left neighbour. A change between
    // dark and light counts as one edge.
    for (int x = code.left() + 1; x <= code.right(); ++x) {
        if ((qGray(image.pixel(x, middle)) < 128) != (qGray(image.pixel(x - 1, middle)) < 128))
            ++edges;
    }
    EXPECT_GE(edges, 2 * 30);  // EAN-13: 30 bars, each with two edges
    EXPECT_EQ(darkPixels(image, area(45, 25, 4, 30)), 0);
    EXPECT_EQ(darkPixels(image, area(50, 51, 40, 8)), 0);
}

}  // namespace test_output
