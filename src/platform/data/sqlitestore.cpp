#include "platform/data/sqlitestore.h"

#include "platform/data/consistentread.h"
#include "platform/data/context.h"
#include "platform/data/schemaplan.h"
#include "platform/data/sqliteerror.h"
#include "platform/data/storeformat.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <thread>
#include <unordered_map>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cassert>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/core/decimal.h"
#include "platform/core/text.h"

namespace platform::data {

FileError sqliteError(sqlite3* db, int rc)
{
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return makeFileError(FileInUse, detail);
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            return makeFileError(DuplicateKey, detail);
        return makeFileError(StoreFailure, detail);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return makeFileError(AccessDenied, detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return makeFileError(InvalidDataFile, detail);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
        const int err = db ? sqlite3_system_errno(db) : 0;
        return err ? fileErrorFromErrno(err, detail) : makeFileError(StoreFailure, detail);
    }
    default: return makeFileError(StoreFailure, detail);
    }
}

namespace {

using platform::Decimal;
using namespace storeformat;

// The kind of network file system a folder lies on; empty for a local one (or when
// it cannot be told).
QString networkFileSystem(const QString& folder)
{
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return {};
    switch (static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL) {
    case 0x6969UL: return QStringLiteral("NFS");
    case 0x517BUL: return QStringLiteral("SMB");
    case 0xFF534D42UL: return QStringLiteral("CIFS");
    case 0xFE534D42UL: return QStringLiteral("SMB2");
    case 0x564CUL: return QStringLiteral("NCP");
    case 0x73757245UL: return QStringLiteral("Coda");
    case 0x5346414FUL: return QStringLiteral("AFS");
    case 0x01021997UL: return QStringLiteral("9P");
    case 0x00C36400UL: return QStringLiteral("Ceph");
    default: return {};
    }
}

// The sleeps between two tries while waiting for a lock: short and of random length.
constexpr int kBusySleepMinUs = 50;
constexpr int kBusySleepMaxUs = 500;

// Whether a text equals UTF-8 bytes; plain ASCII compares without decoding.
bool sameText(const QString& s, QUtf8StringView utf8)
{
    if (s.size() > utf8.size())  // a UTF-16 unit takes at least one byte
        return false;
    const QChar* units = s.constData();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x80)
            return QAnyStringView::compare(s, utf8) == 0;
        if (i == s.size() || units[i].unicode() != byte)
            return false;
    }
    return s.size() == utf8.size();
}

// Plain ASCII into the string's own storage, when it is not shared and large enough:
// rows read again into the same place need no new storage. False when it cannot.
bool assignAscii(QString& into, QUtf8StringView utf8)
{
    const qsizetype n = utf8.size();
    if (!into.isDetached() || into.capacity() < n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80)
            return false;
    into.resize(n);
    char16_t* units = reinterpret_cast<char16_t*>(into.data());
    for (qsizetype i = 0; i < n; ++i)
        units[i] = static_cast<unsigned char>(utf8[i]);
    return true;
}

// A blob literal (the default of a sort-key column).
std::string blobLiteral(const QByteArray& bytes) { return "X'" + bytes.toHex().toUpper().toStdString() + "'"; }

// zv_sortkey(text, nocase): the sort key of a text, for filling sort-key columns
// of existing rows in one statement.
void sortKeyFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString value = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray key =
        sortKeyOf(value, sqlite3_value_int(argv[1]) ? Collation::SlovenianNoCase : Collation::Slovenian);
    sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// zv_fold(text): the text case-folded as the program folds it (foldedCase), for the
// views' "contains".
void foldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded = platform::foldedCase(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

const char* typeName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return "INTEGER";
    case ColumnKind::Text: return "TEXT";
    case ColumnKind::Real: return "REAL";
    }
    return "INTEGER";
}


// The SQL of one index exactly as the database keeps it (without the schema),
// so that a stored index can be compared with the one the definition asks for.
// A partial index leaves out the rows whose zero column is zero or blank.
std::string indexSql(const TableSpec& spec, const IndexSpec& index, const QString& name, bool unique,
                     int zeroColumn = -1)
{
    std::string sql = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    sql += quoted(name) + " ON " + quoted(spec.name) + " (";
    for (std::size_t i = 0; i < index.parts.size(); ++i) {
        const IndexPart& p = index.parts[i];
        if (i)
            sql += ", ";
        sql += partColumn(spec, p);
        if (p.descending)
            sql += " DESC";
    }
    sql += ")";
    if (zeroColumn >= 0) {
        const ColumnSpec& c = spec.columns[std::size_t(zeroColumn)];
        sql += " WHERE " + quoted(c.name) + " <> " + blankLiteral(c.kind);
    }
    return sql;
}

// Every index a table should have, by name. A key that is unique unless zero is an
// ordinary index for ordering and a partial unique index beside it.
std::map<QString, std::string> wantedIndexes(const TableSpec& spec)
{
    std::map<QString, std::string> out;
    for (const IndexSpec& ix : spec.indexes) {
        if (ix.unique && ix.uniqueUnlessZeroColumn >= 0) {
            out[ix.name] = indexSql(spec, ix, ix.name, false);
            const QString partial = ix.name + QStringLiteral("_u");
            out[partial] = indexSql(spec, ix, partial, true, ix.uniqueUnlessZeroColumn);
        } else {
            out[ix.name] = indexSql(spec, ix, ix.name, ix.unique);
        }
    }
    return out;
}

class SqliteConnection;

// A database file told apart from every other that ever stood in its place (a copy put
// back in its place has been made anew): its device, inode and time of creation.
struct DatabaseFile {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;
    friend auto operator<=>(const DatabaseFile&, const DatabaseFile&) = default;
};

// The database file of `folder`; nothing when it cannot be read or its file system
// keeps no time of creation.
std::optional<DatabaseFile> databaseFile(const QString& folder)
{
    struct statx st {};
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_INO | STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME))
        return std::nullopt;
    return DatabaseFile{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, st.stx_btime.tv_sec,
                        st.stx_btime.tv_nsec};
}

// A connection that opens a write-ahead log (each window's, each worker's) syncs the log's
// folder at its first commit, in case it made the file: without that a power cut could
// lose the file's name and every commit in it. Once the folder has been synced while the
// log existed, that name is on the disk; a later connection's sync of the folder makes
// nothing more durable, yet costs a window's first write as much as the write itself.
// SQLite opens the folder for that sync through its "openDirectory" system call: this
// one opens it as SQLite's does for a log not yet synced (SQLite syncs it), and from then
// on answers for that log (its device, inode and time of creation, so that a log made
// anew in its place is synced again) that the folder cannot be opened, which SQLite
// takes as nothing to sync. Every other file, and a file system that keeps no time of
// creation, is synced as before.
namespace directorysync {

using OpenDirectory = int (*)(const char*, int*);
OpenDirectory sqliteOpenDirectory = nullptr;
std::mutex mutex;
std::set<DatabaseFile> synced;  // logs whose folder this process has synced since they existed

std::optional<DatabaseFile> logFile(const char* path)
{
    const std::string_view name(path);
    if (!name.ends_with("-wal"))
        return std::nullopt;
    struct statx st {};
    if (::statx(AT_FDCWD, path, 0, STATX_INO | STATX_BTIME, &st) != 0 || !(st.stx_mask & STATX_BTIME))
        return std::nullopt;
    return DatabaseFile{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, st.stx_btime.tv_sec,
                        st.stx_btime.tv_nsec};
}

int openDirectory(const char* path, int* fd)
{
    const std::optional<DatabaseFile> log = logFile(path);
    if (!log)
        return sqliteOpenDirectory(path, fd);
    std::lock_guard lock(mutex);
    if (synced.count(*log))
        return SQLITE_CANTOPEN;
    const int rc = sqliteOpenDirectory(path, fd);
    if (rc == SQLITE_OK)
        synced.insert(*log);
    return rc;
}

void install()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall)
        return;
    const auto original = reinterpret_cast<OpenDirectory>(vfs->xGetSystemCall(vfs, "openDirectory"));
    if (!original || original == &openDirectory)
        return;
    sqliteOpenDirectory = original;
    if (vfs->xSetSystemCall(vfs, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&openDirectory)) != SQLITE_OK)
        sqliteOpenDirectory = nullptr;
}

}  // namespace directorysync

// The connections of ended contexts, kept for the next contexts of the same program: a
// window that opens finds its databases attached, its tables known and its statements
// prepared, as a long-lived window has them. Each read still asks the database.
struct ConnectionPool {
    // As many as windows usually open one after the other at once.
    static constexpr std::size_t kIdle = 4;
    std::mutex mutex;
    std::vector<std::unique_ptr<SqliteConnection>> idle;
    // The station number the program took in each database file, with the count of the
    // versions its connections gave under it: one number for all of the program's
    // windows, so that only the program's first write into a database takes one, not
    // every window's.
    struct Station {
        std::int64_t number = 0;
        std::shared_ptr<std::atomic<std::uint32_t>> versions;
    };
    std::map<DatabaseFile, Station> stations;
};

class SqliteConnection final : public StoreConnection {
public:
    explicit SqliteConnection(sqlite3* db, std::weak_ptr<ConnectionPool> pool = {})
        : db_(db), random_(std::random_device{}()), pool_(std::move(pool))
    {
        if (db_)
            sqlite3_busy_handler(db_, &SqliteConnection::busyWait, this);
    }
    ~SqliteConnection() override
    {
        if (!db_ || handedOn())
            return;
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
    }
    // Nothing of the ended context's is left in it (no transaction, no consistent read,
    // no private work database) and every database it attached is still the file that
    // stands in its folder.
    bool reusable() const;
    void setPool(std::weak_ptr<ConnectionPool> pool) { pool_ = std::move(pool); }
    void dropPool() { pool_.reset(); }
    // Takes over another connection's database connection and all it knows.
    void takeOver(SqliteConnection& from)
    {
        db_ = std::exchange(from.db_, nullptr);
        databases_ = std::move(from.databases_);
        tables_ = std::move(from.tables_);
        statements_ = std::move(from.statements_);
        pool_ = from.pool_;
        sqlite3_busy_handler(db_, &SqliteConnection::busyWait, this);
    }

