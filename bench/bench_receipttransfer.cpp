// A whole goods receipt handed on: turned into an issue (makeReceiptTransfer: the
// receipt's lines read, the issue numbered, one line per receipt line with its stock at
// the average cost, the receipt marked; one transaction), and its transfer pair written
// (exportReceipt: two container files written whole and renamed into place), read back
// and received as a goods receipt of another warehouse (readTransferPair,
// receiveTransfer; one transaction). Each against its floor: the SQLite C API with
// prepared statements inserting the same rows and updating the same stock rows in one
// transaction, and for the pair copying the rows into a second database file and back.
//
// The receipt has 10,000 lines, half of their products with a stock record;
// ZV_BENCH_LINES chooses other sizes. Printed: the service's seconds, the floor's and
// their ratio; only the ratio compares between runs.

#include <chrono>
#include <cstdio>

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include "benchsupport.h"
#include "notefixture.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "purchasing/receipttransfer.h"
#include "purchasing/transferfiles.h"
#include "shell/globals.h"

using namespace platform::data;

namespace {

using bench::check;
using bench::product;
using bench::seconds;

constexpr int kTransferKind = 16;
constexpr int kIssueKind = 31;
constexpr int kReceiptKind = 11;
constexpr int kOtherUnit = 2;

void buildReceipt(DataEnvironment& env, int lines)
{
    bench::NoteFixture f(env, {u"SFVRPROM", u"SFENOTE", u"SFENPAR", u"SFPARTN", u"SFPRODAJ", u"ARTIKLI", u"ZALOGA",
                               u"DOKUMENT", u"DOKPROME"});
    for (const auto& [mark, kind, sign] :
         {std::tuple{"N", kTransferKind, "+"}, std::tuple{"N", kReceiptKind, "+"}, std::tuple{"I", kIssueKind, "-"}})
        f.add(u"SFVRPROM", "kind", [&](Record& r) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(mark));
            r.setInteger(u"VRSTAPROMETA", kind);
            r.setText(u"OPISPROMETA", QString::fromLatin1(mark) + QString::number(kind));
            r.setText(u"PROMETNAZALOGO", QString::fromLatin1(sign));
        });
    f.addWarehouse();
    f.add(u"SFENOTE", "warehouse", [](Record& r) {
        r.setInteger(u"ENOTA", kOtherUnit);
        r.setText(u"NAZIV", QStringLiteral("TRGOVINA"));
    });
    f.add(u"SFENPAR", "link", [](Record& r) {
        r.setInteger(u"ENOTA", bench::kUnit);
        r.setInteger(u"SIFRA", 7);
    });
    f.add(u"SFPARTN", "partner", [](Record& r) {
        r.setInteger(u"SIFRA", 7);
        r.setText(u"NAZIV", QStringLiteral("SKLADIŠČE"));
        r.setText(u"DDV", QStringLiteral("D"));
    });
    f.add(u"SFPRODAJ", "representative", [](Record& r) {
        r.setInteger(u"SIFRA", 1);
        r.setText(u"IME", QStringLiteral("REFERENT"));
    });
    for (int p = 0; p < lines; ++p) {
        f.add(u"ARTIKLI", "product", [p](Record& r) {
            r.setText(u"EAN", product(p));
            r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(p));
            r.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
        });
        if (p % 2 == 0)
            f.add(u"ZALOGA", "stock", [p](Record& r) {
                r.setInteger(u"ENOTA", bench::kUnit);
                r.setText(u"EAN", product(p));
                r.setDecimal(u"ZALOGA", platform::Decimal(10));
                r.setDecimal(u"VREDNOSTZALOGE", platform::Decimal(80));
            });
    }
    f.add(u"DOKUMENT", "receipt", [](Record& r) {
        r.setInteger(u"ID", 1);
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", bench::kUnit);
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
        r.setInteger(u"VRSTAPROMETA", kTransferKind);
        r.setInteger(u"STEVILKADOKUMENTA", 1);
        r.setInteger(u"DATUMDOKUMENTA", platform::today());
        r.setInteger(u"PARTNER", 7);
        r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        r.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
    });
    for (int p = 1; p <= lines; ++p)
        f.add(u"DOKPROME", "line", [p](Record& l) {
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", bench::kUnit);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            l.setInteger(u"VRSTAPROMETA", kTransferKind);
            l.setInteger(u"STEVILKADOKUMENTA", 1);
            l.setInteger(u"POSTAVKADOKUMENTA", p);
            l.setText(u"EAN", product(p - 1));
            l.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(p));
            l.setDecimal(u"KOLICINA", platform::Decimal(-(p % 7 + 1)));
            l.setDecimal(u"NABAVNACENA", platform::Decimal(8));
            l.setDecimal(u"POPUSTIRABATI", platform::Decimal(10));
            l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
            l.setInteger(u"DATUMDOKUMENTA", platform::today());
        });
    f.commit();
}

