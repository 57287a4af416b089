#include "reports/partnerissueexport.h"

#include <QDir>

#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/xlsxsheet.h"
#include "platform/services/messages.h"
#include "reports/partnerturnover.h"
#include "reports/turnover.h"

namespace reports {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;
using platform::report::ExportResult;
using platform::ui::Continuation;
using platform::ui::ListController;
using platform::ui::Response;
using platform::ui::WindowContext;

const std::vector<QString>& issueExportHeadings()
{
    static const std::vector<QString> headings = {
        QStringLiteral("EAN"),           QStringLiteral("Naziv izdelka"), QStringLiteral("Količina izdaje"),
        QStringLiteral("Prodajna cena"), QStringLiteral("Popust"),        QStringLiteral("Prodajna cena s popustom"),
        QStringLiteral("Datum dok."),    QStringLiteral("Številka dok."), QStringLiteral("Prevzel")};
    return headings;
}

QString issueExportText() { return markedRowsExportText(issueexport::kFileName); }

namespace {
constexpr double kIssueWidths[] = {15, 40, 15, 15, 10, 15, 12, 12, 30};
}

IssueExportPass::IssueExportPass(ListController::Marks marks, QString path)
    : MarkedRowsExportPass(std::move(marks), std::move(path), QStringLiteral("IZDAJA"), issueExportHeadings(),
                           kIssueWidths, QStringLiteral("TEMPBLAG:POEANKODI"))
{
}

void IssueExportPass::writeRow(platform::report::XlsxSheet& sheet, int row, const Record& r)
{
    const QString price = QStringLiteral("0.0000");
    const PartnerIssueValues v = PartnerIssueValues::of(r);
    int c = 0;
    sheet.text(row, c++, platform::clipped(r.text(u"EAN")).trimmed());
    sheet.text(row, c++, platform::clipped(r.text(u"KRATEKNAZIV")));
    if (const Decimal q = r.decimal(u"KOLICINAIZDAJE"); !q.isZero())
        sheet.number(row, c, q, QStringLiteral("#,##0.000"));
    ++c;
    sheet.number(row, c++, r.decimal(u"PRODAJNACENABREZDDV"), price);
    sheet.number(row, c++, r.decimal(u"POPUSTIRABATI"), QStringLiteral("0.00\" %\""));
    sheet.number(row, c++, v.salesPrice, price);
    sheet.date(row, c++, r.day(u"DATUMDOKUMENTA"));
    sheet.number(row, c++, Decimal(r.integer(u"STEVILKADOKUMENTA")), QStringLiteral("0"));
    sheet.text(row, c++, platform::clipped(r.text(u"KATALOG")));
}

void IzvozIzdajeExcel(WindowContext& context, ListController::Marks marks, Continuation done)
{
    if (marks.empty()) {
        platform::showMessage(platform::report::exportwindow::kNoneMarkedTitle, issueexport::kNoneMarked,
                              platform::MessageIcon::Information, {QStringLiteral("OK")}, 1, context.window);
        if (done)
            done(Response::Cancelled);
        return;
    }
    const QString path = QDir(platform::currentPathMap()->dataFolder()).filePath(issueexport::kFileName);
    platform::report::ExportWindow::open(std::make_shared<platform::report::ExportWindow>(
        context, issueExportText(), path,
        [marks = std::move(marks), path]() -> std::unique_ptr<platform::report::ExportPass> {
            return std::make_unique<IssueExportPass>(marks, path);
        },
        std::move(done)));
}

}  // namespace reports
