#pragma once
// Codes still in use: the code lists whose deleted code would silently change what
// other records mean refuse to delete a code that another data file still names.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/data/context.h"
#include "platform/data/record.h"
#include "platform/ui/windowcontext.h"

class QWidget;

namespace codelists {

// The first record of `label` whose `field` holds `code`, read through a data context
// of its own, so that the caller's record buffers and positions stay as they are.
// Nothing when no record names the code (or the file cannot be read).
std::optional<platform::data::Record> firstRecordNaming(platform::data::DataContext& context, QStringView label,
                                                        QStringView field, std::int64_t code);

// Before a delete: when a record of `label` names `code` in `field`, shows the warning
// that `message` words for that record (title " OPOZORILO") and returns true: the
// delete is refused. False when nothing names the code.
bool refusedWhileNamed(platform::data::DataContext& context, QStringView label, QStringView field, std::int64_t code,
                       const std::function<QString(const platform::data::Record&)>& message, QWidget* parent);

// Ends a window call that opened nothing (a refused delete or change): Cancelled in
// the context's OdzivOkna and to the caller's continuation.
void answerCancelled(platform::ui::WindowContext& context, const platform::ui::Continuation& done);

}  // namespace codelists
