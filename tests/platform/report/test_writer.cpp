// Bands laid into pages: flow and page breaks, groups and their sums, hidden
// detail, page numbers, fixed places, images and bar codes in the page model.

#include <gtest/gtest.h>

#include <QImage>

#include "platform/core/dates.h"
#include "platform/report/writer.h"
#include "support/testsupport.h"

namespace test_writer {

using namespace platform;
using namespace platform::report;

struct Row {
    QString group;
    QString name;
    Decimal amount;
    bool hidden = false;  // printed through the hidden band
};

Decimal dec(const char* text) { return *Decimal::parse(text); }

// A small sheet so that a few rows fill a page: 100 x 80 mm, margins 10 mm, a page
// header of 10 mm and a page footer of 5 mm leave a body of 45 mm (nine 5 mm rows).
struct SmallReport {
    Row row;
    QString closingText = QStringLiteral("Konec izpisa");

    ReportLayout layout()
    {
        ReportLayout l;
        l.page.paper = QSizeF(100, 80);
        l.pageHeader = band("Glava", 10, {text(0, 0, 40, 5, "Seznam članov"), text(50, 0, 10, 5, "Stran:"),
                                          pageNumber(60, 0, 20, 5)});
        l.pageFooter = band("Noga", 5, {line(0, 1, 80, 1), total(50, 1, 30, 4, [this] { return row.amount; },
                                                                 "@n30`2")
                                                               .right()});
        l.groups = {group("Skupina", [this] { return row.group; })
                        .withHeader(band("Glava skupine", 5, {field(0, 0, 40, 5, [this] { return row.group; })}))
                        .withFooter(band("Vsota skupine", 5,
                                         {lastValue(0, 0, 30, 5, [this] { return row.group; }),
                                          count(30, 0, 10, 5, "@n3"),
                                          total(50, 0, 30, 5, [this] { return row.amount; }, "@n30`2").right()}))};
        l.details = {band("Vrstica", 5,
                          {field(0, 0, 40, 5, [this] { return row.name; }),
                           field(50, 0, 30, 5, [this] { return row.amount; }, "@n30`2").right()}),
                     band("Skrito", 5, {field(0, 0, 40, 5, [this] { return row.name; })}).asHidden()};
        l.closing = {band("Zaključek", 5, {text(0, 0, 30, 5, closingText),
                                            total(50, 0, 30, 5, [this] { return row.amount; }, "@n30`2")
                                                .right()
                                                .resetOn(TotalReset::Never)})};
        return l;
    }

