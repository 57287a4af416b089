// The FIFO card's prints over a card: the summary's layers holding stock and shortfalls,
// the analytic layers with their write-offs, the period (blank end open), the heading
// and "n od m", and the empty notice.

#include <QProcess>
#include <QTemporaryDir>

#include "platform/data/fileaccess.h"
#include "platform/report/render.h"
#include "products/catalogreporttest.h"
#include "stock/fifocard.h"
#include "stock/fiforeport.h"

namespace fiforeporttest {

using namespace productstest;
using namespace stock;

platform::DayNumber day(int d)
{
    return platform::dayFromCivil(2026, 3, d);
}

class FifoReportTest : public CatalogReportTest {
protected:
    FifoReportTest()
    {
        addCatalogue();
        // One product's card in warehouse 1: a used-up layer and its write-off, a layer
        // holding stock, a shortfall; another product's layer dated in April.
        row("AB-77", day(1), "2", "10", "10", "0", "0", kLayerUsedUp);
        row("AB-77", day(1), "2", "10", "0", "10", "20", kWriteOff);
        row("AB-77", day(5), "3.1234", "5", "1", "4", "12.49", kLayerHolding);
        row("AB-77", day(6), "0", "0", "2", "-2", "0", kShortfall);
        row("abc1", platform::dayFromCivil(2026, 4, 2), "8", "1", "0", "1", "8", kLayerHolding);
    }

    void row(const char* ean, platform::DayNumber date, const char* price, const char* received, const char* taken,
             const char* left, const char* value, int status)
    {
        platform::data::FileAccess& f = *context_.data().file(u"FifoTmp");
        ASSERT_EQ(f.open(), platform::data::Status::Ok);
        auto& r = f.record();
        r.clear();
        r.setInteger(u"ENOTA", 1);
        r.setText(u"EAN", QString::fromUtf8(ean));
        r.setDay(u"DATUM", date);
        r.setDecimal(u"CENAPREJEM", *Decimal::parse(price));
        r.setDecimal(u"KOLICINAPREJEM", *Decimal::parse(received));
        r.setDecimal(u"KOLICINAIZDAJA", *Decimal::parse(taken));
        r.setDecimal(u"ZALOGA", *Decimal::parse(left));
        r.setDecimal(u"VREDNOSTZALOGE", *Decimal::parse(value));
        r.setInteger(u"STATUSRAZKNJIZBE", status);
        ASSERT_EQ(f.add(), platform::data::Status::Ok);
        (void)f.close();
    }

    FifoPrint print(platform::DayNumber from, platform::DayNumber to) const
    {
        return {1, QStringLiteral(" Zaloga po FIFO metodi ČŠŽ "), from, to};
    }
};

TEST_F(FifoReportTest, SummaryPrintsTheLayersHoldingStockAndTheShortfalls)
{
    ASSERT_TRUE(runReport(izpisFIFOZbirno(print(0, 0))));
    EXPECT_EQ(lineOf("12,49"), (Texts{"AB-77", "Barva bela", "15,62", "4,000", "12,49"}));
    EXPECT_EQ(lineOf("-2,000"), (Texts{"AB-77", "Barva bela", "0,00", "-2,000", "0,00"}));
    const Texts other = lineOf("abc1");  // its name as the catalogue holds it
    ASSERT_EQ(other.size(), 5);
    EXPECT_TRUE(other[1].startsWith("Kladivo"));
    EXPECT_EQ(other.mid(2), (Texts{"8,00", "1,000", "8,00"}));
    EXPECT_FALSE(presented_.find(QStringLiteral("20,00")));  // the used-up layer's write-off
    const Texts all = printed();
    EXPECT_TRUE(all.contains("Zaloga po FIFO metodi ČŠŽ"));
    EXPECT_TRUE(all.contains("Glavno skladišče"));
    EXPECT_TRUE(all.contains("1 od 1"));
}

TEST_F(FifoReportTest, AnalyticPrintsLayersWithTheirWriteOffsInThePeriod)
{
    ASSERT_TRUE(runReport(izpisFIFOAnaliticno(print(day(1), day(31)))));
    // The used-up layer, its write-off at the layer's price, the layer holding stock, the shortfall.
    EXPECT_EQ(lineOf("20,00"), (Texts{"AB-77", "Barva bela", "20,00", "", "0,00"}));
    EXPECT_EQ(lineOf("10,000"), (Texts{"2,00", "10,000", "20,00"}));
    EXPECT_EQ(lineOf("12,49"), (Texts{"AB-77", "Barva bela", "15,62", "4,000", "12,49"}));
    EXPECT_EQ(lineOf("-2,000"), (Texts{"AB-77", "Barva bela", "", "-2,000", "0,00"}));
    EXPECT_FALSE(presented_.find(QStringLiteral("abc1")));  // April is outside
}

TEST_F(FifoReportTest, ABlankEndIsOpenAndAnEmptyPeriodGivesTheNotice)
{
    ASSERT_TRUE(runReport(izpisFIFOZbirno(print(platform::dayFromCivil(2026, 4, 1), 0))));
    EXPECT_TRUE(presented_.find(QStringLiteral("abc1")));
    EXPECT_FALSE(presented_.find(QStringLiteral("AB-77")));
    ASSERT_TRUE(runReport(izpisFIFOZbirno(print(platform::dayFromCivil(2027, 1, 1), 0))));
    EXPECT_EQ(notice().second, kEmptyNotice);
}

// Each preview (and the PDF it proposes) is titled as its print, not as another report.
TEST_F(FifoReportTest, EachPreviewIsTitledAsItsPrint)
{
    for (const auto& [report, name] :
         {std::pair{&izpisFIFOZbirno, kIzpisFIFOZbirno}, std::pair{&izpisFIFOAnaliticno, kIzpisFIFOAnaliticno}}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(report(print(day(1), 0)).title, QStringLiteral("Zaloga po FIFO metodi ČŠŽ"));
        EXPECT_EQ(report({1, QStringLiteral("  "), 0, 0}).title, name);
    }
}

TEST_F(FifoReportTest, BothPrintsReadBackFromTheirPdf)
{
    const struct {
        const char* name;
        ReportProcedure (*report)(const FifoPrint&);
        Texts lines;  // lines of the text the PDF holds, blanks squeezed
    } cases[] = {
        {"summary", &izpisFIFOZbirno, {"AB-77 Barva bela 15,62 4,000 12,49", "AB-77 Barva bela 0,00 -2,000 0,00"}},
        {"analytic",
         &izpisFIFOAnaliticno,
         {"AB-77 Barva bela 20,00 0,00", "2,00 10,000 20,00", "AB-77 Barva bela 15,62 4,000 12,49"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(runReport(c.report(print(day(1), 0)))) << c.name;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fifo.pdf"));
        ASSERT_TRUE(platform::report::writePdf(presented_, pdf)) << c.name;
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(reader.waitForFinished()) << c.name;
        Texts lines;
        for (const QString& l : QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n'))
            lines << l.simplified();
        const QString all = lines.join(u'\n');
        for (const QString& l : c.lines)
            EXPECT_TRUE(lines.contains(l)) << c.name << ": " << l.toStdString() << "\n" << all.toStdString();
        for (const char* t : {"Zaloga po FIFO metodi ČŠŽ", "Glavno skladišče", "1 od 1"})
            EXPECT_TRUE(all.contains(QString::fromUtf8(t))) << c.name << ": " << t;
    }
}

}  // namespace fiforeporttest
