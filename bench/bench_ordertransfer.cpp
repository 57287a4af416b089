// An order's transfer into a new goods receipt (ProcesPrenosvPrevzem: the order read
// again, the receipt numbered, one receipt line per order line with its stock, the order
// marked; one transaction) and the ordering proposals' transfer into one order
// (PrenosNarocila: the number checked, the header, one line per row to order; one
// transaction), each against its floor: the SQLite C API with prepared statements doing
// the same reads and writes in one transaction on tables with the same columns.
//
// The order has 5,000 lines, half of their products with a stock record; the proposals
// are 50,000 rows, 20,000 of them to order. ZV_BENCH_LINES and ZV_BENCH_ROWS choose other
// sizes. Printed: the service's seconds, the floor's and their ratio; only the ratio
// compares between runs.

#include <chrono>
#include <cstdio>

#include <sqlite3.h>

#include "benchsupport.h"
#include "notefixture.h"
#include "orders/proposaltransfer.h"
#include "orders/receipttransfer.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "shell/globals.h"

using namespace platform::data;

namespace {

using bench::check;
using bench::product;
using bench::seconds;

constexpr int kOrderKind = 41;
constexpr int kReceiptKind = 11;

void addKinds(bench::NoteFixture& f)
{
    for (const auto& [mark, kind] : {std::pair{"L", kOrderKind}, std::pair{"N", kReceiptKind}})
        f.add(u"SFVRPROM", "kind", [&](Record& r) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setText(u"OZNAKADOKUMENTA", QString::fromLatin1(mark));
            r.setInteger(u"VRSTAPROMETA", kind);
            r.setText(u"OPISPROMETA", QString::fromLatin1(mark) + QString::number(kind));
            r.setText(u"PROMETNAZALOGO", QStringLiteral("+"));
        });
    f.addWarehouse();
}

void addProducts(bench::NoteFixture& f, int count, bool stockForHalf)
{
    for (int p = 0; p < count; ++p) {
        f.add(u"ARTIKLI", "product", [p](Record& r) {
            r.setText(u"EAN", product(p));
            r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(p));
            r.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
            r.setDecimal(u"CENABREZDDV", platform::Decimal::fromScaled(125, 1));
        });
        if (stockForHalf && p % 2 == 0)
            f.add(u"ZALOGA", "stock", [p](Record& r) {
                r.setInteger(u"ENOTA", bench::kUnit);
                r.setText(u"EAN", product(p));
                r.setDecimal(u"ZALOGA", platform::Decimal(10));
                r.setDecimal(u"VREDNOSTZALOGE", platform::Decimal(80));
            });
    }
}

void buildOrder(DataEnvironment& env, int lines)
{
    bench::NoteFixture f(env, {u"SFVRPROM", u"SFENOTE", u"ARTIKLI", u"ZALOGA", u"DOKUMENT", u"DOKPROME"});
    addKinds(f);
    addProducts(f, lines, true);
    f.add(u"DOKUMENT", "order", [](Record& r) {
        r.setInteger(u"ID", 1);
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", bench::kUnit);
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("L"));
        r.setInteger(u"VRSTAPROMETA", kOrderKind);
        r.setInteger(u"STEVILKADOKUMENTA", 1);
        r.setInteger(u"PARTNER", 7);
        r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        r.setText(u"NACINDODELJEVANJASTEVILK", QStringLiteral("C"));
    });
    for (int p = 1; p <= lines; ++p)
        f.add(u"DOKPROME", "line", [p](Record& l) {
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", bench::kUnit);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("L"));
            l.setInteger(u"VRSTAPROMETA", kOrderKind);
            l.setInteger(u"STEVILKADOKUMENTA", 1);
            l.setInteger(u"POSTAVKADOKUMENTA", p);
            l.setText(u"EAN", product(p - 1));
            l.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(p));
            l.setDecimal(u"KOLICINA", platform::Decimal(p % 7 + 1));
            l.setDecimal(u"NABAVNACENA", platform::Decimal(8));
            l.setDecimal(u"POPUSTIRABATI", platform::Decimal(10));
            l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        });
    f.commit();
}