    std::optional<OpenedTable> openTable(const QString& folder, const TableSpec& spec) override;
    std::optional<QStringList> tablesIn(const QString& folder) override;
    DatabaseLook lookAt(const QString& folder) override;
    bool setMark(const QString& folder, const QString& name, const QString& value) override;
    std::optional<QString> mark(const QString& folder, const QString& name) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    bool transactionExcludesOthers() const override { return true; }  // BEGIN IMMEDIATE
    bool beginRead() override;
    bool endRead() override;
    bool inRead() const override { return read_.armed(); }
    std::optional<std::int64_t> insert(int table, const std::vector<StoredValue>& values,
                                       std::int64_t* version) override;
    WriteResult update(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion,
                       const std::vector<StoredValue>& values, std::int64_t* newVersion) override;
    WriteResult updateChanged(int table, std::int64_t id, std::int64_t expectedVersion,
                              const std::vector<StoredValue>& values, const std::vector<int>& changed,
                              std::int64_t* newVersion) override;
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
    std::optional<std::int64_t> highest(int table, int index, int part,
                                        const std::vector<StoredValue>& prefix) override;
    std::optional<std::int64_t> count(int table) override;
    bool clear(int table) override;
    const FileError& lastError() const override { return error_; }
    std::unique_ptr<StoreMaintenance> maintenance() override { return openSqliteMaintenance(); }

private:
    struct Database {
        QString folder;  // canonical
        std::string schema;
        bool readOnly = false;
        // The station's number in the database (writable ones), taken before the
        // connection first writes into it or takes its write lock; 0 until then. A
        // connection of a pool shares the number and the count of versions given under
        // it with the pool's other connections.
        std::int64_t station = 0;
        std::shared_ptr<std::atomic<std::uint32_t>> versions;
        // Set up for work (write-ahead log, the structure tables); a database attached
        // only for a look is not yet.
        bool prepared = false;
        // The private database of a work scope: written inside a consistent read too.
        bool privateWork = false;
        // The database file as it was attached (device and inode): a connection handed
        // on to another context must still read the file that is there now.
        dev_t device = 0;
        ino_t inode = 0;
    };
    // The device and inode of the database file of `folder`; false when it cannot be read.
    static bool fileIdentity(const QString& folder, dev_t& device, ino_t& inode);
    // A sort-key column kept up to date on every write: of column `column` in `collation`.
    struct SortKey {
        int column;
        Collation collation;
    };
    // What a view step's SQL rests on besides the tables: the keyset step, the join and
    // the conditions' columns and kinds.
    struct ViewConditionShape {
        bool joined;
        ConditionOp op;
        std::vector<int> columns;
        std::vector<int> widths;
        std::size_t values;
        friend auto operator<=>(const ViewConditionShape&, const ViewConditionShape&) = default;
    };
    struct ViewStatement {
        storeformat::KeysetStatement step;
        storeformat::ViewStepPlace place;
        int joinedTable;
        int joinedIndex;
        std::vector<int> link;
        std::vector<ViewConditionShape> conditions;
        bool keepsToKey = false;
        int joinedOrder = -1;  // ViewSeekRequest::joinedOrder
        bool joinedRows = false;
        int orderTable = -1;
        int orderIndex = 0;
        std::vector<int> orderLink;
        friend auto operator<=>(const ViewStatement&, const ViewStatement&) = default;
    };
    struct Table {
        std::string schema;
        TableSpec spec;
        std::vector<SortKey> sortKeys;
        std::string qualified;  // "f1"."dokument"
        std::string columns;    // "zv_row", "zv_version", "A", "B" ...
        std::size_t database = 0;  // into databases_
        std::string insertSql, updateSql, updateWatchedSql, readSql, deleteSql, deleteWatchedSql;
        // The prepared statements of keyset steps (owned by statements_), by index,
        // direction, equal parts, range part and strictness.
        std::map<storeformat::KeysetStatement, sqlite3_stmt*> seeks;
        // The same for the steps of views over this table, by all their SQL rests on.
        std::map<ViewStatement, sqlite3_stmt*> views;
        // The highest value of an index part after equal leading parts, by index and part.
        std::map<std::pair<int, int>, sqlite3_stmt*> highests;
    };
    // Resets a statement and its bindings when the use ends, so no read stays open.
    struct Use {
        sqlite3_stmt* stmt;
        ~Use()
        {
            if (stmt) {
                sqlite3_reset(stmt);
                sqlite3_clear_bindings(stmt);
            }
        }
    };
    using Inspection = TableInspection;

    bool fail(int rc)
    {
        error_ = sqliteError(db_, rc);
        return false;
    }
    bool exec(const std::string& sql)
    {
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || fail(rc);
    }
    // A statement of fixed text that the connection runs again and again (a transaction's
    // BEGIN and COMMIT, a snapshot's first read, a cache size), prepared once.
    bool run(const std::string& sql)
    {
        sqlite3_stmt* stmt = prepare(sql);
        if (!stmt)
            return false;
        Use use{stmt};
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        return rc == SQLITE_DONE || fail(rc);
    }
    sqlite3_stmt* prepare(const std::string& sql);
    void bind(sqlite3_stmt* stmt, int at, const StoredValue& v);
    // A value compared with an index part: a text of a Slovenian part as its sort key.
    void bindPart(sqlite3_stmt* stmt, int at, const IndexPart& part, const StoredValue& v);
    // seekView ordered by a joined column (ViewSeekRequest::joinedOrder).
    bool seekJoinedOrder(Table& p, const Table& j, const ViewSeekRequest& r, std::vector<ViewRow>& out);
    // Binds a keyset step's parameters but the limit (keysetSql); the limit's place.
    int bindKeyset(sqlite3_stmt* stmt, const std::vector<IndexPart>& parts, const SeekRequest& r, const KeysetStep& k);
    // Binds a joined order's step's parameters but the limit (joinedOrderSql); the limit's place.
    int bindJoinedOrder(sqlite3_stmt* stmt, const IndexPart& part, const ViewSeekRequest& r, const KeysetStep& k,
                        const std::vector<StoredValue>& conditions);
    // The table the order of a joined order request reads (ViewSeekRequest::orderTable);
    // null (with the error) when there is none.
    const Table* orderTableOf(const Table& j, const ViewSeekRequest& r);
    // Steps a view statement, reading each row of the file and its joined row (NULL row id:
    // none) into out[count...], the buffers of rows read before reused.
    bool stepViewRows(sqlite3_stmt* stmt, const Table& p, const Table& j, std::vector<ViewRow>& out,
                      std::size_t& count, int& remaining);
    // The sort keys of a row's values, after the values themselves.
    // Binds the sort keys of the table's text columns from `at` on (of those in `only`,
    // ascending, when given); the place after them.
    int bindSortKeys(sqlite3_stmt* stmt, int at, const Table& t, const std::vector<StoredValue>& values,
                     const std::vector<int>* only = nullptr);
    // Steps a bound update of row `id` to version `v`: Done (`newVersion` takes it),
    // Duplicate or Failed, or what became of the row when the statement touched none.
    WriteResult runUpdate(sqlite3_stmt* stmt, int table, std::int64_t id, std::int64_t v, std::int64_t* newVersion);
    StoredValue column(sqlite3_stmt* stmt, int at, ColumnKind kind);
    // The statement's current row.
    Row rowFrom(sqlite3_stmt* stmt, const Table& t);
    // The statement's current row into `row`, reusing the storage of what it held. A
    // text equal to the one `before` holds in the same column shares its storage (rows
    // read in a batch often repeat codes and marks). `columns`: the columns selected
    // (SeekRequest::columns; empty: every one).
    void readRow(sqlite3_stmt* stmt, const Table& t, Row& row, const Row* before, int first = 0,
                 const std::vector<int>& columns = {});
    // Steps a prepared one-row query (null: preparing failed): the row, or nothing with
    // RecordNotFound or the store's error in lastError.
    std::optional<Row> oneRow(sqlite3_stmt* stmt, const Table& t, const std::function<void(sqlite3_stmt*)>& bindAll);

    const Database* attach(const QString& folder);
    // ATTACH of the database file `path` as `schema` (which reads its schema): SQLite's code.
    int attachFile(const std::string& schema, const QByteArray& path);
    // Sets an attached database up for work; false (error_ says why) when it cannot be.
    bool prepareDatabase(Database& d);
    // Puts an attached database into write-ahead-log mode; refuses (error_ says why)
    // when it stays in another mode: several stations would then fail at commit.
    bool useWriteAheadLog(const std::string& schema, const QString& folder);
    // Numbers this connection in a database, from a count the database keeps: row
    // versions start from it. A write of its own, committed before the connection
    // writes anything else there: a number is never taken back by a rollback, so no
    // two connections ever hold the same one. Not inside a transaction.
    bool takeStation(Database& d);
    // Every writable database without a number takes one (before a transaction begins:
    // a transaction can write into any database attached before it).
    bool takeStations();
    std::optional<Inspection> inspect(const std::string& schema, const TableSpec& spec);
    static bool upToDate(const Inspection& found, const TableSpec& spec)
    {
        return !upgradePlan(found, spec, wantedIndexes(spec)).needed();
    }
    // Converts the stored values of a column to the definition's format (see
    // convertedValue); refuses, naming the table, column and value, when one cannot be
    // converted exactly. Drops the column's sort keys (`columns`: the table's, upper case).
    bool convertColumn(const std::string& schema, const TableSpec& spec, int column, const ColumnFormat& from,
                       const std::set<QString>& columns);
    bool recordFormats(const std::string& schema, const TableSpec& spec);
    bool bringUpToDate(const std::string& schema, const TableSpec& spec);
    // A version no row of the table's database had before: the station number in that
    // database above a count of the writes under that number. Neither goes back with a
    // rollback.
    std::int64_t nextVersion(const Table& t)
    {
        const Database& d = databases_[t.database];
        return (d.station << 32) | std::int64_t{++*d.versions};
    }
    // Whether the row is still there after a watched write found another version.
    WriteResult changedOrMissing(int table, std::int64_t id);
    // " WHERE" the first `equal` parts of an index equal to parameters, in the index's comparison.
    std::string prefixWhere(const Table& t, int index, int equal);
    // Binds `prefix` from parameter `at` on and runs the change: the rows it touched.
    std::optional<std::int64_t> stepChange(sqlite3_stmt* stmt, int at, const IndexSpec* index,
                                           const std::vector<StoredValue>& prefix);

    // Waiting for another station's lock: short sleeps of random length, so that a
    // waiter tries often and waiters do not try in step with each other, until the
    // busy time is over. (SQLite's own wait sleeps up to 100 ms between tries: under
    // steady traffic a waiter can miss every short gap between two others' locks.)
    static int busyWait(void* self, int tries);

    // A write into the database of `schema`: refused inside a transaction that has
    // written into another database already. Outside a transaction the database takes
    // its number first, when it has none yet.
    bool mayWrite(const std::string& schema);
    QString folderOf(const std::string& schema) const;

    // The table `spec` of the attached database `db`, registered for use (its statements).
    OpenedTable registerTable(const Database& db, const TableSpec& spec, const Inspection& found);

    sqlite3* db_;
    std::string writing_;  // the database the current transaction writes into
    // Begins the consistent read's transaction at its first read; false (error_ says
    // why) when it cannot. True outside a consistent read.
    bool readReady();
    // The same before a read of `table`: a work table's rows are the pass's own, so
    // reading them begins nothing (the pass opens its data files after its work files).
    bool readReady(int table)
    {
        return databases_[tables_[std::size_t(table)].database].privateWork || readReady();
    }

    // At its end a reusable connection hands what it holds to a new one in the pool
    // (while the pool has room); true when it did.
    bool handedOn();
    // What a connection waiting in the pool gives back: its page caches, and its
    // prepared statements when there are more than a window's usual share.
    void trimForPool();
    static constexpr std::size_t kKeptStatements = 256;
    static constexpr int kPooledPageCacheKiB = 256;
    // The page cache of every attached database.
    void setPageCaches(int kib);

