#include "platform/data/pgstore.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include "platform/config/inifile.h"
#include "platform/config/paths.h"
#include "platform/core/text.h"
#include "platform/data/consistentread.h"
#include "platform/data/pqlibrary.h"
#include "platform/data/schemaplan.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"

namespace platform::data {
namespace {

void ignoreNotice(void*, const char*) {}

using namespace storeformat;

// The server's longest identifier, in bytes.
constexpr int kIdentifierBytes = 63;

// SQLSTATE codes the layer tells apart.
constexpr const char* kUniqueViolation = "23505";
constexpr const char* kLockNotAvailable = "55P03";
constexpr const char* kDeadlock = "40P01";
constexpr const char* kSerialization = "40001";
constexpr const char* kPrivilege = "42501";
constexpr const char* kUndefinedTable = "42P01";

using Result = PqResult;

const char* serverTypeName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return "bigint";
    case ColumnKind::Text: return "text COLLATE \"C\"";
    case ColumnKind::Real: return "double precision";
    }
    return "bigint";
}

// A bytea value as an SQL expression (the default of a sort-key column).
std::string byteaLiteral(const QByteArray& bytes) { return "decode('" + bytes.toHex().toStdString() + "', 'hex')"; }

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

// Whether the column `haystack` holds `needle` with the case folded as the program folds
// it (foldedCase): A-Z by lower() under the "C" collation (which touches nothing else),
// the capitals of Windows-1250 by the same table, whatever locale the server has.
std::string foldedContains(const std::string& haystack, const std::string& needle)
{
    static const std::string capitals = QString::fromUtf16(platform::kFoldedCapitals).toStdString();
    static const std::string small = QString::fromUtf16(platform::kFoldedSmall).toStdString();
    return "strpos(translate(lower((" + haystack + ") COLLATE \"C\"), '" + capitals + "', '" + small + "'), " +
           needle + ") > 0";
}

std::int64_t toInt(const PGresult* r, int row, int column)
{
    return std::int64_t{
        QByteArray::fromRawData(pq().PQgetvalue(r, row, column), pq().PQgetlength(r, row, column)).toLongLong()};
}

QString toText(const PGresult* r, int row, int column)
{
    return QString::fromUtf8(pq().PQgetvalue(r, row, column), pq().PQgetlength(r, row, column));
}

QString folderIdentity(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Every index a table should have, by name, with the SQL that makes it in `schema`.
// A key that is unique unless zero is an ordinary index for ordering and a partial
// unique index beside it.
std::map<QString, std::string> wantedIndexes(const std::string& schema, const TableSpec& spec)
{
    auto sqlOf = [&](const IndexSpec& index, const QString& name, bool unique, int zeroColumn) {
        std::string sql = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
        sql += quoted(name) + " ON " + schema + "." + quoted(spec.name) + " (";
        for (const IndexPart& p : index.parts)
            sql += partColumn(spec, p) + (p.descending ? " DESC" : "") + ", ";
        // Rows with equal parts follow in row-id order, as the keyset steps read them.
        if (unique)
            sql.replace(sql.size() - 2, 2, ")");
        else
            sql += "\"zv_row\")";
        if (zeroColumn >= 0) {
            const ColumnSpec& c = spec.columns[std::size_t(zeroColumn)];
            sql += " WHERE " + quoted(c.name) + " <> " + blankLiteral(c.kind);
        }
        return sql;
    };
    std::map<QString, std::string> out;
    for (const IndexSpec& ix : spec.indexes) {
        if (ix.unique && ix.uniqueUnlessZeroColumn >= 0) {
            out[ix.name] = sqlOf(ix, ix.name, false, -1);
            const QString partial = ix.name + QStringLiteral("_u");
            out[partial] = sqlOf(ix, partial, true, ix.uniqueUnlessZeroColumn);
        } else {
            out[ix.name] = sqlOf(ix, ix.name, ix.unique, -1);
        }
    }
    return out;
}

class ServerConnection final : public StoreConnection {
public:
    ServerConnection(PGconn* conn, ServerStoreSettings settings)
        : conn_(conn), settings_(std::move(settings)), server_(serverName(settings_.connection))
    {
    }
    ~ServerConnection() override { pq().PQfinish(conn_); }

    // Settings of the session: the busy wait, UTF-8, plain strings. False when the
    // server cannot hold the program's text.
    bool startSession();

    std::optional<OpenedTable> openTable(const QString& folder, const TableSpec& spec) override;
    std::optional<QStringList> tablesIn(const QString& folder) override;
    std::unique_ptr<StoreMaintenance> maintenance() override { return openServerMaintenance(settings_); }
    DatabaseLook lookAt(const QString& folder) override;
    bool setMark(const QString& folder, const QString& name, const QString& value) override;
    std::optional<QString> mark(const QString& folder, const QString& name) override;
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
    // A write inside a transaction runs under a savepoint, so that its failure (a
    // duplicate key, a lock not had in time) leaves the transaction usable as SQLite
    // leaves it.
    Result runWrite(const std::string& sql, const Params& params);
    // Outside a transaction: a connection the server dropped is made again.
    bool ready();

    // The schema of a folder, quoted; empty (error set) outside the root.
    std::string schemaOf(const QString& folder, QString* name = nullptr);
    bool schemaExists(const QString& name);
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
    // station's change in between.
    const char* lockRead() const { return inTransaction_ ? " FOR UPDATE" : ""; }

    PGconn* conn_;
    ServerStoreSettings settings_;
    QString server_;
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

bool ServerConnection::fail(const PGresult* r)
{
    const char* state = r ? pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    // The server's words in one line: its message and its detail.
    const char* primary = r ? pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* more = r ? pq().PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    QString detail = QString::fromUtf8(primary ? primary : "").trimmed();
    if (more)
        detail += QStringLiteral(" (%1)").arg(QString::fromUtf8(more).trimmed());
    if (detail.isEmpty())
        detail = QString::fromUtf8(pq().PQerrorMessage(conn_)).simplified();
    if (pq().PQstatus(conn_) == CONNECTION_BAD) {
        error_ = makeFileError(ConnectionLost, QStringLiteral("%1 (%2)").arg(server_, detail));
        statements_.clear();
    } else if (code == kUniqueViolation) {
        error_ = makeFileError(DuplicateKey, detail);
    } else if (code == kLockNotAvailable || code == kDeadlock || code == kSerialization) {
        error_ = makeFileError(FileInUse, detail);
    } else if (code == kPrivilege) {
        error_ = makeFileError(AccessDenied, detail);
    } else {
        error_ = makeFileError(StoreFailure, detail);
    }
    if (inTransaction_ && !aborted_)
        aborted_ = error_;
    return false;
}

bool ServerConnection::ready()
{
    if (pq().PQstatus(conn_) == CONNECTION_OK)
        return true;
    if (inTransaction_ || read_.begun()) {
        error_ = makeFileError(ConnectionLost, server_);
        return false;
    }
    statements_.clear();
    pq().PQreset(conn_);
    if (pq().PQstatus(conn_) != CONNECTION_OK) {
        // Still away: the same error as when the connection broke, whichever step meets it.
        error_ = makeFileError(
            ConnectionLost,
            QStringLiteral("%1 (%2)").arg(server_, QString::fromUtf8(pq().PQerrorMessage(conn_)).simplified()));
        return false;
    }
    return startSession();
}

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
            const std::string name = "zv" + std::to_string(statements_.size() + 1);
            Result prepared(pq().PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
            if (pq().PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
                fail(prepared.get());
                return nullptr;
            }
            it = statements_.emplace(sql, name).first;
        }
        r.reset(
            pq().PQexecPrepared(conn_, it->second.c_str(), n, values.data(), lengths.data(), params.binary.data(), 0));
    } else {
        r.reset(
            pq().PQexecParams(conn_, sql.c_str(), n, nullptr, values.data(), lengths.data(), params.binary.data(), 0));
    }
    const ExecStatusType status = pq().PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        fail(r.get());
        return nullptr;
    }
    return r;
}

