/*
 * Opens sessions to a PostgreSQL server through libpq and runs statements on them without ever
 * waiting blindly for an answer. readStoreChoice() turns the configuration into settings, and
 * openServerConnection() connects with them step by step and hands the result to a
 * ServerConnection, whose startSession() must succeed before use; ready() repeats that after a
 * lost session. run() and execAll() send a statement and wait in answer(), and a failure goes to
 * fail(), which leaves it in error_ and, inside a transaction, the first one in aborted_. While
 * answer() waits, askServer() probes the server on a second connection and notes in holders_ which
 * sessions block this one. serverSchemaName() maps a data folder to the schema that stands for it.
 */
#include "platform/data/pgstore.h"

#include "platform/data/pgconnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <poll.h>
#include <sys/socket.h>

#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/consistentread.h"
#include "platform/data/filemessages.h"
#include "platform/data/pqlibrary.h"
#include "platform/data/schemaplan.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"

namespace platform::data {
namespace pg {

namespace {

void ignoreNotice(void*, const char*) {}

// SQLSTATE codes the layer tells apart.
constexpr const char* kUniqueViolation = "23505";
constexpr const char* kLockNotAvailable = "55P03";
constexpr const char* kDeadlock = "40P01";
constexpr const char* kSerialization = "40001";
constexpr const char* kPrivilege = "42501";
constexpr const char* kUndefinedTable = "42P01";

}  // namespace

// Reads the value in place, without a copy, from the text form in which results are requested. A
// NULL has an empty text and so comes out as 0, as does anything that is no number.
std::int64_t toInt(const PGresult* r, int row, int column)
{
    return std::int64_t{
        QByteArray::fromRawData(pq().PQgetvalue(r, row, column), pq().PQgetlength(r, row, column)).toLongLong()};
}

// A NULL comes out as empty text; a caller that must tell the two apart has to do so in the SQL.
QString toText(const PGresult* r, int row, int column)
{
    return QString::fromUtf8(pq().PQgetvalue(r, row, column), pq().PQgetlength(r, row, column));
}

// Two spellings of one folder, through a symbolic link or with "..", give the same text. The
// canonical path is empty for a folder that does not exist, and then the cleaned absolute path
// stands in, with its links unresolved.
QString folderIdentity(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Turns a failed result, or with a null one the connection's own message, into error_. It returns
// false so that callers can return its value directly.
bool ServerConnection::fail(const PGresult* r)
{
    const char* state = r ? pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    // The server's words in one line: its message and its detail.
    const char* primary = r ? pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* more = r ? pq().PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    const char* context = r ? pq().PQresultErrorField(r, PG_DIAG_CONTEXT) : nullptr;
    QString detail = QString::fromUtf8(primary ? primary : "").trimmed();
    if (more)
        detail += QStringLiteral(" (%1)").arg(QString::fromUtf8(more).trimmed());
    // Without a result, as when the statement could not even be sent, the reason is found only on
    // the connection.
    if (detail.isEmpty())
        detail = QString::fromUtf8(pq().PQerrorMessage(conn_)).simplified();
    // Tested before the SQLSTATE: once the connection is gone, the code of the last result no
    // longer matters. Prepared statements live in the server's session, so their names are
    // forgotten with it. Where answer() gave up waiting, its reason replaces libpq's.
    if (pq().PQstatus(conn_) == CONNECTION_BAD) {
        error_ = makeFileError(ConnectionLost, QStringLiteral("%1 (%2)").arg(server_, gaveUp_.isEmpty() ? detail : gaveUp_));
        statements_.clear();
    } else if (code == kUniqueViolation) {
        error_ = makeFileError(DuplicateKey, detail);
    } else if (code == kLockNotAvailable && context && std::string_view(context).find(" tuple ") != std::string_view::npos) {
        // "while locking tuple (0,1) in relation ...": a row another session holds.
        error_ = makeFileError(FileInUse, heldRecordDetail(holders_));
    } else if (code == kLockNotAvailable || code == kDeadlock || code == kSerialization) {
        error_ = makeFileError(FileInUse, detail);
    } else if (code == kPrivilege) {
        error_ = makeFileError(AccessDenied, detail);
    } else {
        error_ = makeFileError(StoreFailure, detail);
    }
    // Only the first failure is kept. After it the server rejects each further statement of the
    // transaction with a general "transaction is aborted", which would hide the real cause.
    if (inTransaction_ && !aborted_)
        aborted_ = error_;
    return false;
}

// The poll has a zero timeout, so this costs an idle session one system call and does not wait.
// PQconsumeInput is what makes libpq notice the end and mark the connection bad.
bool endedByTheServer(PGconn* conn)
{
    const int socket = pq().PQsocket(conn);
    // An idle session has nothing to read: what there is, is the server's farewell and
    // the end of the connection (a few reads at most).
    for (int reads = 0; socket >= 0 && reads < 8 && pq().PQstatus(conn) == CONNECTION_OK; ++reads) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0 || !pq().PQconsumeInput(conn))
            break;
    }
    return pq().PQstatus(conn) != CONNECTION_OK;
}

// Makes sure of a live session before a step, replacing one that the server has ended. That is
// possible only between transactions, as a new session knows nothing of the old one's work or
// snapshot.
bool ServerConnection::ready()
{
    if (!endedByTheServer(conn_))
        return true;
    if (inTransaction_ || read_.begun()) {
        // What the transaction did is gone with the session: the step fails and says so.
        error_ = makeFileError(
            ConnectionLost,
            QStringLiteral("%1 (%2)").arg(server_, QString::fromUtf8(pq().PQerrorMessage(conn_)).simplified()));
        return false;
    }
    // Cleared before the reset: the new session has none of the old prepared statements, and run()
    // would otherwise execute names it does not know.
    statements_.clear();
    gaveUp_.clear();
    pq().PQreset(conn_);
    if (pq().PQstatus(conn_) != CONNECTION_OK) {
        // Still away: the same error as when the connection broke, whichever step meets it.
        error_ = makeFileError(
            ConnectionLost,
            QStringLiteral("%1 (%2)").arg(server_, QString::fromUtf8(pq().PQerrorMessage(conn_)).simplified()));
        return false;
    }
    // The reset keeps the connection's parameters but not what was SET in the session, so the
    // settings are made anew.
    return startSession();
}

// Returns null on failure, with the reason in error_. With `keep` the statement is prepared at its
// first use in a session and later executed by name; without it, it is parsed on each call. The
// pointers collected here lead into `params`, which must stay unchanged until the statement is
// sent.
Result ServerConnection::run(const std::string& sql, const Params& params, bool keep)
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const QByteArray& d : params.data) {
        values.push_back(d.constData());
        lengths.push_back(int(d.size()));
    }
    const int n = int(values.size());
    Result r;
    if (keep) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            // Named by the count of those already kept: the first is zv1, the next zv2. This holds
            // as long as the map is only cleared whole; removing a single entry would give out a
            // name that the server still has. A failed preparation is not entered, so its name is
            // free for the next.
            const std::string name = "zv" + std::to_string(statements_.size() + 1);
            Result prepared =
                pq().PQsendPrepare(conn_, name.c_str(), sql.c_str(), 0, nullptr) ? answer() : Result();
            if (pq().PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
                fail(prepared.get());
                return nullptr;
            }
            it = statements_.emplace(sql, name).first;
        }
        // The last argument asks for results as text, on which toInt() and toText() rely.
        if (pq().PQsendQueryPrepared(conn_, it->second.c_str(), n, values.data(), lengths.data(),
                                     params.binary.data(), 0))
            r = answer();
    } else if (pq().PQsendQueryParams(conn_, sql.c_str(), n, nullptr, values.data(), lengths.data(),
                                      params.binary.data(), 0)) {
        r = answer();
    }
    // If sending failed, `r` is null, and libpq reports a null result as a fatal error, so that
    // case needs no test of its own.
    const ExecStatusType status = pq().PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        fail(r.get());
        return nullptr;
    }
    return r;
}