    ConsistentRead read_;  // its unit of work-table writes is a savepoint
    std::minstd_rand random_;
    std::chrono::steady_clock::time_point waitingSince_;
    std::vector<Database> databases_;
    std::vector<Table> tables_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    FileError error_;
    std::weak_ptr<ConnectionPool> pool_;
};

sqlite3_stmt* SqliteConnection::prepare(const std::string& sql)
{
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

void SqliteConnection::bind(sqlite3_stmt* stmt, int at, const StoredValue& v)
{
    if (auto i = std::get_if<std::int64_t>(&v)) {
        sqlite3_bind_int64(stmt, at, *i);
    } else if (auto s = std::get_if<QString>(&v)) {
        const QByteArray utf8 = s->toUtf8();
        sqlite3_bind_text(stmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_double(stmt, at, std::get<double>(v));
    }
}

// Whether a row's value of an index part equals a sought one as the part's comparison in
// the store has it (texts of a collation by their sort keys).
bool sameKeyPart(const IndexPart& part, const StoredValue& held, const StoredValue& sought)
{
    const auto* heldText = std::get_if<QString>(&held);
    const auto* soughtText = std::get_if<QString>(&sought);
    if (heldText && soughtText && part.collation != Collation::Binary)
        return sortKeyOf(*heldText, part.collation) == sortKeyOf(*soughtText, part.collation);
    if (held.index() == sought.index())
        return held == sought;
    const auto number = [](const StoredValue& v) -> std::optional<double> {
        if (const auto* i = std::get_if<std::int64_t>(&v))
            return double(*i);
        if (const auto* d = std::get_if<double>(&v))
            return *d;
        return std::nullopt;
    };
    const std::optional<double> a = number(held), b = number(sought);
    return a && b && *a == *b;
}

void SqliteConnection::bindPart(sqlite3_stmt* stmt, int at, const IndexPart& part, const StoredValue& v)
{
    const auto* text = std::get_if<QString>(&v);
    if (part.collation == Collation::Binary || !text) {
        bind(stmt, at, v);
        return;
    }
    const QByteArray key = sortKeyOf(*text, part.collation);
    sqlite3_bind_blob(stmt, at, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

int SqliteConnection::bindSortKeys(sqlite3_stmt* stmt, int at, const Table& t, const std::vector<StoredValue>& values,
                                   const std::vector<int>* only)
{
    for (const SortKey& k : t.sortKeys) {
        if (only && !std::binary_search(only->begin(), only->end(), k.column))
            continue;
        const auto* text = std::get_if<QString>(&values[std::size_t(k.column)]);
        const QByteArray key = sortKeyOf(text ? QStringView(*text) : QStringView(), k.collation);
        sqlite3_bind_blob(stmt, at++, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    }
    return at;
}

StoredValue SqliteConnection::column(sqlite3_stmt* stmt, int at, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return std::int64_t{sqlite3_column_int64(stmt, at)};
    case ColumnKind::Real: return sqlite3_column_double(stmt, at);
    case ColumnKind::Text: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, at));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, at)) : QString();
    }
    }
    return std::int64_t{0};
}

Row SqliteConnection::rowFrom(sqlite3_stmt* stmt, const Table& t)
{
    Row row;
    readRow(stmt, t, row, nullptr);
    return row;
}

void SqliteConnection::readRow(sqlite3_stmt* stmt, const Table& t, Row& row, const Row* before, int first,
                               const std::vector<int>& columns)
{
    row.id = sqlite3_column_int64(stmt, first);
    row.version = sqlite3_column_int64(stmt, first + 1);
    const std::size_t count = columns.empty() ? t.spec.columns.size() : columns.size();
    row.values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int at = int(i) + 2 + first;
        StoredValue& value = row.values[i];
        switch (t.spec.columns[columns.empty() ? i : std::size_t(columns[i])].kind) {
        case ColumnKind::Integer: value = std::int64_t{sqlite3_column_int64(stmt, at)}; break;
        case ColumnKind::Real: value = sqlite3_column_double(stmt, at); break;
        case ColumnKind::Text: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, at));
            const QUtf8StringView utf8(text, text ? sqlite3_column_bytes(stmt, at) : 0);
            QString* held = std::get_if<QString>(&value);
            if (held && sameText(*held, utf8))
                break;
            if (held && assignAscii(*held, utf8))
                break;
            const auto* same = before ? std::get_if<QString>(&before->values[i]) : nullptr;
            if (same && sameText(*same, utf8))
                value = *same;
            else
                value = utf8.toString();
            break;
        }
        }
    }
}

const SqliteConnection::Database* SqliteConnection::attach(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        error_ = makeFileError(PathNotFound, folder);
        return nullptr;
    }
    const auto attachedAs = [this](const QString& name) -> Database* {
        for (Database& d : databases_)
            if (d.folder == name)
                return &d;
        return nullptr;
    };
    // Mostly named as it was attached (the file layer names a folder by its canonical
    // path): then its links need not be followed again.
    Database* attached = attachedAs(folder);
    const QString canonical = attached ? folder : info.canonicalFilePath();
    if (!attached)
        attached = attachedAs(canonical);
    if (attached)
        return attached->prepared || prepareDatabase(*attached) ? attached : nullptr;

    Database d{canonical, "f" + std::to_string(databases_.size() + 1), false};
    d.privateWork = isPrivateWorkFolder(canonical);
    const QByteArray path = QDir(canonical).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    // The firm's data is confidential: a new database (and so its journal files, which
    // take its permissions) is readable by its owner only.
    if (const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);
    int rc = attachFile(d.schema, path);
    if (rc != SQLITE_OK) {
        fail(rc);
        return nullptr;
    }
    // Touch the file so that a folder without write access shows at once.
    rc = sqlite3_exec(db_, ("SELECT count(*) FROM " + d.schema + ".sqlite_master").c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        sqlite3_exec(db_, ("DETACH DATABASE " + d.schema).c_str(), nullptr, nullptr, nullptr);
        return nullptr;
    }
    d.readOnly = sqlite3_db_readonly(db_, d.schema.c_str()) == 1;
    if (!fileIdentity(canonical, d.device, d.inode)) {
        error_ = makeFileError(FileNotFound, QString::fromUtf8(path));
        sqlite3_exec(db_, ("DETACH DATABASE " + d.schema).c_str(), nullptr, nullptr, nullptr);
        return nullptr;
    }
    if (!prepareDatabase(d)) {
        sqlite3_exec(db_, ("DETACH DATABASE " + d.schema).c_str(), nullptr, nullptr, nullptr);
        return nullptr;
    }
    databases_.push_back(d);
    return &databases_.back();
}

bool SqliteConnection::fileIdentity(const QString& folder, dev_t& device, ino_t& inode)
{
    struct stat st {};
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    if (::stat(path.constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

bool SqliteConnection::handedOn()
{
    const std::shared_ptr<ConnectionPool> pool = pool_.lock();
    if (!pool || !reusable())
        return false;
    std::lock_guard lock(pool->mutex);
    if (pool->idle.size() >= ConnectionPool::kIdle)
        return false;
    auto kept = std::make_unique<SqliteConnection>(nullptr);
    kept->takeOver(*this);
    kept->trimForPool();
    pool->idle.push_back(std::move(kept));
    return true;
}

void SqliteConnection::setPageCaches(int kib)
{
    for (const Database& d : databases_)
        run("PRAGMA " + d.schema + ".cache_size=-" + std::to_string(kib));
}

void SqliteConnection::trimForPool()
{
    // A waiting connection keeps what spares a window the work of opening: its databases
    // attached, its tables known, a bounded set of statements and the pages it read last
    // (a short run done again, such as a print, finds them); the rest come back from the
    // file when a window asks.
    int cached = 0;
    int highest = 0;
    if (sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_USED, &cached, &highest, 0) == SQLITE_OK &&
        std::int64_t{cached} > std::int64_t{kPooledPageCacheKiB} * 1024 * std::int64_t(databases_.size())) {
        // A smaller cache drops the pages past it at once; the full size back keeps the
        // rest until the next window reads more.
        setPageCaches(kPooledPageCacheKiB);
        setPageCaches(kPageCacheKiB);
    }
    if (statements_.size() <= kKeptStatements)
        return;
    for (Table& t : tables_) {
        t.seeks.clear();
        t.views.clear();
        t.highests.clear();
    }
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
}

bool SqliteConnection::reusable() const
{
    if (inTransaction() || inRead())
        return false;
    for (const Database& d : databases_) {
        dev_t device = 0;
        ino_t inode = 0;
        if (d.privateWork || !fileIdentity(d.folder, device, inode) || device != d.device || inode != d.inode)
            return false;
    }
    return true;
}

int SqliteConnection::attachFile(const std::string& schema, const QByteArray& path)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, ("ATTACH DATABASE ? AS " + schema).c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(stmt);
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    sqlite3_finalize(stmt);
    return rc;
}

bool SqliteConnection::prepareDatabase(Database& d)
{
    if (!d.readOnly) {
        if (!useWriteAheadLog(d.schema, d.folder))
            return false;
        // Every commit reaches the disk before it counts as done: a power cut must not
        // lose what the outside world already holds (a confirmed invoice's marks, a
        // printed copy's entry), as write-ahead logging's NORMAL would. A window's or
        // run's private work files are its scratch, gone with it: their commits wait for
        // no disk (a report's preparation commits every few hundred rows).
        const std::string synchronous = d.privateWork ? "OFF" : kSynchronous;
        sqlite3_exec(db_, ("PRAGMA " + d.schema + ".synchronous=" + synchronous).c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("PRAGMA " + d.schema + ".cache_size=-" + std::to_string(kPageCacheKiB)).c_str(), nullptr,
                     nullptr, nullptr);
        if (!exec("CREATE TABLE IF NOT EXISTS " + d.schema +
                  ".zv_structure (name TEXT PRIMARY KEY COLLATE NOCASE, version INTEGER NOT NULL)") ||
            !exec("CREATE TABLE IF NOT EXISTS " + d.schema +
                  ".zv_columns (tbl TEXT NOT NULL COLLATE NOCASE, col TEXT NOT NULL COLLATE NOCASE, kind TEXT NOT "
                  "NULL, places INTEGER NOT NULL, PRIMARY KEY (tbl, col))"))
            return false;
    }
    d.prepared = true;
    return true;
}

bool SqliteConnection::useWriteAheadLog(const std::string& schema, const QString& folder)
{
    // Switching needs the database to itself for a moment. SQLite answers "locked" at
    // once, without waiting, while another station opens the same new database, so
    // the switch is tried again for as long as a busy write would wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
    QString mode, why;
    bool held = false;
    for (;;) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, ("PRAGMA " + schema + ".journal_mode=WAL").c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        why = rc == SQLITE_ROW ? QStringLiteral("it stays in journal mode \"%1\"").arg(mode)
                               : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        const int primary = rc & 0xff;
        held = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        if (!held || std::chrono::steady_clock::now() >= deadline)
            break;
        std::uniform_int_distribution<int> micros(kBusySleepMinUs, kBusySleepMaxUs);
        std::this_thread::sleep_for(std::chrono::microseconds(micros(random_)));
    }
    if (mode.compare(u"wal", Qt::CaseInsensitive) == 0)
        return true;
    // What is known of the cause, and only that.
    QString text =
        QStringLiteral("the database in %1 cannot be switched to write-ahead logging (%2).").arg(folder, why);
    if (held)
        text += QStringLiteral(" Another program holds the database open: end it, or wait until it has ended.");
    if (const QString network = networkFileSystem(folder); !network.isEmpty())
        text += QStringLiteral(
                    " The folder is on a network drive (%1): stations must not share one database over a "
                    "network folder (keep the data on a local disk, or use the server store).")
                    .arg(network);
    error_ = makeFileError(StoreFailure, text);
    return false;
}

