/*
 * Looks up single records by key. One path fetches beside the file's current state and then puts
 * buffer and position back; another leaves the result in the file's own buffer. The cached read
 * builds on the first and goes to the file only when its remembered answer no longer fits.
 */
#include "shell/recordlookup.h"

#include "platform/ui/listcontroller.h"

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
        // Saved before the clear and fetch below overwrite them.
        const FileAccess::SavedBuffer buffer = file.saveBuffer();
        const FileAccess::SavedPosition position = file.savePosition();
        file.record().clear();
        setKey(file.record());
        result = file.fetch(key, Report::Quiet);
        // Copied out now, because the restore replaces the buffer's contents.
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
    // A failed read ends here just as a missing record does, so the key values set above don't
    // linger.
    file.record().clear();
    return false;
}

std::optional<Record> RelatedRecords::read(platform::data::DataContext& data, const QString& file,
                                           const QString& keyName, const Key& key)
{
    std::vector<platform::data::Value> values;
    values.reserve(key.size());
    for (const auto& [field, value] : key)
        values.push_back(value);
    const std::uint64_t reads = platform::ui::ListController::readsBegun();
    // Values 7, 9, 7 under one key name fetch three times, since each name keeps one slot. Field
    // names and file aren't compared, so a key name must keep its file and component order.
    if (const auto it = last_.find(keyName); it != last_.end() && it->second.reads == reads && it->second.key == values)
        return it->second.record;
    FileAccess* f = data.file(file);
    Last& l = last_[keyName];
    l.reads = reads;
    // An empty result is kept too, so a missing record isn't fetched again on every repeat.
    l.record = f ? readAside(*f, keyName,
                             [&key](Record& r) {
                                 for (const auto& [field, value] : key)
                                     r.set(field, value);
                             })
                 : std::nullopt;
    l.key = std::move(values);
    return l.record;
}

}  // namespace shell
