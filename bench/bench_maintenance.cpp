// Data-file maintenance against its floor: Build, Pack and Info of the document
// lines (DOKPROME) run through the maintenance window's worker, beside a plain SQLite
// connection running the same statements (REINDEX key by key under the write lock
// and a count; VACUUM and a count; a count), in turns within one run.
//
//   bench_maintenance [LINES] [ROUNDS]     (default 1000000 lines, 3 rounds)
//
// Prints each action's median time and the ratio of the window's time over the
// floor's (1.0: no overhead). Only the ratios compare between runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/filemaintenance.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times three maintenance actions on one large table, once through shell::FileMaintenance and once
// as bare SQL. main creates the table through the data layer, fills it over a plain connection,
// then lets both sides take turns on the same database file and compares their medians. Failures
// on the plain side go through check, which ends the process with status 1, so its callers carry
// on without testing results. It accepts SQLITE_ROW and SQLITE_DONE as well, because sqlite3_step
// reports success with those.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    // The connection's message says more, but there may be no connection after a failed open; the
    // text for the bare code then has to do.
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
}

// Opens without the create flag, so the database must already exist. The caller closes the
// connection.
sqlite3* openPlain(const QString& database)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    sqlite3_busy_timeout(db, 2000);
    return db;
}

void exec(sqlite3* db, const std::string& sql)
{
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// Also serves as a timed step of the floor, where the result is dropped and only the work of
// counting matters.
long long count(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT count(*) FROM dokprome", -1, &stmt, nullptr), db, "count");
    check(sqlite3_step(stmt), db, "count");
    const long long n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

std::vector<std::string> indexes(sqlite3* db)
{
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY constraints have no SQL text, so
    // this lists only those made by CREATE INDEX.
    check(sqlite3_prepare_v2(db,
                             "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = "
                             "'dokprome' ORDER BY name",
                             -1, &stmt, nullptr),
          db, "indexes");
    // The text belongs to the statement and is gone after the next step, so each name is copied
    // into a string.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

double seconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list alone. Needs at least one value; three give
// the middle one (index 1), four the upper of the middle two (index 2).
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering shows each result as it is ready, even when the output goes to a pipe or
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const long long lines = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    platform::ScriptedMessageService messages;

    QTemporaryDir folder;
    const platform::data::Dictionary dictionary(dictionary::files());
    platform::data::DataEnvironment env(dictionary, [&](const platform::data::FileDef& d) {
        // Keeps only the last part of the name, in lower case, so a default of DATA\X.TPS becomes
        // x.tps directly in the temporary folder.
        const QString name = platform::qs(d.defaultName).replace(u'\\', u'/');
        return folder.filePath(name.section(u'/', -1).toLower());
    });
    platform::data::DataContext context(env);
    {
        // Opening through the layer comes first because the plain connection below neither creates
        // the database nor the table.
        auto* file = context.file(u"DOKPROME");
        bench::require(file->open(), "open DOKPROME");
        bench::require(file->close(), "close DOKPROME");
    }
    const QString database = folder.filePath(QStringLiteral("zadaver.sqlite"));
    {
        sqlite3* db = openPlain(database);
        const auto start = Clock::now();
        // A tenth more, deleted again: room for Pack to give back.
        const long long filled = lines * 10 / 9 + 1;
        exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(filled - 1) +
                     ") INSERT INTO dokprome (VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, ENOTA, "
                     "POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, SIFRADDV, DATUMDOKUMENTA, PROMETNAZALOGO, "
                     "ZAKLJUCENANABAVA) SELECT 'V', 'N', 11 + i % 3, i / 10, 1 + i % 5, i % 10, printf('%013d', "
                     "(i * 7919) % 40000), printf('Izdelek %d', (i * 7919) % 40000), (i % 97) * 1000, i % 3, "
                     "80000 + i / 2000, '+', i % 2 FROM n");
        exec(db, "DELETE FROM dokprome WHERE zv_row % 10 = 0");
        // Moves the write-ahead log into the database file and empties it, so the size printed
        // below includes the filled rows and the first timed action does not inherit that work.
        exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        std::printf("DOKPROME: %lld lines (%.1f s to fill), %.0f MB\n", count(db),
                    std::chrono::duration<double>(Clock::now() - start).count(),
                    double(QFileInfo(database).size()) / 1e6);
        sqlite3_close_v2(db);
    }

    shell::FileMaintenance maintenance(context);
    // start is given only the action, so the file has to be chosen beforehand.
    maintenance.setCurrent(maintenance.rowOf(u"DOKPROME"));
    const auto window = [&](shell::MaintenanceAction action) {
        return seconds([&] {
            // The time must include wait, since the work goes on after start has handed it over.
            maintenance.start(action);
            maintenance.wait();
        });
    };
    // Pairs an action of the window with the SQL that does the same work on an open plain
    // connection.
    struct Action {
        const char* name;
        shell::MaintenanceAction action;
        std::function<void(sqlite3*)> floor;
    };
    const std::vector<Action> actions = {
        {"Build", shell::MaintenanceAction::Build,
         [](sqlite3* db) {
             // Takes the write lock before the indexes are listed, so the list, the rebuilding and
             // the count all see the same state.
             exec(db, "BEGIN IMMEDIATE");
             for (const std::string& index : indexes(db))
                 exec(db, "REINDEX \"" + index + "\"");
             count(db);
             exec(db, "COMMIT");
         }},
        {"Pack", shell::MaintenanceAction::Pack,
         [](sqlite3* db) {
             // VACUUM cannot run inside a transaction, so there is no BEGIN here as there is for
             // Build.
             exec(db, "VACUUM");
             // In write-ahead mode the packed pages land in the log first; the checkpoint carries
             // them over and lets the database file shrink.
             exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
             count(db);
         }},
        {"Info", shell::MaintenanceAction::Info, [](sqlite3* db) { count(db); }},
    };
    for (const Action& a : actions) {
        std::vector<double> ours;
        std::vector<double> floor;
        for (int r = 0; r < rounds; ++r) {
            // Taking turns spreads slow changes, such as a warming file cache, over both sides.
            ours.push_back(window(a.action));
            floor.push_back(seconds([&] {
                // Opening and closing are inside the timed stretch, so the floor pays for a new
                // connection each round.
                sqlite3* db = openPlain(database);
                a.floor(db);
                sqlite3_close_v2(db);
            }));
        }
        const auto rows = maintenance.rows();
        const auto& row = rows[std::size_t(maintenance.rowOf(u"DOKPROME"))];
        std::printf("%-6s window %8.3f s  floor %8.3f s  ratio %.3f  (records %s)\n", a.name, median(ours),
                    median(floor), median(ours) / median(floor), qPrintable(row.records));
    }
    // A message means that something went wrong along the way, so the run ends with status 1 even
    // though the figures are printed.
    if (!messages.shown().empty()) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(messages.shown().front().text));
        return 1;
    }
    return 0;
}
