/*
 * Checks whether a data file still names a code, and warns if it does. refusedWhileNamed relies on
 * firstRecordNaming and lets the caller word the message from the record found; on true the caller
 * skips its delete and can close the call with answerCancelled.
 */
#include "codelists/codeuse.h"

#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"

namespace codelists {

using platform::data::DataContext;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

std::optional<Record> firstRecordNaming(DataContext& context, QStringView label, QStringView field, std::int64_t code)
{
    DataContext reader(context.environment());
    platform::data::FileAccess* file = reader.file(label);
    if (!file || file->open(Report::Quiet) != Status::Ok)
        return std::nullopt;
    std::optional<Record> found;
    file->record().clear();
    file->record().set(field, std::int64_t{code});
    // The record is copied out, because the reader and its buffers end with this function.
    if (file->fetchFirstWith(field, Report::Quiet) == Status::Ok)
        found = file->record();
    (void)file->close(Report::Quiet);  // only read
    return found;
}

bool refusedWhileNamed(DataContext& context, QStringView label, QStringView field, std::int64_t code,
                       const std::function<QString(const Record&)>& message, QWidget* parent)
{
    const std::optional<Record> user = firstRecordNaming(context, label, field, code);
    if (!user)
        return false;
    platform::showMessage(QStringLiteral(" OPOZORILO"), message(*user), platform::MessageIcon::Exclamation,
                          {QStringLiteral("&OK")}, 1, parent);
    return true;
}

void answerCancelled(platform::ui::WindowContext& context, const platform::ui::Continuation& done)
{
    // Set before the continuation runs, so that `done` already finds the answer in the context; an
    // empty `done` is allowed.
    context.odzivOkna = platform::ui::Response::Cancelled;
    if (done)
        done(platform::ui::Response::Cancelled);
}

}  // namespace codelists
