// The server store's session locks: each an advisory lock of the server, held by a
// connection of its own, so that the server releases it when that session ends, however
// it ends.

#include "platform/data/pgconnection.h"

#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QString>

namespace platform::data::pg {

namespace {

// A lock and the connection that holds it; the connection closes after the lock.
class ServerSessionLock final : public SessionLock {
public:
    ServerSessionLock(std::unique_ptr<ServerConnection> connection, QByteArray key)
        : connection_(std::move(connection)), key_(std::move(key))
    {
    }
    ~ServerSessionLock() override { connection_->releaseAdvisoryLock(key_); }
    ServerSessionLock(const ServerSessionLock&) = delete;
    ServerSessionLock& operator=(const ServerSessionLock&) = delete;

private:
    std::unique_ptr<ServerConnection> connection_;
    QByteArray key_;
};

}  // namespace

SessionLockAttempt ServerConnection::takeSessionLock(const QString& folder, const QString& name)
{
    SessionLockAttempt attempt;
    // A work folder is this program's alone: nobody else to keep out.
    if (isLocal(folder))
        return attempt;
    const auto failed = [&attempt](const FileError& why) {
        attempt.state = SessionLockAttempt::State::Failed;
        attempt.error = why;
        return std::move(attempt);
    };
    error_ = {};
    QString schemaName;
    if (schemaOf(folder, &schemaName).empty())
        return failed(error_);
    FileError why;
    std::unique_ptr<StoreConnection> opened = openServerConnection(settings_, &why);
    if (!opened) {
        error_ = why;
        return failed(why);
    }
    // openServerConnection makes nothing but this store's connections.
    std::unique_ptr<ServerConnection> own(static_cast<ServerConnection*>(opened.release()));
    QByteArray key = (QStringLiteral("zadaver session lock ") + schemaName + u'\n' + name).toUtf8();
    const std::optional<bool> taken = own->tryAdvisoryLock(key);
    if (!taken) {
        error_ = own->lastError();
        return failed(error_);
    }
    if (!*taken) {
        attempt.state = SessionLockAttempt::State::Busy;
        return attempt;
    }
    attempt.state = SessionLockAttempt::State::Taken;
    attempt.lock = std::make_unique<ServerSessionLock>(std::move(own), std::move(key));
    return attempt;
}

std::optional<bool> ServerConnection::tryAdvisoryLock(const QByteArray& key)
{
    Params p;
    p.addText(QString::fromUtf8(key));
    Result r = run("SELECT pg_try_advisory_lock(hashtextextended($1, 0))", p, false);
    if (!r)
        return std::nullopt;
    return toText(r.get(), 0, 0) == u"t";
}

void ServerConnection::releaseAdvisoryLock(const QByteArray& key)
{
    // A session that has ended holds nothing any more; closing it ends what is left.
    if (pq().PQstatus(conn_) != CONNECTION_OK)
        return;
    Params p;
    p.addText(QString::fromUtf8(key));
    (void)run("SELECT pg_advisory_unlock(hashtextextended($1, 0))", p, false);
}

}  // namespace platform::data::pg
