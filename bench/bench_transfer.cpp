// The transfer of one delivery note into a new invoice (ProcesPrenosvRacune: the note
// read and tested again, the header numbered, the link, one invoice line per note line,
// the note's marks; one transaction), against its floor: the SQLite C API with prepared
// statements doing the same reads and writes in one transaction (the note, its link, its
// first line, the invoice kind and the representative read, the next invoice number and
// line numbers taken, header, link and lines inserted, the note updated), on the store's
// own tables: the same columns (row version, sort keys of the Slovenian key parts), the
// same indexes, the same rows, its reads and writes through the sort keys as the
// store's.
//
// Printed per size: lines of the note, transfers per run, runs, the service's time per
// transfer, the floor's (medians of the runs), and the middle one of the runs' own
// ratios. Only the ratio compares between runs.
//
// Sizes: a note of 1,000 lines, 5 transfers; ZV_BENCH_LINES="1000,5000" chooses others,
// ZV_BENCH_TRANSFERS the number of notes transferred per size, ZV_BENCH_REPEAT the runs
// (1), each on folders of its own.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "benchsupport.h"
#include "delivery/invoicetransfer.h"
#include "dictionary/dictionary.h"
#include "notefixture.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"
#include "storefloor.h"

using namespace platform::data;

namespace {

using bench::bindKey;
using bench::check;
using bench::kDate;
using bench::kInvoiceKind;
using bench::kKind;
using bench::kUnit;
using bench::seconds;
using bench::sortKey;

// The invoice kind and `notes` notes of `lines` lines each, through the data layer in one
// transaction.
void build(DataEnvironment& env, int notes, int lines)
{
    // The invoice files and the representatives are opened too: the floor's tables are
    // made from the service's.
    bench::NoteFixture fixture(env, {u"SFVRPROM", u"DOKUMENT", u"DOKPROME", u"RACUNI", u"RACPROME", u"RACDOB", u"SFPRODAJ"});
    fixture.addInvoiceKind();
    for (int d = 1; d <= notes; ++d) {
        fixture.addNote(d, kDate, 7);
        fixture.addNoteLines(d, lines);
    }
    fixture.commit();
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

// --- the floor ------------------------------------------------------------------------------

// The service's tables of the transfer, copied into the floor's database with their rows
// (bench::copyServiceTables).
const char* const kTables[] = {"dokument", "dokprome", "racuni", "racprome", "racdob", "sfvrprom", "sfprodaj"};

// The transfer of one note through the statements of the store's tables, prepared before
// the clock starts (as the service's are after its first transfer): the note, its link,
// its first line, the invoice kind and the representative read; the invoice numbered;
// header, link and lines written with their versions and sort keys; the note marked.
class StoreTransferFloor {
public:
    explicit StoreTransferFloor(bench::FloorDatabase& db) : db_(db) {}

    void transfer(int d, int lines)
    {
        const QByteArray wholesale = sortKey(QStringLiteral("V"));
        const QByteArray noteMark = sortKey(QStringLiteral("I"));
        const QByteArray invoiceMark = sortKey(QStringLiteral("F"));

        // The note, not transferred yet, without a link, with a line; the invoice kind.
        bindKey(readNote_, 1, wholesale);
        bindKey(readNote_, 2, noteMark);
        sqlite3_bind_int(readNote_, 3, d);
        check(sqlite3_step(readNote_) == SQLITE_ROW, "read note");
        const sqlite3_int64 noteRow = sqlite3_column_int64(readNote_, 0);
        check(sqlite3_column_int(readNote_, 1) == 0, "not transferred");
        const int partner = sqlite3_column_int(readNote_, 2);
        const int referent = sqlite3_column_int(readNote_, 3);
        const int date = sqlite3_column_int(readNote_, 4);
        const std::string status = reinterpret_cast<const char*>(sqlite3_column_text(readNote_, 5));
        sqlite3_reset(readNote_);
        for (sqlite3_stmt* s : {readLink_, firstLine_}) {
            bindKey(s, 1, wholesale);
            bindKey(s, 2, noteMark);
            sqlite3_bind_int(s, 3, d);
        }
        check(sqlite3_step(readLink_) == SQLITE_DONE, "no link");
        sqlite3_reset(readLink_);
        check(sqlite3_step(firstLine_) == SQLITE_ROW, "a line");
        sqlite3_reset(firstLine_);
        bindKey(readKind_, 1, wholesale);
        bindKey(readKind_, 2, invoiceMark);
        check(sqlite3_step(readKind_) == SQLITE_ROW, "invoice kind");
        sqlite3_reset(readKind_);
        sqlite3_bind_int(readSeller_, 1, referent);
        (void)sqlite3_step(readSeller_);
        sqlite3_reset(readSeller_);

        // The header under the next number.
        bindKey(lastNumber_, 1, wholesale);
        bindKey(lastNumber_, 2, invoiceMark);
        const int number = sqlite3_step(lastNumber_) == SQLITE_ROW ? sqlite3_column_int(lastNumber_, 0) + 1 : 1;
        sqlite3_reset(lastNumber_);
        sqlite3_bind_int64(addHeader_, 1, nextVersion());
        sqlite3_bind_int(addHeader_, 2, number);
        sqlite3_bind_int(addHeader_, 3, referent);
        sqlite3_bind_int(addHeader_, 4, d);
        sqlite3_bind_int(addHeader_, 5, partner);
        sqlite3_bind_text(addHeader_, 6, status.c_str(), int(status.size()), SQLITE_TRANSIENT);
        bindKey(addHeader_, 7, wholesale);
        bindKey(addHeader_, 8, invoiceMark);
        check(sqlite3_step(addHeader_) == SQLITE_DONE, "header");
        sqlite3_reset(addHeader_);

        // The link.
        sqlite3_bind_int64(addLink_, 1, nextVersion());
        sqlite3_bind_int(addLink_, 2, number);
        sqlite3_bind_int(addLink_, 3, d);
        sqlite3_bind_int(addLink_, 4, date);
        bindKey(addLink_, 5, wholesale);
        bindKey(addLink_, 6, invoiceMark);
        bindKey(addLink_, 7, noteMark);
        check(sqlite3_step(addLink_) == SQLITE_DONE, "link");
        sqlite3_reset(addLink_);

        // Each line under the invoice's next line number, with the sort keys of its code
        // and name.
        bindKey(readLines_, 1, wholesale);
        bindKey(readLines_, 2, noteMark);
        sqlite3_bind_int(readLines_, 3, d);
        bindKey(lastLine_, 1, wholesale);
        bindKey(lastLine_, 2, invoiceMark);
        sqlite3_bind_int(lastLine_, 3, number);
        int written = 0;
        while (sqlite3_step(readLines_) == SQLITE_ROW) {
            const int line = sqlite3_step(lastLine_) == SQLITE_ROW ? sqlite3_column_int(lastLine_, 0) + 1 : 1;
            sqlite3_reset(lastLine_);
            sqlite3_bind_int64(addLine_, 1, nextVersion());
            sqlite3_bind_int(addLine_, 2, number);
            sqlite3_bind_int(addLine_, 3, line);
            for (int c = 1; c <= 15; ++c)  // EAN .. BLAGOALISTORITEV, as read
                sqlite3_bind_value(addLine_, c + 3, sqlite3_column_value(readLines_, c));
            sqlite3_bind_int(addLine_, 19, d);
            sqlite3_bind_int(addLine_, 20, sqlite3_column_int(readLines_, 0));
            sqlite3_bind_int(addLine_, 21, date);
            bindKey(addLine_, 22, wholesale);
            bindKey(addLine_, 23, invoiceMark);
            bindKey(addLine_, 24, sortKey(textOf(readLines_, 1)));
            bindKey(addLine_, 25, sortKey(textOf(readLines_, 2)));
            bindKey(addLine_, 26, noteMark);
            check(sqlite3_step(addLine_) == SQLITE_DONE, "line");
            sqlite3_reset(addLine_);
            ++written;
        }
        sqlite3_reset(readLines_);
        check(written == lines, "lines");

        // The note's marks.
        sqlite3_bind_int64(markNote_, 1, nextVersion());
        sqlite3_bind_int64(markNote_, 2, noteRow);
        check(sqlite3_step(markNote_) == SQLITE_DONE && sqlite3_changes(sqlite3_db_handle(markNote_)) == 1, "mark");
        sqlite3_reset(markNote_);
    }

private:
    static QString textOf(sqlite3_stmt* s, int column)
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                 sqlite3_column_bytes(s, column));
    }
    std::int64_t nextVersion() { return (std::int64_t{1} << 32) | ++writes_; }

