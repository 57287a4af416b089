#pragma once
// What a store connection keeps of its consistent read (StoreConnection::beginRead): armed
// by beginRead; begun, its snapshot taken, at its first read of a data table or its first
// unit of work-table writes; one such unit open at a time inside it; disarmed by endRead.
// Each store runs its own statements at those steps.

#include <utility>

#include <QString>

#include "platform/data/fileerrors.h"

namespace platform::data {

class ConsistentRead {
public:
    // beginRead: arms it outside any transaction; otherwise false with the reason.
    bool arm(bool inTransaction, FileError& error)
    {
        if (armed_ || inTransaction) {
            error = makeFileError(StoreFailure, QStringLiteral("a consistent read begins outside any transaction"));
            return false;
        }
        *this = {};
        armed_ = true;
        return true;
    }
    // endRead: disarms it; true when its snapshot had been taken, so that the store now
    // ends the transaction that holds it.
    bool disarm()
    {
        const bool begun = begun_;
        *this = {};
        return begun;
    }

    bool armed() const { return armed_; }
    bool begun() const { return begun_; }
    // Armed with its snapshot not yet taken: the store takes it, then calls markBegun().
    bool awaitsSnapshot() const { return armed_ && !begun_; }
    void markBegun() { begun_ = true; }

    // A unit of work-table writes inside it.
    bool inUnit() const { return unit_; }
    void openUnit() { unit_ = true; }
    // Ends the unit; false when none was open.
    bool closeUnit() { return std::exchange(unit_, false); }

private:
    bool armed_ = false;
    bool begun_ = false;
    bool unit_ = false;
};

}  // namespace platform::data
