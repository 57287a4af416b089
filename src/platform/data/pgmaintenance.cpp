// Maintenance of the server store's schemas: a connection of its own to the server.
// The server keeps its files itself; what the maintenance window asks of a folder
// becomes the server's own checks and repairs of the folder's schema: the keys built
// again (REINDEX), the tables vacuumed and their statistics taken anew (VACUUM
// ANALYZE), and a check of each table (amcheck's checks of the heap and of every key
// where the extension is there or may be made for the check alone, and always a read
// of every row). The private work folders of windows stay in SQLite and go to the
// SQLite maintenance.

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QScopeGuard>

#include "platform/data/context.h"
#include "platform/data/pgconnection.h"
#include "platform/data/pgstore.h"
#include "platform/data/pqlibrary.h"
#include "platform/data/sqliteerror.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"
#include "platform/data/storemaintenance.h"

namespace platform::data {

namespace {

using storeformat::quoted;

using Result = PqResult;

class ServerMaintenance final : public StoreMaintenance {
public:
    explicit ServerMaintenance(ServerStoreSettings settings) : settings_(std::move(settings)) {}
    ~ServerMaintenance() override
    {
        const std::lock_guard lock(cancelMutex_);
        if (cancel_)
            pq().PQfreeCancel(cancel_);
        if (conn_)
            pq().PQfinish(conn_);
    }

    std::optional<QString> locate(const QString& folder, const QString& table) override
    {
        if (isLocal(folder))
            return local().locate(folder, table);
        const auto name = tableName(folder, table);
        if (!name)
            return std::nullopt;
        return schema_ + u'!' + *name;
    }

    std::optional<std::int64_t> count(const QString& folder, const QString& table) override
    {
        if (isLocal(folder))
            return local().count(folder, table);
        const auto name = tableName(folder, table);
        if (!name)
            return std::nullopt;
        const Result r = run("SELECT count(*) FROM " + qualified(*name));
        if (!r)
            return std::nullopt;
        return QByteArray(pq().PQgetvalue(r.get(), 0, 0)).toLongLong();
    }

    std::optional<QStringList> keys(const QString& folder, const QString& table) override
    {
        if (isLocal(folder))
            return local().keys(folder, table);
        const auto name = tableName(folder, table);
        if (!name)
            return std::nullopt;
        return indexesOf(*name);
    }

    bool lock(const QString& folder) override
    {
        if (isLocal(folder))
            return local().lock(folder);
        if (schemaOf(folder).isEmpty() || !run("BEGIN"))
            return false;
        inTransaction_ = true;
        // One maintenance of a folder at a time; the repairs themselves wait for the
        // other stations' writes at most the busy time (lock_timeout).
        Result r =
            run("SELECT pg_try_advisory_xact_lock(hashtextextended('zadaver maintenance ' || $1, 0)), "
                "string_agg(quote_ident(n.nspname) || '.' || quote_ident(c.relname), ', ') FROM pg_class c "
                "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relkind = 'r'",
                {schema_});
        if (r && QByteArray(pq().PQgetvalue(r.get(), 0, 0)) == "t") {
            // The folder's write lock: no station writes while it is held (readers go
            // on), as the write lock of an SQLite database.
            const std::string tables = pq().PQgetvalue(r.get(), 0, 1);
            if (tables.empty() || run("LOCK TABLE " + tables + " IN SHARE MODE"))
                return true;
            const FileError why = error_;
            run("ROLLBACK");
            inTransaction_ = false;
            error_ = why;
            return false;
        }
        const FileError why =
            r ? makeFileError(FileInUse, QStringLiteral("another station maintains %1").arg(schema_)) : error_;
        run("ROLLBACK");
        inTransaction_ = false;
        error_ = why;
        return false;
    }

    bool unlock(const QString& folder, Keep keep) override
    {
        if (isLocal(folder))
            return local().unlock(folder, keep);
        const FileError before = error_;
        const bool ended = bool(run(keep == Keep::Yes ? "COMMIT" : "ROLLBACK"));
        inTransaction_ = false;
        if (ended && keep == Keep::No)
            error_ = before;  // what went wrong under the lock, not the rollback
        return ended;
    }

