// A product's code changed through its relation object, carried into every record
// that names the product (document lines, stock, serial numbers ...), against its
// floor: the SQLite C API doing the same UPDATEs, one statement per file, on a copy
// of the same database, in one transaction.
//
// Printed per size: the layer's time, the floor's, their ratio, and the peak of the
// resident memory above what the process held before the change (VmHWM, reset
// before each run). Only the ratios and the memory compare between runs.
//
// Sizes: 20,000 and 100,000 document lines; ZV_BENCH_LINES="5000,20000" chooses others.

#include <chrono>
#include <cstdio>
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
#include "platform/data/filerelations.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"

using namespace platform::data;

namespace {

using bench::nameIn;
using bench::check;
using bench::resetPeak;
using bench::seconds;
using bench::statusKiB;

// The two codes have the same length and differ in the last digit, so the change does not alter
// the size of the stored text.
const QString kOld = QStringLiteral("3830000000001");
const QString kNew = QStringLiteral("3830000000009");
constexpr int kLinesPerDocument = 10;

using platform::qs;

// Clears the record before setting the fields, so nothing is left over from the record added
// before. A field that cannot be set fails the check at once.
void set(Record& r, std::initializer_list<std::pair<const char16_t*, Value>> values)
{
    r.clear();
    for (const auto& [name, v] : values)
        check(r.set(QStringView(name), v), "field");
}

// The product with `lines` document lines in documents of ten, five stock records
// and a serial number per document; beside it another product.
void build(DataEnvironment& env, int lines)
{
    // The relation object is opened for the products and closed at the end. The line, stock and
    // serial files are used without an open() of their own here. One transaction holds all the
    // records and is committed before the close.
    DataContext context(env);
    FileRelations& products = *context.relations(u"ARTIKLI");
    check(products.open() == Status::Ok, "open");
    FileAccess& product = products.file();
    FileAccess& line = *context.file(u"DOKPROME");
    FileAccess& stock = *context.file(u"ZALOGA");
    FileAccess& serial = *context.file(u"SNSTEV");
    DataContext::Transaction tx(context);
    // The second product has no lines, stock or serial numbers; its code must stay as it is when
    // the first one changes.
    for (const QString& code : {kOld, QStringLiteral("3830000000002")}) {
        set(product.record(), {{u"EAN", code}, {u"KRATEKNAZIV", QStringLiteral("IZDELEK")}, {u"VRSTAIZDELKA", QStringLiteral("B")}});
        check(product.add() == Status::Ok, "product");
    }
    for (int unit = 1; unit <= 5; ++unit) {
        set(stock.record(), {{u"EAN", kOld}, {u"ENOTA", std::int64_t{unit}}});
        check(stock.add() == Status::Ok, "stock");
    }
    for (int n = 0; n < lines; ++n) {
        const std::int64_t document = n / kLinesPerDocument + 1;
        set(line.record(), {{u"VRSTAPRODAJE", QStringLiteral("V")},
                            {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                            {u"VRSTAPROMETA", std::int64_t{31}},
                            {u"STEVILKADOKUMENTA", document},
                            {u"ENOTA", std::int64_t{1}},
                            {u"POSTAVKADOKUMENTA", std::int64_t{n % kLinesPerDocument + 1}},
                            {u"EAN", kOld},
                            {u"NAZIV", QStringLiteral("IZDELEK ZA PRODAJO")},
                            {u"KOLICINA", std::int64_t{3}}});
        check(line.add() == Status::Ok, "line");
        // True on the first line of each document, an unfinished last one included: 25 lines make
        // serial numbers at n = 0, 10 and 20.
        if (n % kLinesPerDocument == 0) {
            set(serial.record(), {{u"VRSTAPRODAJE", QStringLiteral("V")},
                                  {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                                  {u"VRSTAPROMETA", std::int64_t{31}},
                                  {u"STEVILKADOKUMENTA", document},
                                  {u"ENOTA", std::int64_t{1}},
                                  {u"EAN", kOld},
                                  {u"SN", QStringLiteral("SN%1").arg(document)}});
            check(serial.add() == Status::Ok, "serial");
        }
    }
    check(tx.commit(), "commit");
    check(products.close() == Status::Ok, "close");
}

// Everything in the database file, so that it can be copied.
void checkpoint(const QString& folder)
{
    // In WAL mode, committed records may still lie in the log beside the database, and a copy of
    // the main file alone would lack them. The checkpoint moves them into the main file and
    // empties the log. It has to run after build()'s environment is gone and before the copy.
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    check(sqlite3_open(path.constData(), &db) == SQLITE_OK, "open database");
    check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK, "checkpoint");
    sqlite3_close(db);
}

// Returns the time of the update alone; opening, fetching and closing stay outside the clock.
double layerRun(DataEnvironment& env)
{
    DataContext context(env);
    FileRelations& products = *context.relations(u"ARTIKLI");
    check(products.open() == Status::Ok, "open");
    FileAccess& product = products.file();
    product.record().clear();
    // The key is looked up by the value in the record, so the old code is set first. The fetch
    // then loads the whole record, and changing only EAN afterwards leaves its other fields as
    // stored.
    product.record().setText(u"EAN", kOld);
    check(product.fetch(u"ARTIKLI:SIFRAKLJUC") == Status::Ok, "fetch");
    product.record().setText(u"EAN", kNew);
    const auto start = std::chrono::steady_clock::now();
    // Called on the relation object rather than on its file, since the change has to reach the
    // related files as well.
    check(products.update() == Status::Ok, "cascade");
    const auto took = std::chrono::steady_clock::now() - start;
    check(products.close() == Status::Ok, "close");
    return seconds(took);
}

// The names are pasted into the SQL text, so they must be plain identifiers, as those from the
// dictionary are here. An unknown table yields a count of 0 and so false.
bool hasColumn(sqlite3* db, const QString& table, const QString& column)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = '%2'")
                               .arg(table, column)
                               .toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    sqlite3_finalize(stmt);
    return found;
}

// The product and every file linked to it by a cascading relation: one UPDATE each,
// the sort keys of the code written beside it, found through the same keys.
double floorRun(const QString& folder, const Dictionary& dictionary)
{
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    check(sqlite3_open(path.constData(), &db) == SQLITE_OK, "open database");
    // The waiting time and the synchronous level come from the data layer's constants, so a change
    // of those settings reaches the floor too.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, (std::string("PRAGMA synchronous=") + kSynchronous).c_str(), nullptr, nullptr, nullptr);

    const FileDef& products = *dictionary.find(u"ARTIKLI");
    // The product's own table comes first, then one entry per relation that cascades on update;
    // relations of other modes are skipped. The table name is the child's default file name
    // without folder and extension, in lower case, so DOKPROME.DAT would give dokprome. The column
    // is the child field of the relation's first link.
    std::vector<std::pair<QString, QString>> targets{{QStringLiteral("artikli"), QStringLiteral("EAN")}};
    for (const RelationDef& r : products.relations)
        if (r.onUpdate == RelationMode::Cascade)
            targets.emplace_back(QFileInfo(qs(dictionary.find(qs(r.child))->defaultName)).completeBaseName().toLower(),
                                 qs(r.links.front().childField));
    // Computed once, ahead of the clock; the same two keys serve each table that has a sort key
    // column.
    const QByteArray oldKey = platform::sortKeySlovenianNoCase(kOld), newKey = platform::sortKeySlovenianNoCase(kNew);

    // Prepared before the clock starts, as the layer's statements are by then.
    std::vector<sqlite3_stmt*> statements;
    for (const auto& [table, column] : targets) {
        // For EAN this is zv_sortnc_EAN. A table that has the column is searched by the old key
        // and gets the new key along with the text, or the two would disagree. A table without it
        // is searched by the text itself.
        const QString sortKey = QStringLiteral("zv_sortnc_") + column;
        const bool sorted = hasColumn(db, table, sortKey);
        QString sql = QStringLiteral("UPDATE \"%1\" SET zv_version = zv_version + 1, \"%2\" = ?1").arg(table, column);
        if (sorted)
            sql += QStringLiteral(", \"%1\" = ?3 WHERE \"%1\" = ?4").arg(sortKey);
        else
            sql += QStringLiteral(" WHERE \"%1\" = ?2").arg(column);
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK, "prepare");
        statements.push_back(stmt);
    }
    const QByteArray oldText = kOld.toUtf8(), newText = kNew.toUtf8();
    // The measured part covers the transaction from its start to the end of the commit, leaving
    // out opening, preparing and closing.
    const auto start = std::chrono::steady_clock::now();
    // Takes the write lock at the start instead of at the first UPDATE.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
    for (sqlite3_stmt* stmt : statements) {
        // The four values are bound alike for both forms of the statement. The form without a sort
        // key has no parameters 3 and 4, so those binds return an error that is deliberately not
        // checked. SQLITE_STATIC means SQLite keeps no copy, so the texts and keys must live until
        // the statements have run.
        sqlite3_bind_text(stmt, 1, newText.constData(), int(newText.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, oldText.constData(), int(oldText.size()), SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 3, newKey.constData(), int(newKey.size()), SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 4, oldKey.constData(), int(oldKey.size()), SQLITE_STATIC);
        // An UPDATE returns no rows, so success is SQLITE_DONE, also when no record matched.
        check(sqlite3_step(stmt) == SQLITE_DONE, "update");
        sqlite3_reset(stmt);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    const auto took = std::chrono::steady_clock::now() - start;
    // sqlite3_close() refuses to close a connection that still has statements.
    for (sqlite3_stmt* stmt : statements)
        sqlite3_finalize(stmt);
    sqlite3_close(db);
    return seconds(took);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    const Dictionary dictionary(dictionary::files());
    std::printf("%-8s %10s %10s %8s %16s %16s\n", "lines", "layer_s", "floor_s", "ratio", "layer_peak_MiB",
                "floor_peak_MiB");
    for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "20000,100000")) {
        QTemporaryDir root;
        const QString layerFolder = QDir(root.path()).filePath(QStringLiteral("layer/data"));
        const QString floorFolder = QDir(root.path()).filePath(QStringLiteral("floor/data"));
        QDir().mkpath(layerFolder);
        QDir().mkpath(floorFolder);
        {
            // The block destroys the environment before the checkpoint and the copy, so the layer
            // no longer holds the database.
            DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(layerFolder, d); });
            build(env, lines);
        }
        checkpoint(layerFolder);
        // QFile::copy does not overwrite; the target folder is new for each size. Copying before
        // either run gives both the same starting data, with the old code still in place.
        check(QFile::copy(QDir(layerFolder).filePath(QString::fromLatin1(kDatabaseFileName)),
                          QDir(floorFolder).filePath(QString::fromLatin1(kDatabaseFileName))),
              "copy");

        // The order matters: the peak is reset, the present use is read as the base, and then the
        // run follows. Reset later, the peak would miss part of the run; not reset, it would still
        // show the memory used by build().
        resetPeak();
        long before = statusKiB("VmRSS");
        const double floor = floorRun(floorFolder, dictionary);
        // Both figures are in KiB: a peak of 61,440 over a base of 51,200 gives 10.0 MiB.
        const double floorPeak = double(statusKiB("VmHWM") - before) / 1024;

        // Made after the floor's run, so it adds nothing to that peak, and before the reset, so
        // its own construction is not counted as part of the change.
        DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(layerFolder, d); });
        resetPeak();
        before = statusKiB("VmRSS");
        const double layer = layerRun(env);
        const double layerPeak = double(statusKiB("VmHWM") - before) / 1024;

        // The layer is printed first although the floor ran first. A ratio above 1 means the layer
        // was slower.
        std::printf("%-8d %10.3f %10.3f %8.2f %16.1f %16.1f\n", lines, layer, floor, layer / floor, layerPeak,
                    floorPeak);
        std::fflush(stdout);
    }
    return 0;
}
