#pragma once
// The names the source of a report works with (its options window, its pass over the
// rows, its list of them): `using namespace shell::reportnames;`.

#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/record.h"
#include "platform/data/value.h"
#include "platform/report/optionhost.h"
#include "platform/report/optionwindow.h"
#include "platform/report/pass.h"
#include "platform/ui/list.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/windowcontext.h"

namespace shell::reportnames {
using platform::Decimal;
using platform::data::DataContext, platform::data::FileAccess, platform::data::Record, platform::data::Value;
using platform::data::Report, platform::data::Status;
using platform::report::OptionField, platform::report::OptionHost, platform::report::OptionOpening;
using platform::report::OptionWindowDeclaration;
using platform::report::PassControl, platform::report::PassOutcome;
using platform::ui::Continuation, platform::ui::ListController, platform::ui::ListDeclaration;
using platform::ui::WindowContext;
}  // namespace shell::reportnames