bool ServerConnection::refusedInRead()
{
    if (!read_.armed())
        return false;
    error_ = makeFileError(StoreFailure, QStringLiteral("the server's data is not written inside a consistent read"));
    return true;
}

Result ServerConnection::runWrite(const std::string& sql, const Params& params)
{
    if (refusedInRead())
        return nullptr;
    if (!inTransaction_)
        return run(sql, params);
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
    const FileError failed = error_;
    aborted_ = {};  // the savepoint takes the failed statement back
    if (exec("ROLLBACK TO SAVEPOINT zv_write"))
        exec("RELEASE SAVEPOINT zv_write");
    else
        aborted_ = failed;
    error_ = failed;
    return nullptr;
}

bool ServerConnection::startSession()
{
    if (QByteArray(pq().PQparameterStatus(conn_, "server_encoding")) != "UTF8") {
        error_ = makeFileError(StoreFailure,
                               QStringLiteral("the database of %1 is in encoding %2; the program needs "
                                              "a database in UTF8")
                                   .arg(server_, QString::fromUtf8(pq().PQparameterStatus(conn_, "server_encoding"))));
        return false;
    }
    if (pq().PQsetClientEncoding(conn_, "UTF8") != 0)
        return fail(nullptr);
    // The server's notices ("already exists, skipping") are not the program's messages.
    pq().PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    // Waiting for another station's lock: as long as SQLite's busy wait.
    return exec("SET lock_timeout = " + std::to_string(kBusyWaitMs)) && exec("SET standard_conforming_strings = on") &&
           exec("SET default_transaction_isolation = 'read committed'");
}

bool ServerConnection::isLocal(const QString& folder) const
{
    return QFileInfo(folder).fileName().startsWith(QLatin1String(kPrivateWorkFolderPrefix)) &&
           folderIdentity(QFileInfo(folder).absolutePath()) == folderIdentity(QDir::tempPath());
}

StoreConnection* ServerConnection::local()
{
    if (!local_)
        local_ = openSqliteConnection(&error_);
    return local_.get();
}

std::string ServerConnection::schemaOf(const QString& folder, QString* name)
{
    // A name that leads nowhere makes no schema of its own, as it makes no database.
    if (!QFileInfo(folder).isDir()) {
        error_ = makeFileError(PathNotFound, folder);
        return {};
    }
    const QString schema = serverSchemaName(settings_.root, folder);
    if (schema.isEmpty()) {
        error_ = makeFileError(PathNotFound, QStringLiteral("the folder %1 lies outside the root %2 of the data on %3")
                                                 .arg(folder, settings_.root, server_));
        return {};
    }
    if (name)
        *name = schema;
    return quoted(schema);
}

bool ServerConnection::schemaExists(const QString& name)
{
    Params p;
    p.addText(name);
    Result r = run("SELECT 1 FROM pg_namespace WHERE nspname = $1", p);
    return r && pq().PQntuples(r.get()) > 0;
}

bool ServerConnection::lockSchema(const QString& name)
{
    Params p;
    p.addText(QStringLiteral("zadaver structure ") + name);
    return bool(run("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", p));
}

bool ServerConnection::prepareSchema(const std::string& schema)
{
    if (preparedSchemas_.count(schema))
        return true;
    // Row versions of every table of the schema come from one sequence: a version is
    // never handed out twice, not even after a rollback.
    const bool made = exec("CREATE SCHEMA IF NOT EXISTS " + schema) &&
                      exec("CREATE SEQUENCE IF NOT EXISTS " + schema + ".zv_versions") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema +
                           ".zv_structure (name text COLLATE \"C\" PRIMARY KEY, version integer NOT NULL)") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema +
                           ".zv_columns (tbl text COLLATE \"C\" NOT NULL, col text COLLATE \"C\" NOT NULL, kind text "
                           "NOT NULL, places integer NOT NULL, PRIMARY KEY (tbl, col))") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema +
                           ".zv_indexes (name text COLLATE \"C\" PRIMARY KEY, tbl text COLLATE \"C\" NOT NULL, sql text "
                           "NOT NULL)") &&
                      exec("CREATE TABLE IF NOT EXISTS " + schema + "." + kMarksTable +
                           " (name text COLLATE \"C\" PRIMARY KEY, value text NOT NULL)");
    return made;
}

