// The SQLite store's reads: rows, keyset steps and views.

#include "platform/data/sqliteconnection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace platform::data::sqlite {

namespace {

// Whether a row's value of an index part equals a sought one as the part's comparison in
// the store has it (texts of a collation by their sort keys).
bool sameKeyPart(const IndexPart& part, const StoredValue& held, const StoredValue& sought)
{
    const auto* heldText = std::get_if<QString>(&held);
    const auto* soughtText = std::get_if<QString>(&sought);
    // Two texts that differ in their characters can share a sort key; the index treats them as one
    // value, so they count as equal here too. Binary texts fall through to the plain comparison
    // below.
    if (heldText && soughtText && part.collation != Collation::Binary)
        return sortKeyOf(*heldText, part.collation) == sortKeyOf(*soughtText, part.collation);
    if (held.index() == sought.index())
        return held == sought;
    // An integer column can be sought with a real number or the other way round, and SQLite
    // compares the two by value: a held 3 equals a sought 3.0. Other kinds give nothing here, so a
    // text never equals a number.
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

}  // namespace

// A missing row and a failed read both come back as nullopt; error_ tells them apart, since oneRow
// sets RecordNotFound for the first.
std::optional<Row> SqliteConnection::read(int table, std::int64_t id)
{
    error_ = {};
    if (!readReady(table))
        return std::nullopt;
    const Table& t = tables_[table];
    return oneRow(prepare(t.readSql), t, [id](sqlite3_stmt* stmt) { sqlite3_bind_int64(stmt, 1, id); });
}

bool SqliteConnection::readRows(int table, const std::vector<std::int64_t>& ids, std::vector<Row>& out)
{
    // An empty column list stands for the table's whole column set.
    return readRowColumns(table, ids, {}, out);
}

// The rows come in whatever order SQLite finds them, not in the order of `ids`, and an id without
// a row is passed over without an error. A caller that needs its own order matches the rows by
// their ids. After a failure `out` may still hold rows of earlier batches, so it counts only when
// the result is true.
bool SqliteConnection::readRowColumns(int table, const std::vector<std::int64_t>& ids, const std::vector<int>& columns,
                                      std::vector<Row>& out)
{
    error_ = {};
    out.clear();
    if (!readReady(table))
        return false;
    const Table& t = tables_[table];
    // A few statements of fixed length serve every page: the marks left unbound are null,
    // which no row id equals.
    constexpr std::size_t kMost = 64;
    // The text already holds the first mark, which is why the loop that adds marks starts at 1.
    // The same column choice goes to readRow below, so that it takes the result columns as they
    // were selected here.
    const std::string select = "SELECT " + (columns.empty() ? t.columns : storeformat::selectedColumns(t.spec, columns)) +
                               " FROM " + t.qualified + " WHERE \"zv_row\" IN (?";
    for (std::size_t first = 0; first < ids.size(); first += kMost) {
        const std::size_t n = std::min(kMost, ids.size() - first);
        // The marks double from 8 until the batch fits, so the lengths are 8, 16, 32 and 64. With
        // 70 ids the first batch fills 64 marks; the other 6 use a statement of 8 and leave two
        // null. This needs a reused statement to start without the bindings of its last run, which
        // sqlite3_reset alone does not clear.
        std::size_t marks = 8;
        while (marks < n)
            marks *= 2;
        std::string sql = select;
        for (std::size_t i = 1; i < marks; ++i)
            sql += ",?";
        sql += ")";
        sqlite3_stmt* stmt = prepare(sql);
        if (!stmt)
            return false;
        Use use{stmt};
        for (std::size_t i = 0; i < n; ++i)
            sqlite3_bind_int64(stmt, int(i) + 1, ids[first + i]);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            out.emplace_back();
            readRow(stmt, t, out.back(), nullptr, 0, columns);
        }
        if (rc != SQLITE_DONE)
            return fail(sqlite3_extended_errcode(db_));
    }
    return true;
}

// Without an ORDER BY, it is left to SQLite which of several matching rows comes back. A null
// bound as the value finds nothing, because = is not true for null in SQL.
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

// The common end of read and firstWith, which differ only in their statement and what `bindAll`
// binds. A null `stmt` means that preparing failed, and error_ is left as it stands.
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
    // A finished statement without a row is an answer, not a store failure, so it gets an error
    // code of its own.
    if (rc == SQLITE_DONE)
        error_ = makeFileError(RecordNotFound);
    else
        fail(sqlite3_extended_errcode(db_));
    return std::nullopt;
}

