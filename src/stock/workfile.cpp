#include "stock/workfile.h"

namespace stock {

using platform::data::Status;
using platform::report::PassOutcome;

PassOutcome fillWorkFile(platform::data::DataContext& data, platform::data::FileAccess& work,
                         const std::function<PassOutcome()>& fill,
                         const std::function<void(WorkFileStep step, const platform::data::FileError& error)>& failed)
{
    platform::data::DataContext::Transaction tx(data);
    if (!tx.ok() || work.emptyFile() != Status::Ok) {
        failed(WorkFileStep::Emptying, tx.ok() ? work.lastError() : tx.error());
        return PassOutcome::Failed;
    }
    const PassOutcome filled = fill();
    if (filled != PassOutcome::Completed)
        return filled;
    if (!tx.commit()) {
        failed(WorkFileStep::Committing, tx.error());
        return PassOutcome::Failed;
    }
    return PassOutcome::Completed;
}

}  // namespace stock
