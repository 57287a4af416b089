// The general invoice layout: its column headings and a line's figures fit their
// columns in both orders of the line's first columns (a printer cuts what does not);
// the remarks and the note lines as long as each variant prints them; the catalogue
// and origin line under every line while either is asked for.

#include <gtest/gtest.h>

#include "invoiceprint/invoicelayout.h"
#include "platform/report/reportfixture.h"

namespace test_invoicelayout {

using invoiceprint::InvoiceDocument;
using invoiceprint::PrintedLine;
using platform::Decimal;

Decimal dec(const char* text)
{
    return *Decimal::parse(text);
}

TEST(InvoiceLayoutTest, ColumnHeadingsAndALinesFiguresFitTheirColumns)
{
    const QStringList headings = {"Poz.",  "Naziv izdelka", "EAN koda",    "Količina",      "EM",       "Cena brez DDV",
                                  "DDV %", "Pop. %",        "Cena s pop.", "Vred.brez DDV", "Znes.pop."};
    for (const bool alphabetical : {false, true}) {
        SCOPED_TRACE(alphabetical ? "alphabetical" : "by position");
        InvoiceDocument doc;
        doc.alphabetical = alphabetical;
        PrintedLine line;
        line.position = 12;
        line.ean = QStringLiteral("3830001234567");
        line.name = QStringLiteral("Vijak");
        line.unitName = QStringLiteral("KOS");
        line.quantity = dec("125.5");
        line.price = dec("1234.5678");
        line.discount = dec("12.5");
        line.rate = line.shownRate = dec("22");
        line.netPrice = dec("1080.25");
        line.values.net = dec("135571.3729");
        line.values.discount = dec("19367.3412");
        doc.lines = {line};
        const platform::report::PageModel pages = invoiceprint::layInvoice(doc, 0, platform::report::PageStorage::Kept);
        ASSERT_GE(pages.pageCount(), 1);
        const QStringList wide = reporttest::textsWiderThanTheirPlace(pages, 1);
        for (const QString& text : wide)
            for (const QString& heading : headings)
                EXPECT_FALSE(text.startsWith(heading + QStringLiteral(" ("))) << text.toStdString();
        for (const char* figure : {"125,500", "1.234,5678", "1.080,25", "135.571,3729", "19.367,3412"})
            for (const QString& text : wide)
                EXPECT_FALSE(text.startsWith(QString::fromUtf8(figure))) << text.toStdString();
    }
}

// The general layout prints the fixed remark, the remarks and the note lines up to 140
// characters; the range print the fixed remark up to 120 and the rest up to 100.
TEST(InvoiceLayoutTest, RemarksAndNoteLinesAreCutAsEachVariantPrintsThem)
{
    const QString longText = QStringLiteral("Opomba ČŠŽ ").repeated(13).left(135);
    const struct {
        invoiceprint::LayoutVariant variant;
        int fixedRemark;
        int remark;
        int note;
    } cases[] = {
        {invoiceprint::LayoutVariant::General, 135, 135, 135},
        {invoiceprint::LayoutVariant::Range, 120, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant == invoiceprint::LayoutVariant::Range ? "range" : "general");
        InvoiceDocument doc;
        doc.variant = c.variant;
        doc.fixedRemark = QStringLiteral("F") + longText.mid(1);
        doc.remarks[0] = QStringLiteral("R") + longText.mid(1);
        doc.noteLines[0] = QStringLiteral("N") + longText.mid(1);
        const platform::report::PageModel pages = invoiceprint::layInvoice(doc, 0, platform::report::PageStorage::Kept);
        ASSERT_GE(pages.pageCount(), 1);
        const QStringList texts = pages.textsOf(1);
        const auto printed = [&texts](QChar first) {
            for (const QString& t : texts)
                if (t.startsWith(first + QStringLiteral("pomba")))
                    return int(t.size());
            return -1;
        };
        EXPECT_EQ(printed(u'F'), c.fixedRemark);
        EXPECT_EQ(printed(u'R'), c.remark);
        EXPECT_EQ(printed(u'N'), c.note);
    }
}

// With the catalogue number or the origin asked for, every line has its second line,
// also a product that has neither; without, none.
TEST(InvoiceLayoutTest, TheCatalogueAndOriginLineFollowsEveryLineWhileAsked)
{
    const auto totalsAt = [](bool asked) {
        InvoiceDocument doc;
        doc.productLines = asked;
        PrintedLine line;
        line.name = QStringLiteral("Vijak");
        doc.lines = {line, line, line};
        doc.lines[1].catalogue = QStringLiteral("KAT-1");
        const platform::report::PageModel pages = invoiceprint::layInvoice(doc, 0, platform::report::PageStorage::Kept);
        for (const platform::report::PageText& t : pages.page(1).texts)
            if (t.text == u"Skupaj brez DDV :")
                return t.place.top();
        return -1.0;
    };
    const double without = totalsAt(false);
    ASSERT_GT(without, 0);
    EXPECT_DOUBLE_EQ(totalsAt(true) - without, 3 * 4.0);  // three lines of 4 mm
}

}  // namespace test_invoicelayout
