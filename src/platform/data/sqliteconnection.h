#pragma once
// Inside the SQLite store (not for use outside it): the connection of a context and
// what its parts share. Its work is split by concern:
//   sqlitestore.cpp        making connections, statements, binding and reading rows
//   sqlitesync.cpp         the folder-sync hook of write-ahead logs
//   sqlitepool.cpp         attaching databases, the connection pool and station numbers
//   sqliteschema.cpp       inspecting tables and bringing them up to date
//   sqlitelook.cpp         the look at a database and its marks
//   sqlitetransaction.cpp  transactions and consistent reads
//   sqlitewrite.cpp        row writes
//   sqliteread.cpp         row, keyset and view reads

#include <atomic>
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sqlite3.h>
#include <sys/types.h>

#include "platform/data/consistentread.h"
#include "platform/data/schemaplan.h"
#include "platform/data/sqliteerror.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"

namespace platform::data::sqlite {

using namespace storeformat;

// Every index a table should have, by name. A key that is unique unless zero is an
// ordinary index for ordering and a partial unique index beside it.
std::map<QString, std::string> wantedIndexes(const TableSpec& spec);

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
std::optional<DatabaseFile> databaseFile(const QString& folder);

// The hook through which a write-ahead log's folder is synced once per log
// (sqlitesync.cpp).
namespace directorysync {
void install();
}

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
    // One machine's store: its clock; no session locks.
    std::optional<StoreClock> clock() override { return StoreClock{QDateTime::currentDateTimeUtc(), {}}; }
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
    bool readRows(int table, const std::vector<std::int64_t>& ids, std::vector<Row>& out) override;
    bool readRowColumns(int table, const std::vector<std::int64_t>& ids, const std::vector<int>& columns,
                        std::vector<Row>& out) override;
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

}  // namespace platform::data::sqlite
