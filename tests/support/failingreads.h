#pragma once
// A store connection whose reads of some tables fail while `failing` is set: how a form
// meets a code record that cannot be read (on the server store, the server stopped). The
// tables are named (lower case) in `tables` before the connections are made; their reads
// fail with `error`, a lost connection to the server unless a test names another. Header
// only.

#include <atomic>
#include <memory>
#include <set>

#include <QSet>
#include <QString>

#include "platform/data/context.h"
#include "platform/data/fileerrors.h"
#include "platform/data/sqlitestore.h"
#include "support/forwardingstore.h"

namespace testsupport {

class FailingReads : public ForwardingStore {
public:
    explicit FailingReads(std::unique_ptr<platform::data::StoreConnection> inner) : ForwardingStore(std::move(inner)) {}

    static inline QSet<QString> tables;
    static inline std::atomic<bool> failing{false};
    static inline platform::data::FileError error = platform::data::makeFileError(
        platform::data::ConnectionLost, QStringLiteral("server closed the connection unexpectedly"));

    std::optional<platform::data::OpenedTable> openTable(const QString& folder,
                                                         const platform::data::TableSpec& spec) override
    {
        auto opened = ForwardingStore::openTable(folder, spec);
        if (opened && tables.contains(spec.name.toLower()))
            handles_.insert(opened->handle);
        return opened;
    }
    bool seek(int table, const platform::data::SeekRequest& request, std::vector<platform::data::Row>& out) override
    {
        failed_ = fails(table);
        return !failed_ && ForwardingStore::seek(table, request, out);
    }
    std::optional<platform::data::Row> firstWith(int table, int column, const platform::data::StoredValue& value) override
    {
        failed_ = fails(table);
        if (failed_)
            return std::nullopt;
        return ForwardingStore::firstWith(table, column, value);
    }
    const platform::data::FileError& lastError() const override
    {
        return failed_ ? error : ForwardingStore::lastError();
    }

private:
    bool fails(int table) const { return failing && handles_.count(table) != 0; }

    std::set<int> handles_;
    bool failed_ = false;
};

// The connections of a data environment whose reads of FailingReads::tables fail while
// FailingReads::failing is set (SQLite stores only).
inline platform::data::ConnectionFactory failingReadConnections()
{
    return [](platform::data::FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
        auto inner = platform::data::openSqliteConnection(e);
        return inner ? std::make_unique<FailingReads>(std::move(inner)) : nullptr;
    };
}

}  // namespace testsupport
