// The server store's reads: rows, keyset steps and views.

#include "platform/data/pgconnection.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/text.h"

namespace platform::data::pg {

namespace {

// Whether the column `haystack` holds `needle` with the case folded as the program folds
// it (foldedCase): A-Z by lower() under the "C" collation (which touches nothing else),
// the capitals of Windows-1250 by the same table, whatever locale the server has.
std::string foldedContains(const std::string& haystack, const std::string& needle)
{
    // translate() replaces the character at each place of the first string by the one at the same
    // place of the second, so both tables must keep the same order and length.
    static const std::string capitals = QString::fromUtf16(platform::kFoldedCapitals).toStdString();
    static const std::string small = QString::fromUtf16(platform::kFoldedSmall).toStdString();
    // Only the haystack is folded here: "ABC" becomes "abc", so the needle must arrive folded
    // already. strpos counts from 1 and gives 0 when nothing is found.
    return "strpos(translate(lower((" + haystack + ") COLLATE \"C\"), '" + capitals + "', '" + small + "'), " +
           needle + ") > 0";
}

}  // namespace

std::optional<Row> ServerConnection::read(int table, std::int64_t id)
{
    error_ = {};
    const Table& t = tables_[table];
    // A table with a handle in the local store is read there; t.local is that handle and takes the
    // place of the server table's number.
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.read(h, id); });
    if (!readReady())
        return std::nullopt;
    Params p;
    p.addInt(id);
    return oneRow(t, t.readSql, p);
}

bool ServerConnection::readRows(int table, const std::vector<std::int64_t>& ids, std::vector<Row>& out)
{
    // An empty column list stands for the whole row.
    return readRowColumns(table, ids, {}, out);
}

// The rows come in the order the server finds them, not in the order of ids. An id without a row
// is left out and a repeated id gives one row, so callers must match by row id and not by
// position.
bool ServerConnection::readRowColumns(int table, const std::vector<std::int64_t>& ids, const std::vector<int>& columns,
                                      std::vector<Row>& out)
{
    error_ = {};
    out.clear();
    const Table& t = tables_[table];
    if (t.local >= 0)
        return onLocal(t, [&](StoreConnection& c, int h) { return c.readRowColumns(h, ids, columns, out); });
    // No ids is a success with no rows, answered without needing the connection.
    if (ids.empty())
        return true;
    if (!ready() || !readReady())
        return false;
    // The ids as one array: one round trip for the page, whatever its length.
    QByteArray array = "{";
    // Ids 5, 7 and 9 become {5,7,9}, the server's text form of an array. Only digits, signs and
    // commas go in, so nothing needs quoting.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            array += ',';
        array += QByteArray::number(qlonglong(ids[i]));
    }
    array += '}';
    Params p;
    p.addText(QString::fromLatin1(array));
    Result r = run("SELECT " + (columns.empty() ? t.columns : selectedColumns(t.spec, columns)) + " FROM " + t.qualified +
                       " WHERE \"zv_row\" = ANY($1::bigint[])" + lockRead(columns.empty()),
                   p);
    if (!r)
        return false;
    const int n = pq().PQntuples(r.get());
    out.reserve(std::size_t(n));
    // The same column list that built the SELECT goes to rowFrom, so that the result's columns are
    // matched to the right fields.
    for (int i = 0; i < n; ++i)
        out.push_back(rowFrom(r.get(), i, t, 0, columns));
    return true;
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
    // There is no ORDER BY: when several rows hold the value, which one comes back is not fixed.
    return oneRow(t,
                  "SELECT " + t.columns + " FROM " + t.qualified + " WHERE " +
                      quoted(t.spec.columns[std::size_t(column)].name) + " = $1 LIMIT 1",
                  p);
}