    bench::FloorDatabase& db_;
    std::int64_t writes_ = 0;
    static constexpr const char* kNoteKey = "\"zv_sortnc_VRSTAPRODAJE\" = ?1 AND ENOTA = 1 AND "
                                            "\"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND VRSTAPROMETA = 31 AND "
                                            "STEVILKADOKUMENTA = ?3";
    sqlite3_stmt* readNote_ = prepare("SELECT zv_row, PRENOSNARACUN, PARTNER, REFERENT, DATUMDOKUMENTA, "
                                      "STATUSPARTNERJA FROM dokument WHERE ",
                                      kNoteKey);
    sqlite3_stmt* readLink_ = prepare("SELECT RACSTEVILKADOKUMENTA FROM racdob WHERE ", kNoteKey);
    sqlite3_stmt* firstLine_ = prepare("SELECT POSTAVKADOKUMENTA FROM dokprome WHERE ", kNoteKey,
                                       " ORDER BY POSTAVKADOKUMENTA LIMIT 1");
    sqlite3_stmt* readKind_ = prepare("SELECT OPISPROMETA FROM sfvrprom WHERE \"zv_sortnc_VRSTAPRODAJE\" = ?1 AND "
                                      "\"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND VRSTAPROMETA = 51");
    sqlite3_stmt* readSeller_ = prepare("SELECT DAVCNASTEV FROM sfprodaj WHERE SIFRA = ?1");
    sqlite3_stmt* readLines_ = prepare("SELECT POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NAZIVEM, NABAVNACENA, "
                                       "NABCENASTROSKI, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, STOPNJADDV, "
                                       "ZNESEKDDVOBR, STOPNJADDVOBR, POPUSTIRABATI, CENAMPTUJA, BLAGOALISTORITEV "
                                       "FROM dokprome WHERE ",
                                       kNoteKey, " ORDER BY POSTAVKADOKUMENTA");
    sqlite3_stmt* lastNumber_ = prepare("SELECT STEVILKADOKUMENTA FROM racuni WHERE \"zv_sortnc_VRSTAPRODAJE\" = ?1 "
                                        "AND \"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND VRSTAPROMETA = 51 "
                                        "ORDER BY STEVILKADOKUMENTA DESC LIMIT 1");
    sqlite3_stmt* addHeader_ = prepare("INSERT INTO racuni (zv_version, VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                       "STEVILKADOKUMENTA, ENOTA, DATUMDOKUMENTA, REFERENT, OZNAKAPOVEZAVEDOKUMENTA, "
                                       "STEVILKAPOVEZAVEDOKUMENTA, DATUMSTORITVE, PARTNER, STATUSPARTNERJA, "
                                       "DATUMVALUTE, NACINPLACILA, NACINDODELJEVANJASTEVILK, OZNAKAPOSLOVNIPROSTOR, "
                                       "OZNAKANAPRAVE, \"zv_sortnc_VRSTAPRODAJE\", \"zv_sortnc_OZNAKADOKUMENTA\") "
                                       "VALUES (?1, 'V', 'F', 51, ?2, 1, 80005, ?3, 'I', ?4, 80000, ?5, ?6, 80035, "
                                       "'B', 'C', 'TRG1', 'BLAG1', ?7, ?8)");
    sqlite3_stmt* addLink_ = prepare("INSERT INTO racdob (zv_version, VRSTAPRODAJE, RACOZNAKADOKUMENTA, "
                                     "RACVRSTAPROMETA, RACSTEVILKADOKUMENTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                     "STEVILKADOKUMENTA, ENOTA, DATUMDOKUMENTA, \"zv_sortnc_VRSTAPRODAJE\", "
                                     "\"zv_sortnc_RACOZNAKADOKUMENTA\", \"zv_sortnc_OZNAKADOKUMENTA\") "
                                     "VALUES (?1, 'V', 'F', 51, ?2, 'I', 31, ?3, 1, ?4, ?5, ?6, ?7)");
    sqlite3_stmt* lastLine_ = prepare("SELECT POSTAVKADOKUMENTA FROM racprome WHERE \"zv_sortnc_VRSTAPRODAJE\" = ?1 "
                                      "AND \"zv_sortnc_OZNAKADOKUMENTA\" = ?2 AND VRSTAPROMETA = 51 AND "
                                      "STEVILKADOKUMENTA = ?3 ORDER BY POSTAVKADOKUMENTA DESC LIMIT 1");
    sqlite3_stmt* addLine_ = prepare("INSERT INTO racprome (zv_version, VRSTAPRODAJE, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                     "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, ENOTA, EAN, NAZIV, KOLICINA, NAZIVEM, "
                                     "NABAVNACENA, NABCENASTROSKI, PRODAJNACENABREZDDV, PRODAJNACENAZDDV, SIFRADDV, "
                                     "STOPNJADDV, ZNESEKDDVOBR, STOPNJADDVOBR, POPUSTIRABATI, CENAMPTUJA, "
                                     "BLAGOALISTORITEV, VHODOZNAKADOKUMENTA, VHODVRSTAPROMETA, VHODSTEVILKADOKUMENTA, "
                                     "VHODENOTA, VHODPOSTAVKADOKUMENTA, DATUMDOKUMENTA, \"zv_sortnc_VRSTAPRODAJE\", "
                                     "\"zv_sortnc_OZNAKADOKUMENTA\", \"zv_sortnc_EAN\", \"zv_sortnc_NAZIV\", "
                                     "\"zv_sortnc_VHODOZNAKADOKUMENTA\") VALUES (?1, 'V', 'F', 51, ?2, ?3, 1, ?4, ?5, "
                                     "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, 'I', 31, ?19, 1, "
                                     "?20, ?21, ?22, ?23, ?24, ?25, ?26)");
    sqlite3_stmt* markNote_ = prepare("UPDATE dokument SET zv_version = ?1, PRENOSNARACUN = 1, "
                                      "NACINDODELJEVANJASTEVILK = 'C', OZNAKAPOSLOVNIPROSTOR = 'TRG1', "
                                      "OZNAKANAPRAVE = 'BLAG1' WHERE zv_row = ?2");

