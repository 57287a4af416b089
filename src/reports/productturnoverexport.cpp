#include "reports/productturnoverexport.h"

#include <QDir>

#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/xlsxsheet.h"
#include "platform/services/messages.h"
#include "reports/productturnover.h"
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

QString productExportText() { return markedRowsExportText(productexport::kFileName); }

namespace {
constexpr double kProductWidths[] = {12, 40, 15, 22, 14, 14, 14, 14, 8};
}

ProductExportPass::ProductExportPass(ListController::Marks marks, QString path)
    : MarkedRowsExportPass(std::move(marks), std::move(path), QStringLiteral("PROMETS"), productExportHeadings(),
                           kProductWidths, {})
{
}

ProductExportPass::~ProductExportPass()
{
    if (partners_)
        (void)partners_->close(Report::Quiet);
}

QString ProductExportPass::openMore(DataContext& own)
{
    partners_ = own.file(u"SFPARTN");
    if (partners_->open(Report::Quiet) == Status::Ok)
        return {};
    const QString error = partners_->lastError().errorText();
    partners_ = nullptr;
    return error;
}

QString ProductExportPass::partnerName(std::int64_t code)
{
    if (code == 0)
        return {};
    Record& p = partners_->record();
    p.clear();
    p.setInteger(u"SIFRA", code);
    return partners_->fetch(u"SFPARTN:SIFRAKLJUC", Report::Quiet) == Status::Ok ? platform::clipped(p.text(u"NAZIV"))
                                                                                : QString();
}

void ProductExportPass::writeRow(platform::report::XlsxSheet& sheet, int row, const Record& r)
{
    const QString quantity = QStringLiteral("#,##0.000");
    const QString money = QStringLiteral("#,##0.00");
    const ProductRowValues v = ProductRowValues::of(r);
    int c = 0;
    sheet.date(row, c++, r.day(u"DATUMDOKUMENTA"));
    sheet.text(row, c++, partnerName(codeNumber(r.text(u"PARTNER"))));
    sheet.text(row, c++, platform::clipped(r.text(u"EAN")).trimmed());
    sheet.text(row, c++, platform::clipped(r.text(u"KRATEKNAZIV")));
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

void IzvozPrometaExcel(WindowContext& context, ListController::Marks marks, Continuation done)
{
    if (marks.empty()) {
        platform::showMessage(platform::report::exportwindow::kNoneMarkedTitle, productexport::kNoneMarked,
                              platform::MessageIcon::Exclamation, {QStringLiteral("OK")}, 1, context.window);
        if (done)
            done(Response::Cancelled);
        return;
    }
    const QString path = QDir(platform::currentPathMap()->dataFolder()).filePath(productexport::kFileName);
    platform::report::ExportWindow::open(std::make_shared<platform::report::ExportWindow>(
        context, productExportText(), path,
        [marks = std::move(marks), path]() -> std::unique_ptr<platform::report::ExportPass> {
            return std::make_unique<ProductExportPass>(marks, path);
        },
        std::move(done), platform::report::ExportWindow::StartButton::StartsOnly));
}

}  // namespace reports
