// Spooled pages (the way to a printer or a PDF file) against pages kept in memory
// (the preview): the same report gives the same pages, page numbers "n od m"
// included, and the same PDF.

#include <gtest/gtest.h>

#include <QImage>

#include "platform/report/render.h"
#include "platform/report/writer.h"
#include "reportfixture.h"
#include "support/testsupport.h"

namespace test_pagespool {

using namespace platform;
using namespace platform::report;

// A report with every kind of item: page header with both page-number markers, group
// header and footer with totals, detail rows with texts in two fonts, a line, boxes,
// a picture and two kinds of bar code, closing totals. 60 rows on 100 x 120 mm
// sheets fill several pages.
struct EveryItemReport {
    explicit EveryItemReport(QString logo) : logo(std::move(logo)) {}

    QString logo;
    // The number of the current row. The layout's lambdas read it through this object while a
    // writer prints, so the object must stay where it is until the run ends.
    int n = 0;

    ReportLayout layout()
    {
        ReportLayout l;
        l.page.paper = QSizeF(100, 120);
        l.pageHeader = band("Glava", 16, {text(0, 0, 50, 5, "Šifrant čšž ČŠŽ"), text(50, 0, 10, 5, "Stran:"),
                                          pageNumber(60, 0, 20, 5), plainPageNumber(60, 5, 20, 5),
                                          image(0, 6, 20, 8, logo), line(0, 15, 80, 15).withPen(0.5)});
        l.pageFooter = band("Noga", 6, {box(0, 0, 80, 6), total(40, 1, 40, 4, [this] { return amount(); }, "@n15`2")
                                                              .right()});
        // Integer division makes the group key: rows 1 to 24 give 0, rows 25 to 49 give 1 and rows
        // 50 to 60 give 2. A full run therefore has three groups, of 24, 25 and 11 rows.
        l.groups = {group("Skupina", [this] { return std::int64_t(n / 25); })
                        .withHeader(band("Glava skupine", 5, {field(0, 0, 30, 5, [this] { return std::int64_t(n / 25); },
                                                                    "@n3")
                                                                  .inFont({.points = 11, .bold = true})}))
                        .withFooter(band("Vsota skupine", 6,
                                         {count(0, 0, 10, 5, "@n3"), box(20, 0, 10, 5).asFilled(),
                                          total(40, 0, 40, 5, [this] { return amount(); }, "@n15`2").right()}))};
        // The band names are what run() passes to print(), so a band renamed here has to be
        // renamed there too.
        l.details = {band("Vrstica", 5,
                          {field(0, 0, 30, 5, [this] { return QStringLiteral("Vrstica %1 žlica").arg(n); }),
                           field(40, 0, 40, 5, [this] { return amount(); }, "@n12`2").right()}),
                     band("Koda", 12,
                          {barcode(0, 0, 35, 10, BarcodeType::Code39, [this] { return QStringLiteral("A-%1").arg(n); }),
                           barcode(40, 0, 35, 10, BarcodeType::Ean13, [] { return QStringLiteral("383123456789"); })})};
        l.closing = {band("Skupaj", 6, {text(0, 0, 20, 5, "Skupaj:"),
                                         total(40, 0, 40, 5, [this] { return amount(); }, "@n15`2").right()})};
        return l;
    }

    // Gives negative and positive amounts, so the totals add both: row 1 is 1234 - 5000 = -3766,
    // that is -37.66, and row 5 is 6170 - 5000 = 1170, that is 11.70.
    Decimal amount() const { return Decimal::fromScaled(std::int64_t(n) * 1234 - 5000, 2); }