double orderService(DataEnvironment& env, int lines)
{
    DataContext context(env);
    orders::OrderCall call{{QStringLiteral("V"), bench::kUnit, QStringLiteral("L"), kOrderKind, 1},
                           {QStringLiteral("V"), QStringLiteral("L"), kOrderKind, QStringLiteral("+"), bench::kUnit}};
    orders::ReceiptTransfer choices;
    choices.date = platform::today();
    choices.deliveryDate = platform::today();
    choices.referent = 1;
    choices.deliveryNumber = QStringLiteral("D1");
    const auto start = std::chrono::steady_clock::now();
    const orders::TransferResult r = orders::transferOrderToReceipt(context, call, choices);
    const double s = seconds(std::chrono::steady_clock::now() - start);
    if (!r.ok())
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
    check(r.ok() && r.lines == lines, "order transfer");
    return s;
}

std::int64_t intOf(sqlite3_stmt* s, int column)
{
    return sqlite3_column_int64(s, column);
}

double orderFloor(const QString& folder, const Dictionary& dictionary, int lines)
{
    bench::FloorDatabase db(folder, dictionary, {u"DOKUMENT", u"DOKPROME", u"ZALOGA", u"ARTIKLI"});
    {
        sqlite3_stmt* addOrder = db.prepare(
            "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, "
            "VRSTAPROMETA, STEVILKADOKUMENTA, PARTNER) VALUES (1, 'V', 1, 'L', 41, 1, 7)");
        sqlite3_stmt* addLine = db.prepare(
            "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
            "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NABAVNACENA, "
            "POPUSTIRABATI, BLAGOALISTORITEV) VALUES ('V', 1, 'L', 41, 1, ?1, ?2, ?3, "
            "?4, 8000000, 1000, 'B')");
        sqlite3_stmt* addProduct = db.prepare("INSERT INTO artikli (EAN, NAZIV, VRSTAIZDELKA) VALUES (?1, ?2, 'B')");
        sqlite3_stmt* addStock =
            db.prepare("INSERT INTO zaloga (ENOTA, EAN, ZALOGA, VREDNOSTZALOGE) VALUES (1, ?1, 10000, 8000)");
        db.exec("CREATE INDEX zk ON zaloga (ENOTA, EAN)");
        db.exec("CREATE INDEX ak ON artikli (EAN)");
        db.exec(
            "CREATE INDEX dk ON dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, "
            "POSTAVKADOKUMENTA)");
        db.exec("BEGIN");
        check(sqlite3_step(addOrder) == SQLITE_DONE, "order");
        for (int p = 1; p <= lines; ++p) {
            const QByteArray code = product(p - 1).toUtf8();
            const QByteArray name = QStringLiteral("IZDELEK %1").arg(p).toUtf8();
            sqlite3_bind_int(addLine, 1, p);
            sqlite3_bind_text(addLine, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(addLine, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(addLine, 4, (p % 7 + 1) * 1000);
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
    sqlite3_stmt* readOrder = db.prepare(
        "SELECT rowid, STATUS FROM dokument WHERE VRSTAPRODAJE = 'V' AND ENOTA = 1 AND "
        "OZNAKADOKUMENTA = 'L' AND VRSTAPROMETA = 41 AND STEVILKADOKUMENTA = 1");
    sqlite3_stmt* readLines = db.prepare(
        "SELECT EAN, NAZIV, KOLICINA, NABAVNACENA, POPUSTIRABATI FROM dokprome WHERE "
        "VRSTAPRODAJE = 'V' AND ENOTA = 1 AND OZNAKADOKUMENTA = 'L' AND VRSTAPROMETA = "
        "41 AND STEVILKADOKUMENTA = 1 ORDER BY POSTAVKADOKUMENTA");
    sqlite3_stmt* nextNumber = db.prepare(
        "SELECT coalesce(max(STEVILKADOKUMENTA), 0) + 1 FROM dokument WHERE "
        "VRSTAPRODAJE = 'V' AND ENOTA = 1 AND OZNAKADOKUMENTA = 'N' AND VRSTAPROMETA = 11");
    sqlite3_stmt* addHeader = db.prepare(
        "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
        "STEVILKADOKUMENTA, PARTNER, STEVILKADOBAVNICE) VALUES (2, 'V', 1, 'N', 11, ?1, "
        "7, 'D1')");
    sqlite3_stmt* readProduct = db.prepare("SELECT VRSTAIZDELKA FROM artikli WHERE EAN = ?1");
    sqlite3_stmt* addLine = db.prepare(
        "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
        "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NABAVNACENA, "
        "POPUSTIRABATI, BLAGOALISTORITEV, PROMETNAZALOGO) VALUES ('V', 1, 'N', 11, ?1, "
        "?2, ?3, ?4, ?5, ?6, ?7, 'B', '+')");
    sqlite3_stmt* readStock = db.prepare("SELECT rowid FROM zaloga WHERE ENOTA = 1 AND EAN = ?1");
    sqlite3_stmt* updateStock = db.prepare(
        "UPDATE zaloga SET ZALOGA = ZALOGA + ?2, VREDNOSTZALOGE = VREDNOSTZALOGE + "
        "?3, ZADNJANABCENA = ?4 WHERE rowid = ?1");
    sqlite3_stmt* addStock = db.prepare(
        "INSERT INTO zaloga (ENOTA, EAN, ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA) VALUES "
        "(1, ?1, ?2, ?3, ?4)");
    sqlite3_stmt* markOrder = db.prepare("UPDATE dokument SET STATUS = 'Z' WHERE rowid = ?1");

    const auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN IMMEDIATE");
    check(sqlite3_step(readOrder) == SQLITE_ROW, "read order");
    const sqlite3_int64 orderRow = intOf(readOrder, 0);
    sqlite3_reset(readOrder);
    check(sqlite3_step(nextNumber) == SQLITE_ROW, "number");
    const int number = sqlite3_column_int(nextNumber, 0);
    sqlite3_reset(nextNumber);
    sqlite3_bind_int(addHeader, 1, number);
    check(sqlite3_step(addHeader) == SQLITE_DONE, "header");
    sqlite3_reset(addHeader);
    int position = 0;
    while (sqlite3_step(readLines) == SQLITE_ROW) {
        const std::string ean = reinterpret_cast<const char*>(sqlite3_column_text(readLines, 0));
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(readLines, 1));
        const std::int64_t quantity = intOf(readLines, 2), price = intOf(readLines, 3), discount = intOf(readLines, 4);
        sqlite3_bind_text(readProduct, 1, ean.c_str(), int(ean.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(readProduct) == SQLITE_ROW, "product");
        sqlite3_reset(readProduct);
        sqlite3_bind_int(addLine, 1, number);
        sqlite3_bind_int(addLine, 2, ++position);
        sqlite3_bind_text(addLine, 3, ean.c_str(), int(ean.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(addLine, 4, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(addLine, 5, quantity);
        sqlite3_bind_int64(addLine, 6, price);
        sqlite3_bind_int64(addLine, 7, discount);
        check(sqlite3_step(addLine) == SQLITE_DONE, "receipt line");
        sqlite3_reset(addLine);
        const std::int64_t net = price * (10000 - discount) / 10000;  // 6 places
        const std::int64_t value = quantity * net / 10000000;         // 2 places
        sqlite3_bind_text(readStock, 1, ean.c_str(), int(ean.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(readStock) == SQLITE_ROW;
        const sqlite3_int64 stockRow = found ? intOf(readStock, 0) : 0;
        sqlite3_reset(readStock);
        sqlite3_stmt* s = found ? updateStock : addStock;
        if (found)
            sqlite3_bind_int64(s, 1, stockRow);
        else
            sqlite3_bind_text(s, 1, ean.c_str(), int(ean.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, quantity);
        sqlite3_bind_int64(s, 3, value);
        sqlite3_bind_int64(s, 4, net);
        check(sqlite3_step(s) == SQLITE_DONE, "stock");
        sqlite3_reset(s);
    }
    sqlite3_reset(readLines);
    sqlite3_bind_int64(markOrder, 1, orderRow);
    check(sqlite3_step(markOrder) == SQLITE_DONE, "mark");
    sqlite3_reset(markOrder);
    db.exec("COMMIT");
    check(position == lines, "floor lines");
    return seconds(std::chrono::steady_clock::now() - start);
}

// --- the proposals ---------------------------------------------------------------------------

bool toOrder(int r, int rows, int positive)
{
    return std::int64_t{r} * positive / rows != std::int64_t{r + 1} * positive / rows;
}

void buildProposals(DataEnvironment& env, int rows, int positive)
{
    bench::NoteFixture f(env, {u"SFVRPROM", u"SFENOTE", u"ARTIKLI", u"NAROC", u"SFPARTN"});
    addKinds(f);
    addProducts(f, 1000, false);
    f.add(u"SFPARTN", "partner", [](Record& r) {
        r.setInteger(u"SIFRA", 7);
        r.setText(u"NAZIV", QStringLiteral("DOBAVITELJ"));
        r.setText(u"DDV", QStringLiteral("D"));
    });
    for (int r = 0; r < rows; ++r)
        f.add(u"NAROC", "row", [&](Record& n) {
            n.setText(u"EAN", product(r % 1000));
            n.setText(u"KATALOG", QStringLiteral("KAT-%1").arg(r));
            n.setInteger(u"ENOTA", 1 + r % 2);
            n.setDecimal(u"ZANAROCITI", platform::Decimal(toOrder(r, rows, positive) ? 3 : 0));
        });
    f.commit();
}

double proposalService(DataEnvironment& env, int positive)
{
    DataContext context(env);
    orders::ProposalTransfer c{.enota = 1,
                               .vrstaProdaje = QStringLiteral("V"),
                               .kind = kOrderKind,
                               .referent = 1,
                               .date = platform::today(),
                               .partner = 7,
                               .number = 1};
    const auto start = std::chrono::steady_clock::now();
    const orders::ProposalTransferResult r = orders::transferProposals(context, c);
    const double s = seconds(std::chrono::steady_clock::now() - start);
    if (!r.ok())
        std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
    check(r.ok() && r.lines == positive, "proposal transfer");
    return s;
}

double proposalFloor(const QString& folder, const Dictionary& dictionary, int rows, int positive)
{
    bench::FloorDatabase db(folder, dictionary, {u"NAROC", u"ARTIKLI", u"DOKUMENT", u"DOKPROME"});
    {
        sqlite3_stmt* addRow =
            db.prepare("INSERT INTO naroc (EAN, KATALOG, ENOTA, ZANAROCITI) VALUES (?1, ?2, ?3, ?4)");
        sqlite3_stmt* addProduct =
            db.prepare("INSERT INTO artikli (EAN, NAZIV, VRSTAIZDELKA, CENABREZDDV) VALUES (?1, ?2, 'B', 12500000)");
        db.exec("CREATE INDEX nk ON naroc (EAN, ENOTA)");
        db.exec("CREATE INDEX ak ON artikli (EAN)");
        db.exec("BEGIN");
        for (int p = 0; p < 1000; ++p) {
            const QByteArray code = product(p).toUtf8();
            sqlite3_bind_text(addProduct, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(addProduct, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(addProduct) == SQLITE_DONE, "product");
            sqlite3_reset(addProduct);
        }
        for (int r = 0; r < rows; ++r) {
            const QByteArray code = product(r % 1000).toUtf8();
            const QByteArray cat = QStringLiteral("KAT-%1").arg(r).toUtf8();
            sqlite3_bind_text(addRow, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(addRow, 2, cat.constData(), int(cat.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(addRow, 3, 1 + r % 2);
            sqlite3_bind_int(addRow, 4, toOrder(r, rows, positive) ? 3000 : 0);
            check(sqlite3_step(addRow) == SQLITE_DONE, "row");
            sqlite3_reset(addRow);
        }
        db.exec("COMMIT");
    }
    sqlite3_stmt* exists = db.prepare(
        "SELECT 1 FROM dokument WHERE VRSTAPRODAJE = 'V' AND ENOTA = 1 AND "
        "OZNAKADOKUMENTA = 'L' AND VRSTAPROMETA = 41 AND STEVILKADOKUMENTA = 1");
    sqlite3_stmt* addHeader = db.prepare(
        "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
        "STEVILKADOKUMENTA, PARTNER) VALUES (1, 'V', 1, 'L', 41, 1, 7)");
    sqlite3_stmt* readRows = db.prepare("SELECT EAN, ZANAROCITI FROM naroc ORDER BY EAN, ENOTA");
    sqlite3_stmt* readProduct = db.prepare("SELECT NAZIV, CENABREZDDV, VRSTAIZDELKA FROM artikli WHERE EAN = ?1");
    sqlite3_stmt* addLine = db.prepare(
        "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
        "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NABAVNACENA, "
        "BLAGOALISTORITEV) VALUES ('V', 1, 'L', 41, 1, ?1, ?2, ?3, ?4, ?5, 'B')");
    const auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN IMMEDIATE");
    check(sqlite3_step(exists) == SQLITE_DONE, "free number");
    sqlite3_reset(exists);
    check(sqlite3_step(addHeader) == SQLITE_DONE, "header");
    sqlite3_reset(addHeader);
    int position = 0;
    while (sqlite3_step(readRows) == SQLITE_ROW) {
        const std::int64_t quantity = intOf(readRows, 1);
        if (quantity <= 0)
            continue;
        const std::string ean = reinterpret_cast<const char*>(sqlite3_column_text(readRows, 0));
        sqlite3_bind_text(readProduct, 1, ean.c_str(), int(ean.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(readProduct) == SQLITE_ROW, "product");
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(readProduct, 0));
        const std::int64_t price = intOf(readProduct, 1);
        sqlite3_reset(readProduct);
        sqlite3_bind_int(addLine, 1, ++position);
        sqlite3_bind_text(addLine, 2, ean.c_str(), int(ean.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(addLine, 3, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(addLine, 4, quantity);
        sqlite3_bind_int64(addLine, 5, price);
        check(sqlite3_step(addLine) == SQLITE_DONE, "order line");
        sqlite3_reset(addLine);
    }
    sqlite3_reset(readRows);
    db.exec("COMMIT");
    check(position == positive, "floor rows");
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        shell::globals().Stevilcenje = QStringLiteral("C");
        std::printf("%-28s %10s %12s %12s %8s\n", "work", "size", "service_s", "floor_s", "ratio");
        for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "5000")) {
            bench::ScratchFolders folders(dictionary);
            buildOrder(folders.env, lines);
            const double floor = orderFloor(folders.floor, dictionary, lines);
            const double service = orderService(folders.env, lines);
            check(messages.shown().empty(), "no message");
            std::printf("%-28s %10d %12.3f %12.3f %8.2f\n", "order into a new receipt", lines, service, floor,
                        service / floor);
            std::fflush(stdout);
        }
        for (int rows : bench::sizesFrom("ZV_BENCH_ROWS", "50000")) {
            const int positive = rows * 2 / 5;
            bench::ScratchFolders folders(dictionary);
            buildProposals(folders.env, rows, positive);
            const double floor = proposalFloor(folders.floor, dictionary, rows, positive);
            const double service = proposalService(folders.env, positive);
            check(messages.shown().empty(), "no message");
            std::printf("%-28s %10d %12.3f %12.3f %8.2f\n", "proposals into an order", rows, service, floor,
                        service / floor);
            std::fflush(stdout);
        }
    });
}
