#pragma once
// The store under the data-file layer: where the rows of the indexed data
// files live. The layer speaks to it only through this interface; the SQLite
// store (sqlitestore.h) is the one in use, a server store can take its place.
//
// A store connection belongs to one context (one window or thread) and is used
// by one thread at a time. Tables are addressed by the handle openTable gives.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/data/fileerrors.h"
#include "platform/data/storemaintenance.h"

namespace platform::data {

// A column value in storage form. Columns are never NULL.
using StoredValue = std::variant<std::int64_t, QString, double>;

enum class ColumnKind : std::uint8_t { Integer, Text, Real };
enum class Collation : std::uint8_t { Binary, Slovenian, SlovenianNoCase };

struct ColumnSpec {
    QString name;
    ColumnKind kind = ColumnKind::Integer;
    // A decimal's places (stored as a scaled integer, or as text); -1: not a decimal.
    // Stored values are read by kind and places, so a new structure that changes
    // either has the values converted exactly, or the table is refused.
    int places = -1;
    StoredValue initial = std::int64_t{0};  // what existing rows get when the column is added
};

struct IndexPart {
    int column = 0;                 // into TableSpec::columns
    bool descending = false;
    Collation collation = Collation::Binary;
};

struct IndexSpec {
    QString name;                   // unique within the table's database
    std::vector<IndexPart> parts;   // rows with equal parts follow in row-id order
    bool unique = false;
    // A unique index binds only the rows whose column of this number (into
    // TableSpec::columns) is not zero or blank; -1: every row.
    int uniqueUnlessZeroColumn = -1;
};

struct TableSpec {
    QString name;
    int version = 0;
    std::vector<ColumnSpec> columns;
    std::vector<IndexSpec> indexes;
    // Text columns ordered without an index (columnOrder()): the table keeps their sort
    // key in the given collation beside those of its indexes.
    std::vector<std::pair<int, Collation>> orderedTexts;
};

struct Row {
    std::int64_t id = 0;       // hidden row id, stable for the row's life
    // Moves on every change of the row. A version is never given twice within a
    // database, not even after a rollback: a row id that comes back (its insert rolled
    // back) never comes back with a version seen before.
    std::int64_t version = 0;
    std::vector<StoredValue> values;  // every column, or those a request named (SeekRequest::columns)
};

enum class SeekFrom : std::uint8_t {
    Start,     // the first row of the range in the direction of travel
    AtValues,  // the first row whose parts are at or past `values`
    AfterRow,  // the first row past (`values`, `rowId`)
};

// A request's index at or below kColumnOrders orders by one column's value instead
// (columnOrder(column)), then the row ids, without an index of its own: a list sorted
// by a column that no key holds. A text column orders by a sort key its table keeps
// for a key (the case-insensitive one first), so that every store orders it alike; a
// decimal kept as text by its value (as a double precision number).
inline constexpr int kColumnOrders = -1000;
constexpr int columnOrder(int column)
{
    return kColumnOrders - column;
}
constexpr int orderedColumn(int index)
{
    return index <= kColumnOrders ? kColumnOrders - index : -1;
}

// A batch of rows in the order of an index (or of row ids, index -1; or of a column,
// columnOrder()).
struct SeekRequest {
    int index = -1;
    bool backward = false;
    int fixed = 0;                   // leading parts held equal to `values` (the range)
    SeekFrom from = SeekFrom::Start;
    std::vector<StoredValue> values; // one per index part
    std::int64_t rowId = 0;
    int limit = 1;
    // Further conditions: only the rows whose column (into TableSpec::columns) holds the
    // value, tested by the store (a list's filter on a column that its key does not lead by).
    std::vector<std::pair<int, StoredValue>> where;
    // The columns (into TableSpec::columns) each row brings, in this order; empty: every
    // column. A pass over many rows that needs a few of their columns reads only those.
    // Only seek heeds them (a view's rows bring every column).
    std::vector<int> columns;
};

// A view over two tables of one connection: each row of a primary table with every
// row of a joined table whose first index parts equal the primary row's link columns,
// or, when it has none, once without one (a left join). Rows follow the primary
// request's index and row ids, then the joined index's further parts and row ids.
// OneOf: equal to any of several values (a stock sign '+' or '-').
enum class ConditionOp : std::uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains, OneOf };