    bool rebuildKey(const QString& folder, const QString& key) override
    {
        if (isLocal(folder))
            return local().rebuildKey(folder, key);
        if (schemaOf(folder).isEmpty())
            return false;
        return bool(run("REINDEX INDEX " + qualified(key)));
    }

    bool rebuildKeys(const QString& folder, const QString& table) override
    {
        if (isLocal(folder))
            return local().rebuildKeys(folder, table);
        const auto name = tableName(folder, table);
        return name && run("REINDEX TABLE " + qualified(*name));
    }

    bool compact(const QString& folder) override
    {
        if (isLocal(folder))
            return local().compact(folder);
        if (schemaOf(folder).isEmpty())
            return false;
        const Result tables =
            run("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE n.nspname = $1 AND c.relkind = 'r' ORDER BY c.relname",
                {schema_});
        if (!tables)
            return false;
        // VACUUM runs outside a transaction, a table at a time.
        for (int i = 0; i < pq().PQntuples(tables.get()); ++i)
            if (!run("VACUUM (ANALYZE) " + qualified(text(tables.get(), i, 0))))
                return false;
        return true;
    }

    std::optional<TableCheck> check(const QString& folder, const QString& table) override
    {
        if (isLocal(folder))
            return local().check(folder, table);
        const auto name = tableName(folder, table);
        if (!name)
            return std::nullopt;
        const auto indexes = indexesOf(*name);
        if (!indexes)
            return std::nullopt;
        TableCheck found;
        const bool lent = !hasAmcheck() && lendAmcheck();
        const auto givenBack = qScopeGuard([&] {
            if (lent)
                giveAmcheckBack();
        });
        if (lent || hasAmcheck()) {
            if (const Result heap = probe("SELECT blkno, offnum, msg FROM verify_heapam($1::regclass)",
                                          {QString::fromStdString(qualified(*name))})) {
                for (int i = 0; i < pq().PQntuples(heap.get()); ++i)
                    found.problems.append(
                        QStringLiteral("%1: block %2, item %3: %4")
                            .arg(*name, text(heap.get(), i, 0), text(heap.get(), i, 1), text(heap.get(), i, 2)));
            } else if (interrupted_) {
                return std::nullopt;
            } else {
                found.problems.append(*name + QStringLiteral(": ") + error_.errorText());
            }
            for (const QString& index : *indexes) {
                if (probe("SELECT bt_index_check($1::regclass, true)", {QString::fromStdString(qualified(index))}))
                    continue;
                if (interrupted_)
                    return std::nullopt;
                found.problems.append(index + QStringLiteral(": ") + error_.errorText());
            }
        }
        // Every row read whole, every value taken out of its storage.
        if (const Result rows = probe("SELECT count(*), sum(length(t::text)) FROM " + qualified(*name) + " AS t")) {
            found.readable = QByteArray(pq().PQgetvalue(rows.get(), 0, 0)).toLongLong();
        } else {
            if (interrupted_)
                return std::nullopt;
            found.problems.append(*name + QStringLiteral(": ") + error_.errorText());
        }
        error_ = {};
        return found;
    }

    void interrupt() override
    {
        interrupted_ = true;
        const std::lock_guard lock(cancelMutex_);
        if (cancel_) {
            char why[256];
            pq().PQcancel(cancel_, why, int(sizeof why));
        }
    }
    void resume() override { interrupted_ = false; }

    const FileError& lastError() const override { return error_; }

private:
    bool isLocal(const QString& folder) const
    {
        return QFileInfo(folder).fileName().startsWith(QLatin1String(kPrivateWorkFolderPrefix));
    }
    StoreMaintenance& local()
    {
        if (!local_)
            local_ = openSqliteMaintenance();
        return *local_;
    }

