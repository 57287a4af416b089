#pragma once
// What the stores share about columns and keys: quoting of names, the hidden
// sort-key columns of Slovenian text parts, blank values, the formats of stored
// values and their exact conversion. The SQL dialect of each store stays its own.

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/data/store.h"

namespace platform::data::storeformat {

// An identifier in double quotes (quotes inside doubled).
std::string quoted(const QString& identifier);

// Text key parts in the Slovenian order are indexed through hidden columns that
// hold the binary sort key of the text (platform/core/text.h), so that the indexes
// are plain binary ones that any tool can read and check, and any store orders alike.
inline constexpr char kSortKeyPrefix[] = "zv_sort_";           // case-sensitive order
inline constexpr char kSortKeyNoCasePrefix[] = "zv_sortnc_";   // case-insensitive order
QString sortKeyColumn(const QString& column, Collation c);
QByteArray sortKeyOf(QStringView text, Collation c);
// The column that orders an index part: the sort-key column of a Slovenian text part.
std::string partColumn(const TableSpec& spec, const IndexPart& p);
// The sort-key columns the indexes of a table need: (column, collation) once each.
std::vector<std::pair<int, Collation>> indexSortKeys(const TableSpec& spec);
// The sort-key columns a table keeps: its indexes', then those of its ordered texts
// (TableSpec::orderedTexts).
std::vector<std::pair<int, Collation>> wantedSortKeys(const TableSpec& spec);
// The parts a request orders by: its index's, one part for a column order
// (columnOrder(), held in `storage`), none for the order of row ids. A text column
// orders by its ordered text's sort key, else by a key's that holds it; without a
// sort key that its table keeps, by its plain value.
const std::vector<IndexPart>& requestParts(const TableSpec& spec, int index, std::vector<IndexPart>& storage);

std::string blankLiteral(ColumnKind kind);
bool isBlank(const StoredValue& v);

// How a column's values are stored: kind and a decimal's places (-1: none).
struct ColumnFormat {
    ColumnKind kind = ColumnKind::Integer;
    int places = -1;
    friend bool operator==(const ColumnFormat&, const ColumnFormat&) = default;
};
QString kindName(ColumnKind kind);
std::optional<ColumnKind> kindNamed(const QString& name);
QString formatText(const ColumnFormat& f);
QString storedText(const StoredValue& v);
// A stored value of one format in another, exactly (a decimal keeps its value, a
// text becomes the number it spells); nothing when that cannot be done without
// changing the value. Floating-point columns are never converted.
std::optional<StoredValue> convertedValue(const StoredValue& v, const ColumnFormat& from, const ColumnFormat& to);

// The columns of a definition whose stored values have another format (kind or
// places): column number and the stored format. `recorded`: the formats the store
// recorded (upper-case names); `declared`: the kinds of the columns by their SQL
// type, which count with the definition's places where nothing was recorded.
std::vector<std::pair<int, ColumnFormat>> changedFormats(const std::map<QString, ColumnFormat>& recorded,
                                                         const std::map<QString, ColumnFormat>& declared,
                                                         const TableSpec& spec);

// One keyset step: the first `equal` parts of the request's index equal to
// parameters; the next `compared` parts, and after them the row id with `rowId`,
// taken together in index order past parameters in the direction of travel (none
// when neither); at most a parameter's number of rows. The parts compared together
// run one way in the index (ascending when the row id follows them), so that the
// row value compares in the index's order and the step is one index seek.
struct KeysetStep {
    int equal = 0;
    int compared = 0;
    bool rowId = false;
    bool strict = true;  // past the values, not at them
    friend auto operator<=>(const KeysetStep&, const KeysetStep&) = default;
};
// How a request's further conditions (`where`) on columns that its index holds are
// written: as plain comparisons, or kept from choosing an index (SQLite's unary "+"):
// a planner without statistics otherwise reads such a condition's rows through another
// index and sorts them all for each page, where the request's index gives them in order
// and tests the condition as they pass.
enum class HeldConditions : std::uint8_t { Plain, TestedInIndex };
// The step's SQL over `table` (its `columns` selected), in index order, then row ids.
// `parameter(n)` writes the n-th parameter (from 1) in the store's dialect; the
// parameters are the equal parts' values, the values of the request's further
// conditions (`where`), the compared parts' values, the row id, the limit.
// `limited` false: no limit (and no parameter for it): every row of the order, which a
// store sorts at once, where a limit makes it keep the rows in order one by one.
std::string keysetSql(const TableSpec& spec, const std::string& table, const std::string& columns, const SeekRequest& r,
                      const KeysetStep& step, const std::function<std::string(int)>& parameter,
                      HeldConditions held = HeldConditions::Plain, bool limited = true);
// The same step as a condition over the index's columns under `alias` ("p"; empty:
// unqualified), its parameters numbered on from `n`; empty when it has none.
std::string keysetWhere(const TableSpec& spec, const std::string& alias, const SeekRequest& r, const KeysetStep& step,
                        const std::function<std::string(int)>& parameter, int& n,
                        HeldConditions held = HeldConditions::Plain);
// The order of a request's index from part `from` on, then the row ids, under `alias`.
std::string keysetOrder(const TableSpec& spec, const std::string& alias, const SeekRequest& r, int from = 0);

// How a store's SQL writes a view's parameters and its case-folded "contains".
struct ViewDialect {
    std::function<std::string(int)> parameter;
    // A test that the text `haystack` (an SQL expression) holds the parameter, both
    // case-folded (the parameter is folded by the caller).
    std::function<std::string(const std::string& haystack, const std::string& parameter)> contains;
    HeldConditions held = HeldConditions::Plain;  // the primary request's conditions
    bool indexHints = false;  // INDEXED BY keeps a statement to an index (ViewSeekRequest::keepsToKey)
    // A byte string as an SQL literal (a blank text's sort key); empty: hexadecimal X'..'.
    std::function<std::string(const QByteArray&)> bytes;
};
// The columns of a table under an alias: its row id, version and columns.
std::string aliasedColumns(const TableSpec& spec, const std::string& alias);
// A select list of the row id, the version and the columns `columns` (into spec.columns)
// in that order (a request's SeekRequest::columns).
std::string selectedColumns(const TableSpec& spec, const std::vector<int>& columns);
// The joined side of a view request within one primary row: a keyset request over the
// joined index past the position's joined row, its link parts held.
SeekRequest joinedWithin(const ViewSeekRequest& r);
// Where one step of a view request reads: the rest of the position's primary row, or
// the primary rows past it.
enum class ViewStepPlace : std::uint8_t { WithinRow, PastRow };
// One step of a view request: within the primary row (`step` over joinedWithin's
// request, the primary row's id the first parameter) or past it (`step` over the
// primary request). Parameters: the step's, the conditions' values, the limit.
std::string viewSql(const TableSpec& primary, const std::string& primaryTable, const TableSpec& joined,
                    const std::string& joinedTable, const ViewSeekRequest& r, const KeysetStep& step,
                    ViewStepPlace place, const ViewDialect& dialect);
// The values that viewSql's conditions bind, in order (a Contains text case-folded).
std::vector<StoredValue> viewConditionValues(const ViewSeekRequest& r);
// The part by which a view request ordered by a joined column (ViewSeekRequest::
// joinedOrder) orders: the column, under the collation of a sort key its table keeps.
IndexPart joinedOrderPart(const TableSpec& joined, int column);
// One step of a view request ordered by a joined column (ViewSeekRequest::joinedOrder),
// `step` over the primary request with joinedOrderPart as its one part. Parameters: the
// values of the primary request's `where`, the compared value, the row id (and with
// ViewSeekRequest::joinedRows the joined row id: the three compared together), the
// conditions' values, the limit. `order` and `orderTable`: the third table of
// ViewSeekRequest::orderTable (unused without one). `idsOnly`: each row brings its
// primary row id and its joined row id (0: none) alone, every row (no limit, no parameter
// for it).
std::string joinedOrderSql(const TableSpec& primary, const std::string& primaryTable, const TableSpec& joined,
                           const std::string& joinedTable, const TableSpec& order, const std::string& orderTable,
                           const ViewSeekRequest& r, const KeysetStep& step, const ViewDialect& dialect,
                           bool idsOnly = false);

// The steps of a keyset request past its position: first the rest of its own level,
// with the deeper levels whose parts run one way as one comparison, then each
// shorter prefix in turn; every step is one index seek, whatever the size of the
// table. `parts`: the index's (none for the order of row ids); false stops.
// What a store keeps one prepared keyset statement for.
struct KeysetStatement {
    int index = -1;
    bool backward = false;
    KeysetStep step;
    std::vector<int> whereColumns;
    std::vector<int> columns;  // the request's columns (empty: every one)
    friend auto operator<=>(const KeysetStatement&, const KeysetStatement&) = default;
};
KeysetStatement keysetStatement(const SeekRequest& r, const KeysetStep& step);
bool keysetSteps(const SeekRequest& r, const std::vector<IndexPart>& parts,
                 const std::function<bool(const KeysetStep&)>& step);

// Tables of the program's own beside the data tables ("zv_...") and the store's own.
bool isDataTable(const QString& name);
inline constexpr const char* kMarksTable = "zv_marks";

}  // namespace platform::data::storeformat
