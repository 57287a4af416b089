#include "reports/markedrowsexport.h"

#include <algorithm>

#include <QDir>

#include "platform/config/paths.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/xlsxsheet.h"
#include "reports/turnover.h"

namespace reports {

using platform::data::DataContext;
using platform::data::Report;
using platform::data::Status;
using platform::report::ExportResult;

QString markedRowsExportText(const QString& fileName)
{
    return QStringLiteral(
               "Pritisni gumb ZAČNI za začetek prenosa podatkov. Označeni (izbrani) zapisi bodo izvoženi v "
               "Excel datoteko %1. Za vpogled te datoteke pritisni gumb EXCEL. V programu Excel lahko "
               "podatke poljubno razvrščate, shranjujete in tiskate.\nIme datoteke: '%1'")
        .arg(fileName);
}

MarkedRowsExportPass::MarkedRowsExportPass(platform::ui::ListController::Marks marks, QString path,
                                           const MarkedRowsSheet& sheet)
    : marks_(std::move(marks)),
      path_(std::move(path)),
      orderKey_(sheet.orderKey),
      sheet_(std::make_unique<platform::report::XlsxSheet>(sheet.name))
{
    for (int c = 0; c < int(sheet.headings.size()); ++c) {
        sheet_->heading(0, c, sheet.headings[std::size_t(c)]);
        if (std::size_t(c) < sheet.widths.size())
            sheet_->setColumnWidth(c, sheet.widths[std::size_t(c)]);
    }
}

MarkedRowsExportPass::~MarkedRowsExportPass()
{
    if (work_)
        (void)work_->close(Report::Quiet);
}

int MarkedRowsExportPass::percent() const
{
    return total_ <= 0 ? 0 : int(std::min<qint64>(100, read_ * 100 / total_));
}

bool MarkedRowsExportPass::fail(const QString& error)
{
    result_ = ExportResult{.ok = false, .rows = rows_, .error = error};
    return false;
}

bool MarkedRowsExportPass::step(DataContext& data, int count)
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
        if (const QString error = openMore(*own_); !error.isEmpty())
            return fail(error);
        total_ = work_->records().value_or(0);
        if (work_->setToStart(orderKey_) != Status::Ok)
            return fail(work_->lastError().errorText());
    }
    const platform::data::Record& r = work_->record();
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
        writeRow(*sheet_, ++rows_, r);
    }
    if (!end)
        return true;
    ExportResult done{.ok = false, .rows = rows_, .error = {}};
    done.ok = sheet_->save(path_, &done.error);
    result_ = done;
    return false;
}

void openMarkedRowsExport(platform::ui::WindowContext& context, platform::ui::ListController::Marks marks,
                          platform::ui::Continuation done, const MarkedRowsExport& which)
{
    if (marks.empty()) {
        platform::showMessage(platform::report::exportwindow::kNoneMarkedTitle, which.noneMarked, which.noneMarkedIcon,
                              {QStringLiteral("OK")}, 1, context.window);
        if (done)
            done(platform::ui::Response::Cancelled);
        return;
    }
    const QString path = QDir(platform::currentPathMap()->dataFolder()).filePath(which.fileName);
    platform::report::ExportWindow::open(std::make_shared<platform::report::ExportWindow>(
        context, markedRowsExportText(which.fileName), path,
        [marks = std::move(marks), path, which]() -> std::unique_ptr<platform::report::ExportPass> {
            return which.passOver(marks, path);
        },
        std::move(done), which.start, which.excel));
}

}  // namespace reports