bool SqliteConnection::takeStations()
{
    for (Database& d : databases_)
        if (!d.readOnly && d.station == 0 && !takeStation(d))
            return false;
    return true;
}

bool SqliteConnection::takeStation(Database& d)
{
    std::shared_ptr<ConnectionPool> pool = pool_.lock();
    // The file attached is still the one in the folder (a station number belongs to one).
    const std::optional<DatabaseFile> file = pool ? databaseFile(d.folder) : std::nullopt;
    if (!file || file->device != d.device || file->inode != d.inode)
        pool.reset();
    if (pool) {
        std::lock_guard lock(pool->mutex);
        if (const auto it = pool->stations.find(*file); it != pool->stations.end()) {
            d.station = it->second.number;
            d.versions = it->second.versions;
            return true;
        }
    }
    if (!exec("CREATE TABLE IF NOT EXISTS " + d.schema +
              ".zv_sequence (name TEXT PRIMARY KEY, value INTEGER NOT NULL)"))
        return false;
    // The number's own commit waits for no disk: the write it is taken for syncs the log,
    // and with it the number written before it (a log is written in order); a number a
    // power cut takes back was used by nothing that lasted.
    const std::string synchronous = "PRAGMA " + d.schema + ".synchronous=";
    const bool synced = !d.privateWork;
    if (synced && !exec(synchronous + "OFF"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("INSERT INTO " + d.schema +
                                 ".zv_sequence (name, value) VALUES ('station', 1) ON CONFLICT(name) DO UPDATE SET "
                                 "value = value + 1 RETURNING value")
                                    .c_str(),
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            d.station = sqlite3_column_int64(stmt, 0);
        rc = rc == SQLITE_ROW ? sqlite3_step(stmt) : rc;
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        const FileError failed = sqliteError(db_, rc);
        if (synced)
            exec(synchronous + kSynchronous);
        error_ = failed;
        return false;
    }
    if (synced && !exec(synchronous + kSynchronous)) {
        d.station = 0;  // no write under it before every commit syncs again
        return false;
    }
    d.versions = std::make_shared<std::atomic<std::uint32_t>>(0);
    if (pool) {
        // Another connection that took a number meanwhile keeps it for all; this one's
        // is never used.
        std::lock_guard lock(pool->mutex);
        const auto [it, taken] = pool->stations.try_emplace(*file, ConnectionPool::Station{d.station, d.versions});
        d.station = it->second.number;
        d.versions = it->second.versions;
    }
    return true;
}

int SqliteConnection::busyWait(void* self, int tries)
{
    auto& c = *static_cast<SqliteConnection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0)
        c.waitingSince_ = now;
    else if (now - c.waitingSince_ >= std::chrono::milliseconds(kBusyWaitMs))
        return 0;
    std::uniform_int_distribution<int> micros(kBusySleepMinUs, kBusySleepMaxUs);
    std::this_thread::sleep_for(std::chrono::microseconds(micros(c.random_)));
    return 1;
}

std::optional<SqliteConnection::Inspection> SqliteConnection::inspect(const std::string& schema, const TableSpec& spec)
{
    Inspection found;
    const QByteArray name = spec.name.toUtf8();
    auto run = [&](const std::string& sql, auto&& onRow) -> bool {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
        if (sqlite3_bind_parameter_count(stmt) > 0)
            sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            onRow(stmt);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE || fail(rc);
    };
    auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    };
    if (!run("SELECT count(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
             [&](sqlite3_stmt* s) { found.exists = sqlite3_column_int(s, 0) > 0; }))
        return std::nullopt;
    if (!found.exists)
        return found;
    // A read-only database of an older program may lack the structure table: version 0.
    if (!run("SELECT version FROM " + schema + ".zv_structure WHERE name = ?",
             [&](sqlite3_stmt* s) { found.version = sqlite3_column_int(s, 0); }))
        error_ = {};
    if (!run("PRAGMA " + schema + ".table_info(" + quoted(spec.name) + ")",
             [&](sqlite3_stmt* s) {
                 found.columns.insert(text(s, 1).toUpper());
                 found.declared[text(s, 1).toUpper()] = {kindNamed(text(s, 2)).value_or(ColumnKind::Integer), -1};
             }))
        return std::nullopt;
    // Databases of older programs do not record the formats.
    if (!run("SELECT col, kind, places FROM " + schema + ".zv_columns WHERE tbl = ?", [&](sqlite3_stmt* s) {
            if (const auto kind = kindNamed(text(s, 1)))
                found.recorded[text(s, 0).toUpper()] = {*kind, sqlite3_column_int(s, 2)};
        }))
        error_ = {};
    if (!run("SELECT name, sql FROM " + schema +
                 ".sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL",
             [&](sqlite3_stmt* s) { found.indexes[text(s, 0)] = text(s, 1).toStdString(); }))
        return std::nullopt;
    return found;
}

// Inside a write transaction: creates the table or adds what an older structure
// lacks, rebuilds the keys that differ and records the structure version.
bool SqliteConnection::bringUpToDate(const std::string& schema, const TableSpec& spec)
{
    const auto found = inspect(schema, spec);
    if (!found)
        return false;
    const std::string table = schema + "." + quoted(spec.name);
    const auto wanted = wantedIndexes(spec);
    const UpgradePlan plan = upgradePlan(*found, spec, wanted);
    for (const QString& name : plan.dropIndexes)
        if (!exec("DROP INDEX " + schema + "." + quoted(name)))
            return false;
    auto sortKeyName = [&](int column, Collation c) {
        return sortKeyColumn(spec.columns[std::size_t(column)].name, c);
    };
    if (plan.create) {
        // Row ids are never handed out twice: a record read for change and deleted
        // meanwhile must not be mistaken for a newer record that took its id.
        std::string sql = "CREATE TABLE " + table +
                          " (\"zv_row\" INTEGER PRIMARY KEY AUTOINCREMENT, \"zv_version\" INTEGER NOT NULL DEFAULT 1";
        for (int column : plan.addColumns) {
            const ColumnSpec& c = spec.columns[std::size_t(column)];
            sql += ", " + quoted(c.name) + " " + typeName(c.kind) + " NOT NULL DEFAULT " + blankLiteral(c.kind);
        }
        for (const auto& [column, collation] : plan.sortKeys)
            sql += ", " + quoted(sortKeyName(column, collation)) + " BLOB NOT NULL DEFAULT " +
                   blobLiteral(sortKeyOf(QString(), collation));
        if (!exec(sql + ")"))
            return false;
    } else {
        for (int column : plan.addColumns) {
            const ColumnSpec& c = spec.columns[std::size_t(column)];
            if (!exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(c.name) + " " + typeName(c.kind) +
                      " NOT NULL DEFAULT " + blankLiteral(c.kind)))
                return false;
            if (isBlank(c.initial))
                continue;
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(db_, ("UPDATE " + table + " SET " + quoted(c.name) + " = ?").c_str(), -1, &stmt,
                                        nullptr);
            if (rc == SQLITE_OK) {
                bind(stmt, 1, c.initial);
                rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
            }
            sqlite3_finalize(stmt);
            if (rc != SQLITE_OK)
                return fail(rc);
        }
        for (const auto& [column, from] : plan.convert)
            if (!convertColumn(schema, spec, column, from, found->columns))
                return false;
        // Sort keys of the rows already there (made again for converted columns).
        for (const auto& [column, collation] : plan.sortKeys) {
            const QString name = sortKeyName(column, collation);
            if (!exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(name) + " BLOB NOT NULL DEFAULT " +
                      blobLiteral(sortKeyOf(QString(), collation))) ||
                !exec("UPDATE " + table + " SET " + quoted(name) + " = zv_sortkey(" +
                      quoted(spec.columns[std::size_t(column)].name) + ", " +
                      (collation == Collation::SlovenianNoCase ? "1" : "0") + ")"))
                return false;
        }
    }
    for (const QString& name : plan.makeIndexes) {
        const std::string& sql = wanted.at(name);
        // "CREATE [UNIQUE ]INDEX " + name ...: put the schema before the name.
        const std::size_t at = sql.find(" INDEX ") + 7;
        if (!exec(sql.substr(0, at) + schema + "." + sql.substr(at)))
            return false;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("INSERT INTO " + schema +
                                 ".zv_structure (name, version) VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET "
                                 "version = max(version, excluded.version)")
                                    .c_str(),
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bind(stmt, 1, spec.name);
        sqlite3_bind_int(stmt, 2, spec.version);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    }
    sqlite3_finalize(stmt);
    return (rc == SQLITE_OK || fail(rc)) && recordFormats(schema, spec);
}

bool SqliteConnection::recordFormats(const std::string& schema, const TableSpec& spec)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("INSERT INTO " + schema +
                                 ".zv_columns (tbl, col, kind, places) VALUES (?, ?, ?, ?) ON CONFLICT(tbl, col) DO "
                                 "UPDATE SET kind = excluded.kind, places = excluded.places")
                                    .c_str(),
                                -1, &stmt, nullptr);
    for (const ColumnSpec& c : spec.columns) {
        if (rc != SQLITE_OK)
            break;
        bind(stmt, 1, spec.name);
        bind(stmt, 2, c.name);
        bind(stmt, 3, kindName(c.kind));
        sqlite3_bind_int(stmt, 4, c.places);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK || fail(rc);
}