std::optional<ServerConnection::Inspection> ServerConnection::inspect(const QString& schemaName,
                                                                      const std::string& schema, const TableSpec& spec)
{
    Inspection found;
    Params names;
    names.addText(schemaName);
    names.addText(spec.name);
    Result r = run("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a JOIN pg_class c ON "
                   "c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 AND "
                   "c.relname = $2 AND c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped",
                   names, false);
    if (!r)
        return std::nullopt;
    for (int i = 0; i < pq().PQntuples(r.get()); ++i) {
        const QString column = toText(r.get(), i, 0).toUpper();
        const QString type = toText(r.get(), i, 1);
        found.exists = true;
        found.columns.insert(column);
        const ColumnKind kind = type == QLatin1String("text")              ? ColumnKind::Text
                                : type == QLatin1String("double precision") ? ColumnKind::Real
                                                                            : ColumnKind::Integer;
        found.declared[column] = {kind, -1};
    }
    if (!found.exists)
        return found;
    Params table;
    table.addText(spec.name);
    r = run("SELECT version FROM " + schema + ".zv_structure WHERE name = $1", table);
    if (!r)
        return std::nullopt;
    if (pq().PQntuples(r.get()) > 0)
        found.version = int(toInt(r.get(), 0, 0));
    r = run("SELECT col, kind, places FROM " + schema + ".zv_columns WHERE tbl = $1", table);
    if (!r)
        return std::nullopt;
    for (int i = 0; i < pq().PQntuples(r.get()); ++i)
        if (const auto kind = kindNamed(toText(r.get(), i, 1)))
            found.recorded[toText(r.get(), i, 0).toUpper()] = {*kind, int(toInt(r.get(), i, 2))};
    // The indexes the server has, with the SQL they were made by.
    r = run("SELECT ic.relname, coalesce(z.sql, '') FROM pg_index x JOIN pg_class ic ON ic.oid = x.indexrelid JOIN "
            "pg_class c ON c.oid = x.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN " +
                schema + ".zv_indexes z ON z.name = ic.relname WHERE n.nspname = $1 AND c.relname = $2 AND NOT "
                         "x.indisprimary",
            names, false);
    if (!r)
        return std::nullopt;
    for (int i = 0; i < pq().PQntuples(r.get()); ++i)
        found.indexes[toText(r.get(), i, 0)] = toText(r.get(), i, 1).toStdString();
    return found;
}

bool ServerConnection::fillSortKeys(const std::string& table, const ColumnSpec& column, const QString& keyColumn,
                                    Collation c)
{
    Result rows = run("SELECT \"zv_row\", " + quoted(column.name) + " FROM " + table, {}, false);
    if (!rows)
        return false;
    const std::string sql = "UPDATE " + table + " SET " + quoted(keyColumn) + " = $1 WHERE \"zv_row\" = $2";
    for (int i = 0; i < pq().PQntuples(rows.get()); ++i) {
        Params p;
        p.addBytes(sortKeyOf(toText(rows.get(), i, 1), c));
        p.addInt(toInt(rows.get(), i, 0));
        if (!run(sql, p))
            return false;
    }
    return true;
}

bool ServerConnection::convertColumn(const std::string& schema, const TableSpec& spec, int column,
                                     const ColumnFormat& from, const std::set<QString>& columns)
{
    const ColumnSpec& c = spec.columns[std::size_t(column)];
    const ColumnFormat to{c.kind, c.places};
    const std::string table = schema + "." + quoted(spec.name);
    Result rows = run("SELECT \"zv_row\", " + quoted(c.name) + " FROM " + table, {}, false);
    if (!rows)
        return false;
    std::vector<std::pair<std::int64_t, StoredValue>> converted;
    for (int i = 0; i < pq().PQntuples(rows.get()); ++i) {
        StoredValue stored;
        if (from.kind == ColumnKind::Text)
            stored = toText(rows.get(), i, 1);
        else if (from.kind == ColumnKind::Integer)
            stored = toInt(rows.get(), i, 1);
        else
            stored = QByteArray(pq().PQgetvalue(rows.get(), i, 1)).toDouble();
        const auto value = convertedValue(stored, from, to);
        if (!value) {
            error_ = makeFileError(InvalidRecordDeclaration,
                                   QStringLiteral("table %1, column %2: the stored value \"%3\" (%4) cannot become %5 "
                                                  "without changing it")
                                       .arg(spec.name, c.name, storedText(stored), formatText(from), formatText(to)));
            return false;
        }
        converted.emplace_back(toInt(rows.get(), i, 0), *value);
    }
    for (Collation k : {Collation::Slovenian, Collation::SlovenianNoCase}) {
        const QString name = sortKeyColumn(c.name, k);
        if (columns.count(name.toUpper()) && !exec("ALTER TABLE " + table + " DROP COLUMN " + quoted(name)))
            return false;
    }
    if (from.kind != to.kind && (!exec("ALTER TABLE " + table + " DROP COLUMN " + quoted(c.name)) ||
                                 !exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(c.name) + " " +
                                       serverTypeName(c.kind) + " NOT NULL DEFAULT " + blankLiteral(c.kind))))
        return false;
    const std::string sql = "UPDATE " + table + " SET " + quoted(c.name) + " = $1 WHERE \"zv_row\" = $2";
    for (const auto& [id, value] : converted) {
        Params p;
        p.add(value);
        p.addInt(id);
        if (!run(sql, p))
            return false;
    }
    return true;
}

// Inside a write transaction: creates the table or adds what an older structure
// lacks, rebuilds the keys that differ and records the structure version.
bool ServerConnection::bringUpToDate(const QString& schemaName, const std::string& schema, const TableSpec& spec)
{
    const auto found = inspect(schemaName, schema, spec);
    if (!found)
        return false;
    const std::string table = schema + "." + quoted(spec.name);
    const auto wanted = wantedIndexes(schema, spec);
    const UpgradePlan plan = upgradePlan(*found, spec, wanted);
    for (const QString& name : plan.dropIndexes)
        if (!exec("DROP INDEX " + schema + "." + quoted(name)))
            return false;
    if (plan.create) {
        // Row ids are never handed out twice: a record read for change and deleted
        // meanwhile must not be mistaken for a newer record that took its id.
        std::string sql = "CREATE TABLE " + table +
                          " (\"zv_row\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, \"zv_version\" bigint NOT "
                          "NULL DEFAULT nextval('" +
                          QString::fromStdString(schema).replace(QLatin1Char('\''), QStringLiteral("''")).toStdString() +
                          ".zv_versions')";
        for (int column : plan.addColumns) {
            const ColumnSpec& c = spec.columns[std::size_t(column)];
            sql += ", " + quoted(c.name) + " " + serverTypeName(c.kind) + " NOT NULL DEFAULT " + blankLiteral(c.kind);
        }
        for (const auto& [column, collation] : plan.sortKeys)
            sql += ", " + quoted(sortKeyColumn(spec.columns[std::size_t(column)].name, collation)) +
                   " bytea NOT NULL DEFAULT " + byteaLiteral(sortKeyOf(QString(), collation));
        if (!exec(sql + ")"))
            return false;
    } else {
        for (int column : plan.addColumns) {
            const ColumnSpec& c = spec.columns[std::size_t(column)];
            if (!exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(c.name) + " " + serverTypeName(c.kind) +
                      " NOT NULL DEFAULT " + blankLiteral(c.kind)))
                return false;
            if (isBlank(c.initial))
                continue;
            Params p;
            p.add(c.initial);
            if (!run("UPDATE " + table + " SET " + quoted(c.name) + " = $1", p, false))
                return false;
        }
        for (const auto& [column, from] : plan.convert)
            if (!convertColumn(schema, spec, column, from, found->columns))
                return false;
        for (const auto& [column, collation] : plan.sortKeys) {
            const QString name = sortKeyColumn(spec.columns[std::size_t(column)].name, collation);
            if (!exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(name) + " bytea NOT NULL DEFAULT " +
                      byteaLiteral(sortKeyOf(QString(), collation))) ||
                !fillSortKeys(table, spec.columns[std::size_t(column)], name, collation))
                return false;
        }
    }
    for (const QString& name : plan.makeIndexes) {
        const std::string& sql = wanted.at(name);
        Params p;
        p.addText(name);
        p.addText(spec.name);
        p.addText(QString::fromStdString(sql));
        if (!exec(sql) || !run("INSERT INTO " + schema +
                                   ".zv_indexes (name, tbl, sql) VALUES ($1, $2, $3) ON CONFLICT (name) DO UPDATE SET "
                                   "tbl = excluded.tbl, sql = excluded.sql",
                               p, false))
            return false;
    }
    Params version;
    version.addText(spec.name);
    version.addInt(spec.version);
    if (!run("INSERT INTO " + schema +
                 ".zv_structure (name, version) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET version = "
                 "greatest(" + schema + ".zv_structure.version, excluded.version)",
             version, false))
        return false;
    for (const ColumnSpec& c : spec.columns) {
        Params p;
        p.addText(spec.name);
        p.addText(c.name);
        p.addText(kindName(c.kind));
        p.addInt(c.places);
        if (!run("INSERT INTO " + schema +
                     ".zv_columns (tbl, col, kind, places) VALUES ($1, $2, $3, $4) ON CONFLICT (tbl, col) DO UPDATE "
                     "SET kind = excluded.kind, places = excluded.places",
                 p))
            return false;
    }
    return true;
}