    bool connected()
    {
        if (conn_ && !pg::endedByTheServer(conn_))
            return true;
        if (conn_ && inTransaction_) {
            // The folder's lock went with the session: nothing more runs as if under it.
            error_ = makeFileError(ConnectionLost,
                                   QStringLiteral("%1 (%2)").arg(serverName(settings_.connection),
                                                                 QString::fromUtf8(pq().PQerrorMessage(conn_)).simplified()));
            return false;
        }
        QString why;
        if (!pqLibrary(&why)) {
            error_ = makeFileError(StoreFailure, why);
            return false;
        }
        if (conn_) {
            const std::lock_guard lock(cancelMutex_);
            if (cancel_)
                pq().PQfreeCancel(std::exchange(cancel_, nullptr));
            pq().PQfinish(std::exchange(conn_, nullptr));
        }
        // Made as the program's other connections are: its connect timeout and keepalives
        // where the settings name none, so a silent server is told instead of waited for.
        const pg::Connecting made = pg::connectStepByStep(settings_.connection);
        PGconn* conn = made.conn;
        if (!made.made || pq().PQsetClientEncoding(conn, "UTF8") != 0) {
            const QString why = !conn        ? QStringLiteral("zmanjkalo je pomnilnika")
                                : !made.made ? made.message
                                             : QString::fromUtf8(pq().PQerrorMessage(conn)).simplified();
            error_ = makeFileError(StoreFailure, QStringLiteral("%1: %2").arg(serverName(settings_.connection), why));
            if (conn)
                pq().PQfinish(conn);
            return false;
        }
        {
            const std::lock_guard lock(cancelMutex_);
            conn_ = conn;
            cancel_ = pq().PQgetCancel(conn_);
        }
        return run("SET lock_timeout = " + std::to_string(kBusyWaitMs)) && run("SET standard_conforming_strings = on");
    }