    PageModel run(const std::vector<Row>& rows)
    {
        ReportWriter writer(layout());
        for (const Row& r : rows) {
            row = r;
            writer.print(r.hidden ? u"Skrito" : u"Vrstica");
        }
        writer.finish();
        PageModel pages = writer.takePages();
        pages.renumber();
        return pages;
    }
};

// The text printed in the band at `top` on a page, from column x.
QString textAt(const PageModel& model, int page, double x, double top)
{
    for (const PageText& t : model.page(page).texts) {
        if (qFuzzyCompare(t.place.left() + 1, x + 1) && qFuzzyCompare(t.place.top() + 1, top + 1))
            return t.text.trimmed();
    }
    return QStringLiteral("<none>");
}

TEST(ReportWriter, GroupsSumsPageBreaksAndPageNumbers)
{
    // Group A: 6 rows, group B: 2 rows. Page 1: header A (y 20), six rows (25..50),
    // footer A (55), header B (60); page 2: B's two rows, footer B, closing band.
    std::vector<Row> rows;
    for (int i = 1; i <= 6; ++i)
        rows.push_back({"A", QStringLiteral("Član %1").arg(i), dec("1000000000000000.10")});
    rows.push_back({"B", "Žiga", dec("0.25")});
    rows.push_back({"B", "Čop", dec("-0.05")});

    SmallReport report;
    const PageModel pages = report.run(rows);
    ASSERT_EQ(pages.pageCount(), 2);

    EXPECT_EQ(textAt(pages, 1, 70, 10), "1 od 2");
    EXPECT_EQ(textAt(pages, 2, 70, 10), "2 od 2");
    EXPECT_EQ(textAt(pages, 1, 10, 20), "A");        // group header
    EXPECT_EQ(textAt(pages, 1, 10, 25), "Član 1");   // first row right below it
    EXPECT_EQ(textAt(pages, 1, 10, 50), "Član 6");
    // Footer of A: the group's own value (not the next record's), its count and sum,
    // exact to the cent over 16 integer digits.
    EXPECT_EQ(textAt(pages, 1, 10, 55), "A");
    EXPECT_EQ(textAt(pages, 1, 40, 55), "6");
    EXPECT_EQ(textAt(pages, 1, 60, 55), "6.000.000.000.000.000,60");
    EXPECT_EQ(textAt(pages, 1, 10, 60), "B");        // header B still fits on page 1
    EXPECT_EQ(textAt(pages, 2, 10, 20), "Žiga");     // the row that did not fit starts page 2
    EXPECT_EQ(textAt(pages, 2, 60, 30), "0,20");     // sum of group B only
    EXPECT_EQ(textAt(pages, 2, 10, 35), "Konec izpisa");
    EXPECT_EQ(textAt(pages, 2, 60, 35), "6.000.000.000.000.000,80");
    // Page footers: the sum of the rows on each page (page totals start again).
    EXPECT_EQ(textAt(pages, 1, 60, 66), "6.000.000.000.000.000,60");
    EXPECT_EQ(textAt(pages, 2, 60, 66), "0,20");
    ASSERT_EQ(pages.page(1).lines.size(), 1u);
    EXPECT_EQ(pages.page(1).lines[0].from, QPointF(10, 66));
}

TEST(ReportWriter, HiddenDetailFeedsSumsAndBreaksButPrintsNothing)
{
    SmallReport report;
    const PageModel pages = report.run({{"A", "Viden", dec("1.50")},
                                        {"A", "Skrit", dec("2.25"), true},
                                        {"B", "Skrit B", dec("4"), true}});
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList texts = pages.textsOf(1);
    EXPECT_TRUE(texts.contains("Viden"));
    EXPECT_FALSE(texts.contains("Skrit"));
    EXPECT_FALSE(texts.contains("Skrit B"));
    // Group A counts and sums both rows; B's header and footer print for its hidden row.
    EXPECT_EQ(textAt(pages, 1, 40, 30), "2");
    EXPECT_EQ(textAt(pages, 1, 60, 30), "3,75");
    EXPECT_EQ(textAt(pages, 1, 10, 35), "B");
    EXPECT_EQ(textAt(pages, 1, 60, 40), "4,00");
    EXPECT_EQ(textAt(pages, 1, 60, 45), "7,75");
}

TEST(ReportWriter, ReportWithoutRecordsHasNoPages)
{
    SmallReport report;
    EXPECT_TRUE(report.run({}).isEmpty());

    // Only hidden rows: the sums print, so there is a page.
    EXPECT_EQ(report.run({{"A", "x", dec("1"), true}}).pageCount(), 1);
}

TEST(ReportWriter, PageBreaksOnRequestAndCountsFinishedPages)
{
    Row row;
    ReportLayout l;
    l.page.paper = QSizeF(100, 80);
    l.details = {band("Vrstica", 5, {field(0, 0, 40, 5, [&row] { return row.name; })}),
                 band("Naslov", 10, {field(0, 0, 40, 5, [&row] { return row.name; })}).newPageBefore(),
                 band("Konec", 5, {text(0, 0, 40, 5, "konec strani")}).newPageAfter()};
    ReportWriter writer(l);
    const auto print = [&](const char* band, const char* name) {
        row.name = QString::fromUtf8(name);
        EXPECT_TRUE(writer.print(QString::fromUtf8(band)));
    };
    print("Naslov", "prvi");  // at the top of the first page: no empty page before it
    print("Vrstica", "a");
    EXPECT_EQ(writer.finishedPages(), 0);
    print("Naslov", "drugi");  // page 2
    EXPECT_EQ(writer.finishedPages(), 1);
    print("Konec", "");
    writer.newPage();          // asked twice: still one new page
    print("Vrstica", "b");     // page 3
    writer.newPage();
    writer.newPage();
    print("Naslov", "c");      // page 4, and no empty page before it
    EXPECT_FALSE(writer.print(u"Ni takega"));
    writer.finish();
    EXPECT_FALSE(writer.print(u"Vrstica"));
    EXPECT_EQ(writer.finishedPages(), 4);

    const PageModel& pages = writer.pages();
    ASSERT_EQ(pages.pageCount(), 4);
    EXPECT_EQ(pages.textsOf(1), (QStringList{"prvi", "a"}));
    EXPECT_EQ(pages.textsOf(2), (QStringList{"drugi", "konec strani"}));
    EXPECT_EQ(pages.textsOf(3), (QStringList{"b"}));
    EXPECT_EQ(pages.textsOf(4), (QStringList{"c"}));
    EXPECT_EQ(pages.find("drugi")->place, QRectF(10, 10, 40, 5));
}

TEST(ReportWriter, FixedPlacesOfAFormInMillimetres)
{
    // An address for a window envelope: the body at 10/53 mm, header and footer bands
    // at their own places, lines at fixed offsets within the detail band.
    ReportLayout l;
    l.page = PageSetup::a4();
    l.page.header = QPointF(10, 25);
    l.page.body = QRectF(10, 53, 165, 172);
    l.page.footer = QPointF(10, 225);
    l.pageHeader = band("Glava", 28, {text(0, 0, 50, 6, "glava")});
    l.pageFooter = band("Noga", 25, {text(0, 0, 50, 6, "noga")});
    l.details = {band("Naslov", 30, {text(16, 2, 100, 6, "Podjetje d.o.o."), text(16, 7, 100, 6, "Cesta 1"),
                                     text(16, 12, 96, 6, ""), text(4, 18, 100, 6, "  Ljubljana")})};
    ReportWriter writer(l);
    writer.print(u"Naslov");
    writer.finish();
    const PageModel& pages = writer.pages();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(pages.paper(), QSizeF(210, 297));
    const std::vector<PlacedText> texts = pages.texts();
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].place, QRectF(10, 25, 50, 6));
    EXPECT_EQ(texts[1].place, QRectF(26, 55, 100, 6));
    EXPECT_EQ(texts[2].place, QRectF(26, 60, 100, 6));
    EXPECT_EQ(texts[3].place, QRectF(26, 65, 96, 6));
    EXPECT_EQ(texts[4].place, QRectF(14, 71, 100, 6));
    EXPECT_EQ(texts[4].text, "  Ljubljana");  // leading blanks are part of the value
    EXPECT_EQ(texts[5].place, QRectF(10, 225, 50, 6));
}

