// The server store's row writes.

#include "platform/data/pgconnection.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::data::pg {

// Adds one binary key for each entry of t.sortKeys, in that order, behind the column values, so
// the statement's placeholders must be numbered the same way. A value that is not text gives the
// key of an empty text instead of being skipped: the number of parameters stays the same for every
// row.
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
    // A table with a local handle is a work file in the SQLite store: the write goes there under
    // that handle, and none of the server's checks below apply to it.
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.insert(h, values, version); });
    // After an error PostgreSQL refuses further statements until the transaction ends, so the
    // failure that spoiled it is reported again instead of a less telling one.
    if (aborted_) {
        error_ = aborted_;
        return std::nullopt;
    }
    if (!ready())
        return std::nullopt;
    Params p;
    // While a consistent read is armed the server's part stays read-only. This path calls run(),
    // not runWrite() as the other writes do, and makes the check itself.
    if (refusedInRead())
        return std::nullopt;
    for (const StoredValue& v : values)
        p.add(v);
    addSortKeys(p, t, values);
    Result r = run(t.insertSql, p);
    if (!r)
        return std::nullopt;
    // A unique key in the way shows as a result without a row, not as a server error, so the
    // duplicate is recognised here.
    if (pq().PQntuples(r.get()) == 0) {
        error_ = makeFileError(DuplicateKey, QStringLiteral("a unique key of %1 already holds these values").arg(t.spec.name));
        return std::nullopt;
    }
    if (version)
        *version = toInt(r.get(), 0, 1);
    // The statement returns the row id in column 0 and the row version in column 1.
    return toInt(r.get(), 0, 0);
}

// Tells apart the two reasons why a write by id touched no row. If version 3 was expected and the
// row now has 4, the row is still found: Changed. If the row is gone, read() leaves
// RecordNotFound: Missing. Another error of that read gives Failed.
WriteResult ServerConnection::changedOrMissing(int table, std::int64_t id)
{
    if (read(table, id)) {
        error_ = makeFileError(RecordChanged);
        return WriteResult::Changed;
    }
    return error_.code == RecordNotFound ? WriteResult::Missing : WriteResult::Failed;
}

// Parameters go in the order column values, sort keys, id, expected version: with three columns
// and one sort key the id is $5 and the version $6. Without an expected version the row is
// overwritten whatever its version.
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
    // A returned row proves that the update matched, and carries the new version.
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
    // The delete is judged by libpq's count of affected rows, which comes as text.
    if (std::string(pq().PQcmdTuples(r.get())) != "0")
        return WriteResult::Done;
    return changedOrMissing(table, id);
}

// Builds the condition for the first `equal` parts of an index, or for the row id when `index` is
// negative. With two parts and firstParam 4 they are compared with $4 and $5. With an index and no
// parts the text is empty, so the statement covers the whole table.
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

// Must add the values in the order prefixWhere() numbers them. Index values go through addPart()
// to suit the column that partColumn() names there; a row id is added as it is.
void ServerConnection::addPrefix(Params& p, const Table& t, int index, const std::vector<StoredValue>& prefix) const
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (index >= 0)
            p.addPart(t.spec.indexes[std::size_t(index)].parts[i], prefix[i]);
        else
            p.add(prefix[i]);
    }
}

// Returns the number of rows changed, which may be zero. With two columns, one sort key and a
// prefix of one value, $1 and $2 are the values, $3 the sort key and $4 the prefix.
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
    // The version comes first in the SET list, so each later assignment can start with a comma.
    std::string sql = "UPDATE " + t.qualified + " SET \"zv_version\" = DEFAULT";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        p.add(values[i]);
        // Taken after the add, the size of the parameter list is the number of the parameter just
        // added.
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
    // The condition is numbered from one past the parameters so far, so it has to be built before
    // addPrefix() lengthens the list.
    sql += prefixWhere(t, index, int(prefix.size()), int(p.data.size()) + 1);
    addPrefix(p, t, index, prefix);
    Result r = runWrite(sql, p);
    if (!r)
        return std::nullopt;
    return QByteArray(pq().PQcmdTuples(r.get())).toLongLong();
}

// Returns the number of rows deleted. An empty prefix on an index deletes every row of the table.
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

bool ServerConnection::clear(int table)
{
    error_ = {};
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.clear(h); });
    // An already empty table counts as success: the result is tested, not the number of rows.
    return ready() && bool(runWrite("DELETE FROM " + t.qualified, {}));
}

}  // namespace platform::data::pg
