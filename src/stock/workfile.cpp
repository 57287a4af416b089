/*
 * Refills a work file inside one transaction and builds reports that run over work files of their
 * own. The callers hand in the adding of rows and the printing as functions; the order of
 * emptying, filling and committing is kept here.
 */
#include "stock/workfile.h"

#include "products/productreportfields.h"

namespace stock {

using platform::data::Status;
using platform::report::PassOutcome;

PassOutcome fillWorkFile(platform::data::DataContext& data, platform::data::FileAccess& work,
                         const std::function<PassOutcome()>& fill,
                         const std::function<void(WorkFileStep step, const platform::data::FileError& error)>& failed)
{
    platform::data::DataContext::Transaction tx(data);
    // The file is emptied only once the transaction is open; the error comes from whichever of the
    // two failed.
    if (!tx.ok() || work.emptyFile() != Status::Ok) {
        failed(WorkFileStep::Emptying, tx.ok() ? work.lastError() : tx.error());
        return PassOutcome::Failed;
    }
    const PassOutcome filled = fill();
    // Returning without a commit undoes the emptying too. `failed` is not called, so showing an
    // error is left to `fill`.
    if (filled != PassOutcome::Completed)
        return filled;
    if (!tx.commit()) {
        failed(WorkFileStep::Committing, tx.error());
        return PassOutcome::Failed;
    }
    return PassOutcome::Completed;
}

platform::report::ReportProcedure ownRunReport(
    QString procedure, QStringList opens,
    std::function<PassOutcome(platform::report::ReportControl& control, const shell::FirmHeader& firm)> print)
{
    platform::report::ReportProcedure report =
        products::catalogueReport(std::move(procedure), std::move(opens),
                                  [firm = shell::FirmHeader::fromGlobals(), print = std::move(print)](
                                      platform::report::ReportControl& control) { return print(control, firm); });
    report.workFiles = platform::report::RunWorkFiles::OwnRun;
    return report;
}

}  // namespace stock
