// The terminal import into a delivery note (UvozPodatkovTerminalaIzdaja's run: the file
// read and checked whole, every reading planned against the note and the stock, then
// every line written with its stock posting in one transaction) of a file of 10,000
// readings of different products into an empty note, against its floor: the SQLite C
// API with prepared statements reading the same file and writing, in one transaction,
// the same lines and stock changes (per reading the note's line of the product looked
// for, the product, its VAT code, unit and stock read, the line inserted and the stock
// updated), on tables with the same columns and indexes.
//
// The terminal import into a supplier order (UvozPodatkovTerminalaNarocilo's run) of a
// file of as many readings, nine in ten of different products and the rest repeats of
// the first products answered "2 - dodaj", into an empty order, against the SQLite C API
// reading the same file and writing the same lines in one transaction (per reading the
// order's line of the product looked for; a new one with the product, VAT code, unit and
// stock read for its price, a repeat's quantity added to its line).
//
// First, a file of 10 MB of separators refused by the terminal reader, against reading
// the same file whole (with the peak memory it took). Then a right file of 2.6 million
// short readings just under the reader's limit, read, checked and walked by the terminal
// reader, against a plain reader that splits the same lines into code (Windows-1250
// text) and quantity (the exact decimal) in one pass over the file read whole; with the
// peak memory of each above what the process held before, and the reader's peak over
// the file's size.
//
// Printed: readings, seconds of the service and of the floor, and their ratio, per
// import. Only the ratios compare between runs. ZV_BENCH_READINGS chooses another size;
// ZV_BENCH_REPEAT the paired runs of the 2.6 million readings (5).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "benchsupport.h"
#include "delivery/terminalimport.h"
#include "dictionary/dictionary.h"
#include "notefixture.h"
#include "orders/terminalimport.h"
#include "platform/core/decimal.h"
#include "platform/core/localfile.h"
#include "platform/core/text.h"
#include "platform/data/terminalfile.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"

using namespace platform::data;
using platform::Decimal;

namespace {

using bench::check;
using bench::kDate;
using bench::kKind;
using bench::kUnit;
using bench::product;
using bench::seconds;

// build() and orderServiceRun() share this kind, but the SQL of orderFloorRun() spells it out as
// 41; a change has to reach both.
constexpr int kOrderKind = 41;

// The order's file: products 1 to `products`, then `repeats` readings of products 1 on.
void writeOrderFile(const QString& path, int products, int repeats)
{
    // With 9000 products and 1000 repeats, reading 9001 is product 1 again, with quantity 9001 % 5
    // + 1 = 2. `repeats` must not exceed `products`, or the file would name products that build()
    // did not add.
    QFile f(path);
    check(f.open(QIODevice::WriteOnly), "order terminal file");
    QByteArray content;
    for (int i = 1; i <= products + repeats; ++i) {
        const int p = i <= products ? i : i - products;
        content += "\"" + product(p).toLatin1() + "\";\"" + QByteArray::number(i % 5 + 1) + "\"\r\n";
    }
    f.write(content);
}

// The file: one reading of each product, quantities 1 to 5.
void writeFile(const QString& path, int readings)
{
    // No product comes twice, and both sides depend on it: floorRun() checks that the note has no
    // line of the product yet, and serviceRun() expects as many lines written as there are
    // readings.
    QFile f(path);
    check(f.open(QIODevice::WriteOnly), "terminal file");
    QByteArray content;
    for (int i = 1; i <= readings; ++i)
        content += "\"" + product(i).toLatin1() + "\";\"" + QByteArray::number(i % 5 + 1) + "\"\r\n";
    f.write(content);
}

// The catalogue, stock, VAT code, unit, kind, warehouse and the empty note, through the
// data layer in one transaction.
void build(DataEnvironment& env, int products)
{
    bench::NoteFixture fixture(env,
                               {u"ARTIKLI", u"ZALOGA", u"SFDDV", u"SFEM", u"SFENOTE", u"DOKUMENT", u"DOKPROME"});
    // Code 1 here and unit 1 below are what each product refers to in DAVEK and MERSKAENOTA; the
    // floor looks both up once per new line.
    fixture.add(u"SFDDV", "vat", [](Record& r) {
        r.setInteger(u"SIFRADDV", 1);
        r.setDecimal(u"STOPNJADDV", Decimal(22));
    });
    fixture.add(u"SFEM", "unit", [](Record& r) {
        r.setInteger(u"SIFRAEM", 1);
        r.setText(u"NAZIVEM", QStringLiteral("kos"));
    });
    fixture.addWarehouse();
    fixture.addNote(1, kDate, 7);
    // The empty supplier order the order import writes into.
    fixture.add(u"DOKUMENT", "order", [](Record& r) {
        // The sale type, warehouse, mark, kind and number set here are the key by which
        // orderServiceRun() names the order, so the two must change together.
        r.setInteger(u"ID", 2);
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", kUnit);
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("L"));
        r.setInteger(u"VRSTAPROMETA", kOrderKind);
        r.setInteger(u"STEVILKADOKUMENTA", 1);
        r.setInteger(u"DATUMDOKUMENTA", kDate);
        r.setInteger(u"PARTNER", 7);
        r.setText(u"STATUSPARTNERJA", QStringLiteral("D"));
    });
    for (int i = 1; i <= products; ++i) {
        fixture.add(u"ARTIKLI", "product", [&](Record& p) {
            p.setText(u"EAN", product(i));
            p.setText(u"NAZIV", bench::spreadName(i, products));
            p.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
            p.setInteger(u"DAVEK", 1);
            p.setInteger(u"MERSKAENOTA", 1);
            // The two prices agree with the 22 percent rate above: 15 × 1.22 = 18.3. The floor's
            // tables hold the same pair.
            p.setDecimal(u"CENABREZDDV", Decimal(15));
            p.setDecimal(u"CENAZDDV", Decimal::parse("18.3").value_or(Decimal()));
        });
        // A stock of 1000 worth 5000 gives an average cost of 5. The quantities in the files are
        // at most 5 and a note takes each product once, so the stock always covers the issue.
        fixture.add(u"ZALOGA", "stock", [&](Record& z) {
            z.setInteger(u"ENOTA", kUnit);
            z.setText(u"EAN", product(i));
            z.setDecimal(u"ZALOGA", Decimal(1000));
            z.setDecimal(u"VREDNOSTZALOGE", Decimal(5000));
        });
    }
    // Until this call the fixture's records belong to one open transaction, which spares a commit
    // per product.
    fixture.commit();
}