// keysetSteps splits the request into steps, each with a statement of its own, and the lambda
// below runs them one after another into `out`. The rows already in `out` are overwritten rather
// than built anew. When the table is not ready, the call returns before `out` is touched, so a
// caller reads it only after true.
bool SqliteConnection::seek(int table, const SeekRequest& r, std::vector<Row>& out)
{
    error_ = {};
    if (!readReady(table))
        return false;
    Table& t = tables_[table];
    // `parts` may refer into `storage`, which therefore has to live as long as the steps run.
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(t.spec, r.index, storage);
    // The first row at a whole key (a fetch) is read as the step past the key's values and
    // row 0 within all but its last part: the statement with which a list of the table in
    // that order reads on, so that a connection that has shown the table prepares none of
    // its own for the fetch (a wide table's statement costs more to prepare than many
    // reads). The row found must then hold the key's last part.
    if (r.limit == 1 && r.from == SeekFrom::Start && !r.backward && r.columns.empty() && !parts.empty() &&
        r.fixed == int(parts.size()) && !parts.back().descending) {
        // For a key of (7, 42), this asks for the first row with 7 that lies past 42 and row 0.
        // Row ids above 0 put a row holding 42 after that point, so it is found first; if there is
        // none, a row with, say, 43 arrives and is dropped below. As `from` is no longer Start,
        // the inner call does not come back here.
        SeekRequest past = r;
        past.fixed = r.fixed - 1;
        past.from = SeekFrom::AfterRow;
        past.rowId = 0;
        if (!seek(table, past, out))
            return false;
        // The statement itself holds the earlier parts equal, so only the last one is left to
        // test. Looking it up by its column number works because this path is taken only when the
        // whole row is read.
        const IndexPart& last = parts.back();
        if (!out.empty() && !sameKeyPart(last, out.front().values[std::size_t(last.column)], r.values.back()))
            out.clear();
        return true;
    }
    std::size_t count = 0;  // rows read into `out`, whose other rows are reused
    // The limit holds for the steps together: with a limit of 50, a step that finds 20 rows leaves
    // 30 for the next, and once none are left the later steps run no query.
    int remaining = r.limit;
    auto step = [&](const KeysetStep& k) -> bool {
        if (remaining <= 0)
            return true;
        // Statements are found by the shape of the step, so the SQL text is built only the first
        // time. A failed prepare leaves the entry null, and the next call tries again. The
        // statements are finalized through statements_; whoever empties that must empty this map
        // too, as trimForPool does.
        sqlite3_stmt*& stmt = t.seeks[keysetStatement(r, k)];
        if (!stmt)
            stmt = prepare(keysetSql(
                t.spec, t.qualified, r.columns.empty() ? t.columns : selectedColumns(t.spec, r.columns), r, k,
                [](int) { return std::string("?"); }, HeldConditions::TestedInIndex));
        if (!stmt)
            return false;
        Use use{stmt};
        // bindKeyset returns the first place after its own values, which is where the limit's mark
        // stands.
        sqlite3_bind_int(stmt, bindKeyset(stmt, parts, r, k), remaining);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // The vector grows before the address of the previous row is taken below, because
            // growing can move the rows.
            if (count == out.size())
                out.emplace_back();
            readRow(stmt, t, out[count], count > 0 ? &out[count - 1] : nullptr, 0, r.columns);
            ++count;
            --remaining;
        }
        return rc == SQLITE_DONE || fail(sqlite3_extended_errcode(db_));
    };
    const bool ok = keysetSteps(r, parts, step);
    // Cuts off rows left from an earlier use: if `out` came in with 50 and 20 were read, 20
    // remain. A failure in a later step drops the rows of the earlier ones as well.
    out.resize(ok ? count : 0);
    return ok;
}

// Binds in the order in which keysetSql writes its marks; a change to one needs the same change in
// the other. With one equal part, one `where` condition, one compared part and the row id, the
// values take places 1 to 4 and 5 is returned for the caller's limit.
int SqliteConnection::bindKeyset(sqlite3_stmt* stmt, const std::vector<IndexPart>& parts, const SeekRequest& r,
                                 const KeysetStep& k)
{
    int at = 1;
    for (int i = 0; i < k.equal; ++i)
        bindPart(stmt, at++, parts[std::size_t(i)], r.values[std::size_t(i)]);
    for (const auto& [column, value] : r.where)
        bind(stmt, at++, value);
    // The compared parts follow the equal ones in the key, so their values continue in r.values at
    // k.equal although the `where` values stand between them in the statement.
    for (int i = k.equal; i < k.equal + k.compared; ++i)
        bindPart(stmt, at++, parts[std::size_t(i)], r.values[std::size_t(i)]);
    if (k.rowId)
        sqlite3_bind_int64(stmt, at++, r.rowId);
    return at;
}

// Walks the same steps as seek but takes only row ids and does not count them against a limit. Its
// statements are looked up by their text, not kept in the table's map of shapes.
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
        // No limit is bound after the key, so the next free place is of no use here.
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