// A test the store makes of every row with a bound value (never text put into SQL).
struct ViewCondition {
    bool joined = false;  // a column of the joined table; without a joined row its blank value
    // One column; Contains takes the texts of several one after another, each but the
    // last filled with blanks to its width (a group of fields as it is shown).
    std::vector<int> columns;
    std::vector<int> widths;
    ConditionOp op = ConditionOp::Equal;
    StoredValue value;  // Contains: the text looked for, any case (the store compares case-folded)
    std::vector<StoredValue> values;  // OneOf: the values any of which passes
};

struct ViewSeekRequest {
    SeekRequest primary;           // index, direction, range, position, limit
    int joinedTable = -1;          // a handle of the same connection
    int joinedIndex = 0;           // leads by the link
    std::vector<int> linkColumns;  // primary columns, equal to the joined index's first parts
    std::vector<ViewCondition> conditions;
    // The primary table is read through `primary.index` whatever the conditions. A store
    // that plans by its own guesses may otherwise read a condition's index and sort what
    // it finds again for every request: a pass over most of the rows wants the key's
    // order, a list whose conditions pick a few rows of many may not.
    bool keepsToKey = false;
    // Only with primary.from AfterRow: the position lies within the primary row
    // `primary.rowId` (at `primary.values`), past its joined row (`linkValues` and
    // `joinedValues` its index parts, `joinedRowId` its id): the rest of that row's
    // joined rows come first.
    bool withinRow = false;
    std::vector<StoredValue> joinedValues;  // every part of the joined index
    std::int64_t joinedRowId = 0;
    // A column of the joined table (into its columns; -1: none) that orders the rows
    // before the primary row ids, as a column order does (columnOrder(): a text by a sort
    // key its table keeps, a decimal kept as text by its value), a row without a joined
    // row as by the column's blank value: a list sorted by a name read from another file.
    // The primary request then orders by row ids (index -1) with no part held (fixed 0);
    // its `values` hold the joined column's value, `rowId` the primary row's id, its
    // `where` is tested. The joined index finds one joined row at the most (unique,
    // binding every row, the link filling it whole), unless `joinedRows`; withinRow is
    // not used.
    int joinedOrder = -1;
    // With joinedOrder, where a primary row may have several joined rows (a product's stock
    // in each warehouse): equal values follow the primary row ids, then the joined row ids
    // (a primary row without a joined row as id 0); `joinedRowId` is the position's.
    bool joinedRows = false;
    // With joinedOrder: the column is one of a third table of the same connection (-1: of
    // the joined table), whose index `orderIndex` finds one row at the most by its first
    // parts equal to the primary columns `orderLink` (a unit's name beside a product's
    // stock rows); a row without one orders as by the column's blank value.
    int orderTable = -1;
    int orderIndex = 0;
    std::vector<int> orderLink;
};

struct ViewRow {
    Row primary;
    bool hasJoined = false;
    Row joined;  // when hasJoined
};

enum class WriteResult : std::uint8_t { Done, Changed, Missing, Duplicate, Failed };

struct OpenedTable {
    int handle = -1;
    bool readOnly = false;
};

