#pragma once
// What a table lacks against its declaration, decided once for every store: each
// store reports what its table holds (TableInspection) and writes the plan in its own
// SQL, in the plan's order: drop the stale indexes, make the table or add its missing
// columns, convert the columns whose format changed, add and fill the sort-key
// columns, make the indexes, record the structure version and the formats.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "platform/data/store.h"
#include "platform/data/storeformat.h"

namespace platform::data::storeformat {

// A table as the store found it.
struct TableInspection {
    bool exists = false;
    int version = 0;                           // of the structure the table was last brought to
    std::set<QString> columns;                 // upper case
    std::map<QString, ColumnFormat> declared;  // upper case: kind by the column's SQL type
    std::map<QString, ColumnFormat> recorded;  // upper case: as zv_columns records them
    // Name -> the SQL the index was made by; empty when the store cannot tell (an
    // index the program did not make).
    std::map<QString, std::string> indexes;
};

// The columns whose stored values have another format than the definition's (see
// the changedFormats of storeformat.h).
std::vector<std::pair<int, ColumnFormat>> changedFormats(const TableInspection& found, const TableSpec& spec);

// Indexes of older structures ordered text with collations of the program's own
// ("SLO", "SLO_NOCASE"), which other tools do not know.
bool usesOwnCollation(const std::string& indexSql);

struct UpgradePlan {
    bool create = false;  // the table is made with addColumns and sortKeys
    std::vector<QString> dropIndexes;
    std::vector<int> addColumns;                         // into spec.columns, in their order
    std::vector<std::pair<int, ColumnFormat>> convert;   // column and its stored format
    std::vector<std::pair<int, Collation>> sortKeys;     // sort-key columns to add (and fill)
    std::vector<QString> makeIndexes;                    // names into the wanted indexes, in their order
    // The structure version or a column's format is to be recorded.
    bool recordStructure = false;

    // Whether the table must be brought up to date (in a write transaction).
    bool needed() const
    {
        return create || recordStructure || !dropIndexes.empty() || !addColumns.empty() || !convert.empty() ||
               !sortKeys.empty() || !makeIndexes.empty();
    }
};

// The plan that brings the table `found` to the definition `spec`, whose indexes the
// store makes by `wanted` (name -> SQL, compared with the SQL an index was made by).
//
// Keys that changed are rebuilt; keys the definition no longer has go with a new
// structure version (another file sharing the table keeps its own keys). An index the
// store cannot tell the SQL of, or one ordered by the program's own collations, goes
// first of all, before any change to the table needs it; so does one over a column
// whose values change their format (names compared without regard to case, as the
// columns are).
UpgradePlan upgradePlan(const TableInspection& found, const TableSpec& spec,
                        const std::map<QString, std::string>& wanted);

}  // namespace platform::data::storeformat