bool SqliteConnection::convertColumn(const std::string& schema, const TableSpec& spec, int column,
                                     const ColumnFormat& from, const std::set<QString>& columns)
{
    const ColumnSpec& c = spec.columns[std::size_t(column)];
    const ColumnFormat to{c.kind, c.places};
    const std::string table = schema + "." + quoted(spec.name);
    std::vector<std::pair<std::int64_t, StoredValue>> rows;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, ("SELECT \"zv_row\", " + quoted(c.name) + " FROM " + table).c_str(), -1, &stmt,
                                nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const StoredValue stored = this->column(stmt, 1, from.kind);
            const auto converted = convertedValue(stored, from, to);
            if (!converted) {
                sqlite3_finalize(stmt);
                error_ = makeFileError(InvalidRecordDeclaration,
                                       QStringLiteral("table %1, column %2: the stored value \"%3\" (%4) cannot "
                                                      "become %5 without changing it")
                                           .arg(spec.name, c.name, storedText(stored), formatText(from),
                                                formatText(to)));
                return false;
            }
            rows.emplace_back(sqlite3_column_int64(stmt, 0), *converted);
        }
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        return fail(rc);
    for (Collation k : {Collation::Slovenian, Collation::SlovenianNoCase}) {
        const QString name = sortKeyColumn(c.name, k);
        if (columns.count(name.toUpper()) && !exec("ALTER TABLE " + table + " DROP COLUMN " + quoted(name)))
            return false;
    }
    // Another kind needs a column of another SQL type (its values order by it).
    const std::string old = quoted(QStringLiteral("zv_old_") + c.name);
    if (from.kind != to.kind &&
        (!exec("ALTER TABLE " + table + " RENAME COLUMN " + quoted(c.name) + " TO " + old) ||
         !exec("ALTER TABLE " + table + " ADD COLUMN " + quoted(c.name) + " " + typeName(c.kind) +
               " NOT NULL DEFAULT " + blankLiteral(c.kind))))
        return false;
    rc = sqlite3_prepare_v2(db_, ("UPDATE " + table + " SET " + quoted(c.name) + " = ? WHERE \"zv_row\" = ?").c_str(),
                            -1, &stmt, nullptr);
    for (const auto& [id, value] : rows) {
        if (rc != SQLITE_OK)
            break;
        bind(stmt, 1, value);
        sqlite3_bind_int64(stmt, 2, id);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        return fail(rc);
    return from.kind == to.kind || exec("ALTER TABLE " + table + " DROP COLUMN " + old);
}

namespace {

// A table known to the connection serves a new open only for the same structure: a
// connection used before (a kept one, or one that opened an older definition) brings a
// table of another structure up to date and knows it anew.
bool sameTable(const TableSpec& known, const TableSpec& wanted)
{
    if (known.name.compare(wanted.name, Qt::CaseInsensitive) != 0 || known.version != wanted.version ||
        known.columns.size() != wanted.columns.size() || known.indexes.size() != wanted.indexes.size())
        return false;
    for (std::size_t i = 0; i < known.columns.size(); ++i) {
        const ColumnSpec& a = known.columns[i];
        const ColumnSpec& b = wanted.columns[i];
        if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.kind != b.kind || a.places != b.places)
            return false;
    }
    for (std::size_t i = 0; i < known.indexes.size(); ++i)
        if (known.indexes[i].name.compare(wanted.indexes[i].name, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

}  // namespace

std::optional<OpenedTable> SqliteConnection::openTable(const QString& folder, const TableSpec& spec)
{
    error_ = {};
    if (inTransaction()) {
        // Inside a consistent read a table of a database in use can still be opened when
        // that needs no change: looking at its structure only reads.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        const auto used = std::find_if(databases_.begin(), databases_.end(),
                                       [&](const Database& d) { return d.prepared && d.folder == canonical; });
        if (read_.begun() && !read_.inUnit() && used != databases_.end()) {
            for (std::size_t i = 0; i < tables_.size(); ++i)
                if (tables_[i].schema == used->schema && sameTable(tables_[i].spec, spec))
                    return OpenedTable{int(i), used->readOnly};
            auto found = inspect(used->schema, spec);
            if (!found)
                return std::nullopt;
            if (found->exists && changedFormats(*found, spec).empty() && upToDate(*found, spec))
                return registerTable(*used, spec, *found);
        }
        error_ = makeFileError(FileInUse, QStringLiteral("a table cannot be opened inside a transaction"));
        return std::nullopt;
    }
    const Database* db = attach(folder);
    if (!db)
        return std::nullopt;
    for (std::size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].schema == db->schema && sameTable(tables_[i].spec, spec))
            return OpenedTable{int(i), db->readOnly};

    auto found = inspect(db->schema, spec);
    if (!found)
        return std::nullopt;
    // Stored values are converted to another format only by a newer structure.
    if (found->exists) {
        const auto changed = changedFormats(*found, spec);
        if (!changed.empty() && (db->readOnly || found->version >= spec.version)) {
            const ColumnSpec& c = spec.columns[std::size_t(changed.front().first)];
            error_ = makeFileError(
                InvalidRecordDeclaration,
                QStringLiteral("table %1 in %2, column %3: the stored values are %4, the structure (version %5) reads "
                               "them as %6")
                    .arg(spec.name, db->folder, c.name, formatText(changed.front().second))
                    .arg(spec.version)
                    .arg(formatText({c.kind, c.places})));
            return std::nullopt;
        }
    }
    if (!upToDate(*found, spec)) {
        if (db->readOnly && !found->exists) {
            error_ = makeFileError(AccessDenied, QStringLiteral("the data folder is read-only"));
            return std::nullopt;
        }
        if (db->readOnly) {
            for (const auto& [column, collation] : wantedSortKeys(spec))
                if (!found->columns.count(sortKeyColumn(spec.columns[std::size_t(column)].name, collation).toUpper())) {
                    error_ = makeFileError(AccessDenied,
                                           QStringLiteral("the data folder is read-only and table %1 has an older "
                                                          "structure that must first be brought up to date")
                                               .arg(spec.name));
                    return std::nullopt;
                }
        } else {
            // A structure change is a transaction of its own, also while a consistent
            // read waits for its first read (outside a transaction, so not yet begun).
            const ConsistentRead waiting = std::exchange(read_, ConsistentRead{});
            bool changed = begin();
            if (changed && !bringUpToDate(db->schema, spec)) {
                const FileError failed = error_;
                rollback();
                error_ = failed;
                changed = false;
            }
            changed = changed && commit();
            read_ = waiting;
            if (!changed)
                return std::nullopt;
            found = inspect(db->schema, spec);
            if (!found)
                return std::nullopt;
        }
    }
    return registerTable(*db, spec, *found);
}

OpenedTable SqliteConnection::registerTable(const Database& db, const TableSpec& spec, const Inspection& found)
{
    Table t;
    t.schema = db.schema;
    t.spec = spec;
    t.qualified = db.schema + "." + quoted(spec.name);
    t.columns = "\"zv_row\", \"zv_version\"";
    t.database = std::size_t(&db - databases_.data());
    std::string names, marks, sets;
    for (const ColumnSpec& c : spec.columns) {
        t.columns += ", " + quoted(c.name);
        names += ", " + quoted(c.name);
        marks += ", ?";
        sets += ", " + quoted(c.name) + " = ?";
    }
    // Every sort-key column of the table is kept, also those only another file
    // sharing the table indexes.
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        for (Collation c : {Collation::Slovenian, Collation::SlovenianNoCase}) {
            const QString name = sortKeyColumn(spec.columns[i].name, c);
            if (!found.columns.count(name.toUpper()))
                continue;
            t.sortKeys.push_back({int(i), c});
            names += ", " + quoted(name);
            marks += ", ?";
            sets += ", " + quoted(name) + " = ?";
        }
    }
    t.insertSql = "INSERT INTO " + t.qualified + " (\"zv_version\"" + names + ") VALUES (?" + marks + ")";
    t.updateSql = "UPDATE " + t.qualified + " SET \"zv_version\" = ?" + sets + " WHERE \"zv_row\" = ?";
    t.updateWatchedSql = t.updateSql + " AND \"zv_version\" = ?";
    t.readSql = "SELECT " + t.columns + " FROM " + t.qualified + " WHERE \"zv_row\" = ?";
    t.deleteSql = "DELETE FROM " + t.qualified + " WHERE \"zv_row\" = ?";
    t.deleteWatchedSql = t.deleteSql + " AND \"zv_version\" = ?";
    tables_.push_back(std::move(t));
    return OpenedTable{int(tables_.size()) - 1, db.readOnly};
}

std::optional<QStringList> SqliteConnection::tablesIn(const QString& folder)
{
    error_ = {};
    const QString path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
    if (!QFileInfo::exists(path))
        return QStringList();
    // A connection of its own, read-only: nothing is attached or created.
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(db, kBusyWaitMs);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'",
                                -1, &stmt, nullptr);
    QStringList names;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        error_ = sqliteError(db, rc);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        return std::nullopt;
    return names;
}

DatabaseLook SqliteConnection::lookAt(const QString& folder)
{
    using State = DatabaseLook::State;
    DatabaseLook look;
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    look.path = QDir(absolute).filePath(QString::fromLatin1(kDatabaseFileName));
    look.folderPathLimit = databaseFolderPathLimit();
    const auto fault = [&look](State state, const QString& detail) {
        look.state = state;
        look.detail = detail;
        return look;
    };
    const qsizetype length = QFile::encodeName(absolute).size();
    if (length > look.folderPathLimit)
        return fault(State::PathTooLong, QStringLiteral("%1 bytes").arg(length));

    const QByteArray path = QFile::encodeName(look.path);
    const QByteArray folderPath = QFile::encodeName(absolute);
    const QFileInfo info(look.path);
    if (!info.exists()) {
        if (QFileInfo(absolute).isDir() && ::access(folderPath.constData(), W_OK) != 0)
            return fault(State::ReadOnly, QStringLiteral("the folder cannot be written"));
        return look;
    }
    if (info.isDir())
        return fault(State::Folder, QStringLiteral("a folder, not a file"));
    if (::access(path.constData(), R_OK) != 0)
        return fault(State::NoPermission, QString::fromLocal8Bit(std::strerror(errno)));
    if (::access(path.constData(), W_OK) != 0)
        return fault(State::ReadOnly, QStringLiteral("the file cannot be written"));
    if (::access(folderPath.constData(), W_OK) != 0)
        return fault(State::ReadOnly, QStringLiteral("its folder cannot be written"));

    // Attached to this connection for writing (it may be written, as just seen) but
    // only read, and kept attached: reading a database's schema is most of a look, and
    // the work that follows through this connection finds it read. (A connection that
    // may write takes the write-ahead log and index files away when it closes last.)
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    std::string schema;
    for (const Database& d : databases_)
        if (d.folder == canonical)
            schema = d.schema;
    const bool attachedHere = schema.empty();
    int rc = SQLITE_OK;
    if (attachedHere) {
        schema = "f" + std::to_string(databases_.size() + 1);
        rc = attachFile(schema, path);
    }
    QString failure;
    const auto run = [&](const std::string& sql, auto&& onRow) {
        if (rc != SQLITE_OK)
            return;
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                onRow(stmt);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        sqlite3_finalize(stmt);
    };
    const auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
    };
    QStringList all;
    run("SELECT name FROM " + schema + ".sqlite_master WHERE type = 'table'",
        [&](sqlite3_stmt* s) { all.append(text(s, 0)); });
    for (const QString& table : all) {
        if (isDataTable(table)) {
            look.tables.append(table);
            // One table with a record is enough to know.
            if (!look.holdsRecords)
                run("SELECT 1 FROM " + schema + "." + quoted(table) + " LIMIT 1",
                    [&](sqlite3_stmt*) { look.holdsRecords = true; });
        } else if (table.compare(QLatin1String(kMarksTable), Qt::CaseInsensitive) == 0) {
            run("SELECT name, value FROM " + schema + "." + kMarksTable,
                [&](sqlite3_stmt* s) { look.marks.emplace_back(text(s, 0), text(s, 1)); });
        }
    }
    if (rc != SQLITE_OK)
        failure = QString::fromUtf8(sqlite3_errmsg(db_));
    // Kept as attach() keeps a database, with the file it read, so that the connection can
    // be handed on to another context when it ends.
    Database kept{canonical, schema, sqlite3_db_readonly(db_, schema.c_str()) == 1};
    kept.privateWork = isPrivateWorkFolder(canonical);
    if (attachedHere && rc == SQLITE_OK && fileIdentity(canonical, kept.device, kept.inode))
        databases_.push_back(kept);
    else if (attachedHere && sqlite3_db_filename(db_, schema.c_str()))
        sqlite3_exec(db_, ("DETACH DATABASE " + schema).c_str(), nullptr, nullptr, nullptr);
    switch (rc & 0xff) {
    case SQLITE_OK: look.state = State::Usable; return look;
    case SQLITE_NOTADB: return fault(State::NotADatabase, failure);
    case SQLITE_CORRUPT: return fault(State::Damaged, failure);
    case SQLITE_PERM:
    case SQLITE_AUTH: return fault(State::NoPermission, failure);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Held by another program: nothing is known, so the folder is not taken for new.
        look.state = State::Usable;
        look.holdsRecords = true;
        look.detail = failure;
        return look;
    default: return fault(State::Damaged, failure);
    }
}