const stock::DocumentId kSource{QStringLiteral("V"), bench::kUnit, QStringLiteral("N"), kTransferKind, 1};

double issueService(DataEnvironment& env, int lines)
{
    DataContext context(env);
    purchasing::TransferOrder o;
    o.way = purchasing::TransferWay::Issue;
    o.source = kSource;
    o.vrstaProdaje = QStringLiteral("V");
    o.kind = kIssueKind;
    o.warehouse = bench::kUnit;
    o.date = platform::today();
    o.referent = 1;
    o.marks.stevilcenje = QStringLiteral("C");
    const auto start = std::chrono::steady_clock::now();
    const purchasing::TransferResult r = purchasing::makeReceiptTransfer(context, o);
    const double s = seconds(std::chrono::steady_clock::now() - start);
    if (!r.ok)
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
    check(r.ok && r.lines == lines, "issue transfer");
    return s;
}

double pairService(DataEnvironment& env, const QString& drive, int lines)
{
    DataContext context(env);
    const purchasing::TransferPaths paths = purchasing::keyPaths(drive);
    const auto start = std::chrono::steady_clock::now();
    const purchasing::ExportResult written = purchasing::exportReceipt(context, kSource, paths);
    check(written.ok && written.lines == lines, "export");
    FileError error;
    const auto pair = purchasing::readTransferPair(context, paths, &error);
    check(pair.has_value(), "read pair");
    purchasing::ReceiveOrder o;
    o.list = {QStringLiteral("V"), QStringLiteral("N"), kReceiptKind, QStringLiteral("+"), kOtherUnit};
    o.today = platform::today();
    o.marks.stevilcenje = QStringLiteral("C");
    const purchasing::ReceiveResult r = purchasing::receiveTransfer(context, *pair, o);
    const double s = seconds(std::chrono::steady_clock::now() - start);
    if (r.outcome != purchasing::ReceiveResult::Outcome::Made)
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
    check(r.outcome == purchasing::ReceiveResult::Outcome::Made && r.lines == lines, "receive");
    return s;
}

// --- the floors ------------------------------------------------------------------------------

