#pragma once
// Reading one record beside whatever a window holds in the same file: the file's
// record buffer and position are as they were afterwards, so a rule can look a
// stored record up (a document header, a warehouse, a transaction kind) inside the
// caller's context and transaction without disturbing the window that uses the file.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringView>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"

namespace shell {

// The record of `file` whose `key` components `setKey` puts into a cleared buffer; the
// file is opened for the read when it is not open. Nothing when there is none or the
// read failed; `status` (when given) tells which. No message is shown.
std::optional<platform::data::Record> readAside(platform::data::FileAccess& file, QStringView key,
                                                const std::function<void(platform::data::Record&)>& setKey,
                                                platform::data::Status* status = nullptr);

// Reads into the file's own buffer the record whose `key` components `setKey` puts into
// the cleared buffer; true when found, else the buffer is left cleared (its fields show
// blank). No message is shown.
bool fetchOrClear(platform::data::FileAccess& file, QStringView key,
                  const std::function<void(platform::data::Record&)>& setKey);

// The last record read of each related file of a list, by the key values it was read
// with (readAside): the cells of one row ask for the same record several times (the
// partner of "Kupec", "DDV" and "e-R"), the rows of a page often for the same partner.
// A record is kept only until a list begins its next read of rows (a page, a move past
// the page, a refresh: ListController::readsBegun): what a page shows after a read is
// what the store held then, also where another station changed the record meanwhile.
class RelatedRecords {
public:
    using Key = std::vector<std::pair<QString, platform::data::Value>>;
    // The record of `file` by `keyName` whose components are `key` (field, value);
    // nothing when there is none.
    std::optional<platform::data::Record> read(platform::data::DataContext& data, const QString& file,
                                               const QString& keyName, const Key& key);
    // Read again from now on (after a form or another filter).
    void forget() { last_.clear(); }

private:
    struct Last {
        std::vector<platform::data::Value> key;
        std::optional<platform::data::Record> record;
        std::uint64_t reads = 0;  // ListController::readsBegun() when it was read
    };
    std::map<QString, Last> last_;
};

}  // namespace shell
