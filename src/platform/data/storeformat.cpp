/*
 * Writes the SQL that reads tables in key order by keyset seeks, and converts stored values
 * between column formats. requestParts turns a request into the index parts that order it,
 * keysetSteps splits a seek over such parts into steps, and the builders write the condition and
 * the ORDER BY of a step from the same parts, so that the two agree. Text in Slovenian order is
 * compared through a companion sort-key column beside the text itself. No statement is run here:
 * placeholders are numbered by a running counter, and values have to be bound in that numbering.
 */
#include "platform/data/storeformat.h"

#include <algorithm>

#include "platform/core/decimal.h"
#include "platform/core/text.h"

namespace platform::data::storeformat {

using platform::Decimal;

// Doubling the inner quotes keeps the name one SQL identifier: a"b becomes "a""b".
std::string quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return '"' + q.toStdString() + '"';
}

// The prefix depends on the collation, so one text column can have two key columns side by side.
// Callers pass a Slovenian collation; a Binary one would get the case-sensitive prefix.
QString sortKeyColumn(const QString& column, Collation c)
{
    return QString::fromLatin1(c == Collation::SlovenianNoCase ? kSortKeyNoCasePrefix : kSortKeyPrefix) + column;
}

// Has to pick the same collation as sortKeyColumn, since the bytes made here are compared with the
// contents of that column.
QByteArray sortKeyOf(QStringView text, Collation c)
{
    return c == Collation::SlovenianNoCase ? platform::sortKeySlovenianNoCase(text) : platform::sortKeySlovenian(text);
}

// The column that orders an index part: the sort-key column of a Slovenian text part.
std::string partColumn(const TableSpec& spec, const IndexPart& p)
{
    const QString& name = spec.columns[p.column].name;
    return quoted(p.collation == Collation::Binary ? name : sortKeyColumn(name, p.collation));
}

// The SQL spelling of the value isBlank accepts for the kind. The view statements put it in
// COALESCE, so that a missing joined row reads as blank instead of NULL.
std::string blankLiteral(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return "0";
    case ColumnKind::Text: return "''";
    case ColumnKind::Real: return "0.0";
    }
    return "0";
}

// A text of spaces is not blank here, although convertedValue reads such a text as zero.
bool isBlank(const StoredValue& v)
{
    if (auto i = std::get_if<std::int64_t>(&v))
        return *i == 0;
    if (auto s = std::get_if<QString>(&v))
        return s->isEmpty();
    return std::get<double>(v) == 0.0;
}

QString kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer: return QStringLiteral("integer");
    case ColumnKind::Text: return QStringLiteral("text");
    case ColumnKind::Real: return QStringLiteral("real");
    }
    return QStringLiteral("integer");
}

