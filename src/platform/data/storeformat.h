#pragma once
// What the stores share about columns and keys: quoting of names, the hidden
// sort-key columns of Slovenian text parts, blank values, the formats of stored
// values and their exact conversion. The SQL dialect of each store stays its own.

#include <map>
#include <optional>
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
std::vector<std::pair<int, Collation>> wantedSortKeys(const TableSpec& spec);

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

// Tables of the program's own beside the data tables ("zv_...") and the store's own.
bool isDataTable(const QString& name);
inline constexpr const char* kMarksTable = "zv_marks";

}  // namespace platform::data::storeformat
