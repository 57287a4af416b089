#pragma once
// Inside the server store (not for use outside it): the connection of a context and
// what its parts share. Its work is split by concern:
//   pgstore.cpp        the store choice, making connections, running statements, the work
//                      files, reading a row
//   pgschema.cpp       schemas, inspecting tables and bringing them up to date
//   pglook.cpp         the look at a folder's schema and its marks
//   pgtransaction.cpp  transactions and consistent reads
//   pgwrite.cpp        row writes
//   pgread.cpp         row, keyset and view reads
//   pgsessionlock.cpp  locks held by a session of their own (takeSessionLock), the
//                      server's clock

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/data/consistentread.h"
#include "platform/data/pgstore.h"
#include "platform/data/pqlibrary.h"
#include "platform/data/schemaplan.h"
#include "platform/data/storeformat.h"

namespace platform::data::pg {

using namespace storeformat;

// The server's longest identifier, in bytes.
inline constexpr int kIdentifierBytes = 63;

using Result = PqResult;

// A bytea value as an SQL expression (the default of a sort-key column).
std::string byteaLiteral(const QByteArray& bytes);

// The parameters of one statement: text, or bytes for sort keys.
struct Params {
    std::vector<QByteArray> data;
    std::vector<int> binary;

    void add(const StoredValue& v)
    {
        if (auto i = std::get_if<std::int64_t>(&v))
            addInt(*i);
        else if (auto s = std::get_if<QString>(&v))
            addText(*s);
        else
            push(QByteArray::number(std::get<double>(v), 'g', 17), false);
    }
    void addInt(std::int64_t i) { push(QByteArray::number(qlonglong(i)), false); }
    void addText(const QString& s) { push(s.toUtf8(), false); }
    void addBytes(const QByteArray& b) { push(b, true); }
    // A value compared with an index part: a text of a Slovenian part as its sort key.
    void addPart(const IndexPart& part, const StoredValue& v)
    {
        const auto* text = std::get_if<QString>(&v);
        if (part.collation == Collation::Binary || !text)
            add(v);
        else
            addBytes(sortKeyOf(*text, part.collation));
    }

private:
    void push(QByteArray b, bool isBinary)
    {
        data.push_back(std::move(b));
        binary.push_back(isBinary ? 1 : 0);
    }
};

// Whether the server has ended the connection's session. The server ends an idle
// session (a restart, an administrator) by saying so and closing its end, which libpq
// learns only when it next reads: what waits on the connection is read first, so that
// such a connection is made again before a statement goes out over it, not failed by
// the statement.
bool endedByTheServer(PGconn* conn);

// What a connection gets when neither its settings nor the environment name it: a
// bounded wait for the server at the start, keepalives that find a server gone while
// the program waits for its answer, a bound on what was sent and never acknowledged
// (both only over TCP). The server gets the same keepalives and user timeout
// (startSession), and a write transaction's idle time is limited (begin()).
inline constexpr int kConnectTimeoutSeconds = 10;
inline constexpr int kKeepalivesIdleSeconds = 10;
inline constexpr int kKeepalivesIntervalSeconds = 5;
inline constexpr int kKeepalivesCount = 3;
inline constexpr int kTcpUserTimeoutMs = 20000;
inline constexpr int kIdleTransactionMs = 30000;

// A connection begun as the program makes them: the settings' keywords over the
// program's defaults (the above; the workstation's name as the session's application
// name), none named there.
PGconn* startConnecting(const QString& connection);
// The connection's connect_timeout in seconds (0: none), which libpq keeps for each
// address it tries.
int connectTimeoutSeconds(PGconn* conn);

// A connection made step by step (startConnecting), and the server's error code when
// the server refused it (empty when libpq failed on its own: no server, no password to
// give, no answer in the connect timeout). libpq keeps the code of a refused connection
// to itself but for its verbose message: the code is taken out of that message.
struct Connecting {
    PGconn* conn = nullptr;  // nullptr: no memory
    bool made = false;
    bool timedOut = false;
    std::string state;
    QString message;  // libpq's message in its usual words
};
Connecting connectStepByStep(const QString& connection);

std::int64_t toInt(const PGresult* r, int row, int column);
QString toText(const PGresult* r, int row, int column);
QString folderIdentity(const QString& folder);

// Every index a table should have, by name, with the SQL that makes it in `schema`.
// A key that is unique unless zero is an ordinary index for ordering and a partial
// unique index beside it.
std::map<QString, std::string> wantedIndexes(const std::string& schema, const TableSpec& spec);

class ServerConnection final : public StoreConnection {
public:
    ServerConnection(PGconn* conn, ServerStoreSettings settings)
        : conn_(conn),
          settings_(std::move(settings)),
          server_(serverName(settings_.connection)),
          connectTimeoutMs_(connectTimeoutSeconds(conn) * 1000)
    {
    }
    ~ServerConnection() override { pq().PQfinish(conn_); }

    // Settings of the session: the busy wait, UTF-8, plain strings, the server's side of
    // the keepalives. False when the server cannot hold the program's text.
    bool startSession();