std::optional<OpenedTable> ServerConnection::openTable(const QString& folder, const TableSpec& spec)
{
    error_ = {};
    if (inTransaction_) {
        error_ = makeFileError(FileInUse, QStringLiteral("a table cannot be opened inside a transaction"));
        return std::nullopt;
    }
    if (isLocal(folder)) {
        StoreConnection* l = local();
        if (!l)
            return std::nullopt;
        for (std::size_t i = 0; i < tables_.size(); ++i)
            if (tables_[i].local >= 0 && tables_[i].spec.name.compare(spec.name, Qt::CaseInsensitive) == 0 &&
                tables_[i].schema == folderIdentity(folder).toStdString())
                return OpenedTable{int(i), false};
        const auto opened = l->openTable(folder, spec);
        error_ = l->lastError();
        if (!opened)
            return std::nullopt;
        Table t;
        t.local = opened->handle;
        t.schema = folderIdentity(folder).toStdString();
        t.spec = spec;
        tables_.push_back(std::move(t));
        return OpenedTable{int(tables_.size()) - 1, opened->readOnly};
    }
    // The server cuts longer names without a word: two keys could then meet.
    QStringList identifiers{spec.name};
    for (const ColumnSpec& c : spec.columns)
        identifiers << c.name << sortKeyColumn(c.name, Collation::SlovenianNoCase);
    for (const IndexSpec& ix : spec.indexes)
        identifiers << ix.name + QStringLiteral("_u");
    for (const QString& n : identifiers)
        if (n.toUtf8().size() > kIdentifierBytes) {
            error_ = makeFileError(InvalidRecordDeclaration,
                                   QStringLiteral("the name %1 is longer than the server's %2 bytes").arg(n).arg(kIdentifierBytes));
            return std::nullopt;
        }
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    if (schema.empty() || !ready())
        return std::nullopt;
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].local < 0 && tables_[i].schema == schema &&
            tables_[i].spec.name.compare(spec.name, Qt::CaseInsensitive) == 0)
            return OpenedTable{int(i), false};

    std::optional<Inspection> found;
    if (schemaExists(schemaName)) {
        found = inspect(schemaName, schema, spec);
        if (!found)
            return std::nullopt;
    }
    if (found && found->exists) {
        const auto changed = changedFormats(*found, spec);
        if (!changed.empty() && found->version >= spec.version) {
            const ColumnSpec& c = spec.columns[std::size_t(changed.front().first)];
            error_ = makeFileError(
                InvalidRecordDeclaration,
                QStringLiteral("table %1 in %2, column %3: the stored values are %4, the structure (version %5) reads "
                               "them as %6")
                    .arg(spec.name, schemaName, c.name, formatText(changed.front().second))
                    .arg(spec.version)
                    .arg(formatText({c.kind, c.places})));
            return std::nullopt;
        }
    }
    if (!found || !upToDate(*found, schema, spec)) {
        if (read_.armed()) {
            error_ = makeFileError(FileInUse, QStringLiteral("a table cannot be opened inside a transaction"));
            return std::nullopt;
        }
        if (!begin())
            return std::nullopt;
        const bool done = lockSchema(schemaName) && prepareSchema(schema) && bringUpToDate(schemaName, schema, spec);
        if (!done) {
            const FileError failed = error_;
            rollback();
            error_ = failed;
            return std::nullopt;
        }
        if (!commit())
            return std::nullopt;
        preparedSchemas_.insert(schema);
        found = inspect(schemaName, schema, spec);
        if (!found)
            return std::nullopt;
    }
    Table t;
    t.schema = schema;
    t.spec = spec;
    t.qualified = schema + "." + quoted(spec.name);
    t.columns = "\"zv_row\", \"zv_version\"";
    std::string names, marks, sets;
    int n = 0;
    for (const ColumnSpec& c : spec.columns) {
        t.columns += ", " + quoted(c.name);
        names += (n ? ", " : "") + quoted(c.name);
        marks += (n ? ", $" : "$") + std::to_string(n + 1);
        sets += ", " + quoted(c.name) + " = $" + std::to_string(n + 1);
        ++n;
    }
    // Every sort-key column of the table is kept, also those only another file
    // sharing the table indexes.
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        for (Collation c : {Collation::Slovenian, Collation::SlovenianNoCase}) {
            const QString name = sortKeyColumn(spec.columns[i].name, c);
            if (!found->columns.count(name.toUpper()))
                continue;
            t.sortKeys.push_back({int(i), c});
            names += (n ? ", " : "") + quoted(name);
            marks += (n ? ", $" : "$") + std::to_string(n + 1);
            sets += ", " + quoted(name) + " = $" + std::to_string(n + 1);
            ++n;
        }
    }
    const std::string id = "$" + std::to_string(n + 1);
    // A duplicate key adds nothing and says so by returning no row: the transaction
    // stays usable for the next number.
    t.insertSql = "INSERT INTO " + t.qualified + (n ? " (" + names + ") VALUES (" + marks + ")" : " DEFAULT VALUES") +
                  " ON CONFLICT DO NOTHING RETURNING \"zv_row\", \"zv_version\"";
    t.updateSql = "UPDATE " + t.qualified + " SET \"zv_version\" = DEFAULT" + sets + " WHERE \"zv_row\" = " + id;
    t.updateWatchedSql = t.updateSql + " AND \"zv_version\" = $" + std::to_string(n + 2);
    t.updateSql += " RETURNING \"zv_version\"";
    t.updateWatchedSql += " RETURNING \"zv_version\"";
    t.readSql = "SELECT " + t.columns + " FROM " + t.qualified + " WHERE \"zv_row\" = $1";
    t.deleteSql = "DELETE FROM " + t.qualified + " WHERE \"zv_row\" = $1";
    t.deleteWatchedSql = t.deleteSql + " AND \"zv_version\" = $2";
    tables_.push_back(std::move(t));
    return OpenedTable{int(tables_.size()) - 1, false};
}

