/*
 * Writes the marked product turnover rows into a typed Excel sheet, one sheet row per work row.
 * IzvozPrometaExcel hands the marks to the shared export window together with one fixed
 * declaration, which names the workbook, the sheet, its headings and the pass to build. That pass
 * needs the partner file open in its own context by the time it writes rows; it then combines
 * fields stored in the row, prices from ProductRowValues and the partner's name. Headings, widths
 * and the order of the cells in writeRow have to agree column by column.
 */
#include "reports/turnoverexports.h"

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/xlsxsheet.h"
#include "reports/markedrowsexport.h"
#include "reports/productturnover.h"
#include "reports/turnover.h"
#include "shell/reportnames.h"

namespace reports {

using namespace shell::reportnames;

const std::vector<QString>& productExportHeadings()
{
    static const std::vector<QString> headings = {QStringLiteral("TEMPBLAG:DatumDokumenta"),
                                                  QStringLiteral("SFPARTN:Naziv"),
                                                  QStringLiteral("TEMPBLAG:EAN"),
                                                  QStringLiteral("TEMPBLAG:KratekNaziv"),
                                                  QStringLiteral("TEMPBLAG:KolicinaPrejem"),
                                                  QStringLiteral("Loc:NabavnaCena"),
                                                  QStringLiteral("TEMPBLAG:KolicinaIzdaje"),
                                                  QStringLiteral("Loc:ProdajnaVrednost"),
                                                  QStringLiteral("TEMPBLAG:Enota")};
    return headings;
}

namespace {

class ProductExportPass final : public MarkedRowsExportPass {
public:
    using MarkedRowsExportPass::MarkedRowsExportPass;

    ~ProductExportPass() override
    {
        // Set only while the partner file is open, so a pass whose openMore failed or did not run
        // closes nothing here.
        if (partners_)
            (void)partners_->close(Report::Quiet);
    }

    ProductExportPass(const ProductExportPass&) = delete;
    ProductExportPass& operator=(const ProductExportPass&) = delete;

private:
    // An empty text means the partner file is open; otherwise the text of the file error is
    // returned.
    QString openMore(DataContext& own) override
    {
        partners_ = own.file(u"SFPARTN");
        if (partners_->open(Report::Quiet) == Status::Ok)
            return {};
        // The error text is taken while the pointer is still there; dropping the pointer
        // afterwards keeps the destructor from closing a file that did not open.
        const QString error = partners_->lastError().errorText();
        partners_ = nullptr;
        return error;
    }

    QString partnerName(std::int64_t code)
    {
        // A row without a partner code leaves the name blank and costs no read.
        if (code == 0)
            return {};
        Record& p = partners_->record();
        // The buffer may still hold the partner of an earlier row, so it is emptied before the key
        // is set. A code that is not found gives a blank name and the row is still written.
        p.clear();
        p.setInteger(u"SIFRA", code);
        return partners_->fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet) == Status::Ok
                   ? platform::clipped(p.text(u"NAZIV"))
                   : QString();
    }

    void writeRow(platform::report::XlsxSheet& sheet, int row, const Record& r) override
    {
        const QString quantity = QStringLiteral("#,##0.000");
        const QString money = QStringLiteral("#,##0.00");
        const ProductRowValues v = ProductRowValues::of(r);
        int c = 0;
        sheet.date(row, c++, r.day(u"DATUMDOKUMENTA"));
        sheet.text(row, c++, partnerName(codeNumber(r.text(u"PARTNER"))));
        sheet.text(row, c++, platform::clipped(r.text(u"EAN")).trimmed());
        sheet.text(row, c++, platform::clipped(r.text(u"KRATEKNAZIV")));
        // The column is advanced after the test, not inside it: a zero quantity leaves column 4
        // empty and the purchase price still lands in column 5. The issued quantity below works
        // the same way.
        if (const Decimal q = r.decimal(u"KOLICINAPREJEM"); !q.isZero())
            sheet.number(row, c, q, quantity);
        ++c;
        sheet.number(row, c++, v.purchasePrice, money);
        if (const Decimal q = r.decimal(u"KOLICINAIZDAJE"); !q.isZero())
            sheet.number(row, c, q, quantity);
        ++c;
        sheet.number(row, c++, v.salesValue, money);
        sheet.number(row, c++, Decimal(r.integer(u"ENOTA")), QStringLiteral("0"));
    }

    FileAccess* partners_ = nullptr;  // in the pass's own context
};

}  // namespace

const MarkedRowsExport& productExport()
{
    // Built once and returned by reference. The widths pair with the headings by position, nine of
    // each.
    static const MarkedRowsExport which{.fileName = productexport::kFileName,
                                        .noneMarked = productexport::kNoneMarked,
                                        .noneMarkedIcon = platform::MessageIcon::Exclamation,
                                        .start = platform::report::ExportWindow::StartButton::StartsOnly,
                                        .sheet = {.name = QStringLiteral("PROMETS"),
                                                  .headings = productExportHeadings(),
                                                  .widths = {12, 40, 15, 22, 14, 14, 14, 14, 8},
                                                  .orderKey = {}},
                                        .pass = markedRowsPass<ProductExportPass>};
    return which;
}

void IzvozPrometaExcel(WindowContext& context, ListController::Marks marks, Continuation done)
{
    openMarkedRowsExport(context, std::move(marks), std::move(done), productExport());
}

}  // namespace reports