    std::optional<OpenedTable> openTable(const QString& folder, const TableSpec& spec) override;
    std::optional<QStringList> tablesIn(const QString& folder) override;
    std::unique_ptr<StoreMaintenance> maintenance() override { return openServerMaintenance(settings_); }
    DatabaseLook lookAt(const QString& folder) override;
    bool setMark(const QString& folder, const QString& name, const QString& value) override;
    // The right the user lacks for `folder` (missingServerRight).
    std::optional<ServerRight> missingRight(const QString& folder);
    // The schemas of the program's data but those of `exceptFolders` (serverDataSchemas).
    std::optional<QStringList> dataSchemas(const QStringList& exceptFolders);
    std::optional<QString> mark(const QString& folder, const QString& name) override;
    SessionLockAttempt takeSessionLock(const QString& folder, const QString& name) override;
    std::optional<StoreClock> clock() override;
    // On a session lock's own connection (pgsessionlock.cpp): the server's advisory lock
    // of `key` taken without waiting (true), held by another session (false), or nothing
    // on failure; and released.
    std::optional<bool> tryAdvisoryLock(const QByteArray& key);
    void releaseAdvisoryLock(const QByteArray& key);
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool inTransaction() const override { return inTransaction_; }
    bool beginRead() override;
    bool endRead() override;
    bool inRead() const override { return read_.armed(); }
    std::optional<std::int64_t> insert(int table, const std::vector<StoredValue>& values,
                                       std::int64_t* version) override;
    WriteResult update(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion,
                       const std::vector<StoredValue>& values, std::int64_t* newVersion) override;
    WriteResult remove(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion) override;
    std::optional<std::int64_t> updateWhere(int table, int index, const std::vector<StoredValue>& prefix,
                                            const std::vector<int>& columns,
                                            const std::vector<StoredValue>& values) override;
    std::optional<std::int64_t> removeWhere(int table, int index, const std::vector<StoredValue>& prefix) override;
    std::optional<Row> read(int table, std::int64_t id) override;
    bool readRows(int table, const std::vector<std::int64_t>& ids, std::vector<Row>& out) override;
    bool readRowColumns(int table, const std::vector<std::int64_t>& ids, const std::vector<int>& columns,
                        std::vector<Row>& out) override;
    std::optional<Row> firstWith(int table, int column, const StoredValue& value) override;
    bool seek(int table, const SeekRequest& request, std::vector<Row>& out) override;
    bool seekView(int table, const ViewSeekRequest& request, std::vector<ViewRow>& out) override;
    bool seekIds(int table, const SeekRequest& request, std::vector<std::int64_t>& out) override;
    bool seekViewIds(int table, const ViewSeekRequest& request,
                     std::vector<std::pair<std::int64_t, std::int64_t>>& out) override;
    bool joins(int table, int joinedTable) const override
    {
        return table >= 0 && joinedTable >= 0 && table < int(tables_.size()) && joinedTable < int(tables_.size()) &&
               tables_[std::size_t(table)].local < 0 && tables_[std::size_t(joinedTable)].local < 0;
    }
    std::optional<std::int64_t> highest(int table, int index, int part,
                                        const std::vector<StoredValue>& prefix) override;
    std::optional<std::int64_t> count(int table) override;
    bool clear(int table) override;
    const FileError& lastError() const override { return error_; }

private:
    struct SortKey {
        int column;
        Collation collation;
    };
    struct Table {
        int local = -1;  // a work file: its handle in the local store
        std::string schema;  // quoted
        TableSpec spec;
        std::vector<SortKey> sortKeys;
        std::string qualified;
        std::string columns;
        std::string insertSql, updateSql, updateWatchedSql, readSql, deleteSql, deleteWatchedSql;
        std::map<storeformat::KeysetStatement, std::string> seeks;
    };
    // The SQL of an index is the one zv_indexes recorded when the program made it.
    using Inspection = TableInspection;

    // The failure of a statement in the layer's terms.
    bool fail(const PGresult* r);
    // Runs one statement (prepared once and kept when `keep`); nothing on failure.
    Result run(const std::string& sql, const Params& params = {}, bool keep = true);
    bool exec(const std::string& sql) { return bool(run(sql, {}, false)); }
    // Statements of the simple protocol, several in one text (no parameters).
    bool execAll(const char* sql);
    // A statement whose failure does not count: it ends a transaction.
    void quietly(const char* sql);
    // The answer to the statement sent: its first failure, else its last result; nothing
    // when libpq has none (the connection broke: fail() says why). The wait is bounded:
    // past half the busy wait the server is asked over a connection of its own who holds
    // what the statement waits for (holders_), and again after each connect timeout while
    // it still waits; when no connection can be made in the connect timeout, the server
    // cannot be reached (a cut network, a frozen server) and this one is given up as lost.
    Result answer();
    // Whether a connection of its own reached the server; holders_ set on the way.
    bool askServer();
    // A write inside a transaction runs under a savepoint, so that its failure (a
    // duplicate key, a lock not had in time) leaves the transaction usable as SQLite
    // leaves it.
    Result runWrite(const std::string& sql, const Params& params);
    // Outside a transaction: a connection the server dropped (also while idle) is made
    // again. Inside one, or inside a consistent read, its loss fails the step.
    bool ready();