    sqlite3_stmt* prepare(const char* head, const char* where = "", const char* tail = "")
    {
        return db_.prepare((std::string(head) + where + tail).c_str());
    }
};

double floorRun(const QString& folder, const QString& serviceFolder, const Dictionary& dictionary, int notes,
                int lines)
{
    bench::FloorDatabase db(folder, dictionary, {});
    bench::copyServiceTables(db, serviceFolder, kTables);
    StoreTransferFloor transfer(db);
    const auto start = std::chrono::steady_clock::now();
    for (int d = 1; d <= notes; ++d) {
        db.exec("BEGIN IMMEDIATE");
        transfer.transfer(d, lines);
        db.exec("COMMIT");
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        const int notes = bench::sizesFrom("ZV_BENCH_TRANSFERS", "5").front();
        const int runs = bench::repeatsFrom(1);
        std::printf("%-8s %9s %5s %14s %14s %8s\n", "lines", "transfers", "runs", "service_s/tr", "floor_s/tr", "ratio");
        for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "1000")) {
            // Each run on folders of its own: the floor's transfers, then the service's.
            const bench::Comparison c =
                bench::compareRuns(dictionary, messages, runs, [&](bench::ScratchFolders& folders) {
                    build(folders.env, notes, lines);
                    const double floor = floorRun(folders.floor, folders.service, dictionary, notes, lines) / notes;
                    return std::pair{serviceRun(folders.env, notes, lines) / notes, floor};
                });
            // Medians; the ratio is the middle one of the runs' own ratios.
            std::printf("%-8d %9d %5d %14.4f %14.4f %8.2f\n", lines, notes, runs, c.service, c.floor, c.ratio);
            std::fflush(stdout);
        }
    });
}
