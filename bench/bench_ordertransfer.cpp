// An order's transfer into a new goods receipt (ProcesPrenosvPrevzem: the order read
// again, the receipt numbered, one receipt line per order line with its stock, the order
// marked; one transaction) and the ordering proposals' transfer into one order
// (PrenosNarocila: the number checked, the header, one line per row to order; one
// transaction), each against its floor: the SQLite C API with prepared statements doing
// the same reads and writes in one transaction on the store's own tables, made from the
// service's database before the service runs: the same columns (row version, sort keys
// of the Slovenian key parts), the same indexes, the same rows, read and written through
// the sort keys as the store's. The order's floor reads the receipt kind, the warehouse,
// the order and its lines, takes the receipt's record id and number, and for each line
// reads its product, takes its number, writes it and reads and changes (or adds) its
// stock record; then reads the order again and marks it. The proposals' floor reads the
// order kind, checks the number, reads the partner, takes the record id and number,
// reads the proposals in their key's order and for each one to order reads its product
// and VAT rate, takes its number and writes it. Each written row has its version and
// sort keys; the rows written are the service's.
//
// The order has 5,000 lines, half of their products with a stock record (the tables the
// stock posting opens made beforehand, as a data folder in use has them); the proposals
// are 50,000 rows, 20,000 of them to order. ZV_BENCH_LINES and ZV_BENCH_ROWS choose other
// sizes, ZV_BENCH_REPEAT the runs (1), each on folders of its own. Printed: the runs, the
// service's seconds and the floor's (medians of the runs) and the middle one of the runs'
// own ratios; only the ratio compares between runs.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "benchsupport.h"
#include "notefixture.h"
#include "orders/proposaltransfer.h"
#include "orders/receipttransfer.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "shell/globals.h"
#include "stock/stockposting.h"
#include "storefloor.h"

using namespace platform::data;