// The shared end of read and firstWith. The text of lockRead() is appended to the statement, so
// sql must end where such a clause may follow.
std::optional<Row> ServerConnection::oneRow(const Table& t, const std::string& sql, const Params& params)
{
    if (!ready())
        return std::nullopt;
    Result r = run(sql + lockRead(), params);
    if (!r)
        return std::nullopt;
    if (pq().PQntuples(r.get()) == 0) {
        // Tells a missing row from a failed query, which both return nothing.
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
    // parts is a reference that may point into storage, so storage has to live until the last step
    // has run.
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(t.spec, r.index, storage);
    // Shared by the steps: with a limit of 50, a first step that finds 30 rows leaves the next to
    // ask for 20.
    int remaining = r.limit;
    auto step = [&](const KeysetStep& k) -> bool {
        if (remaining <= 0)
            return true;
        // The statement's text is built once for each shape of request and kept with the table,
        // which is why t is not const here. Values and the limit are bound as parameters, so the
        // text fits later pages too.
        std::string& sql = t.seeks[keysetStatement(r, k)];
        if (sql.empty())
            sql = keysetSql(t.spec, t.qualified, r.columns.empty() ? t.columns : selectedColumns(t.spec, r.columns), r,
                            k, [](int n) { return "$" + std::to_string(n); });
        Params p = keysetParams(parts, r, k);
        // The limit is bound last, after the parameters keysetParams lays out.
        p.addInt(remaining);
        Result res = run(sql + lockRead(r.columns.empty()), p);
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

// The order here must match the numbering of the placeholders in keysetSql. With one equal part,
// one where condition, one compared part and the row id, they are $1, $2, $3 and $4, and seek adds
// its limit as $5. A change on one side alone would bind values to the wrong columns.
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

// Unlike seek it binds no limit: the ids of the whole range are collected, whatever r.limit says.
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
    // A later step may fail after earlier ones added ids; half a list is not handed out.
    out.clear();
    return false;
}

bool ServerConnection::viewReady(const Table& p, const ViewSeekRequest& r)
{
    // The range is tested before tables_ is indexed with the joined table's number.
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
    // Only an order by a joined value has its own way here; other requests take the base class's.
    if (r.joinedOrder < 0)
        return StoreConnection::seekViewIds(table, r, out);
    error_ = {};
    out.clear();
    const Table& p = tables_[table];
    if (!viewReady(p, r))
        return false;
    // The ids are read without a limit, so the remaining count is a constant that never stops a
    // step.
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
    // Static because it holds nothing of the request: numbered placeholders and the folded search
    // are the same for each view.
    static const ViewDialect dialect{[](int n) { return "$" + std::to_string(n); }, foldedContains};
    const std::vector<StoredValue> conditions = viewConditionValues(r);
    const SeekRequest within = joinedWithin(r);
    int remaining = r.primary.limit;
    // The lambda hides the member run(), hence this->run below.
    auto run = [&](const KeysetStep& k, ViewStepPlace place) -> bool {
        const bool inRow = place == ViewStepPlace::WithinRow;
        if (remaining <= 0)
            return true;
        const SeekRequest& s = inRow ? within : r.primary;
        const std::vector<IndexPart>& stepParts = inRow ? joinedParts : parts;
        // Bound in the order the view's statement expects: the primary row's id when staying
        // within that row, the key values, the step's row id, the conditions, the limit.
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
    // A page may have ended in the middle of a primary row's joined rows. If row 7 has five and
    // three were shown, WithinRow brings the last two first, then PastRow goes on after row 7.
    // Both draw on the same remaining count, so a page filled by the first asks nothing more.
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
    // The joined row starts behind the primary's columns and two more: with 5 columns it begins at
    // column 7, and its first column is the joined row id tested below.
    const int primaryColumns = int(p.spec.columns.size()) + 2;
    for (int i = 0; i < pq().PQntuples(res); ++i) {
        ViewRow row;
        row.primary = rowFrom(res, i, p);
        row.hasJoined = toInt(res, i, primaryColumns) != 0;  // row ids start at 1; NULL reads 0
        if (row.hasJoined)
            row.joined = rowFrom(res, i, j, primaryColumns);
        out.push_back(std::move(row));
        // Counted for each view row, also one without a joined row.
        --remaining;
    }
}

bool ServerConnection::seekJoinedOrder(const Table& p, const Table& j, const ViewSeekRequest& r,
                                       std::vector<ViewRow>& out)
{
    int remaining = r.primary.limit;
    // appendViewRows lowers remaining as results come in, and the second lambda lets the next step
    // see the new count.
    const bool ok = joinedOrderSteps(
        p, j, r, false, [&](const PGresult* res) { appendViewRows(res, p, j, out, remaining); },
        [&remaining] { return remaining; });
    if (!ok)
        out.clear();
    return ok;
}

// The common walk of seekViewIds and seekJoinedOrder. It does not look at the rows itself: take
// receives each result, and remaining is asked anew before each step.
bool ServerConnection::joinedOrderSteps(const Table& p, const Table& j, const ViewSeekRequest& r, bool idsOnly,
                                        const std::function<void(const PGresult*)>& take,
                                        const std::function<int()>& remaining)
{
    // Going on from a place needs the joined value reached there, read below with values.front();
    // from the start there is none yet.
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
    // The value ordered by comes from a third table when orderTable names one, otherwise from the
    // joined table.
    const Table& o = r.orderTable >= 0 ? tables_[std::size_t(r.orderTable)] : j;
    const IndexPart part = joinedOrderPart(o.spec, r.joinedOrder);
    const std::vector<IndexPart> parts{IndexPart{part.column, false, part.collation}};
    const std::vector<StoredValue> conditions = viewConditionValues(r);
    auto step = [&](const KeysetStep& k) -> bool {
        if (remaining() <= 0)
            return true;
        // The order of binding must follow joinedOrderSql: where values, the compared value, the
        // primary row id, the joined row id, the conditions, the limit. With one where value and
        // one condition and all the rest present, the limit is $6.
        Params params;
        for (const auto& [column, value] : r.primary.where)
            params.add(value);
        if (k.compared > 0)
            params.addPart(part, r.primary.values.front());
        if (k.rowId)
            params.addInt(r.primary.rowId);
        // The joined row id is bound only together with the primary's, to tell apart several
        // joined rows of one primary row.
        if (k.rowId && r.joinedRows)
            params.addInt(r.joinedRowId);
        for (const StoredValue& v : conditions)
            params.add(v);
        // The statement for ids takes no limit, so a parameter for it would be one too many.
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
        // The separator keeps different prefixes apart: "1" with "23" and "12" with "3" would
        // otherwise give the same key and wait for each other.
        for (const StoredValue& v : prefix)
            key += QLatin1Char('\x1f') + storedText(v);
        Params lock;
        lock.addText(key);
        // Taken before the highest number is read: a station that read first and waited afterwards
        // could hold a number already given out.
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
    // No row under the prefix gives 0, so numbering can start from there; nothing is returned only
    // on failure.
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
    // An aggregate without GROUP BY gives one row even for an empty table, so row 0 is there.
    return toInt(r.get(), 0, 0);
}

}  // namespace platform::data::pg