TEST(ReportWriter, PicturesAlignmentFontsAndShownWhen)
{
    struct Case {
        data::Value value;
        QString picture;
        QString expected;
    };
    const std::vector<Case> cases = {
        {dec("1234.5"), "@n12`2", "    1.234,50"},  // a number keeps the picture's width
        {dec("0"), "@n12`2B", ""},
        {std::int64_t(12345678), "@n09", "012345678"},
        {std::int64_t(dayFromCivil(2024, 3, 5)), "@D06.B", "05.03.2024"},
        {std::int64_t(0), "@D06.B", ""},
        {QStringLiteral("čokoláda    "), "", "čokoláda"},
        {QStringLiteral("dolgo besedilo"), "@s5", "dolgo"},
        {data::Value(), "", ""},
    };
    for (const Case& c : cases) {
        ReportLayout l;
        l.font = {.points = 10};
        const ReportFont bold{.points = 12, .bold = true};
        l.details = {band("V", 5, {field(0, 0, 40, 5, [&c] { return c.value; }, c.picture).right().inFont(bold),
                                   text(50, 0, 10, 5, "skrit").when([] { return false; }),
                                   text(60, 0, 10, 5, "navaden")})};
        ReportWriter writer(l);
        writer.print(u"V");
        writer.finish();
        const PageModel& pages = writer.pages();
        const std::vector<PageText>& texts = pages.page(1).texts;
        ASSERT_EQ(texts.size(), 2u) << c.picture.toStdString();
        EXPECT_EQ(texts[0].text, c.expected) << c.picture.toStdString();
        EXPECT_EQ(texts[0].alignment, Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_EQ(pages.fonts()[texts[0].font], bold);
        EXPECT_EQ(pages.fonts()[texts[1].font], l.font);
    }
}

TEST(ReportWriter, ImagesFromFilesKeepTheirProportions)
{
    testsupport::TempFolder folder;
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder.file("logo.png")));

    QString signature = folder.file("podpis.png");
    ReportLayout l;
    l.details = {band("V", 40, {image(0, 0, 40, 40, folder.file("logo.png")),
                                image(50, 0, 40, 40, [&signature] { return signature; })})};
    ReportWriter writer(l);
    writer.print(u"V");             // the signature file is missing: nothing printed
    ASSERT_TRUE(logo.save(signature));
    writer.print(u"V");             // a name read once stays what it was when first read
    signature = folder.file("logo.png");
    writer.print(u"V");
    writer.finish();

    const Page& page = writer.pages().page(1);
    ASSERT_EQ(page.images.size(), 4u);
    EXPECT_EQ(page.images[0].place, QRectF(10, 20, 40, 20));  // 2:1 into 40 x 40, centred
    EXPECT_EQ(page.images[0].image.size(), QSize(200, 100));
    EXPECT_EQ(page.images[1].file, folder.file("logo.png"));
    EXPECT_EQ(page.images[3].place, QRectF(60, 100, 40, 20));
}