namespace {

using bench::bindKey;
using bench::check;
using bench::product;
using bench::seconds;
using bench::sortKey;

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
    // The tables of the files the stock posting opens (the relations of the documents and
    // their lines) are made, as a data folder in use has them.
    DataContext context(env);
    stock::KnjizenjeZaloge posting(context);
    check(posting.open(), "posting files");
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

// --- the floors ----------------------------------------------------------------------------

void bindText(sqlite3_stmt* s, int at, const QByteArray& text)
{
    sqlite3_bind_text(s, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

QByteArray textOf(sqlite3_stmt* s, int column)
{
    return {reinterpret_cast<const char*>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column)};
}

std::int64_t intOf(sqlite3_stmt* s, int column)
{
    return sqlite3_column_int64(s, column);
}

void step(sqlite3_stmt* s, int expected, const char* what)
{
    check(sqlite3_step(s) == expected, what);
    sqlite3_reset(s);
}

// A stored decimal of `from` places held to `to` (fewer), half away from zero.
std::int64_t rounded(std::int64_t value, int from, int to)
{
    std::int64_t unit = 1;
    for (int i = to; i < from; ++i)
        unit *= 10;
    return (value >= 0 ? value + unit / 2 : value - unit / 2) / unit;
}

// The base of a floor: its database with the service's tables, the writes' row versions,
// the reads and writes both floors make of the documents.
class StoreFloor {
public:
    StoreFloor(const QString& folder, const QString& serviceFolder, const Dictionary& dictionary,
               std::initializer_list<const char*> tables)
        : db_(folder, dictionary, {})
    {
        bench::copyServiceTables(db_, serviceFolder, {tables.begin(), tables.size()});
        lastId_ = prepare("SELECT coalesce(max(ID), 0) FROM dokument");
    }

protected:
    std::int64_t nextVersion() { return (std::int64_t{1} << 32) | ++writes_; }
    sqlite3_stmt* prepare(const std::string& sql) { return db_.prepare(sql.c_str()); }
    // The statement reading the stock sign of a kind of the wholesale documents.
    sqlite3_stmt* prepareKind(int kind)
    {
        return prepare(
            "SELECT PROMETNAZALOGO FROM sfvrprom WHERE \"zv_sortnc_VRSTAPRODAJE\" = ?1 AND "
            "\"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND VRSTAPROMETA = " +
            std::to_string(kind));
    }

    // The sales type and the mark of a document by their sort keys, its first two parameters.
    void bindDocument(sqlite3_stmt* s, const QByteArray& mark)
    {
        bindKey(s, 1, wholesale_);
        bindKey(s, 2, mark);
    }
    // The record id after the documents' last.
    std::int64_t nextId()
    {
        check(sqlite3_step(lastId_) == SQLITE_ROW, "last id");
        const std::int64_t id = intOf(lastId_, 0) + 1;
        sqlite3_reset(lastId_);
        return id;
    }
    // The number after the one a statement reads (its last number), 1 when it reads none.
    static std::int64_t nextAfter(sqlite3_stmt* s)
    {
        const std::int64_t next = sqlite3_step(s) == SQLITE_ROW ? intOf(s, 0) + 1 : 1;
        sqlite3_reset(s);
        return next;
    }
    // A new header written: the parameters from `at` on bound (the partner's status, the
    // year, the clock, the sort keys of the sales type, the mark and the year), the others
    // bound before.
    void writeHeader(sqlite3_stmt* s, int at, const QByteArray& status, int clock, const QByteArray& mark)
    {
        bindText(s, at, status);
        bindText(s, at + 1, year_);
        sqlite3_bind_int(s, at + 2, clock);
        bindKey(s, at + 3, wholesale_);
        bindKey(s, at + 4, mark);
        bindKey(s, at + 5, yearKey_);
        step(s, SQLITE_DONE, "header");
    }
    // A new line written: the parameters from `at` on bound (the sort keys of the sales
    // type, the mark, the empty work-order year and the product's code), the others bound
    // before.
    void writeLine(sqlite3_stmt* s, int at, const QByteArray& mark, const QByteArray& eanKey, const char* what)
    {
        bindKey(s, at, wholesale_);
        bindKey(s, at + 1, mark);
        bindKey(s, at + 2, blank_);
        bindKey(s, at + 3, eanKey);
        step(s, SQLITE_DONE, what);
    }

    bench::FloorDatabase db_;
    const QByteArray wholesale_ = sortKey(QStringLiteral("V"));
    const QByteArray blank_ = sortKey(QString());
    const QByteArray orderMark_ = sortKey(QStringLiteral("L"));
    const QByteArray year_ = QByteArray::number(platform::yearOf(platform::today()));
    const QByteArray yearKey_ = sortKey(QString::fromLatin1(year_));

private:
    std::int64_t writes_ = 0;
    sqlite3_stmt* lastId_ = nullptr;
};

// A floor's transfer dated today, timed from its start (the time of day read within) to
// its end; the rows it wrote checked against `expected`.
template <typename Floor>
double timedTransfer(Floor& floor, int expected, const char* what)
{
    const int date = platform::today();
    const auto start = std::chrono::steady_clock::now();
    const int written = floor.transfer(date, platform::clockNow());
    const double s = seconds(std::chrono::steady_clock::now() - start);
    check(written == expected, what);
    return s;
}

// The identity of a document of the warehouse: sales type and mark by their sort keys.
constexpr const char* kDocumentKey = "\"zv_sortnc_VRSTAPRODAJE\" = ?1 AND ENOTA = 1 AND \"zv_sortnc_OZNAKADOKUMENTA\" = ?2 "
                                     "AND VRSTAPROMETA = ?3";

// The order's transfer through the statements of the store's tables, prepared before
// the clock starts: the receipt kind and the warehouse's closed date read; the order
// read (open), its lines read; the receipt numbered (record id and number) and written;
// for each line its product read, its number taken, its document checked as the stock
// posting checks it (the receipt read with the first line, the warehouse's closed date
// with each), the line written with its version and sort keys, its stock record read
// and changed or added; the order read again and marked.
class OrderFloor : public StoreFloor {
public:
    using StoreFloor::StoreFloor;

    int transfer(int date, int clock)
    {
        db_.exec("BEGIN IMMEDIATE");
        bindDocument(readKind_, receiptMark_);
        check(sqlite3_step(readKind_) == SQLITE_ROW && textOf(readKind_, 0) == "+", "receipt kind");
        sqlite3_reset(readKind_);
        check(sqlite3_step(readWarehouse_) == SQLITE_ROW && intOf(readWarehouse_, 0) < date, "warehouse");
        sqlite3_reset(readWarehouse_);

        // The order, still open; its lines.
        bindOrder(readOrder_);
        check(sqlite3_step(readOrder_) == SQLITE_ROW && textOf(readOrder_, 1).trimmed().isEmpty(), "read order");
        const std::int64_t partner = intOf(readOrder_, 2);
        const QByteArray status = textOf(readOrder_, 3);
        sqlite3_reset(readOrder_);

        // The receipt under the next record id and number.
        const std::int64_t id = nextId();
        bindReceipt(lastNumber_);
        const std::int64_t number = nextAfter(lastNumber_);
        sqlite3_bind_int64(addHeader_, 1, nextVersion());
        sqlite3_bind_int64(addHeader_, 2, id);
        sqlite3_bind_int64(addHeader_, 3, number);
        sqlite3_bind_int(addHeader_, 4, date);
        sqlite3_bind_int64(addHeader_, 5, partner);
        writeHeader(addHeader_, 6, status, clock, receiptMark_);

        // Each line: its product, its number, the line, its stock.
        bindOrder(readLines_);
        bindReceipt(lastLine_);
        sqlite3_bind_int64(lastLine_, 4, number);
        int written = 0;
        while (sqlite3_step(readLines_) == SQLITE_ROW) {
            const QByteArray ean = textOf(readLines_, 0);
            const QByteArray eanKey = sortKey(QString::fromUtf8(ean));
            bindKey(readProduct_, 1, eanKey);
            const bool product = sqlite3_step(readProduct_) == SQLITE_ROW;
            const bool goods = product && textOf(readProduct_, 0) == "B";
            sqlite3_reset(readProduct_);
            const std::int64_t line = nextAfter(lastLine_);
            // What the posting checks of the line's document: not invoiced (the receipt read
            // with the first line), not dated within its warehouse's closed period (the
            // warehouse read for each line).
            if (written == 0) {
                bindReceipt(readReceipt_);
                sqlite3_bind_int64(readReceipt_, 4, number);
                check(sqlite3_step(readReceipt_) == SQLITE_ROW && intOf(readReceipt_, 0) != 1, "receipt");
                sqlite3_reset(readReceipt_);
            }
            check(sqlite3_step(readWarehouse_) == SQLITE_ROW && intOf(readWarehouse_, 0) < date, "warehouse");
            sqlite3_reset(readWarehouse_);
            const std::int64_t quantity = intOf(readLines_, 2), price = intOf(readLines_, 8),
                               discount = intOf(readLines_, 9);
            sqlite3_bind_int64(addLine_, 1, nextVersion());
            sqlite3_bind_int64(addLine_, 2, number);
            sqlite3_bind_int64(addLine_, 3, line);
            for (int c = 0; c < 10; ++c)  // EAN .. POPUSTIRABATI, as read
                sqlite3_bind_value(addLine_, c + 4, sqlite3_column_value(readLines_, c));
            sqlite3_bind_int(addLine_, 14, date);
            sqlite3_bind_text(addLine_, 15, goods || !product ? "B" : "S", 1, SQLITE_STATIC);
            sqlite3_bind_int(addLine_, 16, clock);
            writeLine(addLine_, 17, receiptMark_, eanKey, "receipt line");
            ++written;
            if (!goods)
                continue;
            // The net purchase price to 4 places (stored with 6), the value it adds to 2.
            const std::int64_t net = rounded(price * (10000 - discount), 10, 4) * 100;
            const std::int64_t value = rounded(quantity * net, 9, 2);
            bindKey(readStock_, 1, eanKey);
            if (sqlite3_step(readStock_) == SQLITE_ROW) {
                const std::int64_t row = intOf(readStock_, 0), version = intOf(readStock_, 1);
                const std::int64_t stock = intOf(readStock_, 2) + quantity;
                const std::int64_t worth = stock == 0 ? 0 : intOf(readStock_, 3) + value;
                sqlite3_reset(readStock_);
                sqlite3_bind_int64(updateStock_, 1, nextVersion());
                sqlite3_bind_int64(updateStock_, 2, stock);
                sqlite3_bind_int64(updateStock_, 3, worth);
                sqlite3_bind_int64(updateStock_, 4, net);
                sqlite3_bind_int64(updateStock_, 5, row);
                sqlite3_bind_int64(updateStock_, 6, version);
                check(sqlite3_step(updateStock_) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(updateStock_)) == 1,
                      "stock");
                sqlite3_reset(updateStock_);
            } else {
                sqlite3_reset(readStock_);
                sqlite3_bind_int64(addStock_, 1, nextVersion());
                bindText(addStock_, 2, ean);
                sqlite3_bind_int64(addStock_, 3, quantity);
                sqlite3_bind_int64(addStock_, 4, quantity == 0 ? 0 : value);
                sqlite3_bind_int64(addStock_, 5, net);
                bindKey(addStock_, 6, eanKey);
                bindKey(addStock_, 7, blank_);
                step(addStock_, SQLITE_DONE, "new stock");
            }
        }
        sqlite3_reset(readLines_);

        // The order, read again in this transaction, marked.
        bindOrder(readOrder_);
        check(sqlite3_step(readOrder_) == SQLITE_ROW, "order again");
        const std::int64_t orderRow = intOf(readOrder_, 0);
        sqlite3_reset(readOrder_);
        sqlite3_bind_int64(markOrder_, 1, nextVersion());
        sqlite3_bind_int64(markOrder_, 2, orderRow);
        check(sqlite3_step(markOrder_) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(markOrder_)) == 1, "mark");
        sqlite3_reset(markOrder_);
        db_.exec("COMMIT");
        return written;
    }

private:
    void bindOrder(sqlite3_stmt* s)
    {
        bindDocument(s, orderMark_);
        sqlite3_bind_int(s, 3, kOrderKind);
    }
    void bindReceipt(sqlite3_stmt* s)
    {
        bindDocument(s, receiptMark_);
        sqlite3_bind_int(s, 3, kReceiptKind);
    }

