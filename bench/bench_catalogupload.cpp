// The catalogue upload's four containers written from one consistent read of a large
// data folder (200,000 products, 2,000 groups, 20,000 subgroups, 1,000,000 stock rows in
// five warehouses), against its floor in the same run: plain SQLite (C API) attaching
// four empty databases to the data folder's and copying the same tables into them with
// INSERT ... SELECT in one transaction, the same tables, keys and pragmas
// (journal_mode=DELETE, synchronous=FULL) and a one-row document table each.
//
// Printed: the rows, runs, the program's median seconds, the floor's, their ratio and
// the load average. Only the ratios compare between runs.
//
// The folder is built in a scratch folder (ZV_BENCH_CATALOG_FOLDER keeps it for the next
// run; it takes about 1 GB with the containers). Sizes: ZV_BENCH_CATALOG_PRODUCTS
// (200,000; the stock rows are five a product, the groups and subgroups one and ten per
// hundred products). Runs: 3 (ZV_BENCH_REPEAT).

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "exchange/catalogupload.h"
#include "largefolder.h"
#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/data/sqlitestore.h"

namespace {

using platform::Decimal;
using platform::data::DataContext;
using platform::data::DataEnvironment;
using platform::data::Dictionary;
using platform::data::FileDef;
using platform::data::Record;

constexpr int kWarehouses = 5;

void build(DataEnvironment& env, int products)
{
    DataContext context(env);
    const int groups = std::max(1, products / 100), subgroups = std::max(1, products / 10);
    bench::check(bench::addRecords(context, "SFGRUPE", groups,
                                   [](Record& r, int i) {
                                       r.setInteger(u"SIFRA", 1 + i);
                                       r.setText(u"NAZIV", bench::spreadName(i, 1'000'000));
                                   }),
                 "groups");
    bench::check(bench::addRecords(context, "SFPODGRU", subgroups,
                                   [groups](Record& r, int i) {
                                       r.setInteger(u"SIFRA", 1 + i % groups);
                                       r.setInteger(u"PODSIFRA", 1 + i / groups);
                                       r.setText(u"NAZIV", bench::spreadName(i, 1'000'000));
                                   }),
                 "subgroups");
    bench::check(bench::addRecords(context, "ARTIKLI", products,
                                   [&](Record& r, int i) {
                                       r.setText(u"EAN", bench::productCode(i));
                                       r.setText(u"KRATEKNAZIV", bench::spreadName(i, products).left(20));
                                       r.setText(u"DRUGIDELNAZIVA", QStringLiteral("izdelek %1").arg(i));
                                       r.setInteger(u"SKUPINA", 1 + i % groups);
                                       r.setInteger(u"PODSKUPINA", 1 + (i / groups) % 10);
                                       r.setText(u"KATALOG", QStringLiteral("KAT-%1").arg(i));
                                       r.setInteger(u"MERSKAENOTA", 1);
                                       r.setDecimal(u"CENABREZDDV", Decimal::fromScaled(1000 + i % 90'000, 2));
                                       r.setDecimal(u"CENAZDDV", Decimal::fromScaled(1220 + i % 90'000, 2));
                                       r.setText(u"VODENJEZALOGE", QStringLiteral("D"));
                                   }),
                 "products");
    bench::check(bench::addRecords(context, "ZALOGA", products * kWarehouses,
                                   [](Record& r, int i) {
                                       const int product = i / kWarehouses;
                                       r.setText(u"EAN", bench::productCode(product));
                                       r.setInteger(u"ENOTA", 1 + i % kWarehouses);
                                       r.setText(u"KATALOG", QStringLiteral("KAT-%1").arg(product));
                                       r.setDecimal(u"ZALOGA", Decimal(i % 40));
                                       r.setDecimal(u"VREDNOSTZALOGE", Decimal::fromScaled(1000LL * (i % 40), 2));
                                       r.setDecimal(u"ZADNJANABCENA", Decimal::fromScaled(100 + i % 9000, 2));
                                   }),
                 "stock");
}

void exec(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), message ? message : "?");
        std::exit(1);
    }
}

std::string quotedName(const QString& name)
{
    return '"' + name.toStdString() + '"';
}

// The schema of a container the program wrote: its CREATE statements, the data table's
// first, and its columns.
struct ContainerSchema {
    std::string table;
    std::vector<std::string> tables, indexes;
    std::vector<std::string> columns;
};

ContainerSchema schemaOf(const QString& container, const QString& table)
{
    sqlite3* db = nullptr;
    bench::check(
        sqlite3_open_v2(QFile::encodeName(container).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
        "container");
    ContainerSchema s;
    s.table = quotedName(table);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        (type == "table" ? s.tables : s.indexes).push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + s.table + ")").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        s.columns.push_back('"' + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + '"');
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// The floor: four empty databases attached to the data folder's, the tables copied in one
// transaction, each database synced as the program's are.
void plainCopy(const QString& database, const QString& out, const std::vector<ContainerSchema>& schemas)
{
    sqlite3* db = nullptr;
    bench::check(sqlite3_open_v2(QFile::encodeName(database).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK,
                 "data folder's database");
    exec(db, "PRAGMA cache_size=-" + std::to_string(platform::data::kPageCacheKiB));
    const auto& files = exchange::catalogFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "c" + std::to_string(i);
        exec(db, "ATTACH '" + QDir(out).filePath(files[i].name).toStdString() + "' AS " + name);
        exec(db, "PRAGMA " + name + ".journal_mode=DELETE");
        exec(db, "PRAGMA " + name + ".synchronous=FULL");
    }
    exec(db, "BEGIN");
    for (std::size_t i = 0; i < files.size(); ++i) {
        const ContainerSchema& s = schemas[i];
        const std::string name = "c" + std::to_string(i);
        const auto into = [&](const std::string& create, const char* what) {
            // "CREATE TABLE x" / "CREATE [UNIQUE] INDEX x ON t" made to name the attached database.
            const std::size_t at = create.find(what) + std::strlen(what);
            return create.substr(0, at) + name + '.' + create.substr(at);
        };
        for (const std::string& t : s.tables)
            exec(db, into(t, "TABLE "));
        std::string columns;
        for (const std::string& c : s.columns)
            columns += (columns.empty() ? "" : ", ") + c;
        exec(db, "INSERT INTO " + name + '.' + s.table + " (" + columns + ") SELECT " + columns + " FROM main." +
                     quotedName(files[i].label.toLower()));
        for (const std::string& ix : s.indexes)
            exec(db, into(ix, "INDEX "));
        exec(db, "INSERT INTO " + name + ".zv_document SELECT '" + files[i].label.toStdString() +
                     "', 0, count(*), count(*), 1, 0 FROM " + name + '.' + s.table);
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void removeContainers(const QString& out)
{
    for (const exchange::CatalogFile& f : exchange::catalogFiles())
        QFile::remove(QDir(out).filePath(f.name));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Dictionary dictionary(dictionary::files());
    const int products = bench::sizesFrom("ZV_BENCH_CATALOG_PRODUCTS", "200000").front();
    QTemporaryDir scratch;
    const QString kept = qEnvironmentVariable("ZV_BENCH_CATALOG_FOLDER");
    const QString data = kept.isEmpty() ? scratch.filePath(QStringLiteral("prodaja")) : kept;
    const QString marker = QDir(data).filePath(QStringLiteral("built-%1").arg(products));
    DataEnvironment env(dictionary, [&](const FileDef& d) { return bench::nameIn(data, d); });
    if (!QFile::exists(marker)) {
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        build(env, products);
        QFile(marker).open(QIODevice::WriteOnly);
    }
    const QString out = QDir(data).filePath(QStringLiteral("prenos"));
    const QString floorOut = QDir(data).filePath(QStringLiteral("prenos-floor"));
    QDir().mkpath(out);
    QDir().mkpath(floorOut);
    const QString database = QDir(data).filePath(QString::fromLatin1(platform::data::kDatabaseFileName));

    // The program writes first once: the floor copies into the same tables and keys.
    {
        DataContext own(env);
        bench::check(exchange::writeCatalogContainers(own, out).ok, "containers");
    }
    std::vector<ContainerSchema> schemas;
    for (const exchange::CatalogFile& f : exchange::catalogFiles())
        schemas.push_back(schemaOf(QDir(out).filePath(f.name), f.label));

    const int repeat = bench::repeatsFrom(3);
    bench::Figure figure;
    for (int r = 0; r < repeat; ++r) {
        removeContainers(out);
        figure.program.push_back(bench::micros([&] {
            DataContext own(env);
            bench::check(exchange::writeCatalogContainers(own, out).ok, "containers");
        }));
        removeContainers(floorOut);
        figure.floor.push_back(bench::micros([&] { plainCopy(database, floorOut, schemas); }));
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%-40s %12s %12s %8s\n", "catalogue containers (us)", "program", "floor", "ratio");
    std::printf("%d products, %d stock rows, %d runs, load %.1f", products, products * kWarehouses, repeat, load[0]);
    figure.print();
    removeContainers(out);
    removeContainers(floorOut);
    return 0;
}