TEST(ReportWriter, BarcodesAreBarsWithinTheirPlace)
{
    struct Case {
        BarcodeType type;
        QString data;
        bool valid;
        QString digits;  // the human-readable text, joined
    };
    const std::vector<Case> cases = {
        {BarcodeType::Ean13, "383123456789", true, "3831234567895"},  // check digit added
        {BarcodeType::Ean13, "3831234567895", true, "3831234567895"},
        {BarcodeType::Ean13, "3831234567892", false, ""},  // wrong check digit
        {BarcodeType::Ean13, "38312345A7892", false, ""},
        {BarcodeType::Code39, "ART-0042", true, "*ART-0042*"},
        {BarcodeType::Code39, "šifra", false, ""},
    };
    for (const Case& c : cases) {
        ReportLayout l;
        l.details = {band("V", 30, {barcode(20, 5, 50, 20, c.type, [&c] { return c.data; })})};
        ReportWriter writer(l);
        writer.print(u"V");
        writer.finish();
        const std::vector<PageBarcode>& codes = writer.pages().page(1).barcodes;
        ASSERT_EQ(codes.size(), 1u);
        const PageBarcode& code = codes[0];
        EXPECT_EQ(code.place, QRectF(30, 15, 50, 20));
        EXPECT_EQ(code.error.isEmpty(), c.valid) << c.data.toStdString() << " " << code.error.toStdString();
        EXPECT_EQ(!code.bars.empty(), c.valid) << c.data.toStdString();
        QString digits;
        for (const auto& t : code.texts)
            digits += t.text;
        EXPECT_EQ(digits.remove(' ').remove('>').remove('<'), c.digits) << c.data.toStdString();
        for (const QRectF& bar : code.bars)
            EXPECT_TRUE(code.place.adjusted(-0.01, -0.01, 0.01, 0.01).contains(bar)) << c.data.toStdString();
    }
}

TEST(ReportWriter, ABarcodeWithAModuleWidthKeepsItsProportionsWithinItsPlace)
{
    const struct {
        QString data;
        Qt::Alignment alignment;
        double module;
        double left;   // mm from the place's left edge, -1: any
        bool narrower;
    } cases[] = {
        {"12", Qt::AlignLeft, 0.3, 0, true},
        {"12", Qt::AlignRight, 0.3, -1, true},
        {"12", Qt::AlignHCenter, 0.3, -1, true},
        {"ART-0042-LONG-CODE", Qt::AlignHCenter, 0.3, 0, false},  // too wide: stretched into the place
        {"12", Qt::AlignLeft, 0, 0, false},                        // no module width: fills the place
    };
    for (const auto& c : cases) {
        ReportLayout l;
        l.page.margins = QMarginsF(0, 0, 0, 0);
        l.details = {band("V", 30, {barcode(20, 5, 50, 20, BarcodeType::Code39, [&c] { return c.data; })
                                        .withModule(c.module)
                                        .aligned(c.alignment)})};
        ReportWriter writer(l);
        writer.print(u"V");
        writer.finish();
        const PageBarcode& code = writer.pages().page(1).barcodes.at(0);
        const QRectF place(20, 5, 50, 20);
        SCOPED_TRACE(c.data.toStdString());
        EXPECT_TRUE(place.adjusted(-0.01, -0.01, 0.01, 0.01).contains(code.place));
        EXPECT_EQ(code.place.width() < 50 - 0.01, c.narrower);
        if (c.left >= 0) {
            EXPECT_NEAR(code.place.left() - place.left(), c.left, 0.01);
        }
        if (c.narrower && c.alignment == Qt::AlignRight) {
            EXPECT_NEAR(code.place.right(), place.right(), 0.01);
        }
        if (c.narrower && c.alignment == Qt::AlignHCenter) {
            EXPECT_NEAR(code.place.center().x(), place.center().x(), 0.01);
        }
        double narrowest = 50;
        for (const QRectF& bar : code.bars) {
            EXPECT_TRUE(code.place.adjusted(-0.01, -0.01, 0.01, 0.01).contains(bar));
            narrowest = std::min(narrowest, bar.width());
        }
        if (c.narrower) {
            EXPECT_NEAR(narrowest, c.module, 0.01);
        }
    }
}

}  // namespace test_writer