void fillFloor(bench::FloorDatabase& db, int lines)
{
    sqlite3_stmt* addReceipt = db.prepare(
        "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, PARTNER) "
        "VALUES (1, 'V', 1, 'N', 16, 1, 7)");
    sqlite3_stmt* addLine = db.prepare(
        "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, "
        "POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NABAVNACENA, POPUSTIRABATI, BLAGOALISTORITEV) VALUES ('V', 1, "
        "'N', 16, 1, ?1, ?2, ?3, ?4, 8000000, 1000, 'B')");
    sqlite3_stmt* addProduct = db.prepare("INSERT INTO artikli (EAN, NAZIV, VRSTAIZDELKA) VALUES (?1, ?2, 'B')");
    sqlite3_stmt* addStock =
        db.prepare("INSERT INTO zaloga (ENOTA, EAN, ZALOGA, VREDNOSTZALOGE) VALUES (1, ?1, 10000, 8000)");
    db.exec("CREATE INDEX zk ON zaloga (ENOTA, EAN)");
    db.exec("CREATE INDEX ak ON artikli (EAN)");
    db.exec(
        "CREATE INDEX dk ON dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, "
        "POSTAVKADOKUMENTA)");
    db.exec("BEGIN");
    check(sqlite3_step(addReceipt) == SQLITE_DONE, "receipt");
    for (int p = 1; p <= lines; ++p) {
        const QByteArray code = product(p - 1).toUtf8();
        const QByteArray name = QStringLiteral("IZDELEK %1").arg(p).toUtf8();
        sqlite3_bind_int(addLine, 1, p);
        sqlite3_bind_text(addLine, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(addLine, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(addLine, 4, -(p % 7 + 1) * 1000);
        check(sqlite3_step(addLine) == SQLITE_DONE, "line");
        sqlite3_reset(addLine);
        sqlite3_bind_text(addProduct, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(addProduct, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(addProduct) == SQLITE_DONE, "product");
        sqlite3_reset(addProduct);
        if ((p - 1) % 2 == 0) {
            sqlite3_bind_text(addStock, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(addStock) == SQLITE_DONE, "stock");
            sqlite3_reset(addStock);
        }
    }
    db.exec("COMMIT");
}

struct LineRow {
    std::string ean, name;
    std::int64_t quantity = 0, price = 0, discount = 0;
};

// Reads the receipt's lines and writes the new document with its lines and stock:
// `negate` and the unit say which.
int writeDocument(bench::FloorDatabase& db, const std::vector<LineRow>& rows, int unit, const char* mark, int kind,
                  int sign)
{
    sqlite3_stmt* nextNumber = db.prepare(
        "SELECT coalesce(max(STEVILKADOKUMENTA), 0) + 1 FROM dokument WHERE VRSTAPRODAJE = 'V' AND ENOTA = ?1 AND "
        "OZNAKADOKUMENTA = ?2 AND VRSTAPROMETA = ?3");
    sqlite3_stmt* addHeader = db.prepare(
        "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, PARTNER) "
        "VALUES ((SELECT max(ID) + 1 FROM dokument), 'V', ?1, ?2, ?3, ?4, 7)");
    sqlite3_stmt* readProduct = db.prepare("SELECT VRSTAIZDELKA FROM artikli WHERE EAN = ?1");
    sqlite3_stmt* addLine = db.prepare(
        "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, "
        "POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NABAVNACENA, POPUSTIRABATI, BLAGOALISTORITEV, PROMETNAZALOGO) "
        "VALUES ('V', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, 'B', '-')");
    sqlite3_stmt* readStock =
        db.prepare("SELECT rowid, ZALOGA, VREDNOSTZALOGE FROM zaloga WHERE ENOTA = ?1 AND EAN = ?2");
    sqlite3_stmt* updateStock =
        db.prepare("UPDATE zaloga SET ZALOGA = ZALOGA + ?2, VREDNOSTZALOGE = VREDNOSTZALOGE + ?3 WHERE rowid = ?1");
    sqlite3_stmt* addStock = db.prepare(
        "INSERT INTO zaloga (ENOTA, EAN, ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA) VALUES (?1, ?2, ?3, ?4, ?5)");
    const QByteArray markText(mark);
    sqlite3_bind_int(nextNumber, 1, unit);
    sqlite3_bind_text(nextNumber, 2, markText.constData(), 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(nextNumber, 3, kind);
    check(sqlite3_step(nextNumber) == SQLITE_ROW, "number");
    const int number = sqlite3_column_int(nextNumber, 0);
    sqlite3_reset(nextNumber);
    sqlite3_bind_int(addHeader, 1, unit);
    sqlite3_bind_text(addHeader, 2, markText.constData(), 1, SQLITE_TRANSIENT);
    sqlite3_bind_int(addHeader, 3, kind);
    sqlite3_bind_int(addHeader, 4, number);
    check(sqlite3_step(addHeader) == SQLITE_DONE, "header");
    sqlite3_reset(addHeader);
    int position = 0;
    for (const LineRow& l : rows) {
        sqlite3_bind_text(readProduct, 1, l.ean.c_str(), int(l.ean.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(readProduct) == SQLITE_ROW, "product");
        sqlite3_reset(readProduct);
        const std::int64_t net = l.price * (10000 - l.discount) / 10000;
        sqlite3_bind_int(readStock, 1, unit);
        sqlite3_bind_text(readStock, 2, l.ean.c_str(), int(l.ean.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(readStock) == SQLITE_ROW;
        const sqlite3_int64 row = found ? sqlite3_column_int64(readStock, 0) : 0;
        const std::int64_t q = found ? sqlite3_column_int64(readStock, 1) : 0;
        const std::int64_t v = found ? sqlite3_column_int64(readStock, 2) : 0;
        sqlite3_reset(readStock);
        const std::int64_t cost = q > 0 && v > 0 ? v * 1000 * 10000 / q : net;  // 6 places
        sqlite3_bind_int(addLine, 1, unit);
        sqlite3_bind_text(addLine, 2, markText.constData(), 1, SQLITE_TRANSIENT);
        sqlite3_bind_int(addLine, 3, kind);
        sqlite3_bind_int(addLine, 4, number);
        sqlite3_bind_int(addLine, 5, ++position);
        sqlite3_bind_text(addLine, 6, l.ean.c_str(), int(l.ean.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(addLine, 7, l.name.c_str(), int(l.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(addLine, 8, l.quantity);
        sqlite3_bind_int64(addLine, 9, cost);
        check(sqlite3_step(addLine) == SQLITE_DONE, "new line");
        sqlite3_reset(addLine);
        const std::int64_t dq = sign * l.quantity;
        const std::int64_t dv = dq * cost / 10000000;
        sqlite3_stmt* s = found ? updateStock : addStock;
        if (found) {
            sqlite3_bind_int64(s, 1, row);
            sqlite3_bind_int64(s, 2, dq);
            sqlite3_bind_int64(s, 3, dv);
        } else {
            sqlite3_bind_int(s, 1, unit);
            sqlite3_bind_text(s, 2, l.ean.c_str(), int(l.ean.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 3, dq);
            sqlite3_bind_int64(s, 4, dv);
            sqlite3_bind_int64(s, 5, net);
        }
        check(sqlite3_step(s) == SQLITE_DONE, "stock");
        sqlite3_reset(s);
    }
    return position;
}

std::vector<LineRow> readLines(bench::FloorDatabase& db)
{
    sqlite3_stmt* read = db.prepare(
        "SELECT EAN, NAZIV, KOLICINA, NABAVNACENA, POPUSTIRABATI FROM dokprome WHERE VRSTAPRODAJE = 'V' AND ENOTA = 1 "
        "AND OZNAKADOKUMENTA = 'N' AND VRSTAPROMETA = 16 AND STEVILKADOKUMENTA = 1 ORDER BY POSTAVKADOKUMENTA");
    std::vector<LineRow> rows;
    while (sqlite3_step(read) == SQLITE_ROW)
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(read, 1)), sqlite3_column_int64(read, 2),
                        sqlite3_column_int64(read, 3), sqlite3_column_int64(read, 4)});
    sqlite3_reset(read);
    return rows;
}

double issueFloor(const QString& folder, const Dictionary& dictionary, int lines)
{
    bench::FloorDatabase db(folder, dictionary, {u"DOKUMENT", u"DOKPROME", u"ZALOGA", u"ARTIKLI"});
    fillFloor(db, lines);
    sqlite3_stmt* mark = db.prepare("UPDATE dokument SET STATUS = 'Z' WHERE ID = 1");
    const auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN IMMEDIATE");
    const int made = writeDocument(db, readLines(db), 1, "I", kIssueKind, -1);
    check(sqlite3_step(mark) == SQLITE_DONE, "mark");
    db.exec("COMMIT");
    check(made == lines, "floor lines");
    return seconds(std::chrono::steady_clock::now() - start);
}

double pairFloor(const QString& folder, const Dictionary& dictionary, int lines)
{
    bench::FloorDatabase db(folder, dictionary, {u"DOKUMENT", u"DOKPROME", u"ZALOGA", u"ARTIKLI"});
    fillFloor(db, lines);
    const QByteArray copyPath = QDir(folder).filePath(QStringLiteral("copy.db")).toUtf8();
    const auto start = std::chrono::steady_clock::now();
    // The lines into a database file of their own, synced; then read back.
    {
        sqlite3* copy = nullptr;
        check(sqlite3_open(copyPath.constData(), &copy) == SQLITE_OK, "open copy");
        sqlite3_exec(copy, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(copy, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(copy,
                     "CREATE TABLE l (EAN TEXT, NAZIV TEXT, KOLICINA INTEGER, NABAVNACENA INTEGER, POPUST INTEGER)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* add = bench::prepare(copy, "INSERT INTO l VALUES (?1, ?2, ?3, ?4, ?5)");
        for (const LineRow& l : readLines(db)) {
            sqlite3_bind_text(add, 1, l.ean.c_str(), int(l.ean.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(add, 2, l.name.c_str(), int(l.name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(add, 3, l.quantity);
            sqlite3_bind_int64(add, 4, l.price);
            sqlite3_bind_int64(add, 5, l.discount);
            check(sqlite3_step(add) == SQLITE_DONE, "copy line");
            sqlite3_reset(add);
        }
        sqlite3_finalize(add);
        sqlite3_exec(copy, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(copy);
    }
    std::vector<LineRow> rows;
    {
        sqlite3* copy = nullptr;
        check(sqlite3_open_v2(copyPath.constData(), &copy, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "reopen copy");
        sqlite3_stmt* read =
            bench::prepare(copy, "SELECT EAN, NAZIV, KOLICINA, NABAVNACENA, POPUST FROM l ORDER BY rowid");
        while (sqlite3_step(read) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(read, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(read, 1)), -sqlite3_column_int64(read, 2),
                            sqlite3_column_int64(read, 3), sqlite3_column_int64(read, 4)});
        sqlite3_finalize(read);
        sqlite3_close(copy);
    }
    db.exec("BEGIN IMMEDIATE");
    const int made = writeDocument(db, rows, kOtherUnit, "N", kReceiptKind, 1);
    db.exec("COMMIT");
    check(made == lines, "floor pair lines");
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        shell::globals().Stevilcenje = QStringLiteral("C");
        std::printf("%-34s %10s %12s %12s %8s\n", "work", "lines", "service_s", "floor_s", "ratio");
        for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "10000")) {
            {
                bench::ScratchFolders folders(dictionary);
                buildReceipt(folders.env, lines);
                const double floor = issueFloor(folders.floor, dictionary, lines);
                const double service = issueService(folders.env, lines);
                check(messages.shown().empty(), "no message");
                std::printf("%-34s %10d %12.3f %12.3f %8.2f\n", "receipt into an issue", lines, service, floor,
                            service / floor);
                std::fflush(stdout);
            }
            {
                bench::ScratchFolders folders(dictionary);
                buildReceipt(folders.env, lines);
                const QString drive = folders.path(QStringLiteral("drive"));
                QDir().mkpath(drive);
                const double floor = pairFloor(folders.floor, dictionary, lines);
                const double service = pairService(folders.env, drive, lines);
                check(messages.shown().empty(), "no message");
                std::printf("%-34s %10d %12.3f %12.3f %8.2f\n", "pair exported and received", lines, service, floor,
                            service / floor);
                std::fflush(stdout);
            }
        }
    });
}