    const QByteArray receiptMark_ = sortKey(QStringLiteral("N"));
    const std::string documentKey_ = kDocumentKey;
    sqlite3_stmt* readKind_ = prepareKind(kReceiptKind);
    sqlite3_stmt* readWarehouse_ = prepare("SELECT PROMETZAKLJUCENDODATUMA FROM sfenote WHERE ENOTA = 1");
    sqlite3_stmt* readOrder_ = prepare("SELECT zv_row, STATUS, PARTNER, STATUSPARTNERJA FROM dokument WHERE " +
                                       documentKey_ + " AND STEVILKADOKUMENTA = 1");
    sqlite3_stmt* readLines_ = prepare("SELECT EAN, NAZIV, KOLICINA, NAZIVEM, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, "
                                       "SIFRADDV, STOPNJADDV, NABAVNACENA, POPUSTIRABATI FROM dokprome WHERE " +
                                       documentKey_ + " AND STEVILKADOKUMENTA = 1 ORDER BY POSTAVKADOKUMENTA");
    sqlite3_stmt* lastNumber_ = prepare("SELECT STEVILKADOKUMENTA FROM dokument WHERE " + documentKey_ +
                                        " ORDER BY STEVILKADOKUMENTA DESC LIMIT 1");
    sqlite3_stmt* addHeader_ = prepare(
        "INSERT INTO dokument (zv_version, ID, VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, ENOTA, "
        "DATUMDOKUMENTA, REFERENT, NACINDODELJEVANJASTEVILK, PARTNER, STATUSPARTNERJA, STEVILKADOBAVNICE, "
        "DATUMDOBAVNICE, LETONALOGA, URAZAPISA, \"zv_sortnc_VRSTAPRODAJE\", \"zv_sortnc_OZNAKADOKUMENTA\", "
        "\"zv_sortnc_LETONALOGA\") VALUES (?1, ?2, 'V', 'N', 11, ?3, 1, ?4, 1, 'C', ?5, ?6, 'D1', ?4, ?7, ?8, ?9, "
        "?10, ?11)");
    sqlite3_stmt* readProduct_ = prepare("SELECT VRSTAIZDELKA FROM artikli WHERE \"zv_sortnc_EAN\" = ?1");
    sqlite3_stmt* readReceipt_ = prepare("SELECT PRENOSNARACUN, DATUMDOKUMENTA FROM dokument WHERE " + documentKey_ +
                                         " AND STEVILKADOKUMENTA = ?4");
    sqlite3_stmt* lastLine_ = prepare("SELECT POSTAVKADOKUMENTA FROM dokprome WHERE " + documentKey_ +
                                      " AND STEVILKADOKUMENTA = ?4 ORDER BY POSTAVKADOKUMENTA DESC LIMIT 1");
    sqlite3_stmt* addLine_ = prepare(
        "INSERT INTO dokprome (zv_version, VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, ENOTA, "
        "POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NAZIVEM, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, "
        "STOPNJADDV, NABAVNACENA, POPUSTIRABATI, DATUMDOKUMENTA, PROMETNAZALOGO, BLAGOALISTORITEV, URAZAPISA, "
        "NACINKNJIZENJA, \"zv_sortnc_VRSTAPRODAJE\", \"zv_sortnc_OZNAKADOKUMENTA\", "
        "\"zv_sortnc_LETODELOVNEGANALOGA\", \"zv_sortnc_EAN\") VALUES (?1, 'V', 'N', 11, ?2, 1, ?3, ?4, ?5, ?6, ?7, "
        "?8, ?9, ?10, ?11, ?12, ?13, ?14, '+', ?15, ?16, 6, ?17, ?18, ?19, ?20)");
    sqlite3_stmt* readStock_ = prepare(
        "SELECT zv_row, zv_version, ZALOGA, VREDNOSTZALOGE FROM zaloga WHERE ENOTA = 1 AND \"zv_sortnc_EAN\" = ?1");
    sqlite3_stmt* updateStock_ = prepare("UPDATE zaloga SET zv_version = ?1, ZALOGA = ?2, VREDNOSTZALOGE = ?3, "
                                         "ZADNJANABCENA = ?4 WHERE zv_row = ?5 AND zv_version = ?6");
    sqlite3_stmt* addStock_ = prepare("INSERT INTO zaloga (zv_version, EAN, ENOTA, ZALOGA, VREDNOSTZALOGE, "
                                      "ZADNJANABCENA, \"zv_sortnc_EAN\", \"zv_sortnc_KATALOG\") VALUES (?1, ?2, 1, ?3, "
                                      "?4, ?5, ?6, ?7)");
    sqlite3_stmt* markOrder_ = prepare("UPDATE dokument SET zv_version = ?1, STATUS = 'Z' WHERE zv_row = ?2");
};