std::optional<QStringList> ServerConnection::tablesIn(const QString& folder)
{
    error_ = {};
    if (isLocal(folder)) {
        if (!local())
            return std::nullopt;
        return local_->tablesIn(folder);
    }
    QString schemaName;
    if (schemaOf(folder, &schemaName).empty() || !ready())
        return std::nullopt;
    Params p;
    p.addText(schemaName);
    Result r = run("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                   "$1 AND c.relkind IN ('r', 'p') ORDER BY c.relname",
                   p);
    if (!r)
        return std::nullopt;
    QStringList names;
    for (int i = 0; i < pq().PQntuples(r.get()); ++i)
        names.append(toText(r.get(), i, 0));
    return names;
}

DatabaseLook ServerConnection::lookAt(const QString& folder)
{
    using State = DatabaseLook::State;
    DatabaseLook look;
    look.folderPathLimit = std::numeric_limits<int>::max();
    if (isLocal(folder))
        return local() ? local_->lookAt(folder) : look;
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    look.path = QStringLiteral("%1, schema %2").arg(server_, schemaName.isEmpty() ? folder : schemaName);
    const auto fault = [&](State state) {
        look.state = state;
        look.detail = error_.text;
        return look;
    };
    if (schema.empty())
        return fault(State::Unreachable);
    if (!ready())
        return fault(State::Unreachable);
    error_ = {};
    if (!schemaExists(schemaName))
        return error_ ? fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable) : look;
    const std::optional<QStringList> tables = tablesIn(folder);
    if (!tables)
        return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
    for (const QString& table : *tables) {
        if (isDataTable(table)) {
            look.tables.append(table);
            Result r = run("SELECT 1 FROM " + schema + "." + quoted(table) + " LIMIT 1", {}, false);
            if (!r)
                return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
            look.holdsRecords = look.holdsRecords || pq().PQntuples(r.get()) > 0;
        } else if (table == QLatin1String(kMarksTable)) {
            Result r = run("SELECT name, value FROM " + schema + "." + kMarksTable, {}, false);
            if (!r)
                return fault(error_.code == AccessDenied ? State::NoPermission : State::Unreachable);
            for (int i = 0; i < pq().PQntuples(r.get()); ++i)
                look.marks.emplace_back(toText(r.get(), i, 0), toText(r.get(), i, 1));
        }
    }
    look.state = State::Usable;
    return look;
}

bool ServerConnection::setMark(const QString& folder, const QString& name, const QString& value)
{
    error_ = {};
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    if (schema.empty() || !ready())
        return false;
    if (refusedInRead())
        return false;
    if (!inTransaction_ && !preparedSchemas_.count(schema)) {
        if (!begin())
            return false;
        if (!lockSchema(schemaName) || !prepareSchema(schema) || !commit()) {
            rollback();
            return false;
        }
        preparedSchemas_.insert(schema);
    } else if (!prepareSchema(schema)) {
        return false;
    }
    Params p;
    p.addText(name);
    p.addText(value);
    return bool(runWrite("INSERT INTO " + schema + "." + kMarksTable +
                             " (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = excluded.value",
                         p));
}

std::optional<QString> ServerConnection::mark(const QString& folder, const QString& name)
{
    error_ = {};
    QString schemaName;
    const std::string schema = schemaOf(folder, &schemaName);
    if (schema.empty() || !ready() || !schemaExists(schemaName))
        return std::nullopt;
    Params p;
    p.addText(name);
    Result r = run("SELECT value FROM " + schema + "." + kMarksTable + " WHERE name = $1", p);
    if (!r || pq().PQntuples(r.get()) == 0) {
        error_ = {};  // no marks table yet: no mark
        return std::nullopt;
    }
    return toText(r.get(), 0, 0);
}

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
    if (inTransaction_ || !ready() || !exec("BEGIN"))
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
    if (inTransaction_ && pq().PQstatus(conn_) == CONNECTION_OK)
        Result(pq().PQexec(conn_, "ROLLBACK"));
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
        Result(pq().PQexec(conn_, "ROLLBACK"));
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
    if (read_.disarm() && pq().PQstatus(conn_) == CONNECTION_OK)
        Result(pq().PQexec(conn_, "ROLLBACK"));
    return true;
}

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

void ServerConnection::addSortKeys(Params& p, const Table& t, const std::vector<StoredValue>& values) const
{
    for (const SortKey& k : t.sortKeys) {
        const auto* text = std::get_if<QString>(&values[std::size_t(k.column)]);
        p.addBytes(sortKeyOf(text ? QStringView(*text) : QStringView(), k.collation));
    }
}

std::optional<std::int64_t> ServerConnection::insert(int table, const std::vector<StoredValue>& values,
                                                     std::int64_t* version)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.insert(h, values, version); });
    if (aborted_) {
        error_ = aborted_;
        return std::nullopt;
    }
    if (!ready())
        return std::nullopt;
    Params p;
    if (refusedInRead())
        return std::nullopt;
    for (const StoredValue& v : values)
        p.add(v);
    addSortKeys(p, t, values);
    Result r = run(t.insertSql, p);
    if (!r)
        return std::nullopt;
    if (pq().PQntuples(r.get()) == 0) {
        error_ = makeFileError(DuplicateKey, QStringLiteral("a unique key of %1 already holds these values").arg(t.spec.name));
        return std::nullopt;
    }
    if (version)
        *version = toInt(r.get(), 0, 1);
    return toInt(r.get(), 0, 0);
}

WriteResult ServerConnection::changedOrMissing(int table, std::int64_t id)
{
    if (read(table, id)) {
        error_ = makeFileError(RecordChanged);
        return WriteResult::Changed;
    }
    return error_.code == RecordNotFound ? WriteResult::Missing : WriteResult::Failed;
}

