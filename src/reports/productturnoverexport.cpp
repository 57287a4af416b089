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

QString productExportText()
{
    return QStringLiteral(
               "Pritisni gumb ZAČNI za začetek prenosa podatkov. Označeni (izbrani) zapisi bodo izvoženi v "
               "Excel datoteko %1. Za vpogled te datoteke pritisni gumb EXCEL. V programu Excel lahko "
               "podatke poljubno razvrščate, shranjujete in tiskate.\nIme datoteke: '%1'")
        .arg(productexport::kFileName);
}

ProductExportPass::ProductExportPass(ListController::Marks marks, QString path)
    : marks_(std::move(marks)),
      path_(std::move(path)),
      sheet_(std::make_unique<platform::report::XlsxSheet>(QStringLiteral("PROMETS")))
{
    const auto& headings = productExportHeadings();
    const double widths[] = {12, 40, 15, 22, 14, 14, 14, 14, 8};
    for (int c = 0; c < int(headings.size()); ++c) {
        sheet_->heading(0, c, headings[std::size_t(c)]);
        sheet_->setColumnWidth(c, widths[c]);
    }
}

ProductExportPass::~ProductExportPass()
{
    if (partners_)
        (void)partners_->close(Report::Quiet);
    if (work_)
        (void)work_->close(Report::Quiet);
}

int ProductExportPass::percent() const
{
    return total_ <= 0 ? 0 : int(std::min<qint64>(100, read_ * 100 / total_));
}

bool ProductExportPass::fail(const QString& error)
{
    result_ = ExportResult{.ok = false, .rows = rows_, .error = error};
    return false;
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

bool ProductExportPass::step(DataContext& data, int count)
{
    if (result_)
        return false;
    if (!own_) {
        own_ = std::make_unique<DataContext>(data.environment(), data.workScope());
        work_ = own_->file(kTurnoverFile);
        if (work_->open(Report::Quiet) != Status::Ok) {
            const QString error = work_->lastError().errorText();
            work_ = nullptr;
            return fail(error);
        }
        partners_ = own_->file(u"SFPARTN");
        if (partners_->open(Report::Quiet) != Status::Ok) {
            const QString error = partners_->lastError().errorText();
            partners_ = nullptr;
            return fail(error);
        }
        total_ = work_->records().value_or(0);
        if (work_->setToStart() != Status::Ok)
            return fail(work_->lastError().errorText());
    }
    const Record& r = work_->record();
    const QString quantity = QStringLiteral("#,##0.000");
    const QString money = QStringLiteral("#,##0.00");
    bool end = false;
    for (; count > 0 && !end; --count) {
        const Status s = work_->next(Report::Quiet);
        if (s == Status::NotFound) {
            end = true;
            break;
        }
        if (s != Status::Ok)
            return fail(work_->lastError().errorText());
        ++read_;
        if (!marks_.contains(work_->rowId()))
            continue;
        const ProductRowValues v = ProductRowValues::of(r);
        const int row = ++rows_;
        int c = 0;
        sheet_->date(row, c++, r.day(u"DATUMDOKUMENTA"));
        sheet_->text(row, c++, partnerName(codeNumber(r.text(u"PARTNER"))));
        sheet_->text(row, c++, platform::clipped(r.text(u"EAN")).trimmed());
        sheet_->text(row, c++, platform::clipped(r.text(u"KRATEKNAZIV")));
        if (const Decimal q = r.decimal(u"KOLICINAPREJEM"); !q.isZero())
            sheet_->number(row, c, q, quantity);
        ++c;
        sheet_->number(row, c++, v.purchasePrice, money);
        if (const Decimal q = r.decimal(u"KOLICINAIZDAJE"); !q.isZero())
            sheet_->number(row, c, q, quantity);
        ++c;
        sheet_->number(row, c++, v.salesValue, money);
        sheet_->number(row, c++, Decimal(r.integer(u"ENOTA")), QStringLiteral("0"));
    }
    if (!end)
        return true;
    ExportResult done{.ok = false, .rows = rows_, .error = {}};
    done.ok = sheet_->save(path_, &done.error);
    result_ = done;
    return false;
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
