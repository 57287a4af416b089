#include "reports/turnoverexports.h"

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/xlsxsheet.h"
#include "reports/markedrowsexport.h"
#include "reports/partnerturnover.h"
#include "reports/turnover.h"
#include "reports/turnoverreports.h"
#include "shell/reportnames.h"

namespace reports {

using namespace shell::reportnames;

const std::vector<QString>& issueExportHeadings()
{
    static const std::vector<QString> headings = {
        QStringLiteral("EAN"),           QStringLiteral("Naziv izdelka"), QStringLiteral("Količina izdaje"),
        QStringLiteral("Prodajna cena"), QStringLiteral("Popust"),        QStringLiteral("Prodajna cena s popustom"),
        QStringLiteral("Datum dok."),    QStringLiteral("Številka dok."), QStringLiteral("Prevzel")};
    return headings;
}

namespace {

class IssueExportPass final : public MarkedRowsExportPass {
public:
    using MarkedRowsExportPass::MarkedRowsExportPass;

private:
    void writeRow(platform::report::XlsxSheet& sheet, int row, const Record& r) override
    {
        const QString price = QStringLiteral("0.0000");
        // The price after the discount is kept to 2 places (12,3456 less 10 %: 11,1100).
        const Decimal discounted = TurnoverPrintValues::of(r, 2).salesPrice;
        int c = 0;
        sheet.text(row, c++, platform::clipped(r.text(u"EAN")).trimmed());
        sheet.text(row, c++, platform::clipped(r.text(u"KRATEKNAZIV")));
        if (const Decimal q = r.decimal(u"KOLICINAIZDAJE"); !q.isZero())
            sheet.number(row, c, q, QStringLiteral("#,##0.000"));
        ++c;
        sheet.number(row, c++, r.decimal(u"PRODAJNACENABREZDDV"), price);
        sheet.number(row, c++, r.decimal(u"POPUSTIRABATI"), QStringLiteral("0.00\" %\""));
        sheet.number(row, c++, discounted, price);
        sheet.date(row, c++, r.day(u"DATUMDOKUMENTA"));
        sheet.number(row, c++, Decimal(r.integer(u"STEVILKADOKUMENTA")), QStringLiteral("0"));
        sheet.text(row, c++, platform::clipped(r.text(u"KATALOG")));
    }
};

}  // namespace

const MarkedRowsExport& issueExport()
{
    static const MarkedRowsExport which{.fileName = issueexport::kFileName,
                                        .noneMarked = issueexport::kNoneMarked,
                                        .excel = platform::report::ExportWindow::ExcelButton::OnStartFocus,
                                        .sheet = {.name = QStringLiteral("IZDAJA"),
                                                  .headings = issueExportHeadings(),
                                                  .widths = {15, 40, 15, 15, 10, 15, 12, 12, 30},
                                                  .orderKey = QStringLiteral("TEMPBLAG:POEANKODI")},
                                        .pass = markedRowsPass<IssueExportPass>};
    return which;
}

void IzvozIzdajeExcel(WindowContext& context, ListController::Marks marks, Continuation done)
{
    openMarkedRowsExport(context, std::move(marks), std::move(done), issueExport());
}

}  // namespace reports
