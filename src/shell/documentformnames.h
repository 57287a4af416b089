#pragma once
// The names the source of a document form (a family's header or line form) works with:
// `using namespace shell::documentformnames;`.

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/ui/form.h"

namespace shell::documentformnames {
using namespace platform::ui;
using platform::DayNumber, platform::Decimal;
using platform::data::DataContext, platform::data::FileAccess, platform::data::Record;
using platform::data::Report, platform::data::Status;
}  // namespace shell::documentformnames
