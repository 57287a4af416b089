#pragma once
// The names the source of a document form (a family's header or line form) works with:
// `using namespace shell::documentformnames;`.

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/ui/form.h"
#include "shell/documentdatanames.h"

namespace shell::documentformnames {
using namespace platform::ui;
using platform::DayNumber, platform::Decimal;
using namespace shell::documentdatanames;
}  // namespace shell::documentformnames