    // Builds a fresh layout and writer and starts n again at 1, so two runs with the same number
    // of rows differ in their storage alone. Every tenth row prints the bar code band instead of
    // the plain one.
    PageModel run(PageStorage storage, int rows = 60)
    {
        ReportWriter writer(layout(), storage);
        for (n = 1; n <= rows; ++n)
            writer.print(n % 10 == 0 ? u"Koda" : u"Vrstica");
        writer.finish();
        PageModel pages = writer.takePages();
        // As a report run renumbers its pages.
        pages.renumber();
        // A second pass for the plain marker: with the empty second argument the number stands
        // without a total, "1" beside "1 od m".
        pages.renumber(QStringLiteral("PageNumber##"), {});
        return pages;
    }
};

class PageSpoolTest : public ::testing::Test {
protected:
    PageSpoolTest()
    {
        QImage picture(40, 16, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // An ASSERT cannot stand in a constructor, since it returns from the function with a
        // value. The file is written after report_ was built, which is early enough because
        // report_ keeps just the path until a run.
        EXPECT_TRUE(picture.save(folder_.file("logo.png")));
    }

    testsupport::TempFolder folder_;
    // Must stay below folder_: members are built in the order of declaration, and this one asks
    // folder_ for the path.
    EveryItemReport report_{folder_.file("logo.png")};
};

TEST_F(PageSpoolTest, SpooledPagesAreTheKeptPagesWithTheirPageNumbers)
{
    const PageModel kept = report_.run(PageStorage::Kept);
    const PageModel spooled = report_.run(PageStorage::Spooled);
    EXPECT_FALSE(kept.isSpooled());
    ASSERT_TRUE(spooled.isSpooled());
    // The reading order below goes back to page 2, and several pages are needed for going
    // backwards to mean anything.
    ASSERT_GE(kept.pageCount(), 4);
    ASSERT_EQ(spooled.pageCount(), kept.pageCount());
    EXPECT_EQ(spooled.fonts(), kept.fonts());
    EXPECT_EQ(spooled.paper(), kept.paper());

    const int pages = kept.pageCount();
    // One arg() fills both places of %1, so with 5 pages this is "5 od 5".
    const QString last = QStringLiteral("%1 od %1").arg(pages);
    // Read back in order, backwards, and one page twice: always the same page.
    std::vector<int> order;
    for (int page = 1; page <= pages; ++page)
        order.push_back(page);
    for (int page = pages; page >= 1; --page)
        order.push_back(page);
    order.push_back(2);
    order.push_back(2);
    for (const int page : order) {
        // The reference is used up before the next page is read, so the loop does not depend on
        // how long a spooled page stays valid.
        const Page& s = spooled.page(page);
        EXPECT_TRUE(s == kept.page(page)) << "page " << page;
        EXPECT_EQ(spooled.textsOf(page), kept.textsOf(page)) << "page " << page;
    }
    // The texts follow the order of the header band: the title at 0, then "Stran:", the number
    // with the total and the plain number.
    EXPECT_EQ(spooled.textsOf(1).mid(1, 3), (QStringList{"Stran:", QStringLiteral("1 od %1").arg(pages), "1"}));
    EXPECT_EQ(spooled.textsOf(pages).mid(1, 3), (QStringList{"Stran:", last, QString::number(pages)}));
    EXPECT_EQ(spooled.find(last)->page, pages);
    EXPECT_EQ(spooled.texts().size(), kept.texts().size());

    // Every kind of item went through the spool, the picture's pixels too.
    const Page& first = spooled.page(1);
    ASSERT_EQ(first.images.size(), 1u);
    EXPECT_EQ(first.images[0].image.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_FALSE(first.lines.empty());
    EXPECT_FALSE(first.boxes.empty());
    // Both come from row 10. Page header 16, footer 6, group header 5, nine rows 45 and the bar
    // code band 12 make 84 mm; the 36 mm left of the sheet cannot hold nine more rows, so row 20
    // falls on a later page.
    EXPECT_EQ(first.barcodes.size(), 2u);
}

TEST_F(PageSpoolTest, SpooledPagesMakeTheSamePdf)
{
    const PageModel kept = report_.run(PageStorage::Kept);
    const PageModel spooled = report_.run(PageStorage::Spooled);
    QString error;
    ASSERT_TRUE(writePdf(kept, folder_.file("kept.pdf"), "Izpis", &error)) << error.toStdString();
    ASSERT_TRUE(writePdf(spooled, folder_.file("spooled.pdf"), "Izpis", &error)) << error.toStdString();
    const QStringList keptText = reporttest::pdfPages(folder_.file("kept.pdf"));
    // Also guards keptText.last() below, which needs a list that is not empty.
    ASSERT_EQ(keptText.size(), kept.pageCount());
    EXPECT_EQ(reporttest::pdfPages(folder_.file("spooled.pdf")), keptText);
    EXPECT_TRUE(keptText.last().contains(QStringLiteral("%1 od %1").arg(kept.pageCount())));
    // The painted pages too.
    for (int page = 1; page <= kept.pageCount(); ++page)
        EXPECT_EQ(pageImage(spooled, page, 50), pageImage(kept, page, 50)) << "page " << page;
}

TEST_F(PageSpoolTest, CopiesShareTheSpooledPagesAndAnEmptiedModelHasNone)
{
    PageModel spooled = report_.run(PageStorage::Spooled);
    const PageModel copy = spooled;
    // Running the report again moves its n while the copy is still unread, so finished pages must
    // not depend on the report any more.
    const PageModel kept = report_.run(PageStorage::Kept);
    spooled.clear();
    EXPECT_TRUE(spooled.isEmpty());
    ASSERT_EQ(copy.pageCount(), kept.pageCount());
    for (int page = kept.pageCount(); page >= 1; --page)
        EXPECT_TRUE(copy.page(page) == kept.page(page)) << "page " << page;
}

TEST_F(PageSpoolTest, AReportWithoutRecordsSpoolsNoPages)
{
    // With no rows the print loop is skipped, and finish() must not make a page just for the
    // header or the closing totals. Both renumberings then run on an empty spooled model.
    const PageModel spooled = report_.run(PageStorage::Spooled, 0);
    EXPECT_TRUE(spooled.isEmpty());
    EXPECT_EQ(spooled.pageCount(), 0);
}

}  // namespace test_pagespool
