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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>


#include <sqlite3.h>

#include "benchsupport.h"
#include "delivery/bulktransfer.h"
#include "dictionary/dictionary.h"
#include "notefixture.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"

using namespace platform::data;

namespace {

using bench::check;
using bench::kDate;
using bench::kInvoiceKind;
using bench::kUnit;
using bench::seconds;

int customerOf(int note, int customers) { return 1 + note % customers; }

// The warehouse, `customers` customers, the invoice kind and `notes` notes of `lines`
// lines each, through the data layer in one transaction.
void build(DataEnvironment& env, int notes, int lines, int customers)
{
    bench::NoteFixture fixture(env, {u"SFVRPROM", u"DOKUMENT", u"DOKPROME", u"SFPARTN", u"SFENOTE"});
    fixture.addWarehouse();
    for (int c = 1; c <= customers; ++c)
        fixture.add(u"SFPARTN", "partner", [&](Record& r) {
            r.setInteger(u"SIFRA", c);
            r.setText(u"NAZIV", bench::spreadName(c, customers));
            r.setText(u"DDV", QStringLiteral("D"));
            r.setInteger(u"DNIVALUTE", 10);
        });
    fixture.addInvoiceKind();
    for (int d = 1; d <= notes; ++d) {
        fixture.addNote(d, kDate + d % 30, customerOf(d, customers));
        fixture.addNoteLines(d, lines);
    }
    fixture.commit();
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

double floorRun(const QString& folder, const Dictionary& dictionary, int notes, int lines, bool together,
                int customers)
{
    bench::FloorDatabase db(folder, dictionary,
                            {u"DOKUMENT", u"DOKPROME", u"RACUNI", u"RACPROME", u"RACDOB", u"SFPARTN"});
    // The same notes and customers.
    sqlite3_stmt* addPartner = db.prepare("INSERT INTO sfpartn (SIFRA, DDV, DNIVALUTE) VALUES (?1, 'D', 10)");
    for (int c = 1; c <= customers; ++c) {
        sqlite3_bind_int(addPartner, 1, c);
        check(sqlite3_step(addPartner) == SQLITE_DONE, "partner");
        sqlite3_reset(addPartner);
    }
    bench::insertNotes(
        db, notes, lines, [](int d) { return kDate + d % 30; }, [customers](int d) { return customerOf(d, customers); });

    // Prepared before the clock starts, as the service's statements are by then.
    sqlite3_stmt* collect = db.prepare("SELECT STEVILKADOKUMENTA, PARTNER, ENOTA FROM dokument WHERE VRSTAPRODAJE = "
                                       "'V' AND DATUMDOKUMENTA BETWEEN 72000 AND ?1 AND OZNAKADOKUMENTA = 'I' AND "
                                       "VRSTAPROMETA = 31 AND PRENOSNARACUN = 0 AND STATUS <> 'P' "
                                       "ORDER BY DATUMDOKUMENTA, ENOTA, STEVILKADOKUMENTA");
    sqlite3_stmt* days = db.prepare("SELECT DNIVALUTE FROM sfpartn WHERE SIFRA = ?1");
    bench::TransferFloor transfer(db);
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
        db.exec("BEGIN IMMEDIATE");
        const bench::TransferFloor::Note note = transfer.read(d);
        sqlite3_bind_int(days, 1, note.partner);
        check(sqlite3_step(days) == SQLITE_ROW, "days");
        sqlite3_reset(days);
        if (!together || note.partner != currentPartner) {
            number = transfer.addInvoice(note, d);
            currentPartner = note.partner;
        }
        transfer.transfer(note, d, number, lines);
        db.exec("COMMIT");
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        const int notes = bench::sizesFrom("ZV_BENCH_NOTES", "1000").front();
        const int lines = bench::sizesFrom("ZV_BENCH_LINES", "20").front();
        const int customers = bench::sizesFrom("ZV_BENCH_CUSTOMERS", "50").front();
        std::printf("%-8s %7s %6s %14s %14s %8s\n", "mode", "notes", "lines", "service_n/s", "floor_n/s", "ratio");
        for (const delivery::BulkMode mode : {delivery::BulkMode::Skupno, delivery::BulkMode::Loceno}) {
            bench::ScratchFolders folders(dictionary);
            build(folders.env, notes, lines, customers);
            const bool together = mode == delivery::BulkMode::Skupno;
            const double floor = floorRun(folders.floor, dictionary, notes, lines, together, customers);
            const double service = serviceRun(folders.env, notes, mode, customers);
            check(messages.shown().empty(), "no message");
            std::printf("%-8s %7d %6d %14.1f %14.1f %8.2f\n", together ? "Skupno" : "Loceno", notes, lines,
                        notes / service, notes / floor, service / floor);
            std::fflush(stdout);
        }
    });
}