WriteResult ServerConnection::update(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion,
                                     const std::vector<StoredValue>& values, std::int64_t* newVersion)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.update(h, id, expectedVersion, values, newVersion); });
    if (!ready())
        return WriteResult::Failed;
    Params p;
    for (const StoredValue& v : values)
        p.add(v);
    addSortKeys(p, t, values);
    p.addInt(id);
    if (expectedVersion)
        p.addInt(*expectedVersion);
    Result r = runWrite(expectedVersion ? t.updateWatchedSql : t.updateSql, p);
    if (!r)
        return error_.code == DuplicateKey ? WriteResult::Duplicate : WriteResult::Failed;
    if (pq().PQntuples(r.get()) > 0) {
        if (newVersion)
            *newVersion = toInt(r.get(), 0, 0);
        return WriteResult::Done;
    }
    return changedOrMissing(table, id);
}

WriteResult ServerConnection::remove(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.remove(h, id, expectedVersion); });
    if (!ready())
        return WriteResult::Failed;
    Params p;
    p.addInt(id);
    if (expectedVersion)
        p.addInt(*expectedVersion);
    Result r = runWrite(expectedVersion ? t.deleteWatchedSql : t.deleteSql, p);
    if (!r)
        return WriteResult::Failed;
    if (std::string(pq().PQcmdTuples(r.get())) != "0")
        return WriteResult::Done;
    return changedOrMissing(table, id);
}

std::string ServerConnection::prefixWhere(const Table& t, int index, int equal, int firstParam) const
{
    if (index < 0)
        return " WHERE \"zv_row\" = $" + std::to_string(firstParam);
    const IndexSpec& ix = t.spec.indexes[std::size_t(index)];
    std::string sql;
    for (int i = 0; i < equal; ++i)
        sql += (i ? " AND " : " WHERE ") + partColumn(t.spec, ix.parts[std::size_t(i)]) + " = $" +
               std::to_string(firstParam + i);
    return sql;
}

void ServerConnection::addPrefix(Params& p, const Table& t, int index, const std::vector<StoredValue>& prefix) const
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (index >= 0)
            p.addPart(t.spec.indexes[std::size_t(index)].parts[i], prefix[i]);
        else
            p.add(prefix[i]);
    }
}

std::optional<std::int64_t> ServerConnection::updateWhere(int table, int index, const std::vector<StoredValue>& prefix,
                                                          const std::vector<int>& columns,
                                                          const std::vector<StoredValue>& values)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.updateWhere(h, index, prefix, columns, values); });
    if (!ready())
        return std::nullopt;
    Params p;
    std::string sql = "UPDATE " + t.qualified + " SET \"zv_version\" = DEFAULT";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        p.add(values[i]);
        sql += ", " + quoted(t.spec.columns[std::size_t(columns[i])].name) + " = $" + std::to_string(p.data.size());
    }
    // The sort keys of the columns written go with them.
    for (const SortKey& k : t.sortKeys)
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == k.column) {
                const auto* text = std::get_if<QString>(&values[i]);
                p.addBytes(sortKeyOf(text ? QStringView(*text) : QStringView(), k.collation));
                sql += ", " + quoted(sortKeyColumn(t.spec.columns[std::size_t(k.column)].name, k.collation)) + " = $" +
                       std::to_string(p.data.size());
            }
    sql += prefixWhere(t, index, int(prefix.size()), int(p.data.size()) + 1);
    addPrefix(p, t, index, prefix);
    Result r = runWrite(sql, p);
    if (!r)
        return std::nullopt;
    return QByteArray(pq().PQcmdTuples(r.get())).toLongLong();
}

std::optional<std::int64_t> ServerConnection::removeWhere(int table, int index, const std::vector<StoredValue>& prefix)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.removeWhere(h, index, prefix); });
    if (!ready())
        return std::nullopt;
    Params p;
    addPrefix(p, t, index, prefix);
    Result r = runWrite("DELETE FROM " + t.qualified + prefixWhere(t, index, int(prefix.size()), 1), p);
    if (!r)
        return std::nullopt;
    return QByteArray(pq().PQcmdTuples(r.get())).toLongLong();
}

std::optional<Row> ServerConnection::read(int table, std::int64_t id)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.read(h, id); });
    if (!readReady())
        return std::nullopt;
    Params p;
    p.addInt(id);
    return oneRow(t, t.readSql, p);
}

std::optional<Row> ServerConnection::firstWith(int table, int column, const StoredValue& value)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.firstWith(h, column, value); });
    if (!readReady())
        return std::nullopt;
    Params p;
    p.add(value);
    return oneRow(t,
                  "SELECT " + t.columns + " FROM " + t.qualified + " WHERE " +
                      quoted(t.spec.columns[std::size_t(column)].name) + " = $1 LIMIT 1",
                  p);
}

std::optional<Row> ServerConnection::oneRow(const Table& t, const std::string& sql, const Params& params)
{
    if (!ready())
        return std::nullopt;
    Result r = run(sql + lockRead(), params);
    if (!r)
        return std::nullopt;
    if (pq().PQntuples(r.get()) == 0) {
        error_ = makeFileError(RecordNotFound);
        return std::nullopt;
    }
    return rowFrom(r.get(), 0, t);
}

bool ServerConnection::seek(int table, const SeekRequest& r, std::vector<Row>& out)
{
    error_ = {};
    Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.seek(h, r, out); });
    out.clear();
    if (!ready() || !readReady())
        return false;
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(t.spec, r.index, storage);
    int remaining = r.limit;
    auto step = [&](const KeysetStep& k) -> bool {
        if (remaining <= 0)
            return true;
        std::string& sql = t.seeks[keysetStatement(r, k)];
        if (sql.empty())
            sql = keysetSql(t.spec, t.qualified, r.columns.empty() ? t.columns : selectedColumns(t.spec, r.columns), r,
                            k, [](int n) { return "$" + std::to_string(n); });
        Params p = keysetParams(parts, r, k);
        p.addInt(remaining);
        Result res = run(sql + lockRead(), p);
        if (!res)
            return false;
        for (int i = 0; i < pq().PQntuples(res.get()); ++i) {
            out.push_back(rowFrom(res.get(), i, t, 0, r.columns));
            --remaining;
        }
        return true;
    };
    return keysetSteps(r, parts, step);
}

Params ServerConnection::keysetParams(const std::vector<IndexPart>& parts, const SeekRequest& r, const KeysetStep& k)
{
    Params p;
    for (int i = 0; i < k.equal; ++i)
        p.addPart(parts[std::size_t(i)], r.values[std::size_t(i)]);
    for (const auto& [column, value] : r.where)
        p.add(value);
    for (int i = k.equal; i < k.equal + k.compared; ++i)
        p.addPart(parts[std::size_t(i)], r.values[std::size_t(i)]);
    if (k.rowId)
        p.addInt(r.rowId);
    return p;
}

