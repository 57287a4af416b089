// The transfer of one delivery note into a new invoice (ProcesPrenosvRacune: the note
// read and tested again, the header numbered, the link, one invoice line per note line,
// the note's marks; one transaction), against its floor: the SQLite C API with prepared
// statements doing the same reads and writes in one transaction (the note and its
// lines read, the next invoice number and line numbers taken, header, link and lines
// inserted, the note updated), on tables with the same columns and indexes.
//
// Printed per size: lines of the note, transfers timed, the service's time per
// transfer, the floor's, and their ratio. Only the ratio compares between runs.
//
// Sizes: a note of 1,000 lines, 5 transfers; ZV_BENCH_LINES="1000,5000" chooses others,
// ZV_BENCH_TRANSFERS the number of notes transferred per size.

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
void build(DataEnvironment& env, int notes, int lines)
{
    DataContext context(env);
    FileAccess& kinds = *context.file(u"SFVRPROM");
    FileAccess& headers = *context.file(u"DOKUMENT");
    FileAccess& noteLines = *context.file(u"DOKPROME");
    for (FileAccess* f : {&kinds, &headers, &noteLines})
        bench::require(f->open(), "open");
    DataContext::Transaction tx(context);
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
        headers.record().setInteger(u"DATUMDOKUMENTA", kDate);
        headers.record().setInteger(u"PARTNER", 7);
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

double serviceRun(DataEnvironment& env, int notes, int lines)
{
    DataContext context(env);
    const auto start = std::chrono::steady_clock::now();
    for (int d = 1; d <= notes; ++d) {
        delivery::TransferOrder order;
        order.note = {QStringLiteral("V"), kUnit, QStringLiteral("I"), kKind, d};
        order.invoiceKind = kInvoiceKind;
        order.datumRacuna = kDate + 5;
        order.datumPlacila = kDate + 35;
        order.datumStoritve = kDate;
        order.marks = {QStringLiteral("C"), QStringLiteral("TRG1"), QStringLiteral("BLAG1")};
        const delivery::TransferResult r = delivery::transferNote(context, order);
        if (!r.ok())
            std::fprintf(stderr, "%s\n", r.text.toUtf8().constData());
        check(r.ok() && r.lines == lines && r.invoice.stevilkaDokumenta == d, "transfer");
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

double floorRun(const QString& folder, const Dictionary& dictionary, int notes, int lines)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(QDir(folder).filePath(QStringLiteral("floor.db")).toUtf8().constData(), &db) == SQLITE_OK,
          "open database");
    sqlite3_busy_timeout(db, kBusyWaitMs);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    bench::createPlainTables(db, dictionary, {u"DOKUMENT", u"DOKPROME", u"RACUNI", u"RACPROME", u"RACDOB"});
    // The same notes.
    {
        sqlite3_stmt* addNote = prepare(db, "INSERT INTO dokument (ID, VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, "
                                            "VRSTAPROMETA, STEVILKADOKUMENTA, DATUMDOKUMENTA, PARTNER, STATUSPARTNERJA) "
                                            "VALUES (?1, 'V', 1, 'I', 31, ?1, 80000, 7, 'D')");
        sqlite3_stmt* addLine = prepare(db, "INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                            "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, "
                                            "PRODAJNACENABREZDDV, PRODAJNACENAZDDV, STOPNJADDV, SIFRADDV, "
                                            "BLAGOALISTORITEV) VALUES ('V', 1, 'I', 31, ?1, ?2, ?3, ?4, ?5, "
                                            "15000000, 18300000, 2200, 1, 'B')");
        exec(db, "BEGIN");
        for (int d = 1; d <= notes; ++d) {
            sqlite3_bind_int(addNote, 1, d);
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
    for (int d = 1; d <= notes; ++d) {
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
        check(sqlite3_step(nextNumber) == SQLITE_ROW, "number");
        const int number = sqlite3_column_int(nextNumber, 0);
        sqlite3_reset(nextNumber);
        sqlite3_bind_int(addHeader, 1, number);
        sqlite3_bind_int(addHeader, 2, referent);
        sqlite3_bind_int(addHeader, 3, d);
        sqlite3_bind_int(addHeader, 4, partner);
        sqlite3_bind_text(addHeader, 5, status.c_str(), int(status.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(addHeader) == SQLITE_DONE, "header");
        sqlite3_reset(addHeader);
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
    for (sqlite3_stmt* s : {readNote, readLink, readLines, nextNumber, addHeader, addLink, nextLine, addLine,
                            markNote})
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
    const int notes = bench::sizesFrom("ZV_BENCH_TRANSFERS", "5").front();
    std::printf("%-8s %9s %14s %14s %8s\n", "lines", "transfers", "service_s/tr", "floor_s/tr", "ratio");
    for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "1000")) {
        QTemporaryDir root;
        const QString serviceFolder = QDir(root.path()).filePath(QStringLiteral("service/data"));
        const QString floorFolder = QDir(root.path()).filePath(QStringLiteral("floor"));
        QDir().mkpath(serviceFolder);
        QDir().mkpath(floorFolder);
        DataEnvironment env(dictionary, [&](const FileDef& d) { return nameIn(serviceFolder, d); });
        build(env, notes, lines);
        const double floor = floorRun(floorFolder, dictionary, notes, lines);
        const double service = serviceRun(env, notes, lines);
        check(messages.shown().empty(), "no message");
        std::printf("%-8d %9d %14.4f %14.4f %8.2f\n", lines, notes, service / notes, floor / notes, service / floor);
        std::fflush(stdout);
    }
    return 0;
}
