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

QString issueExportText()
{
    return QStringLiteral(
               "Pritisni gumb ZAČNI za začetek prenosa podatkov. Označeni (izbrani) zapisi bodo izvoženi v "
               "Excel datoteko %1. Za vpogled te datoteke pritisni gumb EXCEL. V programu Excel lahko "
               "podatke poljubno razvrščate, shranjujete in tiskate.\nIme datoteke: '%1'")
        .arg(issueexport::kFileName);
}

IssueExportPass::IssueExportPass(ListController::Marks marks, QString path)
    : marks_(std::move(marks)),
      path_(std::move(path)),
      sheet_(std::make_unique<platform::report::XlsxSheet>(QStringLiteral("IZDAJA")))
{
    const auto& headings = issueExportHeadings();
    const double widths[] = {15, 40, 15, 15, 10, 15, 12, 12, 30};
    for (int c = 0; c < int(headings.size()); ++c) {
        sheet_->heading(0, c, headings[std::size_t(c)]);
        sheet_->setColumnWidth(c, widths[c]);
    }
}

IssueExportPass::~IssueExportPass()
{
    if (work_)
        (void)work_->close(Report::Quiet);
}

int IssueExportPass::percent() const
{
    return total_ <= 0 ? 0 : int(std::min<qint64>(100, read_ * 100 / total_));
}

bool IssueExportPass::fail(const QString& error)
{
    result_ = ExportResult{.ok = false, .rows = rows_, .error = error};
    return false;
}

bool IssueExportPass::step(DataContext& data, int count)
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
        total_ = work_->records().value_or(0);
        if (work_->setToStart(u"TEMPBLAG:POEANKODI") != Status::Ok)
            return fail(work_->lastError().errorText());
    }
    const Record& r = work_->record();
    const QString price = QStringLiteral("0.0000");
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
        const PartnerIssueValues v = PartnerIssueValues::of(r);
        const int row = ++rows_;
        int c = 0;
        sheet_->text(row, c++, platform::clipped(r.text(u"EAN")).trimmed());
        sheet_->text(row, c++, platform::clipped(r.text(u"KRATEKNAZIV")));
        if (const Decimal q = r.decimal(u"KOLICINAIZDAJE"); !q.isZero())
            sheet_->number(row, c, q, QStringLiteral("#,##0.000"));
        ++c;
        sheet_->number(row, c++, r.decimal(u"PRODAJNACENABREZDDV"), price);
        sheet_->number(row, c++, r.decimal(u"POPUSTIRABATI"), QStringLiteral("0.00\" %\""));
        sheet_->number(row, c++, v.salesPrice, price);
        sheet_->date(row, c++, r.day(u"DATUMDOKUMENTA"));
        sheet_->number(row, c++, Decimal(r.integer(u"STEVILKADOKUMENTA")), QStringLiteral("0"));
        sheet_->text(row, c++, platform::clipped(r.text(u"KATALOG")));
    }
    if (!end)
        return true;
    ExportResult done{.ok = false, .rows = rows_, .error = {}};
    done.ok = sheet_->save(path_, &done.error);
    result_ = done;
    return false;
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