bool ServerConnection::seekIds(int table, const SeekRequest& r, std::vector<std::int64_t>& out)
{
    error_ = {};
    out.clear();
    Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.seekIds(h, r, out); });
    if (!ready() || !readReady())
        return false;
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(t.spec, r.index, storage);
    auto step = [&](const KeysetStep& k) -> bool {
        Result res = run(keysetSql(t.spec, t.qualified, "\"zv_row\"", r, k,
                                   [](int n) { return "$" + std::to_string(n); }, HeldConditions::Plain, false) +
                             lockRead(),
                         keysetParams(parts, r, k));
        if (!res)
            return false;
        for (int i = 0; i < pq().PQntuples(res.get()); ++i)
            out.push_back(toInt(res.get(), i, 0));
        return true;
    };
    if (keysetSteps(r, parts, step))
        return true;
    out.clear();
    return false;
}

bool ServerConnection::viewReady(const Table& p, const ViewSeekRequest& r)
{
    if (r.joinedTable < 0 || r.joinedTable >= int(tables_.size()) || p.local >= 0 ||
        tables_[std::size_t(r.joinedTable)].local >= 0) {
        // Work files live in the local store: a view joins data files of the server.
        error_ = makeFileError(StoreFailure, QStringLiteral("the server store joins only tables of the server"));
        return false;
    }
    return ready() && readReady();
}

bool ServerConnection::seekViewIds(int table, const ViewSeekRequest& r,
                                   std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    if (r.joinedOrder < 0)
        return StoreConnection::seekViewIds(table, r, out);
    error_ = {};
    out.clear();
    const Table& p = tables_[table];
    if (!viewReady(p, r))
        return false;
    const bool ok = joinedOrderSteps(
        p, tables_[std::size_t(r.joinedTable)], r, true,
        [&out](const PGresult* res) {
            for (int i = 0; i < pq().PQntuples(res); ++i)
                out.emplace_back(toInt(res, i, 0), toInt(res, i, 1));
        },
        [] { return std::numeric_limits<int>::max(); });
    if (!ok)
        out.clear();
    return ok;
}

bool ServerConnection::seekView(int table, const ViewSeekRequest& r, std::vector<ViewRow>& out)
{
    error_ = {};
    out.clear();
    const Table& p = tables_[table];
    if (!viewReady(p, r))
        return false;
    const Table& j = tables_[std::size_t(r.joinedTable)];
    if (r.joinedOrder >= 0)
        return seekJoinedOrder(p, j, r, out);
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(p.spec, r.primary.index, storage);
    const std::vector<IndexPart>& joinedParts = j.spec.indexes[std::size_t(r.joinedIndex)].parts;
    static const ViewDialect dialect{[](int n) { return "$" + std::to_string(n); }, foldedContains};
    const std::vector<StoredValue> conditions = viewConditionValues(r);
    const SeekRequest within = joinedWithin(r);
    int remaining = r.primary.limit;
    auto run = [&](const KeysetStep& k, ViewStepPlace place) -> bool {
        const bool inRow = place == ViewStepPlace::WithinRow;
        if (remaining <= 0)
            return true;
        const SeekRequest& s = inRow ? within : r.primary;
        const std::vector<IndexPart>& stepParts = inRow ? joinedParts : parts;
        Params params;
        if (inRow)
            params.addInt(r.primary.rowId);
        for (int i = 0; i < k.equal + k.compared; ++i)
            params.addPart(stepParts[std::size_t(i)], s.values[std::size_t(i)]);
        if (k.rowId)
            params.addInt(s.rowId);
        for (const StoredValue& v : conditions)
            params.add(v);
        params.addInt(remaining);
        Result res = this->run(viewSql(p.spec, p.qualified, j.spec, j.qualified, r, k, place, dialect), params);
        if (!res)
            return false;
        appendViewRows(res.get(), p, j, out, remaining);
        return true;
    };
    bool ok = true;
    if (r.withinRow && r.primary.from == SeekFrom::AfterRow)
        ok = keysetSteps(within, joinedParts, [&](const KeysetStep& k) { return run(k, ViewStepPlace::WithinRow); });
    ok = ok && keysetSteps(r.primary, parts, [&](const KeysetStep& k) { return run(k, ViewStepPlace::PastRow); });
    if (!ok)
        out.clear();
    return ok;
}

void ServerConnection::appendViewRows(const PGresult* res, const Table& p, const Table& j, std::vector<ViewRow>& out,
                                      int& remaining) const
{
    const int primaryColumns = int(p.spec.columns.size()) + 2;
    for (int i = 0; i < pq().PQntuples(res); ++i) {
        ViewRow row;
        row.primary = rowFrom(res, i, p);
        row.hasJoined = toInt(res, i, primaryColumns) != 0;  // row ids start at 1; NULL reads 0
        if (row.hasJoined)
            row.joined = rowFrom(res, i, j, primaryColumns);
        out.push_back(std::move(row));
        --remaining;
    }
}

bool ServerConnection::seekJoinedOrder(const Table& p, const Table& j, const ViewSeekRequest& r,
                                       std::vector<ViewRow>& out)
{
    int remaining = r.primary.limit;
    const bool ok = joinedOrderSteps(
        p, j, r, false, [&](const PGresult* res) { appendViewRows(res, p, j, out, remaining); },
        [&remaining] { return remaining; });
    if (!ok)
        out.clear();
    return ok;
}

bool ServerConnection::joinedOrderSteps(const Table& p, const Table& j, const ViewSeekRequest& r, bool idsOnly,
                                        const std::function<void(const PGresult*)>& take,
                                        const std::function<int()>& remaining)
{
    if (r.primary.index != -1 || r.primary.fixed != 0 ||
        (r.primary.from != SeekFrom::Start && r.primary.values.empty())) {
        error_ = makeFileError(StoreFailure, QStringLiteral("a joined order reads by row ids from a joined value"));
        return false;
    }
    static const ViewDialect dialect{[](int n) { return "$" + std::to_string(n); }, foldedContains,
                                     HeldConditions::Plain, false, byteaLiteral};
    if (r.orderTable >= int(tables_.size()) || (r.orderTable >= 0 && tables_[std::size_t(r.orderTable)].local >= 0)) {
        error_ = makeFileError(StoreFailure, QStringLiteral("the server store joins only tables of the server"));
        return false;
    }
    const Table& o = r.orderTable >= 0 ? tables_[std::size_t(r.orderTable)] : j;
    const IndexPart part = joinedOrderPart(o.spec, r.joinedOrder);
    const std::vector<IndexPart> parts{IndexPart{part.column, false, part.collation}};
    const std::vector<StoredValue> conditions = viewConditionValues(r);
    auto step = [&](const KeysetStep& k) -> bool {
        if (remaining() <= 0)
            return true;
        Params params;
        for (const auto& [column, value] : r.primary.where)
            params.add(value);
        if (k.compared > 0)
            params.addPart(part, r.primary.values.front());
        if (k.rowId)
            params.addInt(r.primary.rowId);
        if (k.rowId && r.joinedRows)
            params.addInt(r.joinedRowId);
        for (const StoredValue& v : conditions)
            params.add(v);
        if (!idsOnly)
            params.addInt(remaining());
        Result res = run(
            joinedOrderSql(p.spec, p.qualified, j.spec, j.qualified, o.spec, o.qualified, r, k, dialect, idsOnly),
            params);
        if (!res)
            return false;
        take(res.get());
        return true;
    };
    return keysetSteps(r.primary, parts, step);
}

