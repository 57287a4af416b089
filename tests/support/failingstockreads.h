#pragma once
// A store connection whose reads of the stock table (ZALOGA) fail, with "disk I/O error",
// while `failing` is set: how a line form or a posting meets a stock record that cannot
// be read. Header only.

#include <atomic>

#include "support/forwardingstore.h"

namespace testsupport {

class FailingStockReads : public OneTableForwardingStore {
public:
    explicit FailingStockReads(std::unique_ptr<platform::data::StoreConnection> inner)
        : OneTableForwardingStore(std::move(inner), QStringLiteral("zaloga"))
    {
    }
    static inline std::atomic<bool> failing{false};

    bool seek(int table, const platform::data::SeekRequest& request, std::vector<platform::data::Row>& out) override
    {
        failed_ = failing && isTheTable(table);
        return !failed_ && ForwardingStore::seek(table, request, out);
    }
    const platform::data::FileError& lastError() const override
    {
        return failed_ ? error_ : ForwardingStore::lastError();
    }

private:
    bool failed_ = false;
    platform::data::FileError error_{platform::data::StoreFailure, QStringLiteral("disk I/O error")};
};

}  // namespace testsupport
