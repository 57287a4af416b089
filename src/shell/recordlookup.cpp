#include "shell/recordlookup.h"

namespace shell {

using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Report;
using platform::data::Status;

std::optional<Record> readAside(FileAccess& file, QStringView key, const std::function<void(Record&)>& setKey,
                                Status* status)
{
    Status result = Status::Ok;
    const bool opened = !file.isOpen();
    if (opened)
        result = file.open(Report::Quiet);
    std::optional<Record> found;
    if (result == Status::Ok) {
        const FileAccess::SavedBuffer buffer = file.saveBuffer();
        const FileAccess::SavedPosition position = file.savePosition();
        file.record().clear();
        setKey(file.record());
        result = file.fetch(key, Report::Quiet);
        if (result == Status::Ok)
            found = file.record();
        file.restoreBuffer(buffer);
        file.restorePosition(position);
        if (opened)
            (void)file.close(Report::Quiet);  // a read leaves nothing to complete
    }
    if (status)
        *status = result;
    return found;
}

bool fetchOrClear(platform::data::FileAccess& file, QStringView key,
                  const std::function<void(platform::data::Record&)>& setKey)
{
    file.record().clear();
    setKey(file.record());
    if (file.fetch(key, platform::data::Report::Quiet) == platform::data::Status::Ok)
        return true;
    file.record().clear();
    return false;
}

}  // namespace shell