std::optional<std::int64_t> ServerConnection::highest(int table, int index, int part,
                                                      const std::vector<StoredValue>& prefix)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.highest(h, index, part, prefix); });
    if (!ready() || !readReady())
        return std::nullopt;
    if (inTransaction_) {
        // Stations numbering within the same leading components take turns until the
        // transaction that adds the number ends, as SQLite's write lock makes them.
        QString key = QStringLiteral("zadaver number ") + QString::fromStdString(t.qualified) + QLatin1Char(' ') +
                      QString::number(index);
        for (const StoredValue& v : prefix)
            key += QLatin1Char('\x1f') + storedText(v);
        Params lock;
        lock.addText(key);
        if (!runWrite("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", lock))
            return std::nullopt;
    }
    const IndexSpec& ix = t.spec.indexes[std::size_t(index)];
    const std::string column = quoted(t.spec.columns[std::size_t(ix.parts[std::size_t(part)].column)].name);
    Params p;
    addPrefix(p, t, index, prefix);
    Result r = run("SELECT " + column + " FROM " + t.qualified + prefixWhere(t, index, part, 1) + " ORDER BY " + column +
                       " DESC LIMIT 1",
                   p);
    if (!r)
        return std::nullopt;
    return pq().PQntuples(r.get()) > 0 ? toInt(r.get(), 0, 0) : std::int64_t{0};
}

std::optional<std::int64_t> ServerConnection::count(int table)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.count(h); });
    if (!ready() || !readReady())
        return std::nullopt;
    Result r = run("SELECT count(*) FROM " + t.qualified);
    if (!r)
        return std::nullopt;
    return toInt(r.get(), 0, 0);
}

bool ServerConnection::clear(int table)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.clear(h); });
    return ready() && bool(runWrite("DELETE FROM " + t.qualified, {}));
}

// The connection string's parts by keyword; nothing when libpq cannot read it.
std::optional<std::map<QString, QString>> connectionParts(const QString& connection, QString* why)
{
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
        pq().PQfreemem(error);
        return std::nullopt;
    }
    std::map<QString, QString> parts;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            parts[QString::fromUtf8(o->keyword)] = QString::fromUtf8(o->val);
    pq().PQconninfoFree(options);
    return parts;
}

// How a connection that failed stands with the password, as libpq knows it.
ServerPassword passwordOf(PGconn* conn)
{
    ServerPassword out;
    if (pq().PQconnectionNeedsPassword(conn))
        out.fault = ServerPassword::Fault::Missing;
    else if (pq().PQconnectionUsedPassword(conn))
        out.fault = ServerPassword::Fault::Refused;
    else
        return out;
    out.user = QString::fromUtf8(pq().PQuser(conn));
    // libpq reads PGPASSWORD first, and the password file only without it.
    out.fromEnvironment = !qEnvironmentVariableIsEmpty("PGPASSWORD");
    if (!out.fromEnvironment) {
        if (PQconninfoOption* options = pq().PQconninfo(conn)) {
            for (PQconninfoOption* o = options; o->keyword; ++o)
                if (std::string_view(o->keyword) == "passfile" && o->val)
                    out.passwordFile = QString::fromUtf8(o->val);
            pq().PQconninfoFree(options);
        }
    }
    return out;
}

}  // namespace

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
    s.root = root.isEmpty() ? QDir::cleanPath(data.absoluteFilePath(QStringLiteral("../.."))) : QDir::cleanPath(data.absoluteFilePath(root));
    choice.server = s;
    return choice;
}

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

QString serverSchemaName(const QString& root, const QString& folder)
{
    const QString base = folderIdentity(root);
    const QString path = folderIdentity(folder);
    QString relative;
    if (path == base)
        relative = QStringLiteral(".");
    else if (path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))
        relative = path.mid(base.size() + (base.endsWith(QLatin1Char('/')) ? 0 : 1));
    else
        return {};
    // Names of the server's own schemas are not taken.
    const bool reserved = relative.startsWith(QLatin1String("pg_"), Qt::CaseInsensitive) ||
                          relative.compare(QLatin1String("information_schema"), Qt::CaseInsensitive) == 0;
    if (!reserved && relative.toUtf8().size() <= kIdentifierBytes)
        return relative;
    const QByteArray hash = QCryptographicHash::hash(relative.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString cut = relative;
    while (cut.toUtf8().size() > kIdentifierBytes - 4 - hash.size())
        cut.chop(1);
    return QStringLiteral("zv_") + cut + QLatin1Char('~') + QString::fromLatin1(hash);
}

std::unique_ptr<StoreConnection> openServerConnection(const ServerStoreSettings& settings, FileError* error,
                                                      ServerPassword* password)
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
    PGconn* conn = pq().PQconnectdb(settings.connection.toUtf8().constData());
    if (!conn || pq().PQstatus(conn) != CONNECTION_OK) {
        const QString why =
            conn ? QString::fromUtf8(pq().PQerrorMessage(conn)).trimmed() : QStringLiteral("zmanjkalo je pomnilnika");
        const ServerPassword login = conn ? passwordOf(conn) : ServerPassword{};
        if (error)
            *error = login.fault == ServerPassword::Fault::None
                         ? makeFileError(StoreFailure, QStringLiteral("%1 cannot be reached: %2").arg(server, why))
                         : makeFileError(AccessDenied, QStringLiteral("%1: %2").arg(server, why));
        if (password)
            *password = login;
        pq().PQfinish(conn);
        return nullptr;
    }
    auto connection = std::make_unique<ServerConnection>(conn, settings);
    if (!connection->startSession()) {
        if (error)
            *error = connection->lastError();
        return nullptr;
    }
    return connection;
}

ConnectionFactory serverConnectionFactory(ServerStoreSettings settings)
{
    return [settings = std::move(settings)](FileError* error) { return openServerConnection(settings, error); };
}

}  // namespace platform::data