    // The schema of a folder, quoted; empty (error set) outside the root.
    std::string schemaOf(const QString& folder, QString* name = nullptr);
    bool schemaExists(const QString& name);
    // missingRight of a schema by its name; `exists`: whether the schema is there.
    std::optional<ServerRight> missingRight(const QString& schemaName, bool* exists);
    // Inside a transaction: the schema and the program's tables in it.
    bool prepareSchema(const std::string& schema);
    // Serialises the structure work of all stations on one schema.
    bool lockSchema(const QString& name);
    std::optional<Inspection> inspect(const QString& schemaName, const std::string& schema, const TableSpec& spec);
    static bool upToDate(const Inspection& found, const std::string& schema, const TableSpec& spec)
    {
        return !upgradePlan(found, spec, wantedIndexes(schema, spec)).needed();
    }
    bool bringUpToDate(const QString& schemaName, const std::string& schema, const TableSpec& spec);
    bool convertColumn(const std::string& schema, const TableSpec& spec, int column, const ColumnFormat& from,
                       const std::set<QString>& columns);
    bool fillSortKeys(const std::string& table, const ColumnSpec& column, const QString& keyColumn, Collation c);
    // A view's tables are of the server and the connection reads; else false (the error set).
    bool viewReady(const Table& p, const ViewSeekRequest& r);
    // seekView ordered by a joined column (ViewSeekRequest::joinedOrder).
    bool seekJoinedOrder(const Table& p, const Table& j, const ViewSeekRequest& r, std::vector<ViewRow>& out);
    // The steps of a joined order request (seekJoinedOrder), each statement's result to
    // `take`; `idsOnly`: the rows bring their ids alone (joinedOrderSql).
    bool joinedOrderSteps(const Table& p, const Table& j, const ViewSeekRequest& r, bool idsOnly,
                          const std::function<void(const PGresult*)>& take, const std::function<int()>& remaining);
    // A keyset step's parameters but the limit (keysetSql).
    static Params keysetParams(const std::vector<IndexPart>& parts, const SeekRequest& r, const KeysetStep& k);
    // The rows of a view statement's result: each row of the file and its joined row (NULL
    // row id: none).
    void appendViewRows(const PGresult* res, const Table& p, const Table& j, std::vector<ViewRow>& out,
                        int& remaining) const;

    // Work files: a local SQLite connection of this one.
    bool isLocal(const QString& folder) const;
    StoreConnection* local();
    template <typename F>
    auto onLocal(const Table& t, F f)
    {
        auto result = f(*local_, t.local);
        error_ = local_->lastError();
        return result;
    }

    // `columns`: the columns selected (SeekRequest::columns; empty: every one).
    Row rowFrom(const PGresult* r, int row, const Table& t, int first = 0, const std::vector<int>& columns = {}) const;
    // A one-row query: the row, or nothing with RecordNotFound or the store's error.
    std::optional<Row> oneRow(const Table& t, const std::string& sql, const Params& params);
    void addSortKeys(Params& p, const Table& t, const std::vector<StoredValue>& values) const;
    std::string prefixWhere(const Table& t, int index, int equal, int firstParam) const;
    void addPrefix(Params& p, const Table& t, int index, const std::vector<StoredValue>& prefix) const;
    WriteResult changedOrMissing(int table, std::int64_t id);
    // Inside a transaction the rows read are locked until it ends, as SQLite's write
    // lock keeps them: a value read, changed and written back loses no other
    // station's change in between. A read of some columns (SeekRequest::columns) never
    // comes back to be written: it keeps the row from changing, and other stations read
    // it meanwhile (a warehouse's closing date, read by every posting into it).
    const char* lockRead(bool wholeRows = true) const
    {
        return !inTransaction_ ? "" : wholeRows ? " FOR UPDATE" : " FOR SHARE";
    }

    PGconn* conn_;
    ServerStoreSettings settings_;
    QString server_;
    int connectTimeoutMs_ = 0;  // 0: none, and a statement's wait is not bounded
    QString gaveUp_;            // why the connection was given up as lost; empty: it was not
    QString holders_;           // the sessions the statement waited for, as the server names them
    bool limitsIdle_ = false;   // the program limits a write transaction's idle time
    std::unique_ptr<StoreConnection> local_;
    bool inTransaction_ = false;
    // Begins the consistent read's read-only transaction at its first read of a server
    // table; false (error_ says why) when it cannot. True outside a consistent read.
    bool readReady();

    ConsistentRead read_;  // a read-only transaction; its units write the local work tables
    // A write into a server table inside a consistent read: refused, with the reason.
    bool refusedInRead();
    FileError aborted_;  // the failure that spoilt the current transaction
    std::vector<Table> tables_;
    std::set<std::string> preparedSchemas_;
    std::unordered_map<std::string, std::string> statements_;  // SQL -> prepared name
    FileError error_;
};

}  // namespace platform::data::pg