// Takes several statements separated by semicolons, which run() cannot, but no parameters. If one
// of them fails, answer() returns that failure and not the last result.
bool ServerConnection::execAll(const char* sql)
{
    Result r = pq().PQsendQuery(conn_, sql) ? answer() : Result();
    const ExecStatusType status = pq().PQresultStatus(r.get());
    return (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) || fail(r.get());
}

// Leaves error_ and aborted_ as they are, so it can be used for cleaning up while an earlier
// failure is still to be reported.
void ServerConnection::quietly(const char* sql)
{
    if (pq().PQstatus(conn_) == CONNECTION_OK && pq().PQsendQuery(conn_, sql))
        (void)answer();
}

namespace {

// True for a null result too, since libpq gives its status as a fatal error.
bool failed(const PGresult* r)
{
    const ExecStatusType s = pq().PQresultStatus(r);
    return s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK;
}

// The first result of a statement sent on a connection of its own, waited for until
// `deadline`; nothing past it.
Result firstAnswer(PGconn* conn, const QDeadlineTimer& deadline)
{
    const int socket = pq().PQsocket(conn);
    while (pq().PQstatus(conn) == CONNECTION_OK && pq().PQisBusy(conn)) {
        pollfd waiting{socket, POLLIN, 0};
        // The floor of zero matters because poll() takes a negative time as "wait forever".
        const int ready = ::poll(&waiting, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return nullptr;
        pq().PQconsumeInput(conn);
    }
    // Further results are not fetched, so the connection is fit only to be closed afterwards.
    return Result(pq().PQgetResult(conn));
}

}  // namespace

// Waits for all results of the statement just sent and returns one: the first failure, or the last
// result if none failed. libpq accepts no new statement until PQgetResult has returned null, so
// the loop must run to that end. There is no limit on the statement itself: as long as the server
// proves reachable, the wait goes on.
Result ServerConnection::answer()
{
    holders_.clear();
    Result kept;
    const int socket = pq().PQsocket(conn_);
    // The first look comes at half the lock timeout that startSession() sets, so that a statement
    // waiting for a lock has its holders noted before the server gives up on it and fail() needs
    // them. With no connect timeout there is no bound for a probe, so none is made.
    QDeadlineTimer look = connectTimeoutMs_ > 0 ? QDeadlineTimer(kBusyWaitMs / 2) : QDeadlineTimer(QDeadlineTimer::Forever);
    for (;;) {
        // Here PQgetResult cannot block: a result is ready, or the connection is broken and yields
        // its error and then null.
        if (socket < 0 || pq().PQstatus(conn_) != CONNECTION_OK || !pq().PQisBusy(conn_)) {
            PGresult* r = pq().PQgetResult(conn_);
            if (!r)
                return kept;
            // A good result is replaced by the next one, but a failure stays: of good, failed,
            // failed, the second is returned.
            if (!kept || !failed(kept.get()))
                kept.reset(r);
            else
                pq().PQclear(r);
            continue;
        }
        pollfd waiting{socket, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, look.isForever() ? -1 : int(std::max<qint64>(look.remainingTime(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 0) {
            pq().PQconsumeInput(conn_);  // a failure leaves the connection bad, and says why
            continue;
        }
        if (askServer()) {
            // From now on the silence is tested again after each connect timeout, no longer after
            // half the lock timeout.
            look = QDeadlineTimer(connectTimeoutMs_);
            continue;
        }
        // libpq reads the end of the connection and closes it, and the close resets it:
        // what was sent and not yet taken is dropped, not delivered once the network is
        // back (a COMMIT after the step was told that nothing was written).
        gaveUp_ = QStringLiteral("no answer to a statement, and no new connection to the server in %1 s")
                      .arg((connectTimeoutMs_ + 999) / 1000);
        // The loop is not left here. The shut socket polls as readable, libpq finds the end and
        // marks the connection bad, and the first branch above collects the error. fail() then
        // reports the text in gaveUp_.
        const linger reset{1, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::shutdown(socket, SHUT_RD);
    }
}

// Tells a slow statement from a dead network: the busy connection cannot be asked, so a second one
// is opened with the same settings. Returns whether the server answered, and as a by-product fills
// holders_.
bool ServerConnection::askServer()
{
    Connecting side = connectStepByStep(settings_.connection);
    // A server that refused the connection answered all the same.
    const bool answered = side.made || !side.state.empty();
    if (side.made) {
        // The process of the waiting session, not of this side connection: the question is who
        // blocks that one.
        const QByteArray pid = QByteArray::number(pq().PQbackendPID(conn_));
        const char* values[] = {pid.constData()};
        // Each blocking session appears under its application name, or as "pid 123" if it has
        // none, followed by its host in brackets where known. If the query fails or nobody blocks,
        // holders_ stays empty, and the answer of this method does not change.
        if (pq().PQsendQueryParams(side.conn,
                                   "SELECT string_agg(coalesce(nullif(application_name, ''), 'pid ' || pid) || "
                                   "coalesce(' (' || host(client_addr) || ')', ''), ', ') FROM pg_stat_activity "
                                   "WHERE pid = ANY (pg_blocking_pids($1::int))",
                                   1, nullptr, values, nullptr, nullptr, 0)) {
            const Result r = firstAnswer(side.conn, QDeadlineTimer(connectTimeoutMs_));
            if (r && pq().PQresultStatus(r.get()) == PGRES_TUPLES_OK && pq().PQntuples(r.get()) == 1)
                holders_ = toText(r.get(), 0, 0);
        }
    }
    // An attempt that failed still leaves an object to be released.
    if (side.conn)
        pq().PQfinish(side.conn);
    return answered;
}

// True, with error_ set, when a write must not be sent because a consistent read is under way.
bool ServerConnection::refusedInRead()
{
    if (!read_.armed())
        return false;
    error_ = makeFileError(StoreFailure, QStringLiteral("the server's data is not written inside a consistent read"));
    return true;
}

// Inside a transaction a failed statement would make the server reject all that follows, so each
// write gets a savepoint. Take a duplicate key: run() fails, the rollback to the savepoint undoes
// that statement alone, the caller gets null with DuplicateKey in error_, and earlier writes of
// the transaction stand and later ones may follow. Outside a transaction the statement stands
// alone and needs none of this.
Result ServerConnection::runWrite(const std::string& sql, const Params& params)
{
    if (refusedInRead())
        return nullptr;
    if (!inTransaction_)
        return run(sql, params);
    // The transaction is already lost; each further write reports the failure that broke it and
    // sends nothing.
    if (aborted_) {
        error_ = aborted_;
        return nullptr;
    }
    if (!exec("SAVEPOINT zv_write"))
        return nullptr;
    Result r = run(sql, params);
    if (r) {
        exec("RELEASE SAVEPOINT zv_write");
        return r;
    }
    // Saved because the statements that follow may overwrite error_.
    const FileError failed = error_;
    aborted_ = {};  // the savepoint takes the failed statement back
    // Rolling back to a savepoint does not remove it, hence the release after it. If the rollback
    // itself fails, the transaction cannot go on, and the original failure is what later writes
    // report.
    if (exec("ROLLBACK TO SAVEPOINT zv_write"))
        exec("RELEASE SAVEPOINT zv_write");
    else
        aborted_ = failed;
    error_ = failed;
    return nullptr;
}

// Has to run on each new session, whether just opened or reset by ready(), before other
// statements. On false, error_ says why and the session must not be used.
bool ServerConnection::startSession()
{
    if (QByteArray(pq().PQparameterStatus(conn_, "server_encoding")) != "UTF8") {
        error_ = makeFileError(StoreFailure,
                               QStringLiteral("the database of %1 is in encoding %2; the program needs "
                                              "a database in UTF8")
                                   .arg(server_, QString::fromUtf8(pq().PQparameterStatus(conn_, "server_encoding"))));
        return false;
    }
    // The server's notices ("already exists, skipping") are not the program's messages.
    pq().PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    // Waiting for another station's lock: as long as SQLite's busy wait.
    const std::string settings = "SET client_encoding = 'UTF8'; SET lock_timeout = " + std::to_string(kBusyWaitMs) +
                                 "; SET standard_conforming_strings = on; "
                                 "SET default_transaction_isolation = 'read committed'";
    if (!execAll(settings.c_str()))
        return false;
    // Over TCP the server too sends keepalives and bounds what it sent unacknowledged, so
    // that it ends a session whose workstation was cut off, and the transaction with it;
    // each where neither the server's configuration nor the user, the database or the
    // connection's options name it. A write transaction's idle time is limited likewise
    // (begin()): a consistent read may wait on its pass's pause.
    Result r = run("SELECT count(set_config(s.name, w.setting, false)), (SELECT source = 'default' FROM pg_settings "
                   "WHERE name = 'idle_in_transaction_session_timeout') FROM (VALUES ('tcp_keepalives_idle', '" +
                       std::to_string(kKeepalivesIdleSeconds) + "'), ('tcp_keepalives_interval', '" +
                       std::to_string(kKeepalivesIntervalSeconds) + "'), ('tcp_keepalives_count', '" +
                       std::to_string(kKeepalivesCount) + "'), ('tcp_user_timeout', '" +
                       std::to_string(kTcpUserTimeoutMs) +
                       "')) w(name, setting) JOIN pg_settings s USING (name) WHERE s.source = 'default'",
                   {}, false);
    if (!r)
        return false;
    // True when nobody has configured the idle limit for transactions, so that the program may set
    // its own. A TCP setting unknown to the server has no row in pg_settings, and the join above
    // drops it instead of failing.
    limitsIdle_ = QByteArray(pq().PQgetvalue(r.get(), 0, 1)) == "t";
    return true;
}

// True only for a folder directly in the temporary folder whose name has the program's prefix; one
// deeper inside is not local, nor is a path ending in a slash, whose file name is empty. Both
// parents go through folderIdentity(), so a temporary folder reached by a symbolic link matches.
bool ServerConnection::isLocal(const QString& folder) const
{
    return QFileInfo(folder).fileName().startsWith(QLatin1String(kPrivateWorkFolderPrefix)) &&
           folderIdentity(QFileInfo(folder).absolutePath()) == folderIdentity(QDir::tempPath());
}

// Opened at first need and owned by this object. If opening fails, null is returned and the next
// call tries again.
StoreConnection* ServerConnection::local()
{
    if (!local_)
        local_ = openSqliteConnection(&error_);
    return local_.get();
}

// The query must select id and version at `first` and `first` + 1, and the values right after.
// `columns` lists the table's columns in the order selected; empty means all of them in the
// table's order. With `first` 0 and `columns` {2, 0}, result column 2 is read by the kind of table
// column 2, and result column 3 by that of table column 0.
Row ServerConnection::rowFrom(const PGresult* r, int row, const Table& t, int first,
                              const std::vector<int>& columns) const
{
    Row out;
    out.id = toInt(r, row, first);
    out.version = toInt(r, row, first + 1);
    const std::size_t count = columns.empty() ? t.spec.columns.size() : columns.size();
    out.values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int at = int(i) + 2 + first;
        switch (t.spec.columns[columns.empty() ? i : std::size_t(columns[i])].kind) {
        case ColumnKind::Integer: out.values.emplace_back(toInt(r, row, at)); break;
        case ColumnKind::Text: out.values.emplace_back(toText(r, row, at)); break;
        case ColumnKind::Real:
            out.values.emplace_back(
                QByteArray::fromRawData(pq().PQgetvalue(r, row, at), pq().PQgetlength(r, row, at)).toDouble());
            break;
        }
    }
    return out;
}

}  // namespace pg

namespace {

// The connection string's parts by keyword; nothing when libpq cannot read it.
std::optional<std::map<QString, QString>> connectionParts(const QString& connection, QString* why)
{
    // Also called before any connection exists, so the library is loaded here before pq() is used.
    QString missing;
    if (!pqLibrary(&missing)) {
        if (why)
            *why = QStringLiteral("knjižnice odjemalca PostgreSQL ni mogoče naložiti (%1)").arg(missing);
        return std::nullopt;
    }
    char* error = nullptr;
    PQconninfoOption* options = pq().PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        if (why)
            *why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("zmanjkalo je pomnilnika");
        // The message is libpq's memory and must go back through libpq. It is null when memory ran
        // out, which PQfreemem accepts.
        pq().PQfreemem(error);
        return std::nullopt;
    }
    std::map<QString, QString> parts;
    // libpq lists every keyword it knows; those not given or given empty are left out, so finding
    // a keyword means it has a value.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            parts[QString::fromUtf8(o->keyword)] = QString::fromUtf8(o->val);
    pq().PQconninfoFree(options);
    return parts;
}

// SQLSTATE codes of a connection the server refused.
constexpr std::string_view kInvalidAuthorization = "28000";
constexpr std::string_view kInvalidPassword = "28P01";
constexpr std::string_view kNoSuchDatabase = "3D000";

}  // namespace

namespace pg {

namespace {

// Under this name askServer() at another station shows who holds a lock, unless the connection
// settings give an application name. The cut counts UTF-8 bytes, not letters.
QByteArray workstationName()
{
    QByteArray name = "zadaver@" + QSysInfo::machineHostName().toUtf8();
    return name.left(kIdentifierBytes);
}

}  // namespace

// Only begins the connection: the caller must poll it to its end and release it with PQfinish.
// Null means that memory ran out.
PGconn* startConnecting(const QString& connection)
{
    std::vector<QByteArray> keywords;
    std::vector<QByteArray> values;
    auto add = [&](const char* keyword, const QByteArray& value) {
        keywords.emplace_back(keyword);
        values.push_back(value);
    };
    // Before the settings, whose own keywords count over them (expand_dbname); libpq
    // takes the environment's only for a keyword not given at all.
    if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        add("connect_timeout", QByteArray::number(kConnectTimeoutSeconds));
    add("keepalives", "1");
    add("keepalives_idle", QByteArray::number(kKeepalivesIdleSeconds));
    add("keepalives_interval", QByteArray::number(kKeepalivesIntervalSeconds));
    add("keepalives_count", QByteArray::number(kKeepalivesCount));
    add("tcp_user_timeout", QByteArray::number(kTcpUserTimeoutMs));
    add("fallback_application_name", workstationName());
    // The whole connection string goes in as "dbname", and the last argument of the call below
    // makes libpq take it apart. A keyword in it replaces the same one added above, so the order
    // of these lines matters.
    add("dbname", connection.toUtf8());
    std::vector<const char*> k;
    std::vector<const char*> v;
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        k.push_back(keywords[i].constData());
        v.push_back(values[i].constData());
    }
    // Both lists end with a null, at which libpq stops reading.
    k.push_back(nullptr);
    v.push_back(nullptr);
    return pq().PQconnectStartParams(k.data(), v.data(), 1);
}

// Asks the connection and not the settings, so a value from the environment counts as well. 0
// means no limit: it stands for 0, a negative value or unreadable text, while 1 becomes 2 and 10
// stays 10.
int connectTimeoutSeconds(PGconn* conn)
{
    int seconds = 0;
    if (PQconninfoOption* options = pq().PQconninfo(conn)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::string_view(o->keyword) == "connect_timeout" && o->val)
                seconds = QByteArray(o->val).trimmed().toInt();
        pq().PQconninfoFree(options);
    }
    return seconds <= 0 ? 0 : std::max(seconds, 2);  // as libpq: never less than two seconds
}

// Does what a blocking connect would, but keeps the time limit itself and learns the server's
// error code. The caller owns `conn` and must release it even when `made` is false; it is null
// only if memory ran out.
Connecting connectStepByStep(const QString& connection)
{
    Connecting out;
    out.conn = startConnecting(connection);
    if (!out.conn)
        return out;
    // A refused connection has no result from which to read the SQLSTATE; it appears only in the
    // verbose message. The setting is turned back once connected, so that later messages stay
    // short.
    pq().PQsetErrorVerbosity(out.conn, PQERRORS_VERBOSE);
    const int timeout = connectTimeoutSeconds(out.conn);
    bool timedOut = false;
    int socket = -1;
    QDeadlineTimer deadline;
    // Just after the start libpq waits to write.
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (pq().PQstatus(out.conn) != CONNECTION_BAD && step != PGRES_POLLING_OK && step != PGRES_POLLING_FAILED) {
        // Asked anew in each round, since libpq may move to another address and open another
        // socket for it.
        const int now = pq().PQsocket(out.conn);
        if (now < 0)
            break;
        if (now != socket) {  // another address: its own time
            socket = now;
            deadline = timeout ? QDeadlineTimer(std::chrono::seconds(timeout)) : QDeadlineTimer(QDeadlineTimer::Forever);
        }
        // libpq says after each step whether it next waits to read or to write; waiting for the
        // wrong one could stall until the deadline.
        pollfd waiting{now, short(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&waiting, 1, deadline.isForever() ? -1 : int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        step = pq().PQconnectPoll(out.conn);
    }
    out.timedOut = timedOut;
    out.made = !timedOut && pq().PQstatus(out.conn) == CONNECTION_OK;
    if (out.made) {
        pq().PQsetErrorVerbosity(out.conn, PQERRORS_DEFAULT);
        return out;
    }
    QString message = QString::fromUtf8(pq().PQerrorMessage(out.conn));
    // "FATAL:  3D000: database ... does not exist" and a line "LOCATION:  function, file.c:123":
    // the code is taken out, the place in the server's source dropped. With several hosts
    // the last one's code counts.
    static const QRegularExpression code(QStringLiteral(":  ([0-9A-Z]{5}): "));
    static const QRegularExpression place(QStringLiteral("^[^\\n]*:  [^\\n]*, [^\\n]*\\.c:\\d+\\n?"),
                                          QRegularExpression::MultilineOption);
    // The text "FATAL:  3D000: database ..." gives the state 3D000 and, after the replacement
    // below, reads "FATAL:  database ...". An empty state means that no server refused with a
    // code, which askServer() takes as no answer.
    for (QRegularExpressionMatchIterator it = code.globalMatch(message); it.hasNext();)
        out.state = it.next().captured(1).toStdString();
    message.replace(code, QStringLiteral(":  "));
    // The pattern goes by the form "function, file.c:123" and not by the word before it, which may
    // be translated.
    message.remove(place);
    // The time was kept here and not by libpq, so its own message does not mention it.
    if (timedOut)
        message += QStringLiteral("timeout expired (no answer in %1 s)").arg(timeout);
    out.message = message.trimmed();
    return out;
}

}  // namespace pg

namespace {

// How a connection that failed stands with the login: by the server's error code where
// the server refused it; a password the server asked for and libpq did not find is
// libpq's own failure.
ServerLogin loginOf(PGconn* conn, const std::string& state)
{
    using Fault = ServerLogin::Fault;
    ServerLogin out;
    // Tested first, as libpq gave up by itself here and there may be no code from the server.
    if (pq().PQconnectionNeedsPassword(conn))
        out.fault = Fault::Missing;
    else if (state == kInvalidPassword || state == kInvalidAuthorization)
        out.fault = Fault::Refused;
    else if (state == kNoSuchDatabase)
        out.fault = Fault::NoDatabase;
    else
        return out;
    out.user = QString::fromUtf8(pq().PQuser(conn));
    out.database = QString::fromUtf8(pq().PQdb(conn));
    out.passwordGiven = out.fault != Fault::Missing && pq().PQconnectionUsedPassword(conn);
    // Refused without a password having been used: where one might have come from is of no
    // interest.
    if (out.fault != Fault::Missing && !out.passwordGiven)
        return out;
    // libpq reads PGPASSWORD first, and the password file only without it.
    out.fromEnvironment = !qEnvironmentVariableIsEmpty("PGPASSWORD");
    if (!out.fromEnvironment) {
        if (PQconninfoOption* options = pq().PQconninfo(conn)) {
            // The connection knows the path in effect, whether it was given, taken from the
            // environment or the default.
            for (PQconninfoOption* o = options; o->keyword; ++o)
                if (std::string_view(o->keyword) == "passfile" && o->val)
                    out.passwordFile = QString::fromUtf8(o->val);
            pq().PQconninfoFree(options);
        }
        const QFileInfo file(out.passwordFile);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // libpq skips a password file that group or others may access, and the login then fails as
        // if there were none. A file with mode 0640 is flagged here, one with 0600 is not.
        out.passwordFileIgnored = out.fault == Fault::Missing && !out.passwordFile.isEmpty() && file.isFile() &&
                                  (file.permissions() & others);
    }
    return out;
}

}  // namespace

// Three outcomes: neither `server` nor `fault` set means the SQLite store, `server` means a
// readable server configuration, and `fault` holds a message for the user. Nothing is connected
// here.
StoreChoice readStoreChoice(const QString& dataFolder)
{
    StoreChoice choice;
    const auto config = sharedIniFile(PathMap(dataFolder).configFile());
    const QString section = QString::fromLatin1(kServerStoreSection);
    const QString kind = config->value(section, u"Kind").value_or(QString()).trimmed();
    if (kind.isEmpty() || kind.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return choice;
    if (kind.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) != 0) {
        choice.fault =
            QStringLiteral("Kind=%1 v razdelku Store: program pozna le \"postgresql\" in \"sqlite\".").arg(kind);
        return choice;
    }
    ServerStoreSettings s;
    s.connection = config->value(section, u"Connection").value_or(QString()).trimmed();
    QString why;
    // Parsed already here, so that a mistake in the string is reported as one of configuration and
    // not as an unreachable server.
    const auto parts = connectionParts(s.connection, &why);
    if (!parts) {
        choice.fault = QStringLiteral("Povezave (Connection) v razdelku Store ni mogoče prebrati: %1").arg(why);
        return choice;
    }
    if (parts->count(QStringLiteral("password"))) {
        choice.fault = QStringLiteral(
            "Povezava (Connection) v razdelku Store vsebuje geslo. Geslo ne sodi v zadaver.conf: "
            "hranite ga v datoteki gesel odjemalca strežnika (~/.pgpass) in ga iz "
            "povezave odstranite.");
        return choice;
    }
    const QString root = config->value(section, u"Root").value_or(QString()).trimmed();
    const QDir data(QDir::cleanPath(QDir(dataFolder).absolutePath()));
    // A relative Root counts from the data folder and an absolute one stands as it is. Without one
    // it is two levels up: for /srv/store/a/b it is /srv/store.
    s.root = root.isEmpty() ? QDir::cleanPath(data.absoluteFilePath(QStringLiteral("../.."))) : QDir::cleanPath(data.absoluteFilePath(root));
    choice.server = s;
    return choice;
}

// A name for messages, made without contacting the server: "host=db port=5433 dbname=z" gives
// "server db:5433, database z". Parts not given come from the environment, then from libpq's usual
// defaults. An unreadable string or a missing client library counts as having no parts, so there
// is a name for those errors too.
QString serverName(const QString& connection)
{
    const auto parts = connectionParts(connection, nullptr).value_or(std::map<QString, QString>{});
    auto part = [&](const char* key, const QString& fallback) {
        auto it = parts.find(QString::fromLatin1(key));
        return it == parts.end() ? fallback : it->second;
    };
    const QString host = part("host", qEnvironmentVariable("PGHOST", QStringLiteral("localhost")));
    const QString port = part("port", qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    const QString db = part("dbname", qEnvironmentVariable("PGDATABASE"));
    QString name = QStringLiteral("server %1:%2").arg(host, port);
    if (!db.isEmpty())
        name += QStringLiteral(", database %1").arg(db);
    return name;
}

// With root /srv/data, the folder /srv/data/2024/x gives "2024/x" and the root itself "."; a
// folder outside the root gives an empty name. Data is found again by this name, so a change to
// the rules would cut existing folders off from their schemas.
QString serverSchemaName(const QString& root, const QString& folder)
{
    const QString base = pg::folderIdentity(root);
    const QString path = pg::folderIdentity(folder);
    QString relative;
    // The slash added in the test below keeps /srv/data2 from counting as a folder inside
    // /srv/data.
    if (path == base)
        relative = QStringLiteral(".");
    else if (path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))
        relative = path.mid(base.size() + (base.endsWith(QLatin1Char('/')) ? 0 : 1));
    else
        return {};
    // Names of the server's own schemas are not taken.
    const bool reserved = relative.startsWith(QLatin1String("pg_"), Qt::CaseInsensitive) ||
                          relative.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) == 0;
    if (!reserved && relative.toUtf8().size() <= pg::kIdentifierBytes)
        return relative;
    // Taken from the whole relative path, so that long names with the same beginning stay apart
    // after the cut.
    const QByteArray hash = QCryptographicHash::hash(relative.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString cut = relative;
    // The 4 are the bytes of "zv_" and "~"; with the 16 of the hash, 20 are set aside. The size is
    // measured in UTF-8, where a letter such as č takes two bytes. A short reserved name is not
    // cut: pg_a becomes zv_pg_a~ and the hash.
    while (cut.toUtf8().size() > pg::kIdentifierBytes - 4 - hash.size())
        cut.chop(1);
    return QStringLiteral("zv_") + cut + QLatin1Char('~') + QString::fromLatin1(hash);
}

// Returns null on failure, with the reason in `error`; both pointers may be null. `login` is
// written only when connecting failed, not when the library is missing or the session could not be
// started.
std::unique_ptr<StoreConnection> openServerConnection(const ServerStoreSettings& settings, FileError* error,
                                                      ServerLogin* login)
{
    const QString server = serverName(settings.connection);
    QString missing;
    if (!pqLibrary(&missing)) {
        if (error)
            *error = makeFileError(StoreFailure, QStringLiteral("%1 cannot be reached: the PostgreSQL client library "
                                                                "cannot be loaded (%2)")
                                                     .arg(server, missing));
        return nullptr;
    }
    const pg::Connecting made = pg::connectStepByStep(settings.connection);
    PGconn* conn = made.conn;
    if (!made.made) {
        const QString why = conn ? made.message : QStringLiteral("zmanjkalo je pomnilnika");
        // Read before PQfinish below, since user, database and password file are asked of the
        // connection. A missing or refused password becomes AccessDenied, which callers can tell
        // from a server out of reach.
        const ServerLogin refused = conn ? loginOf(conn, made.state) : ServerLogin{};
        if (error)
            *error = refused.fault == ServerLogin::Fault::None
                         ? makeFileError(StoreFailure, QStringLiteral("%1 cannot be reached: %2").arg(server, why))
                     : refused.fault == ServerLogin::Fault::NoDatabase
                         ? makeFileError(StoreFailure, QStringLiteral("%1: %2").arg(server, why))
                         : makeFileError(AccessDenied, QStringLiteral("%1: %2").arg(server, why));
        if (login)
            *login = refused;
        if (conn)
            pq().PQfinish(conn);
        return nullptr;
    }
    // From here `conn` belongs to the ServerConnection, so the failure below does not release it
    // separately.
    auto connection = std::make_unique<pg::ServerConnection>(conn, settings);
    if (!connection->startSession()) {
        if (error)
            *error = connection->lastError();
        return nullptr;
    }
    return connection;
}

// The factory keeps its own copy of the settings and opens a new connection on each call; details
// of a failed login are not passed on.
ConnectionFactory serverConnectionFactory(ServerStoreSettings settings)
{
    return [settings = std::move(settings)](FileError* error) { return openServerConnection(settings, error); };
}

}  // namespace platform::data
