#include "platform/data/schemaplan.h"

#include <algorithm>

namespace platform::data::storeformat {

std::vector<std::pair<int, ColumnFormat>> changedFormats(const TableInspection& found, const TableSpec& spec)
{
    return changedFormats(found.recorded, found.declared, spec);
}

bool usesOwnCollation(const std::string& indexSql)
{
    return indexSql.find(" COLLATE SLO") != std::string::npos;
}

UpgradePlan upgradePlan(const TableInspection& found, const TableSpec& spec,
                        const std::map<QString, std::string>& wanted)
{
    UpgradePlan plan;
    const bool upgrade = found.exists && found.version < spec.version;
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
        if (!found.recorded.count(name))
            plan.recordStructure = true;
        if (!found.columns.count(name))
            plan.addColumns.push_back(int(i));
    }
    for (const auto& key : wantedSortKeys(spec)) {
        const auto& [column, collation] = key;
        if (!found.columns.count(sortKeyColumn(spec.columns[std::size_t(column)].name, collation).toUpper()) ||
            isConverted(column))
            plan.sortKeys.push_back(key);
    }
    for (const auto& [name, sql] : wanted)
        if (!kept.count(name))
            plan.makeIndexes.push_back(name);
    return plan;
}

}  // namespace platform::data::storeformat
