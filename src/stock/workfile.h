#pragma once
// The work files of a stock report's run. Filling a pass's work file in one transaction: the file is emptied, `fill`
// adds the rows, and the transaction is committed; a pass that ends otherwise (cancelled, failed) leaves the file as it
// was. A store error while emptying or committing goes to `failed` (to be shown) and ends the pass as failed.

#include <functional>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"
#include "platform/report/reportrun.h"
#include "shell/firmheader.h"

namespace stock {

enum class WorkFileStep : std::uint8_t { Emptying, Committing };

platform::report::PassOutcome fillWorkFile(
    platform::data::DataContext& data, platform::data::FileAccess& work,
    const std::function<platform::report::PassOutcome()>& fill,
    const std::function<void(WorkFileStep step, const platform::data::FileError& error)>& failed);

// A report of the catalogue over its run's own work files, reading one state of `opens`;
// `print` gets the firm as it stood when the report was asked for.
platform::report::ReportProcedure ownRunReport(
    QString procedure, QStringList opens,
    std::function<platform::report::PassOutcome(platform::report::ReportControl& control,
                                                const shell::FirmHeader& firm)>
        print);

}  // namespace stock