// The database of a folder as it stands before the program uses it. Looking creates
// and changes nothing.
struct DatabaseLook {
    enum class State : std::uint8_t {
        Missing,       // no database yet (the first open creates it)
        Usable,
        PathTooLong,   // the store cannot open a database under so long a path
        Folder,        // a folder stands where the database should be
        NoPermission,  // it cannot be read
        ReadOnly,      // it can be read but not written (the file or its folder)
        NotADatabase,
        Damaged,
        Unreachable,   // a server store: the server or this folder's data on it cannot be reached
        OutsideRoot,   // a server store: the folder lies outside the root its settings name
    };
    State state = State::Missing;
    QString path;                     // the database file
    QString detail;                   // the store's own words for a fault
    int folderPathLimit = 0;          // the longest folder path the store takes, in bytes (UTF-8)
    QStringList tables;               // Usable, ReadOnly: the data tables
    bool holdsRecords = false;        // some data table holds a row
    std::vector<std::pair<QString, QString>> marks;  // the program's own marks (setMark)

    bool usable() const { return state == State::Missing || state == State::Usable; }
    std::optional<QString> mark(const QString& name) const
    {
        for (const auto& [n, v] : marks)
            if (n == name)
                return v;
        return std::nullopt;
    }
};

// A lock of the program's own, taken by StoreConnection::takeSessionLock: held while
// the object lives, released when it goes.
class SessionLock {
public:
    virtual ~SessionLock() = default;
};

// The store's own clock (StoreConnection::clock), by which stations that share the data
// judge times alike, whatever their own clocks say.
struct StoreClock {
    QDateTime now;  // the present, UTC
    // Since when the session locks have been kept without a break (a server's start:
    // stopping it ends them all); invalid where the store has no session locks.
    QDateTime locksSince;
};

struct SessionLockAttempt {
    enum class State : std::uint8_t {
        Taken,       // `lock` holds it
        Busy,        // another session holds it
        NotOffered,  // the store has no such locks
        Failed,      // `error` says why
    };
    State state = State::NotOffered;
    std::unique_ptr<SessionLock> lock;  // Taken
    FileError error;                    // Failed
};

class StoreConnection {
public:
    virtual ~StoreConnection() = default;

    // Makes a table of the database of `folder` usable: the database is attached
    // (created when missing) and the table created or brought up to `spec`.
    // Not inside a transaction.
    virtual std::optional<OpenedTable> openTable(const QString& folder, const TableSpec& spec) = 0;
    // The names of the tables that the database of `folder` holds; an empty list when
    // the folder has no database. Creates and attaches nothing (a look before the first
    // open). Nothing when the database cannot be read (lastError says why).
    virtual std::optional<QStringList> tablesIn(const QString& folder) = 0;

    // How the database of `folder` stands (see DatabaseLook).
    virtual DatabaseLook lookAt(const QString& folder) = 0;
    // Sets a mark of the program's own in the database of `folder` (created when
    // missing), beside the data tables: inside a transaction, with the transaction.
    // The database must have been attached before a transaction that sets a mark.
    virtual bool setMark(const QString& folder, const QString& name, const QString& value) = 0;
    // A mark of the database of `folder`, read through this connection (inside a
    // transaction: as the transaction sees it). Nothing when it is not set.
    virtual std::optional<QString> mark(const QString& folder, const QString& name) = 0;

    // Takes, without waiting, the lock `name` of the database of `folder`, held by a
    // session that the store opens for it alone and keeps while the lock lives. The lock
    // ends with that session, whatever ends it: the lock object going, the program
    // killed, its connection cut, the server restarted. The server then releases it by
    // itself, so that no lock outlives the program that held it. The same lock held by
    // any other session (another station's, or another of this program's) makes it Busy.
    // It stands apart from transactions: taken inside one, it stays when that ends, and a
    // transaction's failure does not touch it. A store without such locks (the SQLite
    // store) answers NotOffered, and its caller judges by other means.
    virtual SessionLockAttempt takeSessionLock(const QString& folder, const QString& name)
    {
        (void)folder;
        (void)name;
        return {};
    }

    // The store's clock: a server's own clock, so that every station reads the same
    // time; the SQLite store, one machine's, answers that machine's clock. Inside a
    // transaction too, without ending it. Nothing when it cannot be read (lastError says
    // why); a store that keeps no clock (the default) answers nothing as well.
    virtual std::optional<StoreClock> clock() { return std::nullopt; }

