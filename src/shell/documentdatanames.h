#pragma once
// The names the source of a document's data work (a document read, written or made from
// another) works with: `using namespace shell::documentdatanames;`.

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/fileerrors.h"
#include "platform/data/record.h"

namespace shell::documentdatanames {
using platform::data::DataContext, platform::data::FileAccess, platform::data::FileError;
using platform::data::Record, platform::data::Report, platform::data::Status;
}  // namespace shell::documentdatanames