bool SqliteConnection::setMark(const QString& folder, const QString& name, const QString& value)
{
    error_ = {};
    const Database* d = attach(folder);
    if (!d)
        return false;
    if (!mayWrite(d->schema))
        return false;
    if (!exec("CREATE TABLE IF NOT EXISTS " + d->schema + "." + kMarksTable +
              " (name TEXT PRIMARY KEY, value TEXT NOT NULL)"))
        return false;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                ("INSERT INTO " + d->schema + "." + kMarksTable +
                                 " (name, value) VALUES (?, ?) ON CONFLICT(name) DO UPDATE SET value = excluded.value")
                                    .c_str(),
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bind(stmt, 1, name);
        bind(stmt, 2, value);
        rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK || fail(rc);
}

std::optional<QString> SqliteConnection::mark(const QString& folder, const QString& name)
{
    error_ = {};
    if (!QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName))))
        return std::nullopt;
    const Database* d = attach(folder);
    if (!d)
        return std::nullopt;
    sqlite3_stmt* stmt = nullptr;
    std::optional<QString> value;
    int rc = sqlite3_prepare_v2(db_, ("SELECT value FROM " + d->schema + "." + kMarksTable + " WHERE name = ?").c_str(),
                                -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bind(stmt, 1, name);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);  // no marks table yet: no mark
    return value;
}

QString SqliteConnection::folderOf(const std::string& schema) const
{
    for (const Database& d : databases_)
        if (d.schema == schema)
            return d.folder;
    return QString::fromStdString(schema);
}

bool SqliteConnection::mayWrite(const std::string& schema)
{
    if (read_.armed()) {
        // A write into a data table would take its write lock until the read ends, and
        // fail once another station has written since the read began.
        const auto d =
            std::find_if(databases_.begin(), databases_.end(), [&](const Database& db) { return db.schema == schema; });
        if (d == databases_.end() || !d->privateWork) {
            error_ = makeFileError(StoreFailure,
                                   QStringLiteral("%1 is not written inside a consistent read").arg(folderOf(schema)));
            return false;
        }
    }
    if (!inTransaction()) {
        for (Database& d : databases_)
            if (d.schema == schema && !d.readOnly && d.station == 0)
                return takeStation(d);
        return true;
    }
    if (writing_ == schema)
        return true;
    if (writing_.empty()) {
        writing_ = schema;
        return true;
    }
    // SQLite commits the databases of one transaction one after the other: a crash in
    // between would keep one half. Such a transaction is a fault of the program.
    error_ = makeFileError(StoreFailure, QStringLiteral("one transaction writes into one database only, not into "
                                                        "%1 and %2")
                                             .arg(folderOf(writing_), folderOf(schema)));
    assert(!"a write transaction touches two databases");
    return false;
}

bool SqliteConnection::begin()
{
    error_ = {};
    if (read_.armed()) {
        if (read_.inUnit() || !readReady() || !exec("SAVEPOINT zv_unit"))
            return false;
        read_.openUnit();
        return true;
    }
    writing_.clear();
    return takeStations() && run("BEGIN IMMEDIATE");
}

bool SqliteConnection::commit()
{
    error_ = {};
    if (read_.armed()) {
        if (!read_.closeUnit())
            return false;
        if (exec("RELEASE zv_unit"))
            return true;
        const FileError failed = error_;
        sqlite3_exec(db_, "ROLLBACK TO zv_unit; RELEASE zv_unit", nullptr, nullptr, nullptr);
        error_ = failed;
        return false;
    }
    writing_.clear();
    if (run("COMMIT"))
        return true;
    const FileError failed = error_;
    rollback();
    error_ = failed;
    return false;
}

void SqliteConnection::rollback()
{
    if (read_.armed()) {
        if (read_.closeUnit())
            sqlite3_exec(db_, "ROLLBACK TO zv_unit; RELEASE zv_unit", nullptr, nullptr, nullptr);
        return;
    }
    writing_.clear();
    if (inTransaction())
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteConnection::beginRead()
{
    error_ = {};
    // It takes its snapshot at the first read (or unit of writes): the tables the pass
    // opens before then are attached as usual.
    return read_.arm(inTransaction(), error_);
}

bool SqliteConnection::readReady()
{
    if (!read_.awaitsSnapshot())
        return true;
    // The work databases take their numbers now: inside the read they are written, but
    // a number must never go back with a rollback.
    for (Database& d : databases_)
        if (d.privateWork && d.prepared && !d.readOnly && d.station == 0 && !takeStation(d))
            return false;
    writing_.clear();
    if (!run("BEGIN DEFERRED"))
        return false;
    // SQLite takes a database's snapshot at its first read: take every one now, so that
    // all of them stand as at this moment.
    for (const Database& d : databases_)
        if (!run("SELECT 1 FROM " + d.schema + ".sqlite_master LIMIT 1")) {
            const FileError failed = error_;
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            error_ = failed;
            return false;
        }
    read_.markBegun();
    return true;
}

bool SqliteConnection::endRead()
{
    error_ = {};
    const bool unit = read_.inUnit();
    if (!read_.disarm())
        return true;
    if (unit)  // a unit left open is not kept
        sqlite3_exec(db_, "ROLLBACK TO zv_unit; RELEASE zv_unit", nullptr, nullptr, nullptr);
    const bool kept = run("COMMIT");
    if (!kept) {
        const FileError failed = error_;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        error_ = failed;
    }
    writing_.clear();
    return kept;
}

std::optional<std::int64_t> SqliteConnection::insert(int table, const std::vector<StoredValue>& values,
                                                     std::int64_t* version)
{
    error_ = {};
    const Table& t = tables_[table];
    if (!mayWrite(t.schema))
        return std::nullopt;
    sqlite3_stmt* stmt = prepare(t.insertSql);
    if (!stmt)
        return std::nullopt;
    Use use{stmt};
    const std::int64_t v = nextVersion(t);
    sqlite3_bind_int64(stmt, 1, v);
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(stmt, int(i) + 2, values[i]);
    bindSortKeys(stmt, int(values.size()) + 2, t, values);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        fail(sqlite3_extended_errcode(db_));
        return std::nullopt;
    }
    if (version)
        *version = v;
    return sqlite3_last_insert_rowid(db_);
}

WriteResult SqliteConnection::changedOrMissing(int table, std::int64_t id)
{
    if (read(table, id)) {
        error_ = makeFileError(RecordChanged);
        return WriteResult::Changed;
    }
    return error_.code == RecordNotFound ? WriteResult::Missing : WriteResult::Failed;
}

WriteResult SqliteConnection::update(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion,
                                     const std::vector<StoredValue>& values, std::int64_t* newVersion)
{
    error_ = {};
    const Table& t = tables_[table];
    if (!mayWrite(t.schema))
        return WriteResult::Failed;
    sqlite3_stmt* stmt = prepare(expectedVersion ? t.updateWatchedSql : t.updateSql);
    if (!stmt)
        return WriteResult::Failed;
    const std::int64_t v = nextVersion(t);
    int at = 1;
    sqlite3_bind_int64(stmt, at++, v);
    for (const StoredValue& value : values)
        bind(stmt, at++, value);
    at = bindSortKeys(stmt, at, t, values);
    sqlite3_bind_int64(stmt, at++, id);
    if (expectedVersion)
        sqlite3_bind_int64(stmt, at, *expectedVersion);
    return runUpdate(stmt, table, id, v, newVersion);
}

WriteResult SqliteConnection::runUpdate(sqlite3_stmt* stmt, int table, std::int64_t id, std::int64_t v,
                                        std::int64_t* newVersion)
{
    {
        Use use{stmt};
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            fail(sqlite3_extended_errcode(db_));
            return error_.code == DuplicateKey ? WriteResult::Duplicate : WriteResult::Failed;
        }
        if (sqlite3_changes(db_) > 0) {
            if (newVersion)
                *newVersion = v;
            return WriteResult::Done;
        }
    }
    return changedOrMissing(table, id);
}

WriteResult SqliteConnection::updateChanged(int table, std::int64_t id, std::int64_t expectedVersion,
                                            const std::vector<StoredValue>& values, const std::vector<int>& changed,
                                            std::int64_t* newVersion)
{
    error_ = {};
    const Table& t = tables_[table];
    if (!mayWrite(t.schema))
        return WriteResult::Failed;
    // Only the columns changed and their sort keys: SQLite then leaves alone every index
    // of the columns not written (a stock record's quantities change, its keys do not).
    const auto written = [&changed](int column) { return std::binary_search(changed.begin(), changed.end(), column); };
    std::string sql = "UPDATE " + t.qualified + " SET \"zv_version\" = ?";
    for (const int c : changed)
        sql += ", " + quoted(t.spec.columns[std::size_t(c)].name) + " = ?";
    for (const SortKey& k : t.sortKeys)
        if (written(k.column))
            sql += ", " + quoted(sortKeyColumn(t.spec.columns[std::size_t(k.column)].name, k.collation)) + " = ?";
    sqlite3_stmt* stmt = prepare(sql + " WHERE \"zv_row\" = ? AND \"zv_version\" = ?");
    if (!stmt)
        return WriteResult::Failed;
    const std::int64_t v = nextVersion(t);
    int at = 1;
    sqlite3_bind_int64(stmt, at++, v);
    for (const int c : changed)
        bind(stmt, at++, values[std::size_t(c)]);
    at = bindSortKeys(stmt, at, t, values, &changed);
    sqlite3_bind_int64(stmt, at++, id);
    sqlite3_bind_int64(stmt, at, expectedVersion);
    return runUpdate(stmt, table, id, v, newVersion);
}