    // A statement with text parameters; nothing on failure (error_ says why).
    Result run(const std::string& sql, const std::vector<QString>& params = {})
    {
        if (interrupted_) {
            error_ = makeFileError(StoreFailure, QStringLiteral("interrupted"));
            return nullptr;
        }
        if (!connected())
            return nullptr;
        std::vector<QByteArray> data;
        std::vector<const char*> values;
        for (const QString& p : params)
            data.push_back(p.toUtf8());
        for (const QByteArray& d : data)
            values.push_back(d.constData());
        Result r(
            pq().PQexecParams(conn_, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = pq().PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            error_ = {};
            return r;
        }
        const char* state = r ? pq().PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        const std::string code = state ? state : "";
        const char* primary = r ? pq().PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        QString detail = QString::fromUtf8(primary ? primary : pq().PQerrorMessage(conn_)).simplified();
        if (code == "55P03" || code == "40P01")  // lock not available, deadlock
            error_ = makeFileError(FileInUse, detail);
        else if (code == "42501")
            error_ = makeFileError(AccessDenied, detail);
        else if (code == "42P01")
            error_ = makeFileError(FileNotFound, detail);
        else
            error_ = makeFileError(StoreFailure, interrupted_ ? QStringLiteral("interrupted") : detail);
        return nullptr;
    }

    // A check that may fail: inside the lock's transaction its failure is taken back
    // (to a savepoint), so that the transaction goes on.
    Result probe(const std::string& sql, const std::vector<QString>& params = {})
    {
        if (!inTransaction_ && !lentAmcheck_)
            return run(sql, params);
        if (!run("SAVEPOINT zv_check"))
            return nullptr;
        Result r = run(sql, params);
        const FileError failed = error_;
        run(r ? "RELEASE SAVEPOINT zv_check" : "ROLLBACK TO SAVEPOINT zv_check");
        error_ = failed;
        return r;
    }

    static QString text(const PGresult* r, int row, int column)
    {
        return QString::fromUtf8(pq().PQgetvalue(r, row, column), pq().PQgetlength(r, row, column));
    }

    // The folder's schema (kept in schema_); empty (error set) outside the root.
    QString schemaOf(const QString& folder)
    {
        schema_ = serverSchemaName(settings_.root, folder);
        if (schema_.isEmpty())
            error_ = makeFileError(
                PathNotFound, QStringLiteral("the folder %1 lies outside the root %2").arg(folder, settings_.root));
        return schema_;
    }
    std::string qualified(const QString& name) const { return quoted(schema_) + "." + quoted(name); }

    // The table's name as the server spells it; nothing (FileNotFound) when missing.
    std::optional<QString> tableName(const QString& folder, const QString& table)
    {
        if (schemaOf(folder).isEmpty())
            return std::nullopt;
        const Result r =
            run("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE n.nspname = $1 AND lower(c.relname) = lower($2) AND c.relkind = 'r' "
                "ORDER BY c.relname = $2 DESC LIMIT 1",
                {schema_, table});
        if (!r)
            return std::nullopt;
        if (pq().PQntuples(r.get()) == 0) {
            error_ = makeFileError(FileNotFound, QStringLiteral("no table %1 in %2").arg(table, schema_));
            return std::nullopt;
        }
        return text(r.get(), 0, 0);
    }

    // The keys of a table: its indexes but the one of the row ids.
    std::optional<QStringList> indexesOf(const QString& table)
    {
        const Result r =
            run("SELECT i.relname FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                "WHERE n.nspname = $1 AND t.relname = $2 AND NOT x.indisprimary ORDER BY i.relname",
                {schema_, table});
        if (!r)
            return std::nullopt;
        QStringList out;
        for (int i = 0; i < pq().PQntuples(r.get()); ++i)
            out.append(text(r.get(), i, 0));
        return out;
    }

    // Whether the database has the server's checks: the extension amcheck, 1.3 or later
    // (verify_heapam came with PostgreSQL 14). The plain read of every row checks
    // without them.
    bool hasAmcheck()
    {
        if (!amcheck_) {
            const FileError kept = error_;
            Result r = run("SELECT 1 FROM pg_extension WHERE extname = 'amcheck'");
            if (r) {
                installed_ = pq().PQntuples(r.get()) > 0;
                amcheck_ = *installed_ && hasHeapCheck();
            }
            error_ = kept;
        }
        return amcheck_.value_or(false);
    }

    bool hasHeapCheck()
    {
        const Result r = run("SELECT 1 FROM pg_proc WHERE proname = 'verify_heapam'");
        return r && pq().PQntuples(r.get()) > 0;
    }

    // A database without amcheck gets it for one table's check only, when the user may
    // create it (the right to create extensions): made under a savepoint (under the
    // folder's lock) or in a transaction of the check's own, and taken back with it
    // (giveAmcheckBack), so that the firm's database keeps nothing it did not ask for,
    // also when the program ends in between. The checks only read.
    bool lendAmcheck()
    {
        if (installed_.value_or(true) || !lendable_)
            return false;
        const FileError kept = error_;
        if (!run(inTransaction_ ? "SAVEPOINT zv_amcheck" : "BEGIN")) {
            error_ = kept;
            return false;
        }
        lentAmcheck_ = true;
        if (run("CREATE EXTENSION amcheck") && hasHeapCheck()) {
            error_ = kept;
            return true;
        }
        // Another station lending it at the same time waits no longer than the busy
        // time: the next table tries again. Any other refusal stands.
        if (error_.code != FileInUse)
            lendable_ = false;
        giveAmcheckBack();
        error_ = kept;
        return false;
    }

    // Ends what lendAmcheck began, also after an interruption (run() refuses then).
    void giveAmcheckBack()
    {
        lentAmcheck_ = false;
        if (conn_)
            pq().PQclear(pq().PQexec(
                conn_, inTransaction_ ? "ROLLBACK TO SAVEPOINT zv_amcheck; RELEASE SAVEPOINT zv_amcheck" : "ROLLBACK"));
    }

    ServerStoreSettings settings_;
    PGconn* conn_ = nullptr;
    std::mutex cancelMutex_;  // cancel_ and conn_ (interrupt() comes from another thread)
    PGcancel* cancel_ = nullptr;
    std::atomic<bool> interrupted_{false};
    std::optional<bool> amcheck_;    // the database has the checks (hasAmcheck)
    std::optional<bool> installed_;  // the database has the extension, of whatever version
    bool lendable_ = true;           // lendAmcheck may try
    bool lentAmcheck_ = false;       // between lendAmcheck and giveAmcheckBack
    bool inTransaction_ = false;  // between lock and unlock
    QString schema_;
    std::unique_ptr<StoreMaintenance> local_;
    FileError error_;
};

}  // namespace

std::unique_ptr<StoreMaintenance> openServerMaintenance(const ServerStoreSettings& settings)
{
    return std::make_unique<ServerMaintenance>(settings);
}

}  // namespace platform::data