    // One write transaction over every database of the connection, waiting at most
    // the busy time for the others' locks. Not nested. It writes into one database
    // only: a write into a second one is refused (two databases do not commit as one).
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Whether a write transaction keeps every other station from writing until it ends
    // (one write lock over the database), so that inside it the data change only through
    // this connection. False where the others' commits can show in the middle of one.
    virtual bool transactionExcludesOthers() const { return false; }

    // A consistent read: until endRead every read sees the data as it stood when
    // beginRead ran, whatever other stations write meanwhile, and no write lock of the
    // data is held, so they go on writing. Inside it only the private work tables are
    // written (a write into a data table is refused); begin, commit and rollback then
    // mark a unit of those writes, and endRead keeps what the units kept. Tables are
    // opened before: inside it only a table of a database already in use that needs no
    // change can still be opened. Not inside a write transaction; not nested.
    virtual bool beginRead() = 0;
    // Ends the consistent read; false when the work rows written inside it could not
    // be kept (lastError says why).
    virtual bool endRead() = 0;
    virtual bool inRead() const = 0;

    // Returns the new row's id, or nothing (lastError says why; DuplicateKey for a
    // unique index). `version` receives the new row's version.
    virtual std::optional<std::int64_t> insert(int table, const std::vector<StoredValue>& values,
                                               std::int64_t* version) = 0;
    // With `expectedVersion` the row is written only while it still has that version
    // (Changed otherwise). `newVersion` receives the row's version after the write.
    virtual WriteResult update(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion,
                               const std::vector<StoredValue>& values, std::int64_t* newVersion) = 0;
    // As update with `expectedVersion`, where `changed` names the columns (ascending) whose
    // values differ from those the row held at that version: a store may write only
    // those, the others holding the same values already. The row's version moves as
    // with update.
    virtual WriteResult updateChanged(int table, std::int64_t id, std::int64_t expectedVersion,
                                      const std::vector<StoredValue>& values, const std::vector<int>& changed,
                                      std::int64_t* newVersion)
    {
        (void)changed;
        return update(table, id, expectedVersion, values, newVersion);
    }
    // With `expectedVersion` the row is deleted only while it still has that version
    // (Changed otherwise).
    virtual WriteResult remove(int table, std::int64_t id, std::optional<std::int64_t> expectedVersion) = 0;
    // One statement over every row whose first parts of index `index` equal `prefix`
    // (index -1: the row whose id `prefix` holds): writes `values` into the columns
    // `columns` (each row's version moves), or deletes the rows. The number of rows
    // touched, or nothing (lastError says why).
    virtual std::optional<std::int64_t> updateWhere(int table, int index, const std::vector<StoredValue>& prefix,
                                                    const std::vector<int>& columns,
                                                    const std::vector<StoredValue>& values) = 0;
    virtual std::optional<std::int64_t> removeWhere(int table, int index, const std::vector<StoredValue>& prefix) = 0;
    virtual std::optional<Row> read(int table, std::int64_t id) = 0;
    // The rows of these ids that are still there, in any order, into `out` (a page of an
    // order taken once, read in one statement); a gone id is passed over. False on a store
    // error.
    virtual bool readRows(int table, const std::vector<std::int64_t>& ids, std::vector<Row>& out);
    // The same with only the columns `columns` (into TableSpec::columns) of each row, in
    // that order (Row::values; empty: every one): the values that a search through an
    // order taken once compares at a few places, read in one statement without the rest
    // of the rows.
    virtual bool readRowColumns(int table, const std::vector<std::int64_t>& ids, const std::vector<int>& columns,
                                std::vector<Row>& out);
    // The first row, in no particular order, whose column `column` holds `value`
    // (a look for a value that no index leads by); nothing with lastError
    // RecordNotFound when no row holds it, or the store's error.
    virtual std::optional<Row> firstWith(int table, int column, const StoredValue& value) = 0;
    // Puts up to request.limit rows into `out` in place of the rows it held (a store
    // may reuse their storage: stepping through a file allocates little); fewer only
    // when no more follow. False on a store error.
    virtual bool seek(int table, const SeekRequest& request, std::vector<Row>& out) = 0;
    // Up to request.primary.limit rows of a view (see ViewSeekRequest) into `out`, its
    // rows' storage reused; false on a store error, or with StoreFailure where the
    // store cannot join these tables.
    virtual bool seekView(int table, const ViewSeekRequest& request, std::vector<ViewRow>& out) = 0;
    // The ids of every row that seek would bring from the request's position on, in its
    // order, its limit not heeded and no column read: the whole order of a file taken
    // once (one sort by the store), for a list that pages through it by place. False on
    // a store error.
    virtual bool seekIds(int table, const SeekRequest& request, std::vector<std::int64_t>& out);
    // The same for a view ordered by a joined column (ViewSeekRequest::joinedOrder): each
    // row's primary row id and joined row id (0: none). False on a store error.
    virtual bool seekViewIds(int table, const ViewSeekRequest& request,
                             std::vector<std::pair<std::int64_t, std::int64_t>>& out);
    // Whether seekView can join these two tables (a store may keep work files apart from
    // the data files it joins).
    virtual bool joins(int table, int joinedTable) const
    {
        (void)table;
        (void)joinedTable;
        return true;
    }
    // The highest value of part `part` of an index among the rows whose earlier
    // parts equal `prefix`; 0 when there is none.
    virtual std::optional<std::int64_t> highest(int table, int index, int part,
                                                const std::vector<StoredValue>& prefix) = 0;
    // Number of rows (for tests and maintenance).
    virtual std::optional<std::int64_t> count(int table) = 0;
    // Removes every row (work files).
    virtual bool clear(int table) = 0;