double serviceRun(DataEnvironment& env, const QString& file, int readings)
{
    DataContext context(env);
    delivery::LineFormCall call;
    // Names the empty note that build() added. The context below repeats its type, mark, kind and
    // warehouse, and the two have to agree.
    call.note = {QStringLiteral("V"), kUnit, QStringLiteral("I"), kKind, 1};
    call.context.vrstaProdaje = QStringLiteral("V");
    call.context.oznakaDokumenta = QStringLiteral("I");
    call.context.vrstaPrometa = kKind;
    call.context.enota = kUnit;
    // The minus marks lines that take goods out of the stock; the floor writes the same sign into
    // its lines.
    call.context.prometNaZalogo = QStringLiteral("-");
    // The clock starts after the call is filled in and stops before the result is checked, so the
    // time is the import's alone, with its reading of the file.
    const auto start = std::chrono::steady_clock::now();
    const delivery::TerminalImportResult r = delivery::importTerminalReadings(context, call, file);
    const double took = seconds(std::chrono::steady_clock::now() - start);
    // An import that stopped early would look fast, so the time counts only when every reading
    // became a line.
    check(r.outcome == delivery::TerminalImportResult::Outcome::Imported && r.written == readings, "import");
    return took;
}

double floorRun(const QString& folder, const Dictionary& dictionary, const QString& file, int readings)
{
    bench::FloorDatabase db(folder, dictionary,
                            {u"DOKUMENT", u"DOKPROME", u"ARTIKLI", u"SFDDV", u"SFEM", u"ZALOGA"});
    {
        db.exec("BEGIN");
        // The floor's tables hold decimals as whole numbers with fixed places: 2200 is 22.00
        // percent. In the same way the prices below have six places (15000000 is 15), the stock
        // three (1000000 is 1000) and its value two (500000 is 5000).
        db.exec("INSERT INTO sfddv (SIFRADDV, STOPNJADDV) VALUES (1, 2200)");
        db.exec("INSERT INTO sfem (SIFRAEM, NAZIVEM) VALUES (1, 'kos')");
        db.exec("INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, "
                "DATUMDOKUMENTA, PARTNER, STATUSPARTNERJA) VALUES (1, 'V', 1, 'I', 31, 1, 80000, 7, 'D')");
        sqlite3_stmt* addProduct = db.prepare("INSERT INTO artikli (EAN, NAZIV, VRSTAIZDELKA, DAVEK, MERSKAENOTA, "
                                              "CENABREZDDV, CENAZDDV) VALUES (?1, ?2, 'B', 1, 1, 15000000, 18300000)");
        sqlite3_stmt* addStock = db.prepare("INSERT INTO zaloga (ENOTA, EAN, ZALOGA, VREDNOSTZALOGE) VALUES "
                                            "(1, ?1, 1000000, 500000)");
        // The same products and names as build() makes, so both sides search tables of the same
        // size. This filling lies before the clock.
        for (int i = 1; i <= readings; ++i) {
            const QByteArray code = product(i).toUtf8();
            const QByteArray name = bench::spreadName(i, readings).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
            // how long the byte array lives.
            sqlite3_bind_text(addProduct, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(addProduct, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(addProduct) == SQLITE_DONE, "product");
            sqlite3_reset(addProduct);
            sqlite3_bind_text(addStock, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(addStock) == SQLITE_DONE, "stock");
            sqlite3_reset(addStock);
        }
        db.exec("COMMIT");
    }
    // Asks whether the note already has a line of the product. In this file the answer is no each
    // time, but the lookup is part of the work being compared.
    sqlite3_stmt* findLine = db.prepare("SELECT POSTAVKADOKUMENTA FROM dokprome WHERE EAN = ?1 AND ENOTA = 1 AND "
                                        "VRSTAPRODAJE = 'V' AND OZNAKADOKUMENTA = 'I' AND VRSTAPROMETA = 31 AND "
                                        "STEVILKADOKUMENTA = 1");
    sqlite3_stmt* readProduct = db.prepare("SELECT NAZIV, CENABREZDDV, CENAZDDV, DAVEK, MERSKAENOTA, VRSTAIZDELKA "
                                           "FROM artikli WHERE EAN = ?1");
    sqlite3_stmt* readVat = db.prepare("SELECT SIFRADDV, STOPNJADDV, STOPNJADDVOBR FROM sfddv WHERE SIFRADDV = ?1");
    sqlite3_stmt* readUnit = db.prepare("SELECT NAZIVEM FROM sfem WHERE SIFRAEM = ?1");
    sqlite3_stmt* readStock = db.prepare("SELECT rowid, ZALOGA, VREDNOSTZALOGE FROM zaloga WHERE ENOTA = 1 AND EAN = ?1");
    sqlite3_stmt* addLine = db.prepare("INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                       "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NAZIVEM, "
                                       "NABAVNACENA, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, STOPNJADDV, "
                                       "DATUMDOKUMENTA, PROMETNAZALOGO, BLAGOALISTORITEV) VALUES ('V', 1, 'I', 31, 1, "
                                       "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 80000, '-', 'B')");
    // The new stock and value are worked out in the loop and written by rowid, which readStock has
    // already fetched, so the update needs no second search by product.
    sqlite3_stmt* updateStock = db.prepare("UPDATE zaloga SET ZALOGA = ?2, VREDNOSTZALOGE = ?3 WHERE rowid = ?1");

    // Preparing the statements stays outside the time; opening, reading and splitting the file are
    // inside, as they are for the import.
    const auto start = std::chrono::steady_clock::now();
    QFile f(file);
    check(f.open(QIODevice::ReadOnly), "read file");
    // The lines end in CR LF, so each piece keeps its CR, and an empty piece follows the last LF;
    // the loop drops both.
    const QList<QByteArray> rows = f.readAll().split('\n');
    // IMMEDIATE takes the write lock at the start instead of at the first insert, so the reads and
    // the writes run under one lock.
    db.exec("BEGIN IMMEDIATE");
    int position = 0;
    for (QByteArray row : rows) {
        if (row.endsWith('\r'))
            row.chop(1);
        if (row.isEmpty())
            continue;
        const QList<QByteArray> fields = row.split(';');
        check(fields.size() == 2, "fields");
        // Drops the first and the last byte without looking at them, since writeFile() quotes
        // every field. A quantity of "3" becomes 3, and times 1000 it is 3.000 in three places.
        const QByteArray code = fields[0].mid(1, fields[0].size() - 2);
        const sqlite3_int64 quantity = fields[1].mid(1, fields[1].size() - 2).toLongLong() * 1000;
        sqlite3_bind_text(findLine, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        // SQLITE_DONE on the first step means that no row was found.
        check(sqlite3_step(findLine) == SQLITE_DONE, "no line");
        sqlite3_reset(findLine);
        sqlite3_bind_text(readProduct, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(readProduct) == SQLITE_ROW, "product");
        // Column 3 is DAVEK and column 4, used for the unit, is MERSKAENOTA. They follow the order
        // of the SELECT above, so a column added there shifts these numbers.
        sqlite3_bind_int(readVat, 1, sqlite3_column_int(readProduct, 3));
        check(sqlite3_step(readVat) == SQLITE_ROW, "vat");
        sqlite3_bind_int(readUnit, 1, sqlite3_column_int(readProduct, 4));
        check(sqlite3_step(readUnit) == SQLITE_ROW, "unit");
        sqlite3_bind_text(readStock, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(readStock) == SQLITE_ROW, "stock");
        const sqlite3_int64 stock = sqlite3_column_int64(readStock, 1);
        const sqlite3_int64 value = sqlite3_column_int64(readStock, 2);
        // Stops the run rather than let the stock go below zero, and also keeps the average below
        // from being taken of an empty stock.
        check(stock >= quantity, "enough stock");
        // 5000.00 is stored as 500000 and 1000.000 as 1000000, so 500000 × 10,000,000 / 1000000 =
        // 5,000,000, which is 5.000000. The multiplication comes first because the whole-number
        // division would otherwise lose the places.
        const sqlite3_int64 average = stock > 0 ? value * 10'000'000 / stock : 0;  // 6 places from 2 and 3
        sqlite3_bind_int(addLine, 1, ++position);
        sqlite3_bind_text(addLine, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        // Passes the value on from the row on which readProduct still stands. Its reset therefore
        // waits until the line is inserted, as do those of the other lookups.
        sqlite3_bind_value(addLine, 3, sqlite3_column_value(readProduct, 0));
        sqlite3_bind_int64(addLine, 4, quantity);
        sqlite3_bind_value(addLine, 5, sqlite3_column_value(readUnit, 0));
        sqlite3_bind_int64(addLine, 6, average);
        sqlite3_bind_value(addLine, 7, sqlite3_column_value(readProduct, 1));
        sqlite3_bind_value(addLine, 8, sqlite3_column_value(readProduct, 2));
        sqlite3_bind_value(addLine, 9, sqlite3_column_value(readVat, 0));
        sqlite3_bind_value(addLine, 10, sqlite3_column_value(readVat, 1));
        check(sqlite3_step(addLine) == SQLITE_DONE, "line");
        sqlite3_reset(addLine);
        sqlite3_bind_int64(updateStock, 1, sqlite3_column_int64(readStock, 0));
        sqlite3_bind_int64(updateStock, 2, stock - quantity);
        // Three places times six make nine, and dividing by 10,000,000 leaves the two of the
        // value: 2000 × 5,000,000 / 10,000,000 = 1000, or 10.00, so 500000 becomes 499000.
        sqlite3_bind_int64(updateStock, 3, value - quantity * average / 10000000);
        check(sqlite3_step(updateStock) == SQLITE_DONE, "stock update");
        sqlite3_reset(updateStock);
        // Now that their columns are used, the lookups are reset for the next product; an open
        // read would also stand in the way of closing the transaction cleanly.
        for (sqlite3_stmt* s : {readProduct, readVat, readUnit, readStock})
            sqlite3_reset(s);
    }
    db.exec("COMMIT");
    // Read after the COMMIT, so the cost of making the lines durable is in the floor's time.
    const double took = seconds(std::chrono::steady_clock::now() - start);
    // `position` counts the lines inserted, so a file that was cut short or split wrongly is
    // noticed here.
    check(position == readings, "readings");
    return took;
}

double orderServiceRun(DataEnvironment& env, const QString& file, int products, int repeats,
                       platform::ScriptedMessageService& messages)
{
    DataContext context(env);
    orders::OrderCall call;
    // The same key as the order added by build(): type V, the warehouse, mark L, kind 41 and
    // number 1.
    call.order = {QStringLiteral("V"), kUnit, QStringLiteral("L"), kOrderKind, 1};
    call.context = {QStringLiteral("V"), QStringLiteral("L"), kOrderKind, QStringLiteral("+"), kUnit};
    // Drops what the note import showed, so that the count after the run covers this import alone.
    messages.clear();
    // The answers are queued before the run because the import asks while it runs, once per
    // repeated reading.
    for (int i = 0; i < repeats; ++i)
        messages.answer(2);  // "2 - dodaj"
    const auto start = std::chrono::steady_clock::now();
    const orders::OrderImportResult r = orders::importOrderReadings(context, call, file);
    const double took = seconds(std::chrono::steady_clock::now() - start);
    // Each product's line once, and once more for each later reading of it.
    check(r.outcome == orders::OrderImportResult::Outcome::Imported && r.written == products + repeats,
          "order import");
    // For 10,000 readings that is 1000 questions and one closing message, 1001 in all. Another
    // number would mean that the repeats were not handled as the ratio assumes.
    check(int(messages.shown().size()) == repeats + 1, "the questions and the closing message");
    // Leaves the service empty for the next size, where main() expects exactly one message after
    // the note import.
    messages.clear();
    return took;
}

double orderFloorRun(const QString& folder, const Dictionary& dictionary, const QString& file, int products)
{
    bench::FloorDatabase db(folder, dictionary, {u"DOKUMENT", u"DOKPROME", u"ARTIKLI", u"SFDDV", u"SFEM", u"ZALOGA"});
    {
        // The same products, VAT code, unit and stock as in floorRun(), with an empty order in
        // place of the note. ZADNJANABCENA is not filled, which decides how the price is found
        // below.
        db.exec("BEGIN");
        db.exec("INSERT INTO sfddv (SIFRADDV, STOPNJADDV) VALUES (1, 2200)");
        db.exec("INSERT INTO sfem (SIFRAEM, NAZIVEM) VALUES (1, 'kos')");
        db.exec(
            "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, "
            "DATUMDOKUMENTA, PARTNER, STATUSPARTNERJA) VALUES (2, 'V', 1, 'L', 41, 1, 80000, 7, 'D')");
        sqlite3_stmt* addProduct = db.prepare(
            "INSERT INTO artikli (EAN, NAZIV, VRSTAIZDELKA, DAVEK, MERSKAENOTA, "
            "CENABREZDDV, CENAZDDV) VALUES (?1, ?2, 'B', 1, 1, 15000000, 18300000)");
        sqlite3_stmt* addStock = db.prepare(
            "INSERT INTO zaloga (ENOTA, EAN, ZALOGA, VREDNOSTZALOGE) VALUES "
            "(1, ?1, 1000000, 500000)");
        for (int i = 1; i <= products; ++i) {
            const QByteArray code = product(i).toUtf8();
            const QByteArray name = bench::spreadName(i, products).toUtf8();
            sqlite3_bind_text(addProduct, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(addProduct, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(addProduct) == SQLITE_DONE, "product");
            sqlite3_reset(addProduct);
            sqlite3_bind_text(addStock, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(addStock) == SQLITE_DONE, "stock");
            sqlite3_reset(addStock);
        }
        db.exec("COMMIT");
    }
    // Also fetches the rowid and the quantity, because here a line may already exist and then has
    // to be added to.
    sqlite3_stmt* findLine = db.prepare(
        "SELECT rowid, KOLICINA FROM dokprome WHERE EAN = ?1 AND ENOTA = 1 AND "
        "VRSTAPRODAJE = 'V' AND OZNAKADOKUMENTA = 'L' AND VRSTAPROMETA = 41 AND "
        "STEVILKADOKUMENTA = 1");
    sqlite3_stmt* readProduct =
        db.prepare("SELECT NAZIV, CENABREZDDV, CENAZDDV, DAVEK, MERSKAENOTA FROM artikli WHERE EAN = ?1");
    sqlite3_stmt* readVat = db.prepare("SELECT SIFRADDV, STOPNJADDV FROM sfddv WHERE SIFRADDV = ?1");
    sqlite3_stmt* readUnit = db.prepare("SELECT NAZIVEM FROM sfem WHERE SIFRAEM = ?1");
    sqlite3_stmt* readStock =
        db.prepare("SELECT ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA FROM zaloga WHERE ENOTA = 1 AND EAN = ?1");
    sqlite3_stmt* addLine = db.prepare(
        "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
        "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NAZIVEM, "
        "NABAVNACENA, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, STOPNJADDV, "
        "DATUMDOKUMENTA, PROMETNAZALOGO, BLAGOALISTORITEV) VALUES ('V', 1, 'L', 41, 1, "
        "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 80000, '0', 'B')");
    // Sets the new quantity instead of adding to the old one; the sum is made in the loop from the
    // quantity findLine returned.
    sqlite3_stmt* addQuantity = db.prepare("UPDATE dokprome SET KOLICINA = ?2 WHERE rowid = ?1");

    const auto start = std::chrono::steady_clock::now();
    QFile f(file);
    check(f.open(QIODevice::ReadOnly), "read order file");
    const QList<QByteArray> rows = f.readAll().split('\n');
    db.exec("BEGIN IMMEDIATE");
    int position = 0;
    for (QByteArray row : rows) {
        if (row.endsWith('\r'))
            row.chop(1);
        if (row.isEmpty())
            continue;
        const QList<QByteArray> fields = row.split(';');
        check(fields.size() == 2, "fields");
        const QByteArray code = fields[0].mid(1, fields[0].size() - 2);
        const sqlite3_int64 quantity = fields[1].mid(1, fields[1].size() - 2).toLongLong() * 1000;
        sqlite3_bind_text(findLine, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        // A repeat: product 1 stands in the order with 2000, and its second reading of 2, with
        // 9000 products, makes it 4000. The sum is bound before findLine is reset, since its
        // columns are valid only while it stands on the row.
        if (sqlite3_step(findLine) == SQLITE_ROW) {
            sqlite3_bind_int64(addQuantity, 1, sqlite3_column_int64(findLine, 0));
            sqlite3_bind_int64(addQuantity, 2, sqlite3_column_int64(findLine, 1) + quantity);
            check(sqlite3_step(addQuantity) == SQLITE_DONE, "repeat");
            sqlite3_reset(addQuantity);
            sqlite3_reset(findLine);
            // Leaves out the product, VAT, unit and stock lookups, and `position` as well, so the
            // count at the end is that of the products and not of the readings.
            continue;
        }
        // No row was found, so the product is new to the order and gets a line of its own.
        sqlite3_reset(findLine);
        sqlite3_bind_text(readProduct, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(readProduct) == SQLITE_ROW, "product");
        sqlite3_bind_int(readVat, 1, sqlite3_column_int(readProduct, 3));
        check(sqlite3_step(readVat) == SQLITE_ROW, "vat");
        sqlite3_bind_int(readUnit, 1, sqlite3_column_int(readProduct, 4));
        check(sqlite3_step(readUnit) == SQLITE_ROW, "unit");
        sqlite3_bind_text(readStock, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(readStock) == SQLITE_ROW, "stock");
        const sqlite3_int64 stock = sqlite3_column_int64(readStock, 0);
        const sqlite3_int64 value = sqlite3_column_int64(readStock, 1);
        const sqlite3_int64 last = sqlite3_column_int64(readStock, 2);
        // The last purchase price comes first. The NULL in this data reads as 0, so the average is
        // taken: 500000 × 10,000,000 / 1000000 = 5,000,000, or 5.000000. Without stock or value
        // the price is 0, which also avoids a division by zero.
        const sqlite3_int64 price = last != 0 ? last : (stock > 0 && value > 0 ? value * 10'000'000 / stock : 0);
        sqlite3_bind_int(addLine, 1, ++position);
        sqlite3_bind_text(addLine, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_value(addLine, 3, sqlite3_column_value(readProduct, 0));
        sqlite3_bind_int64(addLine, 4, quantity);
        sqlite3_bind_value(addLine, 5, sqlite3_column_value(readUnit, 0));
        sqlite3_bind_int64(addLine, 6, price);
        sqlite3_bind_value(addLine, 7, sqlite3_column_value(readProduct, 1));
        sqlite3_bind_value(addLine, 8, sqlite3_column_value(readProduct, 2));
        sqlite3_bind_value(addLine, 9, sqlite3_column_value(readVat, 0));
        sqlite3_bind_value(addLine, 10, sqlite3_column_value(readVat, 1));
        check(sqlite3_step(addLine) == SQLITE_DONE, "line");
        sqlite3_reset(addLine);
        // An order changes no stock, so no update stands before these resets; the lookups are
        // released after the insert has used their columns.
        for (sqlite3_stmt* s : {readProduct, readVat, readUnit, readStock})
            sqlite3_reset(s);
    }
    db.exec("COMMIT");
    const double took = seconds(std::chrono::steady_clock::now() - start);
    // Equal to the products and not to the readings, because the repeats were added to existing
    // lines.
    check(position == products, "order lines");
    return took;
}

// The highest resident memory of the process since its start. It never falls, so the difference of
// two calls shows just what went above every earlier peak, and 0 when nothing did.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;  // KiB on Linux
}

// A file of the terminal reader's largest size holding nothing but separators, refused
// by the reader (readTerminalFile), against its floor: the same file read whole and its
// lines counted. Printed with the growth of the process's peak memory over the file's
// size (run first, so that the peak is this run's).
void refusedFileRun(const QString& folder)
{
    const QString file = folder + QStringLiteral("/separators.txt");
    {
        // The block closes the file, so its contents are written out before the reader opens it by
        // name.
        QFile f(file);
        check(f.open(QIODevice::WriteOnly), "separators file");
        check(f.write(QByteArray(qsizetype(platform::data::kTerminalFileLimit), ';')) ==
                  platform::data::kTerminalFileLimit,
              "separators written");
    }
    const double peakBefore = peakRssMiB();
    auto start = std::chrono::steady_clock::now();
    const platform::data::TerminalFileContent content = platform::data::readTerminalFile(file);
    const double service = seconds(std::chrono::steady_clock::now() - start);
    // One fault for the whole file and no readings: the reader must not report each separator by
    // itself or hand over part of the content.
    check(content.faultCount == 1 && content.readings.empty(), "the separators refused");
    // Taken before the floor reads the file, so that the floor's own buffer does not enter the
    // reader's figure.
    const double peakGrowth = peakRssMiB() - peakBefore;
    start = std::chrono::steady_clock::now();
    const platform::LocalFileRead read = platform::readRegularFile(file, platform::data::kTerminalFileLimit);
    // Counting the line ends is part of the floor, so this check stands inside its time, unlike
    // the one for the reader.
    check(read.ok() && read.bytes.count('\n') == 0, "floor read");
    const double floor = seconds(std::chrono::steady_clock::now() - start);
    std::printf("%-9s %12.3f %12.3f %8.2f  10 MB of separators refused, peak memory +%.1f MiB\n", "1 line", service,
                floor, service / floor, peakGrowth);
    // Output to a pipe or a file is buffered; flushing shows each result before the next long run
    // begins.
    std::fflush(stdout);
}

// Runs `work` and gives its seconds and the peak resident memory it added, in MiB.
template <typename Work>
std::pair<double, double> timedWithPeak(Work work)
{
    ::malloc_trim(0);  // what earlier runs freed goes back to the system
    // Reset after the trim and before the work; otherwise the high-water mark could still be that
    // of an earlier, larger run.
    bench::resetPeak();
    const long before = bench::statusKiB("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    work();
    const double took = seconds(std::chrono::steady_clock::now() - start);
    // The peak stays readable after the work has freed its memory. From 50,000 KiB before to a
    // mark of 80,720 KiB, the growth is 30 MiB.
    return {took, double(bench::statusKiB("VmHWM") - before) / 1024};
}

// A field without the quotes around it.
QByteArrayView unquoted(QByteArrayView field)
{
    // A lone quote is shorter than two bytes and comes back as it is, as does a field quoted on
    // one side. The result is a view into the caller's bytes and must not outlive them.
    return field.size() >= 2 && field.front() == '"' && field.back() == '"' ? field.sliced(1, field.size() - 2) : field;
}

// 2.6 million readings of one letter and one digit ("A;1"), LF-ended: 10,400,000 bytes.
void manyLinesRun(const QString& folder)
{
    constexpr int kLines = 2'600'000;
    const QString file = folder + QStringLiteral("/many.txt");
    {
        QByteArray content;
        // Four bytes a line, reserved at once so that the array does not grow by copying.
        content.reserve(qsizetype(kLines) * 4);
        for (int i = 0; i < kLines; ++i) {
            content += char('A' + i % 26);
            content += ';';
            content += char('1' + i % 9);
            content += '\n';
        }
        // The reader has to accept this file, so a lower limit or longer lines are caught here and
        // not as a refused import.
        check(content.size() <= platform::data::kTerminalFileLimit, "under the limit");
        QFile f(file);
        check(f.open(QIODevice::WriteOnly) && f.write(content) == content.size(), "many lines written");
    }
    // Kept outside the two lambdas so that the results can be compared after the timing. Each run
    // sets its own back to zero, or repeated runs would add up.
    std::size_t serviceCount = 0, floorCount = 0;
    Decimal serviceTotal, floorTotal;
    qsizetype serviceCodes = 0, floorCodes = 0;
    const auto service = [&] {
        serviceCount = 0;
        serviceTotal = Decimal();
        serviceCodes = 0;
        const platform::data::TerminalFileContent content = platform::data::readTerminalFile(file);
        check(content.ok(), "the readings taken");
        // Walks every reading, so the cost of going through the result is in the time, and gathers
        // the sums that the floor must match.
        for (const platform::data::TerminalReading& r : content.readings) {
            ++serviceCount;
            serviceTotal += r.quantity;
            serviceCodes += r.code.size();
        }
    };
    const auto floor = [&] {
        floorCount = 0;
        floorTotal = Decimal();
        floorCodes = 0;
        QFile f(file);
        check(f.open(QIODevice::ReadOnly), "floor open");
        // The whole file stays in memory until the lambda ends; the lines and fields below are
        // views into it, not copies.
        const QByteArray bytes = f.readAll();
        for (qsizetype start = 0; start < bytes.size();) {
            qsizetype end = bytes.indexOf('\n', start);
            // A last line without a line end runs to the end of the file.
            if (end < 0)
                end = bytes.size();
            QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
            // Moved on before the checks below, so that skipping an empty line cannot leave the
            // loop on the same place.
            start = end + 1;
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            const qsizetype separator = line.indexOf(';');
            check(separator >= 0, "floor fields");
            // For "A;1" the separator is at 1: the first byte is the code, and what follows
            // position 1 is the quantity.
            const QByteArrayView code = unquoted(line.first(separator));
            const QByteArrayView quantity = unquoted(line.sliced(separator + 1));
            // Decoded to text as a reader of codes has to do, so the lengths summed here are in
            // the same units as the service's.
            const QString text = platform::fromCp1250(code.data(), code.size());
            const auto number = Decimal::parse(std::string_view(quantity.data(), std::size_t(quantity.size())));
            check(number.has_value(), "floor quantity");
            ++floorCount;
            floorTotal += *number;
            floorCodes += text.size();
        }
    };
    // Paired runs (ZV_BENCH_REPEAT, else 5): the median times, the highest peaks.
    std::vector<double> serviceTimes, floorTimes;
    double servicePeak = 0, floorPeak = 0;
    // The floor and the service alternate within each pair, so a slow spell of the machine is less
    // likely to fall on one of them alone.
    for (int run = bench::repeatsFrom(5); run > 0; --run) {
        const auto [ft, fp] = timedWithPeak(floor);
        const auto [st, sp] = timedWithPeak(service);
        floorTimes.push_back(ft);
        serviceTimes.push_back(st);
        floorPeak = std::max(floorPeak, fp);
        servicePeak = std::max(servicePeak, sp);
    }
    const double serviceTime = bench::median(serviceTimes), floorTime = bench::median(floorTimes);
    // The number of readings, the exact total and the length of the codes must agree, or the two
    // sides did not do the same work. The values are those of the last pair.
    check(serviceCount == std::size_t(kLines) && floorCount == serviceCount && serviceTotal == floorTotal &&
              serviceCodes == floorCodes,
          "the same readings");
    // 10,400,000 bytes are about 9.9 MiB, the unit in which the peaks are given too.
    const double fileMiB = double(QFileInfo(file).size()) / (1024 * 1024);
    std::printf(
        "%-9d %12.3f %12.3f %8.2f  right lines of %.1f MiB read, peak memory +%.1f MiB (%.2f times the "
        "file), floor +%.1f MiB\n",
        kLines, serviceTime, floorTime, serviceTime / floorTime, fileMiB, servicePeak, servicePeak / fileMiB,
        floorPeak);
    std::fflush(stdout);
    QFile::remove(file);
}

}  // namespace

// Runs the two reader measurements first, then for each size the note import and the order import,
// each floor before its service.
int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        std::printf("%-9s %12s %12s %8s\n", "readings", "service_s", "floor_s", "ratio");
        {
            bench::ScratchFolders folders(dictionary);
            // The name "x" serves just to find the directory of the scratch files. This run goes
            // first because its memory figure rests on a peak that cannot be reset by
            // peakRssMiB().
            refusedFileRun(QFileInfo(folders.path(QStringLiteral("x"))).absolutePath());
            manyLinesRun(QFileInfo(folders.path(QStringLiteral("x"))).absolutePath());
        }
        for (int readings : bench::sizesFrom("ZV_BENCH_READINGS", "10000")) {
            // New folders for each size, so no lines or lowered stock remain from the size before.
            bench::ScratchFolders folders(dictionary);
            const QString file = folders.path(QStringLiteral("INVASCII.txt"));
            writeFile(file, readings);
            build(folders.env, readings);
            // The floor writes into its own database beside the service's folder, so the service
            // still meets an empty note and the full stock.
            const double floor = floorRun(folders.floor, dictionary, file, readings);
            const double service = serviceRun(folders.env, file, readings);
            // The closing message is the import's only one.
            check(messages.shown().size() == 1, "one message");
            std::printf("%-9d %12.3f %12.3f %8.2f  note\n", readings, service, floor, service / floor);
            std::fflush(stdout);

            // Folders of their own again: the order import needs the stock untouched by the note
            // and a catalogue of fewer products.
            bench::ScratchFolders orderFolders(dictionary);
            const QString orderFile = orderFolders.path(QStringLiteral("INVASCII.txt"));
            // 10,000 readings give 1000 repeats and 9000 products. Below ten readings there are no
            // repeats, and the import then shows its closing message alone.
            const int repeats = readings / 10;
            const int products = readings - repeats;
            writeOrderFile(orderFile, products, repeats);
            build(orderFolders.env, products);
            const double orderFloor = orderFloorRun(orderFolders.floor, dictionary, orderFile, products);
            const double orderService = orderServiceRun(orderFolders.env, orderFile, products, repeats, messages);
            std::printf("%-9d %12.3f %12.3f %8.2f  order\n", readings, orderService, orderFloor,
                        orderService / orderFloor);
            std::fflush(stdout);
        }
    });
}
