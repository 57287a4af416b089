// The transfer of one delivery note into a new invoice (ProcesPrenosvRacune: the note
// read and tested again, the header numbered, the link, one invoice line per note line,
// the note's marks; one transaction), against its floor: the SQLite C API with prepared
// statements doing the same reads and writes in one transaction (the note and its
// lines read, the next invoice number and line numbers taken, header, link and lines
// inserted, the note updated), on tables with the same columns and indexes: a sort-key
// column per text key component, computed at each insert, indexed as the store does.
//
// Printed per size: lines of the note, transfers timed, the service's time per
// transfer, the floor's, and their ratio. Only the ratio compares between runs.
//
// Sizes: a note of 1,000 lines, 5 transfers; ZV_BENCH_LINES="1000,5000" chooses others,
// ZV_BENCH_TRANSFERS the number of notes transferred per size.

#include <chrono>
#include <cstdio>


#include <sqlite3.h>

#include "benchsupport.h"
#include "delivery/invoicetransfer.h"
#include "dictionary/dictionary.h"
#include "notefixture.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"

using namespace platform::data;

namespace {

using bench::check;
using bench::kDate;
using bench::kInvoiceKind;
using bench::kKind;
using bench::kUnit;
using bench::seconds;

// The invoice kind and `notes` notes of `lines` lines each, through the data layer in one
// transaction.
void build(DataEnvironment& env, int notes, int lines)
{
    bench::NoteFixture fixture(env, {u"SFVRPROM", u"DOKUMENT", u"DOKPROME"});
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

double floorRun(const QString& folder, const Dictionary& dictionary, int notes, int lines)
{
    bench::FloorDatabase db(folder, dictionary, {u"DOKUMENT", u"DOKPROME", u"RACUNI", u"RACPROME", u"RACDOB"},
                            bench::PlainKeys::SortKeys);
    // The same notes.
    bench::insertNotes(db, notes, lines, [](int) { return kDate; }, [](int) { return 7; });
    bench::TransferFloor transfer(db);
    const auto start = std::chrono::steady_clock::now();
    for (int d = 1; d <= notes; ++d) {
        db.exec("BEGIN IMMEDIATE");
        const bench::TransferFloor::Note note = transfer.read(d);
        const int number = transfer.addInvoice(note, d);
        transfer.transfer(note, d, number, lines);
        db.exec("COMMIT");
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        const int notes = bench::sizesFrom("ZV_BENCH_TRANSFERS", "5").front();
        std::printf("%-8s %9s %14s %14s %8s\n", "lines", "transfers", "service_s/tr", "floor_s/tr", "ratio");
        for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "1000")) {
            bench::ScratchFolders folders(dictionary);
            build(folders.env, notes, lines);
            const double floor = floorRun(folders.floor, dictionary, notes, lines);
            const double service = serviceRun(folders.env, notes, lines);
            check(messages.shown().empty(), "no message");
            std::printf("%-8d %9d %14.4f %14.4f %8.2f\n", lines, notes, service / notes, floor / notes, service / floor);
            std::fflush(stdout);
        }
    });
}
