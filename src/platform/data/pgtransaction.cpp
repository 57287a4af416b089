// The server store's transactions and consistent reads.

#include "platform/data/pgconnection.h"

namespace platform::data::pg {

bool ServerConnection::begin()
{
    error_ = {};
    if (read_.armed()) {
        // A unit of the work tables' writes: the server's part stays read-only.
        if (read_.inUnit())
            return false;
        if (local_ && !local_->begin()) {
            error_ = local_->lastError();
            return false;
        }
        read_.openUnit();
        return true;
    }
    aborted_ = {};
    if (inTransaction_ || !ready())
        return false;
    // A workstation cut off or stopped inside its transaction holds the rows it locked
    // until the server ends its session: at most this long idle.
    static const std::string limited =
        "BEGIN; SET LOCAL idle_in_transaction_session_timeout = " + std::to_string(kIdleTransactionMs);
    if (!(limitsIdle_ ? execAll(limited.c_str()) : exec("BEGIN")))
        return false;
    inTransaction_ = true;
    if (local_ && !local_->begin()) {
        error_ = local_->lastError();
        rollback();
        return false;
    }
    return true;
}

bool ServerConnection::commit()
{
    error_ = {};
    if (read_.armed()) {
        if (!read_.closeUnit())
            return false;
        if (local_ && local_->inTransaction() && !local_->commit()) {
            error_ = local_->lastError();
            return false;
        }
        return true;
    }
    if (aborted_) {
        const FileError failed = aborted_;
        rollback();
        error_ = failed;
        return false;
    }
    Result r = run("COMMIT", {}, false);
    // A transaction the server had given up ends with ROLLBACK.
    if (r && std::string(pq().PQcmdStatus(r.get())) != "COMMIT") {
        error_ = makeFileError(StoreFailure, QStringLiteral("the server rolled the transaction back"));
        r.reset();
    }
    inTransaction_ = false;
    aborted_ = {};
    if (!r) {
        if (local_)
            local_->rollback();
        return false;
    }
    if (local_ && local_->inTransaction() && !local_->commit()) {
        error_ = local_->lastError();
        return false;
    }
    return true;
}

void ServerConnection::rollback()
{
    if (read_.armed()) {
        if (read_.closeUnit() && local_)
            local_->rollback();
        return;
    }
    if (inTransaction_)
        quietly("ROLLBACK");
    inTransaction_ = false;
    aborted_ = {};
    if (local_)
        local_->rollback();
}

bool ServerConnection::beginRead()
{
    error_ = {};
    // Its transaction begins at the first read of the server's tables.
    return read_.arm(inTransaction_, error_);
}

bool ServerConnection::readReady()
{
    if (!read_.awaitsSnapshot())
        return true;
    aborted_ = {};
    // The snapshot is taken at the transaction's first statement: now.
    if (!ready() || !exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))
        return false;
    if (!exec("SELECT 1")) {
        const FileError failed = error_;
        quietly("ROLLBACK");
        error_ = failed;
        return false;
    }
    read_.markBegun();
    return true;
}

bool ServerConnection::endRead()
{
    error_ = {};
    if (!read_.armed())
        return true;
    rollback();  // a unit left open is not kept
    aborted_ = {};
    // Nothing was written on the server: the transaction ends the same either way.
    if (read_.disarm())
        quietly("ROLLBACK");
    return true;
}

}  // namespace platform::data::pg
