#pragma once
// What the floors on the store's own tables share: their database made from the
// service's (the service's tables copied in with their columns, indexes and rows before
// the service runs), the sort keys their reads and writes go through, and the runs of a
// service against its floor.

#include <sqlite3.h>

#include <span>
#include <utility>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QString>

#include "benchsupport.h"
#include "notefixture.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"
#include "platform/services/messages.h"

namespace bench {

// A floor's database holds the service's own tables, made from the service's database
// before the service runs (the same columns with the row version and the sort-key
// columns of the Slovenian key parts, the same indexes, row ids that never come back)
// and filled with the same rows: its reads go through the same indexes (by the sort
// keys) and its writes keep the same indexes, as the service's do.
inline void copyServiceTables(FloorDatabase& db, const QString& serviceFolder, std::span<const char* const> tables)
{
    const QByteArray service =
        QDir(serviceFolder).filePath(QString::fromLatin1(platform::data::kDatabaseFileName)).toUtf8();
    db.exec(("ATTACH DATABASE '" + service.toStdString() + "' AS service").c_str());
    sqlite3_stmt* schema = db.prepare(
        "SELECT sql FROM service.sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
        "ORDER BY type = 'index', rowid");
    for (const char* table : tables) {
        sqlite3_bind_text(schema, 1, table, -1, SQLITE_STATIC);
        std::vector<std::string> statements;
        while (sqlite3_step(schema) == SQLITE_ROW)
            statements.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
        sqlite3_reset(schema);
        check(!statements.empty(), table);
        for (const std::string& sql : statements)
            db.exec(sql.c_str());
        db.exec((std::string("INSERT INTO main.") + table + " SELECT * FROM service." + table).c_str());
    }
    db.exec("DETACH DATABASE service");
}

// The sort key the store keeps beside a text key part (case-insensitive Slovenian order).
inline QByteArray sortKey(const QString& text)
{
    return platform::data::storeformat::sortKeyOf(text, platform::data::Collation::SlovenianNoCase);
}

// A sort key bound as a statement's parameter.
inline void bindKey(sqlite3_stmt* s, int at, const QByteArray& key)
{
    sqlite3_bind_blob(s, at, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// What the runs of a service against its floor give: the medians of the service's and the
// floor's seconds and the middle one of the runs' own ratios (only the ratio compares
// between runs).
struct Comparison {
    double service = 0, floor = 0, ratio = 0;
};

// `runs` runs of a service against its floor, each on scratch folders of its own: `run`
// fills the folders, runs the floor and then the service and gives their seconds as
// {service, floor}; neither shows a message.
template <typename Run>
Comparison compareRuns(const platform::data::Dictionary& dictionary, const platform::ScriptedMessageService& messages,
                       int runs, Run&& run)
{
    std::vector<double> service, floor, ratios;
    for (int r = 0; r < runs; ++r) {
        ScratchFolders folders(dictionary);
        const std::pair<double, double> took = run(folders);
        service.push_back(took.first);
        floor.push_back(took.second);
        check(messages.shown().empty(), "no message");
        ratios.push_back(service.back() / floor.back());
    }
    return {median(service), median(floor), median(ratios)};
}

}  // namespace bench
