// The server store's session locks: each an advisory lock of the server, held by a
// connection of its own, so that the server releases it when that session ends, however
// it ends; and the server's clock, by which the stations judge how long a lock's holder
// may be away.

#include "platform/data/pgconnection.h"

#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QDateTime>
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

std::optional<StoreClock> ServerConnection::clock()
{
    error_ = {};
    // In milliseconds since the epoch: the time of the statement itself (not of its
    // transaction), and the server's start, which ended every session lock before it.
    Result r = run("SELECT (extract(epoch FROM clock_timestamp()) * 1000)::bigint, "
                   "(extract(epoch FROM pg_postmaster_start_time()) * 1000)::bigint",
                   {}, false);
    if (!r)
        return std::nullopt;
    bool nowOk = false;
    bool startOk = false;
    const qint64 now = toText(r.get(), 0, 0).toLongLong(&nowOk);
    const qint64 started = toText(r.get(), 0, 1).toLongLong(&startOk);
    if (!nowOk || !startOk) {
        error_ = makeFileError(StoreFailure, QStringLiteral("the server's clock cannot be read"));
        return std::nullopt;
    }
    return StoreClock{QDateTime::fromMSecsSinceEpoch(now, Qt::UTC),
                      QDateTime::fromMSecsSinceEpoch(started, Qt::UTC)};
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
