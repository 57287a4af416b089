// The SQLite store's row writes.

#include "platform/data/sqliteconnection.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::data::sqlite {

// Placeholders are filled in a fixed order: the version first, then one value per column, then the
// sort keys. With three columns the values take 2 to 4 and the keys start at 5, so insertSql must
// list its columns in that same order.
std::optional<std::int64_t> SqliteConnection::insert(int table, const std::vector<StoredValue>& values,
                                                     std::int64_t* version)
{
    error_ = {};
    const Table& t = tables_[table];
    // This comes before any statement is prepared: inside a transaction the first write claims its
    // database here, and a write into a second one is refused with error_ already set.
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
        // The extended code is read rather than the plain one, since only it tells a unique
        // index's violation from other constraint failures.
        fail(sqlite3_extended_errcode(db_));
        return std::nullopt;
    }
    if (version)
        *version = v;
    // SQLite keeps this id per connection, so it is taken before another insert can run on the
    // same connection.
    return sqlite3_last_insert_rowid(db_);
}

// Finds out why a statement that succeeded touched no row. A row that can still be read must have
// failed the version test; when the read finds none, its RecordNotFound stays in error_ for the
// caller, and any other read error gives Failed.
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
    // The watched statement has one more placeholder, the expected version, at its very end. With
    // three values and two sort keys the new version is 1, the values 2 to 4, the keys 5 and 6,
    // the id 7 and the expected version 8.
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

// Shared end of update and updateChanged, which hand over a fully bound statement. newVersion is
// written only on Done, so a caller's old version survives every other result.
WriteResult SqliteConnection::runUpdate(sqlite3_stmt* stmt, int table, std::int64_t id, std::int64_t v,
                                        std::int64_t* newVersion)
{
    {
        Use use{stmt};
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            fail(sqlite3_extended_errcode(db_));
            return error_.code == DuplicateKey ? WriteResult::Duplicate : WriteResult::Failed;
        }
        // SQLite counts the rows matched by the WHERE, even when the new values equal the old
        // ones; zero therefore means a missing row or another version, never an unchanged one.
        if (sqlite3_changes(db_) > 0) {
            if (newVersion)
                *newVersion = v;
            return WriteResult::Done;
        }
    }
    return changedOrMissing(table, id);
}

// `values` holds every column and is indexed by column number, while `changed` only selects from
// it. The list must be ascending, because the sort keys are chosen by binary search in it. An
// empty list still moves the row's version.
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
    // Given `changed`, the binding must cover just the sort keys named in the SQL above, in the
    // order of t.sortKeys; otherwise the id and the expected version land on the wrong
    // placeholders.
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

// Builds the condition whose placeholders stepChange fills. Two equal parts give " WHERE a = ? AND
// b = ?". For an index with no equal parts the text is empty and the statement touches every row
// of the table; `equal` must not exceed the index's parts.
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

// Here values[i] belongs to columns[i], unlike updateChanged, where values are found by column
// number. No expected version is tested, and matching no row gives 0, not an error.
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
                // Keeps pointers into the table and the caller's values, in the order the
                // placeholders were added, so the keys can be bound after all plain values. A
                // column kept in two collations adds two entries.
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
        // A value that is not text gets the sort key of an empty string, so the placeholder is
        // still filled.
        const auto* text = std::get_if<QString>(v);
        const QByteArray key = sortKeyOf(text ? QStringView(*text) : QStringView(), k->collation);
        // SQLite must copy the bytes, because `key` is gone at the end of this pass, before the
        // statement is stepped.
        sqlite3_bind_blob(stmt, at++, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    }
    return stepChange(stmt, at, index < 0 ? nullptr : &t.spec.indexes[index], prefix);
}

// `at` is the first placeholder of the WHERE. After an update of two columns with one sort key it
// is 5, following the version, two values and the key; a delete starts at 1.
std::optional<std::int64_t> SqliteConnection::stepChange(sqlite3_stmt* stmt, int at, const IndexSpec* index,
                                                         const std::vector<StoredValue>& prefix)
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // An index part may be compared through its sort key column, so its value is bound by the
        // part's own rule; without an index the prefix holds the row id, bound as it is.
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

// Takes no new version, as no row is left to carry one. An index with an empty prefix deletes
// every row, just as clear does, but reports how many.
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

bool SqliteConnection::clear(int table)
{
    error_ = {};
    if (!mayWrite(tables_[table].schema))
        return false;
    return exec("DELETE FROM " + tables_[table].qualified);
}

}  // namespace platform::data::sqlite