    virtual const FileError& lastError() const = 0;

    // Maintenance of this store's tables over connections of its own (see
    // storemaintenance.h); nothing when the store keeps its tables itself.
    virtual std::unique_ptr<StoreMaintenance> maintenance() { return nullptr; }
};

// A store that reads no rows at once reads them one by one.
inline bool StoreConnection::readRows(int table, const std::vector<std::int64_t>& ids, std::vector<Row>& out)
{
    out.clear();
    for (const std::int64_t id : ids) {
        std::optional<Row> row = read(table, id);
        if (row)
            out.push_back(std::move(*row));
        else if (lastError().code != RecordNotFound)
            return false;
    }
    return true;
}

// A store that reads no columns alone reads the whole rows.
inline bool StoreConnection::readRowColumns(int table, const std::vector<std::int64_t>& ids,
                                            const std::vector<int>& columns, std::vector<Row>& out)
{
    if (!readRows(table, ids, out))
        return false;
    if (columns.empty())
        return true;
    for (Row& row : out) {
        std::vector<StoredValue> picked;
        picked.reserve(columns.size());
        for (const int column : columns)
            picked.push_back(row.values[std::size_t(column)]);
        row.values = std::move(picked);
    }
    return true;
}

// A store that reads no ids alone reads the rows themselves.
inline bool StoreConnection::seekIds(int table, const SeekRequest& request, std::vector<std::int64_t>& out)
{
    SeekRequest all = request;
    all.limit = std::numeric_limits<int>::max();
    std::vector<Row> rows;
    out.clear();
    if (!seek(table, all, rows))
        return false;
    for (const Row& row : rows)
        out.push_back(row.id);
    return true;
}

inline bool StoreConnection::seekViewIds(int table, const ViewSeekRequest& request,
                                         std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    ViewSeekRequest all = request;
    all.primary.limit = std::numeric_limits<int>::max();
    std::vector<ViewRow> rows;
    out.clear();
    if (!seekView(table, all, rows))
        return false;
    for (const ViewRow& row : rows)
        out.emplace_back(row.primary.id, row.hasJoined ? row.joined.id : 0);
    return true;
}

}  // namespace platform::data
