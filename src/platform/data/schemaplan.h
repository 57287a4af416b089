#pragma once
// What a table lacks against its declaration, decided and written once for every
// store: each store reports what its table holds (TableInspection) and gives its SQL
// types, literals and own steps (PlanWriter); the plan is written in its order: drop
// the stale indexes, make the table or add its missing columns, convert the columns
// whose format changed, add and fill the sort-key columns, make the indexes, record
// the structure version and the formats.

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

// Brings one table up to its definition: decides the plan and writes it in the plan's
// order. What differs between the stores (their SQL types and literals, the steps each
// does in its own way) is each store's override. Every call returns false on a
// failure, which the store has recorded as its error.
class PlanWriter {
public:
    // `schema` names the table's database or schema in SQL; `found` is the table as
    // the store inspected it.
    PlanWriter(const std::string& schema, const TableSpec& spec, const TableInspection& found)
        : schema(schema), table(schema + "." + quoted(spec.name)), spec(spec), found(found)
    {
    }
    virtual ~PlanWriter() = default;

    // Decides the plan for the store's wanted indexes (name -> SQL, as upgradePlan
    // takes them) and writes it; the indexes are made by that SQL.
    bool write(const std::map<QString, std::string>& wanted);

    virtual bool exec(const std::string& sql) = 0;
    // The SQL type of a column of this kind, and of a sort-key column.
    virtual std::string typeOf(ColumnKind kind) const = 0;
    virtual std::string sortKeyType() const = 0;
    virtual std::string bytesLiteral(const QByteArray& bytes) const = 0;
    // The row id and row version columns of a new table, as CREATE TABLE lists them.
    virtual std::string rowColumns() const = 0;
    // Gives every row of an added column the column's initial value.
    virtual bool setInitial(const ColumnSpec& column) = 0;
    virtual bool convertColumn(int column, const ColumnFormat& from) = 0;
    // Fills an added sort-key column from the rows' values of its column.
    virtual bool fillSortKeys(const ColumnSpec& column, const QString& keyColumn, Collation collation) = 0;
    // Makes an index by its wanted SQL (schema not yet named in it).
    virtual bool makeIndex(const QString& name, const std::string& sql) = 0;
    // Records the table's structure version and its columns' formats.
    virtual bool recordStructure() = 0;

protected:
    const std::string& schema;
    const std::string table;  // schema-qualified and quoted
    const TableSpec& spec;
    const TableInspection& found;
};

}  // namespace platform::data::storeformat
