// Delivery-note lines posted through the stock posting service (the line with its
// stock record, its header's and product's checks and the buy-back booking, each line
// in a transaction of its own), against its floor: the SQLite C API with prepared
// statements doing the line's insert and its stock record's read and update, in one
// transaction per line, on tables with the same columns and indexes.
//
// Printed per size: lines, documents, the service's time and lines per second, the
// floor's, and their ratio. Only the ratio compares between runs.
//
// Sizes: 100,000 lines into 1,000 documents; ZV_BENCH_LINES="10000" chooses another
// number of lines (always 100 lines a document).

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "benchsupport.h"
#include "sqlitefloor.h"
#include "dictionary/dictionary.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "stock/stockposting.h"

using namespace platform::data;
using platform::Decimal;
using platform::qs;

namespace {

using bench::nameIn;
using bench::check;
using bench::seconds;
using bench::prepare;

constexpr int kLinesPerDocument = 100;
constexpr int kProducts = 100;
constexpr int kUnit = 1;
constexpr int kKind = 31;

QString product(int n) { return QStringLiteral("38300%1").arg(n, 8, 10, QLatin1Char('0')); }

// Line n's quantity and its document.
int quantityOf(int n) { return n % 5 + 1; }
int documentOf(int n) { return n / kLinesPerDocument + 1; }

// Products, their stock records and the documents' headers.
void build(DataEnvironment& env, int documents)
{
    DataContext context(env);
    FileAccess& products = *context.file(u"ARTIKLI");
    FileAccess& stock = *context.file(u"ZALOGA");
    FileAccess& headers = *context.file(u"DOKUMENT");
    FileAccess& units = *context.file(u"SFENOTE");
    for (FileAccess* f : {&products, &stock, &headers, &units})
        bench::require(f->open(), "open");
    DataContext::Transaction tx(context);
    units.record().clear();
    units.record().setInteger(u"ENOTA", kUnit);
    bench::require(units.add(), "unit");
    for (int p = 0; p < kProducts; ++p) {
        products.record().clear();
        products.record().setText(u"EAN", product(p));
        products.record().setText(u"KRATEKNAZIV", QStringLiteral("IZDELEK"));
        products.record().setText(u"VRSTAIZDELKA", QStringLiteral("B"));
        bench::require(products.add(), "product");
        stock.record().clear();
        stock.record().setText(u"EAN", product(p));
        stock.record().setInteger(u"ENOTA", kUnit);
        stock.record().setDecimal(u"ZALOGA", Decimal(100000));
        stock.record().setDecimal(u"VREDNOSTZALOGE", Decimal(1000000));
        stock.record().setDecimal(u"ZADNJANABCENA", Decimal(9));
        bench::require(stock.add(), "stock");
    }
    for (int d = 1; d <= documents; ++d) {
        headers.record().clear();
        headers.record().setInteger(u"ID", d);
        headers.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        headers.record().setInteger(u"ENOTA", kUnit);
        headers.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        headers.record().setInteger(u"VRSTAPROMETA", kKind);
        headers.record().setInteger(u"STEVILKADOKUMENTA", d);
        headers.record().setInteger(u"DATUMDOKUMENTA", 80000);
        headers.record().setInteger(u"PARTNER", 7);
        bench::require(headers.add(), "header");
    }
    check(tx.commit(), "commit");
}

double serviceRun(DataEnvironment& env, int lines)
{
    DataContext context(env);
    stock::KnjizenjeZaloge posting(context);
    check(posting.open(), "open");
    stock::PostingContext c;
    c.vrstaProdaje = QStringLiteral("V");
    c.oznakaDokumenta = QStringLiteral("I");
    c.vrstaPrometa = kKind;
    c.enota = kUnit;
    c.prometNaZalogo = QStringLiteral("-");
    c.danes = 80010;
    Record& line = context.file(u"DOKPROME")->record();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < lines; ++n) {
        line.clear();
        line.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        line.setInteger(u"ENOTA", kUnit);
        line.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        line.setInteger(u"VRSTAPROMETA", kKind);
        line.setInteger(u"STEVILKADOKUMENTA", documentOf(n));
        line.setText(u"EAN", product(n % kProducts));
        line.setText(u"NAZIV", QStringLiteral("IZDELEK ZA PRODAJO"));
        line.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        line.setDecimal(u"KOLICINA", Decimal(quantityOf(n)));
        line.setDecimal(u"PRODAJNACENABREZDDV", Decimal(15));
        check(posting.post(stock::PostingRequest::Add, stock::PostingVariant::LineForm, c).ok(), "posting");
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

double floorRun(const QString& folder, const Dictionary& dictionary, int lines)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(QDir(folder).filePath(QStringLiteral("floor.db")).toUtf8().constData(), &db) == SQLITE_OK,
          "open database");
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    bench::createPlainTables(db, dictionary, {u"DOKPROME", u"ZALOGA"});
    sqlite3_stmt* addStock = prepare(db, "INSERT INTO zaloga (EAN, ENOTA, ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA) "
                                         "VALUES (?1, 1, 100000000, 100000000, 9000000)");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    std::vector<QByteArray> codes;
    for (int p = 0; p < kProducts; ++p) {
        codes.push_back(product(p).toUtf8());
        sqlite3_bind_text(addStock, 1, codes.back().constData(), int(codes.back().size()), SQLITE_STATIC);
        check(sqlite3_step(addStock) == SQLITE_DONE, "stock");
        sqlite3_reset(addStock);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(addStock);

    // Prepared before the clock starts, as the service's statements are by then.
    sqlite3_stmt* readStock =
        prepare(db, "SELECT ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA FROM zaloga WHERE ENOTA = 1 AND EAN = ?1");
    sqlite3_stmt* nextLine = prepare(db, "SELECT coalesce(max(POSTAVKADOKUMENTA), 0) + 1 FROM dokprome WHERE "
                                         "VRSTAPRODAJE = 'V' AND ENOTA = 1 AND OZNAKADOKUMENTA = 'I' AND "
                                         "VRSTAPROMETA = 31 AND STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* addLine = prepare(db, "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                        "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NABAVNACENA, "
                                        "PRODAJNACENABREZDDV, PROMETNAZALOGO, BLAGOALISTORITEV) VALUES "
                                        "('V', 1, 'I', 31, ?1, ?2, ?3, 'IZDELEK ZA PRODAJO', ?4, ?5, 15000000, '-', 'B')");
    sqlite3_stmt* updateStock = prepare(db, "UPDATE zaloga SET ZALOGA = ZALOGA - ?2, VREDNOSTZALOGE = VREDNOSTZALOGE - ?3 "
                                            "WHERE ENOTA = 1 AND EAN = ?1");
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < lines; ++n) {
        const QByteArray& code = codes[std::size_t(n % kProducts)];
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
        sqlite3_bind_text(readStock, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        check(sqlite3_step(readStock) == SQLITE_ROW, "read stock");
        const sqlite3_int64 quantity = sqlite3_column_int64(readStock, 0);  // 3 places
        const sqlite3_int64 value = sqlite3_column_int64(readStock, 1);     // 2 places
        const sqlite3_int64 cost = quantity > 0 && value > 0 ? value * 100 / quantity : 90000;  // 4 places
        sqlite3_reset(readStock);
        sqlite3_bind_int(nextLine, 1, documentOf(n));
        check(sqlite3_step(nextLine) == SQLITE_ROW, "line number");
        const int number = sqlite3_column_int(nextLine, 0);
        sqlite3_reset(nextLine);
        sqlite3_bind_int(addLine, 1, documentOf(n));
        sqlite3_bind_int(addLine, 2, number);
        sqlite3_bind_text(addLine, 3, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_int64(addLine, 4, sqlite3_int64{quantityOf(n)} * 1000);
        sqlite3_bind_int64(addLine, 5, cost * 100);
        check(sqlite3_step(addLine) == SQLITE_DONE, "add line");
        sqlite3_reset(addLine);
        sqlite3_bind_text(updateStock, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        sqlite3_bind_int64(updateStock, 2, sqlite3_int64{quantityOf(n)} * 1000);
        sqlite3_bind_int64(updateStock, 3, sqlite3_int64{quantityOf(n)} * cost / 100);
        check(sqlite3_step(updateStock) == SQLITE_DONE, "update stock");
        sqlite3_reset(updateStock);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    }
    const double took = seconds(std::chrono::steady_clock::now() - start);
    for (sqlite3_stmt* s : {readStock, nextLine, addLine, updateStock})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return took;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    const Dictionary dictionary(dictionary::files());
    std::printf("%-8s %9s %10s %12s %10s %12s %8s\n", "lines", "documents", "service_s", "service_l/s", "floor_s",
                "floor_l/s", "ratio");
    for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "100000")) {
        const int documents = (lines + kLinesPerDocument - 1) / kLinesPerDocument;
        QTemporaryDir root;
        const QString serviceFolder = QDir(root.path()).filePath(QStringLiteral("service/data"));
        const QString floorFolder = QDir(root.path()).filePath(QStringLiteral("floor"));
        QDir().mkpath(serviceFolder);
        QDir().mkpath(floorFolder);
        DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(serviceFolder, d); });
        build(env, documents);
        const double floor = floorRun(floorFolder, dictionary, lines);
        const double service = serviceRun(env, lines);
        check(messages.shown().empty(), "no message");
        std::printf("%-8d %9d %10.3f %12.0f %10.3f %12.0f %8.2f\n", lines, documents, service, lines / service, floor,
                    lines / floor, service / floor);
        std::fflush(stdout);
    }
    return 0;
}