double orderFloor(const QString& folder, const QString& serviceFolder, const Dictionary& dictionary, int lines)
{
    OrderFloor floor(folder, serviceFolder, dictionary, {"dokument", "dokprome", "zaloga", "artikli", "sfenote", "sfvrprom"});
    return timedTransfer(floor, lines, "floor lines");
}

// --- the proposals ---------------------------------------------------------------------------

bool toOrder(int r, int rows, int positive)
{
    return std::int64_t{r} * positive / rows != std::int64_t{r + 1} * positive / rows;
}

void buildProposals(DataEnvironment& env, int rows, int positive)
{
    // The order files, VAT rates and units of measure are opened too: the floor's tables are made from
    // the service's.
    bench::NoteFixture f(env, {u"SFVRPROM", u"SFENOTE", u"ARTIKLI", u"NAROC", u"SFPARTN", u"SFDDV", u"SFEM", u"DOKUMENT", u"DOKPROME"});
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

// The proposals' transfer through the statements of the store's tables, prepared before
// the clock starts: the order kind read; the number checked free, the partner read, the
// order numbered (record id and number) and written; the proposals read in the order of
// their key; for each one to order its product and the product's VAT rate (and its unit
// of measure, where it has one) read, its number taken and the line written with its
// version and sort keys.
class ProposalFloor : public StoreFloor {
public:
    using StoreFloor::StoreFloor;

    int transfer(int date, int clock)
    {
        bindDocument(readKind_, orderMark_);
        check(sqlite3_step(readKind_) == SQLITE_ROW, "order kind");
        const QByteArray sign = textOf(readKind_, 0).trimmed();
        sqlite3_reset(readKind_);

        db_.exec("BEGIN IMMEDIATE");
        bindDocument(exists_, orderMark_);
        step(exists_, SQLITE_DONE, "free number");
        check(sqlite3_step(readPartner_) == SQLITE_ROW, "partner");
        const QByteArray status = textOf(readPartner_, 0);
        sqlite3_reset(readPartner_);
        const std::int64_t id = nextId();
        bindDocument(lastNumber_, orderMark_);
        const std::int64_t number = nextAfter(lastNumber_);
        check(number == 1, "the number shown");
        sqlite3_bind_int64(addHeader_, 1, nextVersion());
        sqlite3_bind_int64(addHeader_, 2, id);
        sqlite3_bind_int(addHeader_, 3, date);
        writeHeader(addHeader_, 4, status, clock, orderMark_);

        bindDocument(lastLine_, orderMark_);
        int written = 0;
        while (sqlite3_step(readRows_) == SQLITE_ROW) {
            const std::int64_t quantity = intOf(readRows_, 1);
            if (quantity <= 0)
                continue;
            const QByteArray ean = textOf(readRows_, 0);
            const QByteArray eanKey = sortKey(QString::fromUtf8(ean));
            bindKey(readProduct_, 1, eanKey);
            check(sqlite3_step(readProduct_) == SQLITE_ROW, "product");
            const std::int64_t unit = intOf(readProduct_, 4), vat = intOf(readProduct_, 3);
            QByteArray unitName;
            if (unit != 0) {
                sqlite3_bind_int64(readUnit_, 1, unit);
                if (sqlite3_step(readUnit_) == SQLITE_ROW)
                    unitName = textOf(readUnit_, 0);
                sqlite3_reset(readUnit_);
            }
            sqlite3_bind_int64(readVat_, 1, vat);
            const std::int64_t rate = sqlite3_step(readVat_) == SQLITE_ROW ? intOf(readVat_, 0) : 0;
            sqlite3_reset(readVat_);
            const std::int64_t line = nextAfter(lastLine_);
            sqlite3_bind_int64(addLine_, 1, nextVersion());
            sqlite3_bind_int64(addLine_, 2, line);
            sqlite3_bind_int(addLine_, 3, date);
            bindText(addLine_, 4, ean);
            sqlite3_bind_int64(addLine_, 5, quantity);
            sqlite3_bind_value(addLine_, 6, sqlite3_column_value(readProduct_, 0));  // NAZIV
            bindText(addLine_, 7, unitName);
            sqlite3_bind_value(addLine_, 8, sqlite3_column_value(readProduct_, 1));  // CENABREZDDV
            sqlite3_bind_value(addLine_, 9, sqlite3_column_value(readProduct_, 2));  // CENAZDDV
            sqlite3_bind_int64(addLine_, 10, vat);
            sqlite3_bind_int64(addLine_, 11, rate);
            sqlite3_bind_text(addLine_, 12, textOf(readProduct_, 5) == "B" ? "B" : "S", 1, SQLITE_STATIC);
            bindText(addLine_, 13, sign);
            sqlite3_bind_int(addLine_, 14, clock);
            writeLine(addLine_, 15, orderMark_, eanKey, "order line");
            sqlite3_reset(readProduct_);
            ++written;
        }
        sqlite3_reset(readRows_);
        db_.exec("COMMIT");
        return written;
    }

private:
    static constexpr const char* kOrderKey = "\"zv_sortnc_VRSTAPRODAJE\" = ?1 AND ENOTA = 1 AND "
                                             "\"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND VRSTAPROMETA = 41";
    const std::string orderKey_ = kOrderKey;
    sqlite3_stmt* readKind_ = prepareKind(kOrderKind);
    sqlite3_stmt* exists_ = prepare("SELECT zv_row FROM dokument WHERE " + orderKey_ + " AND STEVILKADOKUMENTA = 1");
    sqlite3_stmt* readPartner_ = prepare("SELECT DDV FROM sfpartn WHERE SIFRA = 7");
    sqlite3_stmt* lastNumber_ = prepare("SELECT STEVILKADOKUMENTA FROM dokument WHERE " + orderKey_ +
                                        " ORDER BY STEVILKADOKUMENTA DESC LIMIT 1");
    sqlite3_stmt* addHeader_ = prepare(
        "INSERT INTO dokument (zv_version, ID, VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, ENOTA, "
        "DATUMDOKUMENTA, REFERENT, NACINDODELJEVANJASTEVILK, PARTNER, STATUSPARTNERJA, LETONALOGA, URAZAPISA, "
        "\"zv_sortnc_VRSTAPRODAJE\", \"zv_sortnc_OZNAKADOKUMENTA\", \"zv_sortnc_LETONALOGA\") VALUES (?1, ?2, 'V', "
        "'L', 41, 1, 1, ?3, 1, 'C', 7, ?4, ?5, ?6, ?7, ?8, ?9)");
    sqlite3_stmt* readRows_ = prepare("SELECT EAN, ZANAROCITI, KATALOG FROM naroc ORDER BY \"zv_sort_EAN\", ENOTA");
    // The product's name: its short name to 20 places and the rest of it.
    sqlite3_stmt* readProduct_ = prepare("SELECT rtrim(substr(KRATEKNAZIV || printf('%20s', ''), 1, 20) || "
                                         "DRUGIDELNAZIVA), CENABREZDDV, CENAZDDV, DAVEK, MERSKAENOTA, VRSTAIZDELKA "
                                         "FROM artikli WHERE \"zv_sortnc_EAN\" = ?1");
    sqlite3_stmt* readUnit_ = prepare("SELECT NAZIVEM FROM sfem WHERE SIFRAEM = ?1");
    sqlite3_stmt* readVat_ = prepare("SELECT STOPNJADDV FROM sfddv WHERE SIFRADDV = ?1");
    sqlite3_stmt* lastLine_ = prepare("SELECT POSTAVKADOKUMENTA FROM dokprome WHERE " + orderKey_ +
                                      " AND STEVILKADOKUMENTA = 1 ORDER BY POSTAVKADOKUMENTA DESC LIMIT 1");
    sqlite3_stmt* addLine_ = prepare(
        "INSERT INTO dokprome (zv_version, VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, ENOTA, "
        "POSTAVKADOKUMENTA, DATUMDOKUMENTA, EAN, KOLICINA, NAZIV, NAZIVEM, NABAVNACENA, PRODAJNACENABREZDDV, "
        "PRODAJNACENAZDDV, SIFRADDV, STOPNJADDV, BLAGOALISTORITEV, PROMETNAZALOGO, URAZAPISA, "
        "\"zv_sortnc_VRSTAPRODAJE\", \"zv_sortnc_OZNAKADOKUMENTA\", \"zv_sortnc_LETODELOVNEGANALOGA\", "
        "\"zv_sortnc_EAN\") VALUES (?1, 'V', 'L', 41, 1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9, ?10, ?11, ?12, ?13, "
        "?14, ?15, ?16, ?17, ?18)");
};

double proposalFloor(const QString& folder, const QString& serviceFolder, const Dictionary& dictionary, int positive)
{
    ProposalFloor floor(folder, serviceFolder, dictionary,
                        {"naroc", "artikli", "dokument", "dokprome", "sfddv", "sfem", "sfpartn", "sfvrprom"});
    return timedTransfer(floor, positive, "floor rows");
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        shell::globals().Stevilcenje = QStringLiteral("C");
        const int runs = bench::repeatsFrom(1);
        std::printf("%-28s %10s %5s %12s %12s %8s\n", "work", "size", "runs", "service_s", "floor_s", "ratio");
        // Each run on folders of its own, the floor's transfer first; the medians of the
        // runs' times and the middle one of their own ratios.
        const auto print = [runs](const char* work, int size, const bench::Comparison& c) {
            std::printf("%-28s %10d %5d %12.3f %12.3f %8.2f\n", work, size, runs, c.service, c.floor, c.ratio);
            std::fflush(stdout);
        };
        for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "5000"))
            print("order into a new receipt", lines,
                  bench::compareRuns(dictionary, messages, runs, [&](bench::ScratchFolders& folders) {
                      buildOrder(folders.env, lines);
                      const double floor = orderFloor(folders.floor, folders.service, dictionary, lines);
                      return std::pair{orderService(folders.env, lines), floor};
                  }));
        for (int rows : bench::sizesFrom("ZV_BENCH_ROWS", "50000")) {
            const int positive = rows * 2 / 5;
            print("proposals into an order", rows,
                  bench::compareRuns(dictionary, messages, runs, [&](bench::ScratchFolders& folders) {
                      buildProposals(folders.env, rows, positive);
                      const double floor = proposalFloor(folders.floor, folders.service, dictionary, positive);
                      return std::pair{proposalService(folders.env, positive), floor};
                  }));
        }
    });
}
