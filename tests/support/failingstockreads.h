#pragma once
// A store connection whose reads of the stock table (ZALOGA) fail while `failing` is set:
// how a line form or a posting meets a stock record that cannot be read. They fail with
// `error` ("disk I/O error" unless a test names another, such as a lost connection),
// after the first `skip` reads, and only `times` times when that is not negative. Header
// only.

#include <atomic>

#include "platform/data/context.h"
#include "platform/data/sqlitestore.h"
#include "support/forwardingstore.h"

namespace testsupport {

class FailingStockReads : public OneTableForwardingStore {
public:
    explicit FailingStockReads(std::unique_ptr<platform::data::StoreConnection> inner)
        : OneTableForwardingStore(std::move(inner), QStringLiteral("zaloga"))
    {
    }
    static inline std::atomic<bool> failing{false};
    static inline std::atomic<int> times{-1};
    static inline std::atomic<int> skip{0};
    static inline platform::data::FileError error{platform::data::StoreFailure, QStringLiteral("disk I/O error")};

    bool seek(int table, const platform::data::SeekRequest& request, std::vector<platform::data::Row>& out) override
    {
        failed_ = failing && isTheTable(table) && times != 0;
        if (failed_ && skip > 0) {
            --skip;
            failed_ = false;
        }
        if (failed_ && times > 0)
            --times;
        return !failed_ && ForwardingStore::seek(table, request, out);
    }
    const platform::data::FileError& lastError() const override
    {
        return failed_ ? error : ForwardingStore::lastError();
    }

private:
    bool failed_ = false;
};

// The connections of a data environment whose stock reads fail while
// FailingStockReads::failing is set (SQLite stores only).
inline platform::data::ConnectionFactory failingStockConnections()
{
    return [](platform::data::FileError* e) -> std::unique_ptr<platform::data::StoreConnection> {
        auto inner = platform::data::openSqliteConnection(e);
        return inner ? std::make_unique<FailingStockReads>(std::move(inner)) : nullptr;
    };
}

}  // namespace testsupport
