#pragma once
// Filling a pass's work file in one transaction: the file is emptied, `fill` adds the
// rows, and the transaction is committed; a pass that ends otherwise (cancelled, failed)
// leaves the file as it was. A store error while emptying or committing goes to
// `failed` (to be shown) and ends the pass as failed.

#include <functional>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"

namespace stock {

enum class WorkFileStep : std::uint8_t { Emptying, Committing };

platform::report::PassOutcome fillWorkFile(
    platform::data::DataContext& data, platform::data::FileAccess& work,
    const std::function<platform::report::PassOutcome()>& fill,
    const std::function<void(WorkFileStep step, const platform::data::FileError& error)>& failed);

}  // namespace stock