WriteResult SqliteConnection::remove(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion)
{
    error_ = {};
    const Table& t = tables_[table];
    if (!mayWrite(t.schema))
        return WriteResult::Failed;
    sqlite3_stmt* stmt = prepare(expectedVersion ? t.deleteWatchedSql : t.deleteSql);
    if (!stmt)
        return WriteResult::Failed;
    {
        Use use{stmt};
        sqlite3_bind_int64(stmt, 1, id);
        if (expectedVersion)
            sqlite3_bind_int64(stmt, 2, *expectedVersion);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            fail(sqlite3_extended_errcode(db_));
            return WriteResult::Failed;
        }
        if (sqlite3_changes(db_) > 0)
            return WriteResult::Done;
    }
    return changedOrMissing(table, id);
}

std::string SqliteConnection::prefixWhere(const Table& t, int index, int equal)
{
    if (index < 0)
        return " WHERE \"zv_row\" = ?";
    const IndexSpec& ix = t.spec.indexes[index];
    std::string sql;
    for (int i = 0; i < equal; ++i)
        sql += (i ? " AND " : " WHERE ") + partColumn(t.spec, ix.parts[i]) + " = ?";
    return sql;
}

std::optional<std::int64_t> SqliteConnection::updateWhere(int table, int index, const std::vector<StoredValue>& prefix,
                                                          const std::vector<int>& columns,
                                                          const std::vector<StoredValue>& values)
{
    error_ = {};
    const Table& t = tables_[table];
    if (!mayWrite(t.schema))
        return std::nullopt;
    std::string sql = "UPDATE " + t.qualified + " SET \"zv_version\" = ?";
    for (int c : columns)
        sql += ", " + quoted(t.spec.columns[std::size_t(c)].name) + " = ?";
    // The sort keys of the columns written go with them.
    std::vector<std::pair<const SortKey*, const StoredValue*>> keys;
    for (const SortKey& k : t.sortKeys)
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == k.column) {
                sql += ", " + quoted(sortKeyColumn(t.spec.columns[std::size_t(k.column)].name, k.collation)) + " = ?";
                keys.emplace_back(&k, &values[i]);
            }
    sqlite3_stmt* stmt = prepare(sql + prefixWhere(t, index, int(prefix.size())));
    if (!stmt)
        return std::nullopt;
    Use use{stmt};
    sqlite3_bind_int64(stmt, 1, nextVersion(t));  // one new version for every row written
    int at = 2;
    for (const StoredValue& v : values)
        bind(stmt, at++, v);
    for (const auto& [k, v] : keys) {
        const auto* text = std::get_if<QString>(v);
        const QByteArray key = sortKeyOf(text ? QStringView(*text) : QStringView(), k->collation);
        sqlite3_bind_blob(stmt, at++, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    }
    return stepChange(stmt, at, index < 0 ? nullptr : &t.spec.indexes[index], prefix);
}

std::optional<std::int64_t> SqliteConnection::stepChange(sqlite3_stmt* stmt, int at, const IndexSpec* index,
                                                         const std::vector<StoredValue>& prefix)
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (index)
            bindPart(stmt, at++, index->parts[i], prefix[i]);
        else
            bind(stmt, at++, prefix[i]);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        fail(sqlite3_extended_errcode(db_));
        return std::nullopt;
    }
    return std::int64_t{sqlite3_changes64(db_)};
}

std::optional<std::int64_t> SqliteConnection::removeWhere(int table, int index, const std::vector<StoredValue>& prefix)
{
    error_ = {};
    const Table& t = tables_[table];
    if (!mayWrite(t.schema))
        return std::nullopt;
    sqlite3_stmt* stmt = prepare("DELETE FROM " + t.qualified + prefixWhere(t, index, int(prefix.size())));
    if (!stmt)
        return std::nullopt;
    Use use{stmt};
    return stepChange(stmt, 1, index < 0 ? nullptr : &t.spec.indexes[index], prefix);
}

std::optional<Row> SqliteConnection::read(int table, std::int64_t id)
{
    error_ = {};
    if (!readReady(table))
        return std::nullopt;
    const Table& t = tables_[table];
    return oneRow(prepare(t.readSql), t, [id](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 1, id); });
}

std::optional<Row> SqliteConnection::firstWith(int table, int column, const StoredValue& value)
{
    error_ = {};
    if (!readReady(table))
        return std::nullopt;
    const Table& t = tables_[table];
    return oneRow(prepare("SELECT " + t.columns + " FROM " + t.qualified + " WHERE " +
                          quoted(t.spec.columns[std::size_t(column)].name) + " = ? LIMIT 1"),
                  t, [this, &value](sqlite3_stmt* stmt) { bind(stmt, 1, value); });
}

std::optional<Row> SqliteConnection::oneRow(sqlite3_stmt* stmt, const Table& t,
                                            const std::function<void(sqlite3_stmt*)>& bindAll)
{
    if (!stmt)
        return std::nullopt;
    Use use{stmt};
    bindAll(stmt);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return rowFrom(stmt, t);
    if (rc == SQLITE_DONE)
        error_ = makeFileError(RecordNotFound);
    else
        fail(sqlite3_extended_errcode(db_));
    return std::nullopt;
}

bool SqliteConnection::seek(int table, const SeekRequest& r, std::vector<Row>& out)
{
    error_ = {};
    if (!readReady(table))
        return false;
    Table& t = tables_[table];
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(t.spec, r.index, storage);
    // The first row at a whole key (a fetch) is read as the step past the key's values and
    // row 0 within all but its last part: the statement with which a list of the table in
    // that order reads on, so that a connection that has shown the table prepares none of
    // its own for the fetch (a wide table's statement costs more to prepare than many
    // reads). The row found must then hold the key's last part.
    if (r.limit == 1 && r.from == SeekFrom::Start && !r.backward && r.columns.empty() && !parts.empty() &&
        r.fixed == int(parts.size()) && !parts.back().descending) {
        SeekRequest past = r;
        past.fixed = r.fixed - 1;
        past.from = SeekFrom::AfterRow;
        past.rowId = 0;
        if (!seek(table, past, out))
            return false;
        const IndexPart& last = parts.back();
        if (!out.empty() && !sameKeyPart(last, out.front().values[std::size_t(last.column)], r.values.back()))
            out.clear();
        return true;
    }
    std::size_t count = 0;  // rows read into `out`, whose other rows are reused
    int remaining = r.limit;
    auto step = [&](const KeysetStep& k) -> bool {
        if (remaining <= 0)
            return true;
        sqlite3_stmt*& stmt = t.seeks[keysetStatement(r, k)];
        if (!stmt)
            stmt = prepare(keysetSql(
                t.spec, t.qualified, r.columns.empty() ? t.columns : selectedColumns(t.spec, r.columns), r, k,
                [](int) { return std::string("?"); }, HeldConditions::TestedInIndex));
        if (!stmt)
            return false;
        Use use{stmt};
        sqlite3_bind_int(stmt, bindKeyset(stmt, parts, r, k), remaining);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (count == out.size())
                out.emplace_back();
            readRow(stmt, t, out[count], count > 0 ? &out[count - 1] : nullptr, 0, r.columns);
            ++count;
            --remaining;
        }
        return rc == SQLITE_DONE || fail(sqlite3_extended_errcode(db_));
    };
    const bool ok = keysetSteps(r, parts, step);
    out.resize(ok ? count : 0);
    return ok;
}

int SqliteConnection::bindKeyset(sqlite3_stmt* stmt, const std::vector<IndexPart>& parts, const SeekRequest& r,
                                 const KeysetStep& k)
{
    int at = 1;
    for (int i = 0; i < k.equal; ++i)
        bindPart(stmt, at++, parts[std::size_t(i)], r.values[std::size_t(i)]);
    for (const auto& [column, value] : r.where)
        bind(stmt, at++, value);
    for (int i = k.equal; i < k.equal + k.compared; ++i)
        bindPart(stmt, at++, parts[std::size_t(i)], r.values[std::size_t(i)]);
    if (k.rowId)
        sqlite3_bind_int64(stmt, at++, r.rowId);
    return at;
}

bool SqliteConnection::seekIds(int table, const SeekRequest& r, std::vector<std::int64_t>& out)
{
    error_ = {};
    out.clear();
    if (!readReady(table))
        return false;
    Table& t = tables_[table];
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(t.spec, r.index, storage);
    auto step = [&](const KeysetStep& k) -> bool {
        sqlite3_stmt* stmt = prepare(keysetSql(
            t.spec, t.qualified, "\"zv_row\"", r, k, [](int) { return std::string("?"); },
            HeldConditions::TestedInIndex, false));
        if (!stmt)
            return false;
        Use use{stmt};
        (void)bindKeyset(stmt, parts, r, k);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out.push_back(sqlite3_column_int64(stmt, 0));
        return rc == SQLITE_DONE || fail(sqlite3_extended_errcode(db_));
    };
    if (keysetSteps(r, parts, step))
        return true;
    out.clear();
    return false;
}

bool SqliteConnection::seekViewIds(int table, const ViewSeekRequest& r,
                                   std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    if (r.joinedOrder < 0)
        return StoreConnection::seekViewIds(table, r, out);
    error_ = {};
    out.clear();
    if (!readReady(table))
        return false;
    if (r.joinedTable < 0 || r.joinedTable >= int(tables_.size()) || r.primary.index != -1 || r.primary.fixed != 0 ||
        (r.primary.from != SeekFrom::Start && r.primary.values.empty())) {
        error_ = makeFileError(StoreFailure, QStringLiteral("a joined order reads by row ids from a joined value"));
        return false;
    }
    const Table& p = tables_[table];
    const Table& j = tables_[r.joinedTable];
    const Table* o = orderTableOf(j, r);
    if (!o)
        return false;
    static const ViewDialect dialect{[](int) { return std::string("?"); },
                                     [](const std::string& haystack, const std::string& needle) {
                                         return "instr(zv_fold(" + haystack + "), " + needle + ") > 0";
                                     }};
    const IndexPart part = joinedOrderPart(o->spec, r.joinedOrder);
    const std::vector<StoredValue> conditions = viewConditionValues(r);
    auto step = [&](const KeysetStep& k) -> bool {
        sqlite3_stmt* stmt = prepare(
            joinedOrderSql(p.spec, p.qualified, j.spec, j.qualified, o->spec, o->qualified, r, k, dialect, true));
        if (!stmt)
            return false;
        Use use{stmt};
        (void)bindJoinedOrder(stmt, part, r, k, conditions);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out.emplace_back(sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1));
        return rc == SQLITE_DONE || fail(sqlite3_extended_errcode(db_));
    };
    if (keysetSteps(r.primary, {IndexPart{part.column, false, part.collation}}, step))
        return true;
    out.clear();
    return false;
}

