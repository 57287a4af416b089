// The general invoice layout: its column headings and a line's figures fit their
// columns in both orders of the line's first columns (a printer cuts what does not).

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

}  // namespace test_invoicelayout