// Pairs of ids for a view: the first and second result column of each row found. Only an order by
// a joined value is read here; the other orders go to the base class.
bool SqliteConnection::seekViewIds(int table, const ViewSeekRequest& r,
                                   std::vector<std::pair<std::int64_t, std::int64_t>>& out)
{
    if (r.joinedOrder < 0)
        return StoreConnection::seekViewIds(table, r, out);
    error_ = {};
    out.clear();
    if (!readReady(table))
        return false;
    // bindJoinedOrder takes the first of the primary values whenever a step compares, so a request
    // that continues from a position must bring one. The table number is checked before it is used
    // as an index.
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
    // Only the searched text goes through zv_fold, so the sought one must already be in that form
    // to match. instr counts from 1 and gives 0 when nothing is found.
    static const ViewDialect dialect{[](int) { return std::string("?"); },
                                     [](const std::string& haystack, const std::string& needle) {
                                         return "instr(zv_fold(" + haystack + "), " + needle + ") > 0";
                                     }};
    const IndexPart part = joinedOrderPart(o->spec, r.joinedOrder);
    // The condition values are the same for every step, so they are gathered once.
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

// Reads a page of primary rows with their joined rows in up to two phases: first the joined rows
// still due for the primary row on which the last page ended, then the primary rows past it. Both
// phases share `count` and `remaining`, so together they fill one page.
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
        // The shape must carry whatever changes the SQL text, or a statement built for another
        // request would be run. Of the conditions' values only the number counts, since they are
        // bound to marks: three values need another statement than two, but two others in their
        // place do not.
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
        // Within a row the statement names its primary row first, so the places of the key's
        // values shift by one. The order from here on is key values, row id, condition values and
        // limit, as viewSql has its marks.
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
    // This phase has to come first, as its rows precede those of the next primary row in the view.
    if (r.withinRow && r.primary.from == SeekFrom::AfterRow)
        ok = keysetSteps(within, joinedParts, [&](const KeysetStep& k) { return run(k, ViewStepPlace::WithinRow); });
    ok = ok && keysetSteps(r.primary, parts, [&](const KeysetStep& k) { return run(k, ViewStepPlace::PastRow); });
    out.resize(ok ? count : 0);
    return ok;
}

// Appends one step's rows to the page; `count` and `remaining` belong to the caller and carry over
// to its next step.
bool SqliteConnection::stepViewRows(sqlite3_stmt* stmt, const Table& p, const Table& j, std::vector<ViewRow>& out,
                                    std::size_t& count, int& remaining)
{
    // The joined table's values follow the primary's columns and two more: with 5 columns in the
    // spec, the primary takes result columns 0 to 6 and the joined row starts at 7.
    const int primaryColumns = int(p.spec.columns.size()) + 2;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (count == out.size())
            out.emplace_back();
        ViewRow& row = out[count];
        const ViewRow* before = count > 0 ? &out[count - 1] : nullptr;
        readRow(stmt, p, row.primary, before ? &before->primary : nullptr);
        // A null in the first joined result column marks a primary row without a joined one. As
        // `row` may be reused, row.joined can then still hold old values, so hasJoined has to be
        // asked before it is read.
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
        // The map also holds the statements of seekView, so the shape names the order as well.
        // joinedRows belongs to it because it decides whether a mark for the joined row id is
        // bound.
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

// A negative orderTable means that the joined table itself gives the order.
const SqliteConnection::Table* SqliteConnection::orderTableOf(const Table& j, const ViewSeekRequest& r)
{
    if (r.orderTable >= int(tables_.size())) {
        error_ = makeFileError(StoreFailure, QStringLiteral("no table to order by"));
        return nullptr;
    }
    return r.orderTable >= 0 ? &tables_[std::size_t(r.orderTable)] : &j;
}

// The places follow the marks of joinedOrderSql. With one `where` value, a compared value, both
// row ids and two conditions, places 1 to 6 are filled and 7 is returned; seekJoinedOrder puts its
// limit there, while seekViewIds binds nothing more.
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
    // The joined row id only refines a position already given by the primary row id, so it is not
    // bound without it.
    if (k.rowId && r.joinedRows)
        sqlite3_bind_int64(stmt, at++, r.joinedRowId);
    for (const StoredValue& v : conditions)
        bind(stmt, at++, v);
    return at;
}

// The highest value of one index part among the rows whose earlier parts equal `prefix`, which
// must hold at least `part` values. For part 1 and a prefix of {7}, that is the largest second
// part among the rows with 7 in the first.
std::optional<std::int64_t> SqliteConnection::highest(int table, int index, int part,
                                                      const std::vector<StoredValue>& prefix)
{
    error_ = {};
    if (!readReady(table))
        return std::nullopt;
    Table& t = tables_[table];
    const IndexSpec& ix = t.spec.indexes[index];
    // The prefix values are bound to marks, so one statement for each index and part serves all
    // prefixes.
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
    // No row under the prefix gives 0, not an error; nullopt is left for failures.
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
    // count(*) gives a row even for an empty table, so any other result is a failure. SQLite keeps
    // no stored total and walks the table or an index of it, so the cost grows with the rows.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        return sqlite3_column_int64(stmt, 0);
    fail(sqlite3_extended_errcode(db_));
    return std::nullopt;
}

}  // namespace platform::data::sqlite
