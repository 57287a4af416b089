/*
 * Works out what a database table lacks against its declaration and writes the changes through a
 * store's own overrides. The planning half only compares the inspected table with the spec and the
 * wanted index SQL, without touching the database, so it can also answer whether any work is
 * needed. The writing half makes the same comparison, then runs the steps in sequence and stops at
 * the first that fails. The inspection must therefore still describe the table when writing
 * starts.
 */
#include "platform/data/schemaplan.h"

#include <algorithm>

namespace platform::data::storeformat {

std::vector<std::pair<int, ColumnFormat>> changedFormats(const TableInspection& found, const TableSpec& spec)
{
    return changedFormats(found.recorded, found.declared, spec);
}

bool usesOwnCollation(const std::string& indexSql)
{
    // Matches the start of the collation name, so SLO_NOCASE is found as well as SLO.
    return indexSql.find(" COLLATE SLO") != std::string::npos;
}

UpgradePlan upgradePlan(const TableInspection& found, const TableSpec& spec,
                        const std::map<QString, std::string>& wanted)
{
    UpgradePlan plan;
    const bool upgrade = found.exists && found.version < spec.version;
    // Filled before indexes and sort keys are judged, because both lambdas below read it.
    if (found.exists)
        plan.convert = changedFormats(found, spec);
    auto isConverted = [&](int column) {
        return std::any_of(plan.convert.begin(), plan.convert.end(), [&](const auto& c) { return c.first == column; });
    };
    // Whether an index orders by a column that is converted (or by its sort keys).
    auto overConverted = [&](const std::string& indexSql) {
        const QString sql = QString::fromStdString(indexSql).toUpper();
        for (const auto& [column, from] : plan.convert) {
            const QString& name = spec.columns[std::size_t(column)].name;
            // An index on a text column may name its sort-key column instead, so all three names
            // are tried.
            for (const QString& n : {name, sortKeyColumn(name, Collation::Slovenian),
                                     sortKeyColumn(name, Collation::SlovenianNoCase)})
                if (sql.contains(QString::fromStdString(quoted(n)).toUpper()))
                    return true;
        }
        return false;
    };
    std::set<QString> kept;
    for (const auto& [name, sql] : found.indexes) {
        const auto w = wanted.find(name);
        // With spec version 3, an index missing from the wanted ones is dropped from a table at
        // version 2 but kept at version 3. A wanted index is dropped whenever its SQL differs,
        // whatever the version.
        const bool stale = sql.empty() || usesOwnCollation(sql) || overConverted(sql) ||
                           (w == wanted.end() ? upgrade : w->second != sql);
        if (stale)
            plan.dropIndexes.push_back(name);
        else
            kept.insert(name);
    }
    plan.create = !found.exists;
    plan.recordStructure = !found.exists || found.version < spec.version;
    for (std::size_t i = 0; i < spec.columns.size(); ++i) {
        const QString name = spec.columns[i].name.toUpper();
        // A column without a recorded format forces recording even when the version is current.
        if (!found.recorded.count(name))
            plan.recordStructure = true;
        if (!found.columns.count(name))
            plan.addColumns.push_back(int(i));
    }
    for (const auto& key : wantedSortKeys(spec)) {
        const auto& [column, collation] = key;
        // A converted column's keys are planned even if their column exists, since they were made
        // from the old values.
        if (!found.columns.count(sortKeyColumn(spec.columns[std::size_t(column)].name, collation).toUpper()) ||
            isConverted(column))
            plan.sortKeys.push_back(key);
    }
    for (const auto& [name, sql] : wanted)
        if (!kept.count(name))
            plan.makeIndexes.push_back(name);
    return plan;
}

bool PlanWriter::write(const std::map<QString, std::string>& wanted)
{
    const UpgradePlan plan = upgradePlan(found, spec, wanted);
    for (const QString& name : plan.dropIndexes)
        if (!exec("DROP INDEX " + schema + "." + quoted(name)))
            return false;
    auto column = [&](int i) -> const ColumnSpec& { return spec.columns[std::size_t(i)]; };
    auto columnSql = [&](const ColumnSpec& c) {
        return quoted(c.name) + " " + typeOf(c.kind) + " NOT NULL DEFAULT " + blankLiteral(c.kind);
    };
    auto sortKeySql = [&](int i, Collation collation) {
        return quoted(sortKeyColumn(column(i).name, collation)) + " " + sortKeyType() + " NOT NULL DEFAULT " +
               bytesLiteral(sortKeyOf(QString(), collation));
    };
    if (plan.create) {
        std::string sql = "CREATE TABLE " + table + " (" + rowColumns();
        // A new table has no rows, so defaults suffice and nothing is filled or converted.
        for (int i : plan.addColumns)
            sql += ", " + columnSql(column(i));
        for (const auto& [i, collation] : plan.sortKeys)
            sql += ", " + sortKeySql(i, collation);
        if (!exec(sql + ")"))
            return false;
    } else {
        for (int i : plan.addColumns) {
            if (!exec("ALTER TABLE " + table + " ADD COLUMN " + columnSql(column(i))))
                return false;
            if (!isBlank(column(i).initial) && !setInitial(column(i)))
                return false;
        }
        // Conversion follows the initial values and precedes the sort keys, which are computed
        // from the final values.
        for (const auto& [i, from] : plan.convert)
            if (!convertColumn(i, from))
                return false;
        // Sort keys of the rows already there (made again for converted columns).
        for (const auto& [i, collation] : plan.sortKeys)
            if (!exec("ALTER TABLE " + table + " ADD COLUMN " + sortKeySql(i, collation)) ||
                !fillSortKeys(column(i), sortKeyColumn(column(i).name, collation), collation))
                return false;
    }
    for (const QString& name : plan.makeIndexes)
        if (!makeIndex(name, wanted.at(name)))
            return false;
    // Runs whatever the plan's recordStructure flag says, and only after every earlier step
    // succeeded, so a failed upgrade does not record the new version.
    return recordStructure();
}

}  // namespace platform::data::storeformat
