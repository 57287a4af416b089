// The bulk transfer of delivery notes into invoices (IzborPrenosDobavnicvRacune's run:
// the notes collected and ordered, each through the one-note transfer in a transaction
// of its own), in both modes, against its floor: the SQLite C API with prepared
// statements collecting the same notes and writing, one transaction per note, the same
// reads and writes (the note and its link and lines read, the customer's days, the next
// invoice number for a new invoice, header, link, lines, the note's mark), on tables
// with the same columns and indexes.
//
// Printed per mode: notes, lines per note, notes per second of the service and of the
// floor, and the ratio of their times. Only the ratio compares between runs.
//
// Sizes: 1,000 notes of 20 lines of 50 customers; ZV_BENCH_NOTES, ZV_BENCH_LINES and
// ZV_BENCH_CUSTOMERS choose others.

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "benchsupport.h"
#include "sqlitefloor.h"
#include "delivery/bulktransfer.h"
#include "delivery/invoicetransfer.h"
#include "dictionary/dictionary.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"

using namespace platform::data;
using platform::Decimal;
using platform::qs;

namespace {

using bench::nameIn;
using bench::check;
using bench::seconds;
using bench::prepare;

constexpr int kUnit = 1;
constexpr int kKind = 31;
constexpr int kInvoiceKind = 51;
constexpr int kDate = 80000;

QString product(int n) { return QStringLiteral("38300%1").arg(n, 8, 10, QLatin1Char('0')); }

// The invoice kind and `notes` notes of `lines` lines each, through the data layer in one
// transaction.
int customerOf(int note, int customers) { return 1 + note % customers; }

void build(DataEnvironment& env, int notes, int lines, int customers)
{
    DataContext context(env);
    FileAccess& kinds = *context.file(u"SFVRPROM");
    FileAccess& headers = *context.file(u"DOKUMENT");
    FileAccess& noteLines = *context.file(u"DOKPROME");
    FileAccess& partners = *context.file(u"SFPARTN");
    FileAccess& units = *context.file(u"SFENOTE");
    for (FileAccess* f : {&kinds, &headers, &noteLines, &partners, &units})
        bench::require(f->open(), "open");
    DataContext::Transaction tx(context);
    units.record().clear();
    units.record().setInteger(u"ENOTA", kUnit);
    units.record().setText(u"NAZIV", QStringLiteral("Glavno skladišče"));
    bench::require(units.add(), "warehouse");
    for (int c = 1; c <= customers; ++c) {
        partners.record().clear();
        partners.record().setInteger(u"SIFRA", c);
        partners.record().setText(u"NAZIV", bench::spreadName(c, customers));
        partners.record().setText(u"DDV", QStringLiteral("D"));
        partners.record().setInteger(u"DNIVALUTE", 10);
        bench::require(partners.add(), "partner");
    }
    kinds.record().clear();
    kinds.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    kinds.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
    kinds.record().setInteger(u"VRSTAPROMETA", kInvoiceKind);
    kinds.record().setText(u"OPISPROMETA", QStringLiteral("Račun"));
    bench::require(kinds.add(), "kind");
    for (int d = 1; d <= notes; ++d) {
        headers.record().clear();
        headers.record().setInteger(u"ID", d);
        headers.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        headers.record().setInteger(u"ENOTA", kUnit);
        headers.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        headers.record().setInteger(u"VRSTAPROMETA", kKind);
        headers.record().setInteger(u"STEVILKADOKUMENTA", d);
        headers.record().setInteger(u"DATUMDOKUMENTA", kDate + d % 30);
        headers.record().setInteger(u"PARTNER", customerOf(d, customers));
        headers.record().setText(u"STATUSPARTNERJA", QStringLiteral("D"));
        bench::require(headers.add(), "header");
        for (int p = 1; p <= lines; ++p) {
            Record& l = noteLines.record();
            l.clear();
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", kUnit);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
            l.setInteger(u"VRSTAPROMETA", kKind);
            l.setInteger(u"STEVILKADOKUMENTA", d);
            l.setInteger(u"POSTAVKADOKUMENTA", p);
            l.setText(u"EAN", product(p % 500));
            l.setText(u"NAZIV", QStringLiteral("IZDELEK ZA PRODAJO %1").arg(p));
            l.setDecimal(u"KOLICINA", Decimal(p % 7 + 1));
            l.setDecimal(u"PRODAJNACENABREZDDV", Decimal(15));
            l.setDecimal(u"PRODAJNACENAZDDV", Decimal::parse("18.3").value_or(Decimal()));
            l.setDecimal(u"STOPNJADDV", Decimal(22));
            l.setInteger(u"SIFRADDV", 1);
            l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
            bench::require(noteLines.add(), "line");
        }
    }
    check(tx.commit(), "commit");
}

double serviceRun(DataEnvironment& env, int notes, delivery::BulkMode mode, int customers)
{
    DataContext context(env);
    delivery::BulkOrder order;
    order.doDatuma = kDate + 40;
    order.mode = mode;
    order.invoiceKind = kInvoiceKind;
    order.mainUnit = kUnit;
    order.marks = {QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1")};
    const auto start = std::chrono::steady_clock::now();
    const delivery::BulkResult r = delivery::transferNotesInBulk(context, order);
    const double took = seconds(std::chrono::steady_clock::now() - start);
    for (const auto& skipped : r.skipped)
        std::fprintf(stderr, "%s\n", skipped.reason.toUtf8().constData());
    check(r.transferred == notes, "transfer");
    check(r.invoices == (mode == delivery::BulkMode::Skupno ? customers : notes), "invoices");
    return took;
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

double floorRun(const QString& folder, const Dictionary& dictionary, int notes, int lines, bool together,
                int customers)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(QDir(folder).filePath(QStringLiteral("floor.db")).toUtf8().constData(), &db) == SQLITE_OK,
          "open database");
    sqlite3_busy_timeout(db, kBusyWaitMs);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    bench::createPlainTables(db, dictionary, {u"DOKUMENT", u"DOKPROME", u"RACUNI", u"RACPROME", u"RACDOB", u"SFPARTN"});
    // The same notes and customers.
    {
        sqlite3_stmt* addPartner = prepare(db, "INSERT INTO sfpartn (SIFRA, DDV, DNIVALUTE) VALUES (?1, 'D', 10)");
        for (int c = 1; c <= customers; ++c) {
            sqlite3_bind_int(addPartner, 1, c);
            check(sqlite3_step(addPartner) == SQLITE_DONE, "partner");
            sqlite3_reset(addPartner);
        }
        sqlite3_finalize(addPartner);
        sqlite3_stmt* addNote = prepare(db, "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, "
                                            "VRSTAPROMETA, STEVILKADOKUMENTA, DATUMDOKUMENTA, PARTNER, STATUSPARTNERJA) "
                                            "VALUES (?1, 'V', 1, 'I', 31, ?1, ?2, ?3, 'D')");
        sqlite3_stmt* addLine = prepare(db, "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                            "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, "
                                            "PRODAJNACENABREZDDV, PRODAJNACENAZDDV, STOPNJADDV, SIFRADDV, "
                                            "BLAGOALISTORITEV) VALUES ('V', 1, 'I', 31, ?1, ?2, ?3, ?4, ?5, "
                                            "15000000, 18300000, 2200, 1, 'B')");
        exec(db, "BEGIN");
        for (int d = 1; d <= notes; ++d) {
            sqlite3_bind_int(addNote, 1, d);
            sqlite3_bind_int(addNote, 2, kDate + d % 30);
            sqlite3_bind_int(addNote, 3, customerOf(d, customers));
            check(sqlite3_step(addNote) == SQLITE_DONE, "note");
            sqlite3_reset(addNote);
            for (int p = 1; p <= lines; ++p) {
                const QByteArray code = product(p % 500).toUtf8();
                const QByteArray name = QStringLiteral("IZDELEK ZA PRODAJO %1").arg(p).toUtf8();
                sqlite3_bind_int(addLine, 1, d);
                sqlite3_bind_int(addLine, 2, p);
                sqlite3_bind_text(addLine, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(addLine, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(addLine, 5, sqlite3_int64{p % 7 + 1} * 1000);
                check(sqlite3_step(addLine) == SQLITE_DONE, "note line");
                sqlite3_reset(addLine);
            }
        }
        exec(db, "COMMIT");
        sqlite3_finalize(addNote);
        sqlite3_finalize(addLine);
    }

    // Prepared before the clock starts, as the service's statements are by then.
    sqlite3_stmt* collect = prepare(db, "SELECT STEVILKADOKUMENTA, PARTNER, ENOTA FROM dokument WHERE VRSTAPRODAJE = "
                                        "'V' AND DATUMDOKUMENTA BETWEEN 72000 AND ?1 AND OZNAKADOKUMENTA = 'I' AND "
                                        "VRSTAPROMETA = 31 AND PRENOSNARACUN = 0 AND STATUS <> 'P' "
                                        "ORDER BY DATUMDOKUMENTA, ENOTA, STEVILKADOKUMENTA");
    sqlite3_stmt* days = prepare(db, "SELECT DNIVALUTE FROM sfpartn WHERE SIFRA = ?1");
    sqlite3_stmt* readNote = prepare(db, "SELECT rowid, PRENOSNARACUN, STATUS, PARTNER, REFERENT, DATUMDOKUMENTA, "
                                         "STATUSPARTNERJA FROM dokument WHERE VRSTAPRODAJE = 'V' AND ENOTA = 1 AND "
                                         "OZNAKADOKUMENTA = 'I' AND VRSTAPROMETA = 31 AND STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* readLink = prepare(db, "SELECT RACSTEVILKADOKUMENTA FROM racdob WHERE VRSTAPRODAJE = 'V' AND "
                                         "ENOTA = 1 AND OZNAKADOKUMENTA = 'I' AND VRSTAPROMETA = 31 AND "
                                         "STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* readLines = prepare(db, "SELECT POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NAZIVEM, NABAVNACENA, "
                                          "NABCENASTROSKI, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, STOPNJADDV, "
                                          "ZNESEKDDVOBR, STOPNJADDVOBR, POPUSTIRABATI, CENAMPTUJA, BLAGOALISTORITEV "
                                          "FROM dokprome WHERE VRSTAPRODAJE = 'V' AND ENOTA = 1 AND "
                                          "OZNAKADOKUMENTA = 'I' AND VRSTAPROMETA = 31 AND STEVILKADOKUMENTA = ?1 "
                                          "ORDER BY POSTAVKADOKUMENTA");
    sqlite3_stmt* nextNumber = prepare(db, "SELECT coalesce(max(STEVILKADOKUMENTA), 0) + 1 FROM racuni WHERE "
                                           "VRSTAPRODAJE = 'V' AND OZNAKADOKUMENTA = 'F' AND VRSTAPROMETA = 51");
    sqlite3_stmt* addHeader = prepare(db, "INSERT INTO racuni (VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                          "STEVILKADOKUMENTA, ENOTA, DATUMDOKUMENTA, REFERENT, "
                                          "OZNAKAPOVEZAVEDOKUMENTA, STEVILKAPOVEZAVEDOKUMENTA, DATUMSTORITVE, "
                                          "PARTNER, STATUSPARTNERJA, DATUMVALUTE, NACINPLACILA) VALUES "
                                          "('V', 'F', 51, ?1, 1, 80005, ?2, 'I', ?3, 80000, ?4, ?5, 80035, 'B')");
    sqlite3_stmt* addLink = prepare(db, "INSERT INTO racdob (VRSTAPRODAJE, RACOZNAKADOKUMENTA, RACVRSTAPROMETA, "
                                        "RACSTEVILKADOKUMENTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA, ENOTA, "
                                        "DATUMDOKUMENTA) VALUES ('V', 'F', 51, ?1, 'I', 31, ?2, 1, ?3)");
    sqlite3_stmt* nextLine = prepare(db, "SELECT coalesce(max(POSTAVKADOKUMENTA), 0) + 1 FROM racprome WHERE "
                                         "VRSTAPRODAJE = 'V' AND OZNAKADOKUMENTA = 'F' AND VRSTAPROMETA = 51 AND "
                                         "STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* addLine = prepare(db, "INSERT INTO racprome (VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                        "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, ENOTA, EAN, NAZIV, KOLICINA, NAZIVEM, "
                                        "NABAVNACENA, NABCENASTROSKI, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, "
                                        "STOPNJADDV, ZNESEKDDVOBR, STOPNJADDVOBR, POPUSTIRABATI, CENAMPTUJA, "
                                        "BLAGOALISTORITEV, VHODOZNAKADOKUMENTA, VHODVRSTAPROMETA, "
                                        "VHODSTEVILKADOKUMENTA, VHODENOTA, VHODPOSTAVKADOKUMENTA, DATUMDOKUMENTA) "
                                        "VALUES ('V', 'F', 51, ?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                                        "?13, ?14, ?15, ?16, ?17, 'I', 31, ?18, 1, ?19, ?20)");
    sqlite3_stmt* markNote = prepare(db, "UPDATE dokument SET PRENOSNARACUN = 1, NACINDODELJEVANJASTEVILK = 'C', "
                                         "OZNAKAPOSLOVNIPROSTOR = 'TRG1', OZNAKANAPRAVE = 'BLAG1' WHERE rowid = ?1");

    const auto start = std::chrono::steady_clock::now();
    struct Collected {
        int number;
        int partner;
        int unit;
    };
    std::vector<Collected> order;
    sqlite3_bind_int(collect, 1, kDate + 40);
    while (sqlite3_step(collect) == SQLITE_ROW)
        order.push_back({sqlite3_column_int(collect, 0), sqlite3_column_int(collect, 1), sqlite3_column_int(collect, 2)});
    sqlite3_reset(collect);
    std::stable_sort(order.begin(), order.end(), [together](const Collected& a, const Collected& b) {
        if (together)
            return std::make_pair(QString::number(a.partner), a.unit) < std::make_pair(QString::number(b.partner), b.unit);
        return a.unit < b.unit;
    });
    check(int(order.size()) == notes, "collected");
    int currentPartner = -1;
    int number = 0;
    for (const Collected& c : order) {
        const int d = c.number;
        exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(readNote, 1, d);
        check(sqlite3_step(readNote) == SQLITE_ROW, "read note");
        const sqlite3_int64 noteRow = sqlite3_column_int64(readNote, 0);
        check(sqlite3_column_int(readNote, 1) == 0, "not transferred");
        const int referent = sqlite3_column_int(readNote, 4);
        const int date = sqlite3_column_int(readNote, 5);
        const int partner = sqlite3_column_int(readNote, 3);
        const std::string status(reinterpret_cast<const char*>(sqlite3_column_text(readNote, 6)));
        sqlite3_reset(readNote);
        sqlite3_bind_int(readLink, 1, d);
        check(sqlite3_step(readLink) == SQLITE_DONE, "no link");
        sqlite3_reset(readLink);
        sqlite3_bind_int(days, 1, partner);
        check(sqlite3_step(days) == SQLITE_ROW, "days");
        sqlite3_reset(days);
        if (!together || partner != currentPartner) {
            check(sqlite3_step(nextNumber) == SQLITE_ROW, "number");
            number = sqlite3_column_int(nextNumber, 0);
            sqlite3_reset(nextNumber);
            sqlite3_bind_int(addHeader, 1, number);
            sqlite3_bind_int(addHeader, 2, referent);
            sqlite3_bind_int(addHeader, 3, d);
            sqlite3_bind_int(addHeader, 4, partner);
            sqlite3_bind_text(addHeader, 5, status.c_str(), int(status.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(addHeader) == SQLITE_DONE, "header");
            sqlite3_reset(addHeader);
            currentPartner = partner;
        }
        sqlite3_bind_int(addLink, 1, number);
        sqlite3_bind_int(addLink, 2, d);
        sqlite3_bind_int(addLink, 3, date);
        check(sqlite3_step(addLink) == SQLITE_DONE, "link");
        sqlite3_reset(addLink);
        check(bench::copyNoteLines(readLines, nextLine, addLine, d, number, date) == lines, "lines");
        sqlite3_bind_int64(markNote, 1, noteRow);
        check(sqlite3_step(markNote) == SQLITE_DONE, "mark");
        sqlite3_reset(markNote);
        exec(db, "COMMIT");
    }
    const double took = seconds(std::chrono::steady_clock::now() - start);
    for (sqlite3_stmt* s : {collect, days, readNote, readLink, readLines, nextNumber, addHeader, addLink, nextLine,
                            addLine, markNote})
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
    const int notes = bench::sizesFrom("ZV_BENCH_NOTES", "1000").front();
    const int lines = bench::sizesFrom("ZV_BENCH_LINES", "20").front();
    const int customers = bench::sizesFrom("ZV_BENCH_CUSTOMERS", "50").front();
    std::printf("%-8s %7s %6s %14s %14s %8s\n", "mode", "notes", "lines", "service_n/s", "floor_n/s", "ratio");
    for (const delivery::BulkMode mode : {delivery::BulkMode::Skupno, delivery::BulkMode::Loceno}) {
        QTemporaryDir root;
        const QString serviceFolder = QDir(root.path()).filePath(QStringLiteral("service/data"));
        const QString floorFolder = QDir(root.path()).filePath(QStringLiteral("floor"));
        QDir().mkpath(serviceFolder);
        QDir().mkpath(floorFolder);
        DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(serviceFolder, d); });
        build(env, notes, lines, customers);
        const bool together = mode == delivery::BulkMode::Skupno;
        const double floor = floorRun(floorFolder, dictionary, notes, lines, together, customers);
        const double service = serviceRun(env, notes, mode, customers);
        check(messages.shown().empty(), "no message");
        std::printf("%-8s %7d %6d %14.1f %14.1f %8.2f\n", together ? "Skupno" : "Loceno", notes, lines,
                    notes / service, notes / floor, service / floor);
        std::fflush(stdout);
    }
    return 0;
}