bool SqliteConnection::seekView(int table, const ViewSeekRequest& r, std::vector<ViewRow>& out)
{
    error_ = {};
    if (!readReady(table))
        return false;
    Table& p = tables_[table];
    if (r.joinedTable < 0 || r.joinedTable >= int(tables_.size())) {
        error_ = makeFileError(StoreFailure, QStringLiteral("no joined table"));
        return false;
    }
    const Table& j = tables_[r.joinedTable];
    if (r.joinedOrder >= 0)
        return seekJoinedOrder(p, j, r, out);
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(p.spec, r.primary.index, storage);
    const std::vector<IndexPart>& joinedParts = j.spec.indexes[r.joinedIndex].parts;
    static const ViewDialect dialect{[](int) { return std::string("?"); },
                                     [](const std::string& haystack, const std::string& needle) {
                                         return "instr(zv_fold(" + haystack + "), " + needle + ") > 0";
                                     },
                                     HeldConditions::TestedInIndex, true};
    const std::vector<StoredValue> conditions = viewConditionValues(r);
    const SeekRequest within = joinedWithin(r);
    std::size_t count = 0;
    int remaining = r.primary.limit;
    auto run = [&](const KeysetStep& k, ViewStepPlace place) -> bool {
        const bool inRow = place == ViewStepPlace::WithinRow;
        if (remaining <= 0)
            return true;
        ViewStatement shape{keysetStatement(inRow ? within : r.primary, k), place, r.joinedTable, r.joinedIndex,
                            r.linkColumns, {}};
        for (const ViewCondition& c : r.conditions)
            shape.conditions.push_back({c.joined, c.op, c.columns, c.widths, c.values.size()});
        shape.keepsToKey = r.keepsToKey;
        sqlite3_stmt*& stmt = p.views[shape];
        if (!stmt)
            stmt = prepare(viewSql(p.spec, p.qualified, j.spec, j.qualified, r, k, place, dialect));
        if (!stmt)
            return false;
        Use use{stmt};
        int at = 1;
        const SeekRequest& s = inRow ? within : r.primary;
        const std::vector<IndexPart>& stepParts = inRow ? joinedParts : parts;
        if (inRow)
            sqlite3_bind_int64(stmt, at++, r.primary.rowId);
        for (int i = 0; i < k.equal + k.compared; ++i)
            bindPart(stmt, at++, stepParts[std::size_t(i)], s.values[std::size_t(i)]);
        if (k.rowId)
            sqlite3_bind_int64(stmt, at++, s.rowId);
        for (const StoredValue& v : conditions)
            bind(stmt, at++, v);
        sqlite3_bind_int(stmt, at, remaining);
        return stepViewRows(stmt, p, j, out, count, remaining);
    };
    bool ok = true;
    if (r.withinRow && r.primary.from == SeekFrom::AfterRow)
        ok = keysetSteps(within, joinedParts, [&](const KeysetStep& k) { return run(k, ViewStepPlace::WithinRow); });
    ok = ok && keysetSteps(r.primary, parts, [&](const KeysetStep& k) { return run(k, ViewStepPlace::PastRow); });
    out.resize(ok ? count : 0);
    return ok;
}

bool SqliteConnection::stepViewRows(sqlite3_stmt* stmt, const Table& p, const Table& j, std::vector<ViewRow>& out,
                                    std::size_t& count, int& remaining)
{
    const int primaryColumns = int(p.spec.columns.size()) + 2;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (count == out.size())
            out.emplace_back();
        ViewRow& row = out[count];
        const ViewRow* before = count > 0 ? &out[count - 1] : nullptr;
        readRow(stmt, p, row.primary, before ? &before->primary : nullptr);
        row.hasJoined = sqlite3_column_type(stmt, primaryColumns) != SQLITE_NULL;
        if (row.hasJoined)
            readRow(stmt, j, row.joined, before && before->hasJoined ? &before->joined : nullptr, primaryColumns);
        ++count;
        --remaining;
    }
    return rc == SQLITE_DONE || fail(sqlite3_extended_errcode(db_));
}

bool SqliteConnection::seekJoinedOrder(Table& p, const Table& j, const ViewSeekRequest& r, std::vector<ViewRow>& out)
{
    if (r.primary.index != -1 || r.primary.fixed != 0 ||
        (r.primary.from != SeekFrom::Start && r.primary.values.empty())) {
        error_ = makeFileError(StoreFailure, QStringLiteral("a joined order reads by row ids from a joined value"));
        return false;
    }
    static const ViewDialect dialect{[](int) { return std::string("?"); },
                                     [](const std::string& haystack, const std::string& needle) {
                                         return "instr(zv_fold(" + haystack + "), " + needle + ") > 0";
                                     }};
    const Table* order = orderTableOf(j, r);
    if (!order)
        return false;
    const Table& o = *order;
    const IndexPart part = joinedOrderPart(o.spec, r.joinedOrder);
    const std::vector<IndexPart> parts{IndexPart{part.column, false, part.collation}};
    const std::vector<StoredValue> conditions = viewConditionValues(r);
    std::size_t count = 0;
    int remaining = r.primary.limit;
    auto run = [&](const KeysetStep& k) -> bool {
        if (remaining <= 0)
            return true;
        ViewStatement shape{
            keysetStatement(r.primary, k), ViewStepPlace::PastRow, r.joinedTable, r.joinedIndex, r.linkColumns, {}};
        for (const ViewCondition& c : r.conditions)
            shape.conditions.push_back({c.joined, c.op, c.columns, c.widths, c.values.size()});
        shape.joinedOrder = r.joinedOrder;
        shape.joinedRows = r.joinedRows;
        shape.orderTable = r.orderTable;
        shape.orderIndex = r.orderIndex;
        shape.orderLink = r.orderLink;
        sqlite3_stmt*& stmt = p.views[shape];
        if (!stmt)
            stmt =
                prepare(joinedOrderSql(p.spec, p.qualified, j.spec, j.qualified, o.spec, o.qualified, r, k, dialect));
        if (!stmt)
            return false;
        Use use{stmt};
        sqlite3_bind_int(stmt, bindJoinedOrder(stmt, part, r, k, conditions), remaining);
        return stepViewRows(stmt, p, j, out, count, remaining);
    };
    const bool ok = keysetSteps(r.primary, parts, run);
    out.resize(ok ? count : 0);
    return ok;
}

const SqliteConnection::Table* SqliteConnection::orderTableOf(const Table& j, const ViewSeekRequest& r)
{
    if (r.orderTable >= int(tables_.size())) {
        error_ = makeFileError(StoreFailure, QStringLiteral("no table to order by"));
        return nullptr;
    }
    return r.orderTable >= 0 ? &tables_[std::size_t(r.orderTable)] : &j;
}

int SqliteConnection::bindJoinedOrder(sqlite3_stmt* stmt, const IndexPart& part, const ViewSeekRequest& r,
                                      const KeysetStep& k, const std::vector<StoredValue>& conditions)
{
    int at = 1;
    for (const auto& [column, value] : r.primary.where)
        bind(stmt, at++, value);
    if (k.compared > 0)
        bindPart(stmt, at++, part, r.primary.values.front());
    if (k.rowId)
        sqlite3_bind_int64(stmt, at++, r.primary.rowId);
    if (k.rowId && r.joinedRows)
        sqlite3_bind_int64(stmt, at++, r.joinedRowId);
    for (const StoredValue& v : conditions)
        bind(stmt, at++, v);
    return at;
}

std::optional<std::int64_t> SqliteConnection::highest(int table, int index, int part,
                                                      const std::vector<StoredValue>& prefix)
{
    error_ = {};
    if (!readReady(table))
        return std::nullopt;
    Table& t = tables_[table];
    const IndexSpec& ix = t.spec.indexes[index];
    sqlite3_stmt*& stmt = t.highests[{index, part}];
    if (!stmt)
        stmt = prepare("SELECT " + quoted(t.spec.columns[ix.parts[part].column].name) + " FROM " + t.qualified +
                       prefixWhere(t, index, part) + " ORDER BY " + quoted(t.spec.columns[ix.parts[part].column].name) +
                       " DESC LIMIT 1");
    if (!stmt)
        return std::nullopt;
    Use use{stmt};
    for (int i = 0; i < part; ++i)
        bindPart(stmt, i + 1, ix.parts[i], prefix[i]);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(stmt, 0);
    if (rc == SQLITE_DONE)
        return std::int64_t{0};
    fail(sqlite3_extended_errcode(db_));
    return std::nullopt;
}

std::optional<std::int64_t> SqliteConnection::count(int table)
{
    error_ = {};
    if (!readReady(table))
        return std::nullopt;
    sqlite3_stmt* stmt = prepare("SELECT count(*) FROM " + tables_[table].qualified);
    if (!stmt)
        return std::nullopt;
    Use use{stmt};
    if (sqlite3_step(stmt) == SQLITE_ROW)
        return sqlite3_column_int64(stmt, 0);
    fail(sqlite3_extended_errcode(db_));
    return std::nullopt;
}

bool SqliteConnection::clear(int table)
{
    error_ = {};
    if (!mayWrite(tables_[table].schema))
        return false;
    return exec("DELETE FROM " + tables_[table].qualified);
}

}  // namespace

int databaseFolderPathLimit()
{
    // SQLite keeps a database's journal beside it under the database's name followed
    // by "-journal" (its longest addition; "-wal" is shorter), and the whole name must
    // fit the system's longest path that SQLite takes, with its terminating zero.
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const int longest = vfs ? vfs->mxPathname : 512;
    return longest - 1 - int(std::strlen("-journal")) - 1 - int(std::strlen(kDatabaseFileName));
}

ConnectionFactory pooledSqliteConnections()
{
    auto pool = std::make_shared<ConnectionPool>();
    return [pool](FileError* error) -> std::unique_ptr<StoreConnection> {
        for (;;) {
            std::unique_ptr<SqliteConnection> kept;
            {
                std::lock_guard lock(pool->mutex);
                if (pool->idle.empty())
                    break;
                kept = std::move(pool->idle.back());
                pool->idle.pop_back();
            }
            // A database file replaced while the connection waited: it closes.
            if (kept->reusable()) {
                if (error)
                    *error = {};
                return kept;
            }
            kept->dropPool();
        }
        auto made = openSqliteConnection(error);
        if (made)
            static_cast<SqliteConnection&>(*made).setPool(pool);
        return made;
    };
}

std::unique_ptr<StoreConnection> openSqliteConnection(FileError* error)
{
    static std::once_flag limits;
    std::call_once(limits, [] {
        sqlite3_soft_heap_limit64(std::int64_t{kStoreMemoryMiB} << 20);
        directorysync::install();
        // Each window's connection holds a few files open (databases, logs): allow
        // several hundred windows, not the small default, as far as the system lets.
        constexpr rlim_t kFiles = 8192;
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kFiles) {
            files.rlim_cur = std::min(kFiles, files.rlim_max);
            setrlimit(RLIMIT_NOFILE, &files);
        }
    });
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time (store.h): no lock around each call.
    int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zv_sortkey", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &sortKeyFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "zv_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &foldFunction,
                                        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqliteError(db, rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return std::make_unique<SqliteConnection>(db);
}

}  // namespace platform::data