// The inverse of kindName in any letter case; a name that is none of the three kinds gives
// nothing, so the caller decides what an unknown kind means.
std::optional<ColumnKind> kindNamed(const QString& name)
{
    for (ColumnKind k : {ColumnKind::Integer, ColumnKind::Text, ColumnKind::Real})
        if (name.compare(kindName(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

// Negative places mark a column that is no decimal, so only the kind is told; zero places is still
// a decimal.
QString formatText(const ColumnFormat& f)
{
    if (f.places < 0)
        return kindName(f.kind);
    return QStringLiteral("%1 decimal, %2 places").arg(kindName(f.kind)).arg(f.places);
}

QString storedText(const StoredValue& v)
{
    if (auto i = std::get_if<std::int64_t>(&v))
        return QString::number(*i);
    if (auto t = std::get_if<QString>(&v))
        return *t;
    // 17 significant digits are enough for a double to read back as the same value.
    return QString::number(std::get<double>(v), 'g', 17);
}

// A stored value of one format in another, exactly (a decimal keeps its value, a
// text becomes the number it spells); nothing when that cannot be done without
// changing the value. Floating-point columns are never converted.
std::optional<StoredValue> convertedValue(const StoredValue& v, const ColumnFormat& from, const ColumnFormat& to)
{
    // This comes before the std::get calls below, which take every value that is not a text as a
    // 64-bit integer.
    if (from.kind == ColumnKind::Real || to.kind == ColumnKind::Real)
        return std::nullopt;
    const auto* text = std::get_if<QString>(&v);
    if (to.kind == ColumnKind::Text && to.places < 0) {  // plain text: the value as it reads
        if (text)
            return *text;
        if (from.places < 0)
            return QString::number(std::get<std::int64_t>(v));
        // An integer column with places holds the value scaled: 1250 with 2 places is 12.50, so
        // the point has to be put back before it becomes text.
        return QString::fromStdString(Decimal::fromScaled(std::get<std::int64_t>(v), from.places).toString());
    }
    std::optional<Decimal> value;
    // Empty or all-space text counts as zero; other text has to parse as a number. A whole number
    // has negative places, which become a scale of 0.
    if (text)
        value = text->trimmed().isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(text->toStdString());
    else
        value = Decimal::fromScaled(std::get<std::int64_t>(v), std::max(from.places, 0));
    const int places = std::max(to.places, 0);
    // Rounding to the target places must leave the value as it was. With 2 places, 1.250 passes
    // and is stored as 125, while 1.255 is refused because a digit would be lost.
    if (!value || value->rounded(places) != *value)
        return std::nullopt;
    // A decimal kept as text has no 64-bit limit, so it returns before the range check below.
    if (to.kind == ColumnKind::Text)
        return QString::fromStdString(value->rounded(places).toStorageText());
    bool fits = false;
    const long long scaled = value->toScaledInt64(places, &fits);
    if (!fits)
        return std::nullopt;
    return std::int64_t{scaled};
}

// Lists each pair of column and collation once, in the order the indexes first use it. Binary
// parts are left out, as they order by the column itself.
std::vector<std::pair<int, Collation>> indexSortKeys(const TableSpec& spec)
{
    std::vector<std::pair<int, Collation>> out;
    for (const IndexSpec& ix : spec.indexes)
        for (const IndexPart& p : ix.parts)
            if (p.collation != Collation::Binary &&
                std::find(out.begin(), out.end(), std::pair{p.column, p.collation}) == out.end())
                out.emplace_back(p.column, p.collation);
    return out;
}

// The keys the indexes need come first, then those kept only for ordering a text without an index;
// a pair in both lists appears once.
std::vector<std::pair<int, Collation>> wantedSortKeys(const TableSpec& spec)
{
    std::vector<std::pair<int, Collation>> out = indexSortKeys(spec);
    for (const auto& kept : spec.orderedTexts)
        if (std::find(out.begin(), out.end(), kept) == out.end())
            out.push_back(kept);
    return out;
}

// Returns a reference either into spec or to storage, so both must outlive the result and storage
// must not be reused meanwhile. A negative index stands for ordering by one column; if that column
// is out of range the parts are empty and the order falls back to the row id alone.
const std::vector<IndexPart>& requestParts(const TableSpec& spec, int index, std::vector<IndexPart>& storage)
{
    storage.clear();
    if (index >= 0)
        return spec.indexes[std::size_t(index)].parts;
    const int column = orderedColumn(index);
    if (column < 0 || column >= int(spec.columns.size()))
        return storage;
    IndexPart part{column, false, Collation::Binary};
    if (spec.columns[std::size_t(column)].kind == ColumnKind::Text) {
        // An own text orders as the file keeps it; another text as a key that holds it.
        const auto own = std::find_if(spec.orderedTexts.begin(), spec.orderedTexts.end(),
                                      [column](const auto& kept) { return kept.first == column; });
        if (own != spec.orderedTexts.end()) {
            part.collation = own->second;
            storage.push_back(part);
            return storage;
        }
        // No own order is declared for this column, so a match can only come from an index. The
        // case-insensitive key is tried first; with neither key the part stays Binary and orders
        // by the plain text.
        const auto kept = wantedSortKeys(spec);
        for (Collation c : {Collation::SlovenianNoCase, Collation::Slovenian})
            if (std::find(kept.begin(), kept.end(), std::pair{column, c}) != kept.end()) {
                part.collation = c;
                break;
            }
    }
    storage.push_back(part);
    return storage;
}

// Returns each column whose stored format differs from the spec, as its position and the old
// format, which convertedValue can take as its source. Names are looked up in upper case, so the
// keys of both maps must be upper case.
std::vector<std::pair<int, ColumnFormat>> changedFormats(const std::map<QString, ColumnFormat>& recorded,
                                                         const std::map<QString, ColumnFormat>& declared,
                                                         const TableSpec& spec)
{
    std::vector<std::pair<int, ColumnFormat>> out;
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        const ColumnSpec& c = spec.columns[i];
        const QString name = c.name.toUpper();
        ColumnFormat stored;
        // A recorded format wins, as it knows the places. The declared one supplies only the kind
        // and borrows the places of the spec, so a change of places alone shows up only through
        // the record: recorded integer with 2 places against 3 is reported, declared integer is
        // not.
        if (auto r = recorded.find(name); r != recorded.end())
            stored = r->second;
        else if (auto d = declared.find(name); d != declared.end())
            stored = {d->second.kind, c.places};
        else
            continue;  // added by this structure
        if (stored != ColumnFormat{c.kind, c.places})
            out.emplace_back(int(i), stored);
    }
    return out;
}

namespace {

// A decimal kept as text (more digits than a whole number holds) orders by its value
// read as a double in either store ("DOUBLE PRECISION" is a real to SQLite too): a
// rounding that keeps the order, values apart in their 16th digit at most tying.
bool ordersAsNumber(const TableSpec& spec, const SeekRequest& r)
{
    // Places of zero or more tell a decimal kept as text from plain text, whose places are
    // negative.
    const int column = orderedColumn(r.index);
    return column >= 0 && spec.columns[std::size_t(column)].kind == ColumnKind::Text &&
           spec.columns[std::size_t(column)].places >= 0;
}

// Has to wrap the column and the parameter alike, in the condition and in the ORDER BY; otherwise
// "10" would sort before "9" on one side and after it on the other.
std::string asNumber(const std::string& sql)
{
    return "CAST(" + sql + " AS DOUBLE PRECISION)";
}

}  // namespace

// Placeholders are numbered in the order they are written: the equal parts, then the fixed
// conditions of r.where, then the compared parts, then the row id. The counter n is the caller's,
// so that further placeholders can follow on. A step without conditions gives an empty string.
std::string keysetWhere(const TableSpec& spec, const std::string& alias, const SeekRequest& r, const KeysetStep& step,
                        const std::function<std::string(int)>& parameter, int& n, HeldConditions held)
{
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(spec, r.index, storage);
    const std::string prefix = alias.empty() ? std::string() : quoted(QString::fromStdString(alias)) + ".";
    const bool number = ordersAsNumber(spec, r);
    auto expr = [&](int part) {
        const std::string column = prefix + partColumn(spec, parts[std::size_t(part)]);
        return number ? asNumber(column) : column;
    };
    auto value = [&] { return number ? asNumber(parameter(++n)) : parameter(++n); };
    std::string where;
    auto add = [&](const std::string& cond) { where += (where.empty() ? "" : " AND ") + cond; };
    for (int i = 0; i < step.equal; ++i)
        add(expr(i) + " = " + value());
    const auto inIndex = [&parts](int column) {
        return std::any_of(parts.begin(), parts.end(), [column](const IndexPart& p) { return p.column == column; });
    };
    for (const auto& [column, value] : r.where) {
        // In SQLite a unary plus keeps a condition from being used to choose an index, while it is
        // still tested on each row. It is written only for columns among the order's own parts.
        const bool tested = held == HeldConditions::TestedInIndex && inIndex(column);
        add((tested ? "+" : "") + prefix + quoted(spec.columns[std::size_t(column)].name) + " = " + parameter(++n));
    }
    if (step.compared > 0 || step.rowId) {
        // The first compared part decides the operator for the whole run, so the compared parts
        // must share one direction, and be ascending if the row id follows; keysetSteps forms its
        // runs that way. Forward on an ascending part gives ">", on a descending part "<", and
        // reading backward swaps them.
        const bool up = step.compared > 0 ? parts[std::size_t(step.equal)].descending == r.backward : !r.backward;
        const std::string op = std::string(up ? ">" : "<") + (step.strict ? "" : "=");
        std::string left, right;
        for (int i = step.equal; i < step.equal + step.compared + int(step.rowId); ++i) {
            left += (left.empty() ? "" : ", ") + (i < step.equal + step.compared ? expr(i) : prefix + "\"zv_row\"");
            right += (right.empty() ? "" : ", ") + (i < step.equal + step.compared ? value() : parameter(++n));
        }
        // Several terms become a row comparison, which goes left to right: (a, b) > (1, 5) takes a
        // = 1 with b = 6 and also a = 2 with b = 0.
        add(step.compared + int(step.rowId) == 1 ? left + " " + op + " " + right
                                                 : "(" + left + ") " + op + " (" + right + ")");
    }
    return where;
}

// The row id comes last to break ties, so that a seek can resume after an exact row. Parts before
// `from` are skipped, for callers that already hold them equal; reading backward flips each
// direction, the row id's included.
std::string keysetOrder(const TableSpec& spec, const std::string& alias, const SeekRequest& r, int from)
{
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(spec, r.index, storage);
    const std::string prefix = alias.empty() ? std::string() : quoted(QString::fromStdString(alias)) + ".";
    const bool number = ordersAsNumber(spec, r);
    std::string order;
    for (std::size_t i = std::size_t(std::max(from, 0)); i < parts.size(); ++i) {
        const std::string column = prefix + partColumn(spec, parts[i]);
        order += (number ? asNumber(column) : column) + (parts[i].descending != r.backward ? " DESC" : "") + ", ";
    }
    return order + prefix + "\"zv_row\"" + (r.backward ? " DESC" : "");
}

std::string keysetSql(const TableSpec& spec, const std::string& table, const std::string& columns, const SeekRequest& r,
                      const KeysetStep& step, const std::function<std::string(int)>& parameter, HeldConditions held,
                      bool limited)
{
    int n = 0;
    // Built before the statement so that n already counts the conditions when LIMIT takes the next
    // number.
    const std::string where = keysetWhere(spec, {}, r, step, parameter, n, held);
    return "SELECT " + columns + " FROM " + table + (where.empty() ? "" : " WHERE " + where) + " ORDER BY " +
           keysetOrder(spec, {}, r) + (limited ? " LIMIT " + parameter(++n) : std::string());
}

// The row id and version come first, so column i of the spec is at result position i + 2. In a
// join the second table's block starts right after the first one's, at the primary column count +
// 2.
std::string aliasedColumns(const TableSpec& spec, const std::string& alias)
{
    const std::string prefix = quoted(QString::fromStdString(alias)) + ".";
    std::string columns = prefix + "\"zv_row\", " + prefix + "\"zv_version\"";
    for (const ColumnSpec& c : spec.columns)
        columns += ", " + prefix + quoted(c.name);
    return columns;
}

std::string selectedColumns(const TableSpec& spec, const std::vector<int>& columns)
{
    std::string list = "\"zv_row\", \"zv_version\"";
    for (const int c : columns)
        list += ", " + quoted(spec.columns[std::size_t(c)].name);
    return list;
}

// The seek that goes on among the joined rows of one primary row. The link columns count as fixed,
// so keysetSteps does not shorten the prefix below them and wander to another primary row's joined
// rows; direction and limit are those of the whole view.
SeekRequest joinedWithin(const ViewSeekRequest& r)
{
    SeekRequest j;
    j.index = r.joinedIndex;
    j.backward = r.primary.backward;
    j.fixed = int(r.linkColumns.size());
    j.from = SeekFrom::AfterRow;
    j.values = r.joinedValues;
    j.rowId = r.joinedRowId;
    j.limit = r.primary.limit;
    return j;
}

namespace {

std::string conditionSql(const TableSpec& primary, const TableSpec& joined, const ViewCondition& c,
                         const ViewDialect& dialect, int& n)
{
    const TableSpec& spec = c.joined ? joined : primary;
    auto columnExpr = [&](int column) {
        const ColumnSpec& col = spec.columns[std::size_t(column)];
        const std::string name = quoted(c.joined ? QStringLiteral("j") : QStringLiteral("p")) + "." + quoted(col.name);
        // A primary row without a joined row has NULLs here, and a comparison with NULL is never
        // true; the blank lets it meet a condition such as "= 0".
        return c.joined ? "COALESCE(" + name + ", " + blankLiteral(col.kind) + ")" : name;
    };
    if (c.op == ConditionOp::Contains) {
        std::string text;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            std::string piece = columnExpr(c.columns[i]);
            const int width = i < c.widths.size() ? c.widths[i] : 0;
            // Columns searched as one text are padded and cut to their widths, so a match may run
            // across two of them at fixed positions: with width 5, "AB" followed by "CD" reads "AB
            // CD". The last column, and one without a width, is joined as it is.
            if (i + 1 < c.columns.size() && width > 0)
                piece = "substr(" + piece + " || '" + std::string(std::size_t(width), ' ') + "', 1, " +
                        std::to_string(width) + ")";
            text += (text.empty() ? "" : " || ") + piece;
        }
        return dialect.contains(text, dialect.parameter(++n));
    }
    if (c.op == ConditionOp::OneOf) {
        const std::string column = columnExpr(c.columns.front());
        std::string any;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            any += (any.empty() ? "" : " OR ") + column + " = " + dialect.parameter(++n);
        return "(" + any + ")";
    }
    // Indexed by the numeric value of the operator, so the order must follow ConditionOp; Contains
    // and OneOf have returned before this.
    static const char* const ops[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
    return columnExpr(c.columns.front()) + ops[int(c.op)] + dialect.parameter(++n);
}

// A join: the first parts of the index `index` of `joined` (under `alias`) equal to the
// primary columns `linkColumns`.
std::string linkOn(const TableSpec& primary, const TableSpec& joined, int index, const std::vector<int>& linkColumns,
                   const std::string& alias)
{
    const IndexSpec& link = joined.indexes[std::size_t(index)];
    // The link compares as the joined key does: a text part of the Slovenian order by
    // its sort key (so that the joined key's index serves the join), where the primary
    // table keeps the same sort key; else by the values themselves.
    const auto primaryKeys = wantedSortKeys(primary);
    std::string on;
    for (std::size_t i = 0; i < linkColumns.size() && i < link.parts.size(); ++i) {
        const IndexPart& part = link.parts[i];
        const int column = linkColumns[i];
        // Both sides have to use the same kind of value: a sort key set against plain text would
        // match nothing.
        const bool sorted = part.collation != Collation::Binary &&
                            std::find(primaryKeys.begin(), primaryKeys.end(), std::pair{column, part.collation}) !=
                                primaryKeys.end();
        const QString& name = primary.columns[std::size_t(column)].name;
        on += std::string(on.empty() ? "" : " AND ") + quoted(QString::fromStdString(alias)) + "." +
              (sorted ? partColumn(joined, part) : quoted(joined.columns[std::size_t(part.column)].name)) +
              " = \"p\"." + quoted(sorted ? sortKeyColumn(name, part.collation) : name);
    }
    return on;
}

// The view's join: the joined index's first parts equal to the primary link columns.
std::string viewLink(const TableSpec& primary, const TableSpec& joined, const ViewSeekRequest& r)
{
    return linkOn(primary, joined, r.joinedIndex, r.linkColumns, "j");
}

}  // namespace

// Builds one page of the view in one of two places. WithinRow goes on among the joined rows of the
// primary row already reached; otherwise the step moves along the primary key and each primary row
// brings its joined rows. Numbering runs through the step's conditions, the view conditions and
// last the limit.
std::string viewSql(const TableSpec& primary, const std::string& primaryTable, const TableSpec& joined,
                    const std::string& joinedTable, const ViewSeekRequest& r, const KeysetStep& step,
                    ViewStepPlace place, const ViewDialect& dialect)
{
    const bool within = place == ViewStepPlace::WithinRow;
    const std::string on = viewLink(primary, joined, r);
    int n = 0;
    std::string where;
    std::string order;
    const int linked = int(r.linkColumns.size());
    if (within) {
        where = "\"p\".\"zv_row\" = " + dialect.parameter(++n);
        const SeekRequest j = joinedWithin(r);
        const std::string w = keysetWhere(joined, "j", j, step, dialect.parameter, n);
        if (!w.empty())
            where += " AND " + w;
        // The link parts are equal for all joined rows of one primary row, so the order starts
        // after them.
        order = keysetOrder(joined, "j", j, linked);
    } else {
        where = keysetWhere(primary, "p", r.primary, step, dialect.parameter, n, dialect.held);
        SeekRequest j;
        j.index = r.joinedIndex;
        j.backward = r.primary.backward;
        // The primary order ends in its row id, so the joined rows of one primary row stay
        // together and the joined order only sorts within it.
        order = keysetOrder(primary, "p", r.primary) + ", " + keysetOrder(joined, "j", j, linked);
    }
    for (const ViewCondition& c : r.conditions)
        where += (where.empty() ? "" : " AND ") + conditionSql(primary, joined, c, dialect, n);
    // INDEXED BY makes SQLite use that index or fail the statement, so it is written only for a
    // seek on a real index of the primary table, where the request and the dialect both ask for
    // it.
    const std::string hint = r.keepsToKey && dialect.indexHints && !within && r.primary.index >= 0
                                 ? "INDEXED BY " + quoted(primary.indexes[std::size_t(r.primary.index)].name) + " "
                                 : std::string();
    // Within a row an inner join is enough, as the step looks for further joined rows; elsewhere
    // LEFT JOIN keeps primary rows that have none.
    return "SELECT " + aliasedColumns(primary, "p") + ", " + aliasedColumns(joined, "j") + " FROM " + primaryTable +
           " AS \"p\" " + hint + (within ? "JOIN " : "LEFT JOIN ") + joinedTable + " AS \"j\" ON " + on +
           (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order + " LIMIT " + dialect.parameter(++n);
}

// Yields the values in the order conditionSql numbers its placeholders: one for each condition,
// but one for each listed value of a OneOf. A change to either function has to be made in both.
std::vector<StoredValue> viewConditionValues(const ViewSeekRequest& r)
{
    std::vector<StoredValue> values;
    for (const ViewCondition& c : r.conditions) {
        if (c.op == ConditionOp::OneOf) {
            values.insert(values.end(), c.values.begin(), c.values.end());
            continue;
        }
        const auto* text = std::get_if<QString>(&c.value);
        // The searched text is case-folded here, while conditionSql hands the column text to
        // dialect.contains unfolded, so the folding on that side belongs to the dialect.
        values.push_back(c.op == ConditionOp::Contains && text ? StoredValue(platform::foldedCase(*text)) : c.value);
    }
    return values;
}

IndexPart joinedOrderPart(const TableSpec& joined, int column)
{
    std::vector<IndexPart> storage;
    const std::vector<IndexPart>& parts = requestParts(joined, columnOrder(column), storage);
    return parts.empty() ? IndexPart{column, false, Collation::Binary} : parts.front();
}

// Orders the view by a column outside the primary table, which no primary key can serve, so the
// seek compares the tuple of that value, the primary row id and, with joinedRows, the joined row
// id. Placeholders run: r.primary.where, the tuple, the view conditions, the limit. With idsOnly
// there is no limit and so no placeholder for it.
std::string joinedOrderSql(const TableSpec& primary, const std::string& primaryTable, const TableSpec& joined,
                           const std::string& joinedTable, const TableSpec& order, const std::string& orderTable,
                           const ViewSeekRequest& r, const KeysetStep& step, const ViewDialect& dialect,
                           bool idsOnly)
{
    // The joined (or third) table's column as the order reads it, a row without such a
    // row as the blank.
    const bool third = r.orderTable >= 0;
    const TableSpec& by = third ? order : joined;
    const IndexPart part = joinedOrderPart(by, r.joinedOrder);
    const ColumnSpec& ordered = by.columns[std::size_t(r.joinedOrder)];
    const std::string column = (third ? "\"o\"." : "\"j\".") + partColumn(by, part);
    const bool number = ordered.kind == ColumnKind::Text && ordered.places >= 0 && part.collation == Collation::Binary;
    std::string expr;
    // The blank must be of the same form as the column it stands in for: a sort-key column takes
    // the key of an empty text, as a byte literal, so that missing rows sort exactly where empty
    // texts do.
    if (part.collation != Collation::Binary) {
        const QByteArray blank = sortKeyOf(QString(), part.collation);
        expr = "COALESCE(" + column + ", " +
               (dialect.bytes ? dialect.bytes(blank) : "X'" + blank.toHex().toStdString() + "'") + ")";
    } else if (number) {
        expr = "COALESCE(" + asNumber(column) + ", 0)";
    } else {
        expr = "COALESCE(" + column + ", " + blankLiteral(ordered.kind) + ")";
    }
    int n = 0;
    std::string where;
    auto add = [&where](const std::string& cond) { where += (where.empty() ? "" : " AND ") + cond; };
    for (const auto& [c, value] : r.primary.where)
        add("\"p\"." + quoted(primary.columns[std::size_t(c)].name) + " = " + dialect.parameter(++n));
    const bool backward = r.primary.backward;
    // Equal values follow the primary row ids, then (several joined rows to a primary row)
    // the joined row ids.
    const std::string joinedId = "COALESCE(\"j\".\"zv_row\", 0)";
    if (step.compared > 0 || step.rowId) {
        // One operator serves the whole tuple because its terms run in one direction; the ORDER BY
        // below gives each of them the same DESC or none.
        const std::string op = std::string(backward ? "<" : ">") + (step.strict ? "" : "=");
        std::string left, right;
        auto both = [&left, &right](const std::string& l, const std::string& r) {
            left += (left.empty() ? "" : ", ") + l;
            right += (right.empty() ? "" : ", ") + r;
        };
        if (step.compared > 0)
            both(expr, number ? asNumber(dialect.parameter(++n)) : dialect.parameter(++n));
        if (step.rowId) {
            both("\"p\".\"zv_row\"", dialect.parameter(++n));
            // The joined id belongs in the tuple exactly when it is in the ORDER BY; with it in
            // only one of them, rows would be skipped or repeated between pages.
            if (r.joinedRows)
                both(joinedId, dialect.parameter(++n));
        }
        // The COALESCE expression holds a comma itself, so it is put in parentheses even when
        // alone, where they merely group. Only a lone primary row id goes without.
        add(left.find(',') == std::string::npos ? left + " " + op + " " + right
                                                : "(" + left + ") " + op + " (" + right + ")");
    }
    for (const ViewCondition& c : r.conditions)
        add(conditionSql(primary, joined, c, dialect, n));
    const std::string direction = backward ? " DESC" : "";
    const std::string selected =
        idsOnly ? "\"p\".\"zv_row\", " + joinedId : aliasedColumns(primary, "p") + ", " + aliasedColumns(joined, "j");
    return "SELECT " + selected + " FROM " + primaryTable +
           " AS \"p\" LEFT JOIN " + joinedTable + " AS \"j\" ON " + viewLink(primary, joined, r) +
           (third
                ? " LEFT JOIN " + orderTable + " AS \"o\" ON " + linkOn(primary, order, r.orderIndex, r.orderLink, "o")
                : std::string()) +
           (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + expr + direction + ", \"p\".\"zv_row\"" +
           direction + (r.joinedRows ? ", " + joinedId + direction : std::string()) +
           (idsOnly ? std::string() : " LIMIT " + dialect.parameter(++n));
}

// Keeps the shape of a request without its values: of the conditions only the columns are taken,
// so requests that differ just in the values sought give the same statement.
KeysetStatement keysetStatement(const SeekRequest& r, const KeysetStep& step)
{
    KeysetStatement s{r.index, r.backward, step, {}, r.columns};
    for (const auto& [column, value] : r.where)
        s.whereColumns.push_back(column);
    return s;
}

// Calls step for one range after another, from the rows nearest the start position outwards, so
// the rows come in key order; a step returning false ends the walk and the result is false. For
// parts A ascending, B descending, C ascending, reading forward after a row: A = and B = with (C,
// row) >, then A = with B <, then A >.
bool keysetSteps(const SeekRequest& r, const std::vector<IndexPart>& parts,
                 const std::function<bool(const KeysetStep&)>& step)
{
    const int count = int(parts.size());
    // The lowest level from which on the last parts run one way in the index (with
    // the row id after them: ascending).
    auto runFrom = [&](bool withRowId) {
        // The row id is ascending, so a run that ends in it can take in ascending parts only.
        // Without it the last part sets the direction, which needs parts to be non-empty.
        const bool descending = withRowId ? false : parts.back().descending;
        int level = count;
        while (level > r.fixed && parts[std::size_t(level - 1)].descending == descending)
            --level;
        return level;
    };
    // Drops one part at a time and takes what lies strictly beyond it; rows equal in that part
    // were covered by the longer prefix. It stops at r.fixed, whose parts stay equal throughout.
    auto shorterPrefixes = [&](int from) {
        for (int level = from - 1; level >= r.fixed; --level)
            if (!step({level, 1, false, true}))
                return false;
        return true;
    };
    switch (r.from) {
    case SeekFrom::Start: return step({r.fixed, 0, false, true});
    case SeekFrom::AtValues: {
        // With no part beyond the fixed ones there is nothing to compare, and returning here also
        // keeps runFrom from reading the last of no parts.
        if (count == r.fixed)
            return step({r.fixed, 0, false, true});
        const int run = runFrom(false);
        // Not strict, so rows equal to the sought values are included; the shorter prefixes after
        // it are strict and do not return them again.
        return step({run, count - run, false, false}) && shorterPrefixes(run);
    }
    case SeekFrom::AfterRow: {
        const int run = runFrom(true);
        // Strict and with the row id, so the row itself is left out while others with equal key
        // values still follow. If the last part is descending the run is empty, and this step
        // compares the row id alone.
        return step({run, count - run, true, true}) && shorterPrefixes(run);
    }
    }
    return true;
}

// Leaves out SQLite's own tables, whose names begin with the reserved sqlite_, and those with the
// zv_ prefix, which the row id and version columns here also carry.
bool isDataTable(const QString& name)
{
    return !name.startsWith(u"sqlite_", Qt::CaseInsensitive) &&
           !name.startsWith(u"zv_", Qt::CaseInsensitive);
}

}  // namespace platform::data::storeformat
