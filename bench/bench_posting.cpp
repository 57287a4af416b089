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
#include <vector>


#include <sqlite3.h>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "notefixture.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/services/messages.h"
#include "stock/stockposting.h"

using namespace platform::data;
using platform::Decimal;

namespace {

using bench::check;
using bench::kKind;
using bench::kUnit;
using bench::product;
using bench::seconds;

// The same figure cuts the run into documents and sizes the headers in main, so every line number
// maps to a header that build() has written.
constexpr int kLinesPerDocument = 100;
// Equal to the lines per document, so n % kProducts goes through each product once in every full
// document. As 100 is a multiple of 5, a product also gets the same quantity each time: product 7
// always posts 7 % 5 + 1 = 3.
constexpr int kProducts = 100;

// Line n's quantity and its document.
int quantityOf(int n) { return n % 5 + 1; }
int documentOf(int n) { return n / kLinesPerDocument + 1; }

// Products, their stock records and the documents' headers.
void build(DataEnvironment& env, int documents)
{
    bench::NoteFixture fixture(env, {u"ARTIKLI", u"ZALOGA", u"DOKUMENT", u"SFENOTE"});
    fixture.add(u"SFENOTE", "unit", [](Record& r) { r.setInteger(u"ENOTA", kUnit); });
    for (int p = 0; p < kProducts; ++p) {
        fixture.add(u"ARTIKLI", "product", [&](Record& r) {
            r.setText(u"EAN", product(p));
            r.setText(u"KRATEKNAZIV", QStringLiteral("IZDELEK"));
            r.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
        });
        fixture.add(u"ZALOGA", "stock", [&](Record& r) {
            r.setText(u"EAN", product(p));
            r.setInteger(u"ENOTA", kUnit);
            // Large enough to stay positive at the default size: 100,000 lines post each product
            // 1,000 times, at most 5 pieces each, so 95,000 or more remain.
            r.setDecimal(u"ZALOGA", Decimal(100000));
            r.setDecimal(u"VREDNOSTZALOGE", Decimal(1000000));
            r.setDecimal(u"ZADNJANABCENA", Decimal(9));
        });
    }
    // Numbered from 1 like documentOf(), whose results the posted lines carry as their document
    // number.
    for (int d = 1; d <= documents; ++d)
        fixture.addNote(d, bench::kDate, 7, false);
    // The rows have to be stored before serviceRun() opens its own context on the same
    // environment.
    fixture.commit();
}

// Returns the seconds spent on the lines alone: the context, the service and the constant posting
// data are ready before the clock starts. Filling the record is inside the measured time.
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
    // post() is handed no line; it works on the same context, whose DOKPROME record the loop fills
    // through this reference.
    Record& line = context.file(u"DOKPROME")->record();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < lines; ++n) {
        // The one record serves all lines, so it is emptied first and nothing left by the previous
        // posting carries over.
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

// Fills its own stock table untimed, then times four prepared statements per line: read the stock,
// find the next line number, insert the line, update the stock.
double floorRun(const QString& folder, const Dictionary& dictionary, int lines)
{
    bench::FloorDatabase db(folder, dictionary, {u"DOKPROME", u"ZALOGA"});
    // The starting stock of build() as scaled integers: 100000000 is 100,000 with 3 places for the
    // quantity and 1,000,000 with 2 for the value; 9000000 is 9 with 6 places.
    sqlite3_stmt* addStock = db.prepare("INSERT INTO zaloga (EAN, ENOTA, ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA) "
                                        "VALUES (?1, 1, 100000000, 100000000, 9000000)");
    db.exec("BEGIN");
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so these byte
    // arrays must outlive every statement run that uses them. The timed loop leaves the vector
    // unchanged.
    std::vector<QByteArray> codes;
    for (int p = 0; p < kProducts; ++p) {
        codes.push_back(product(p).toUtf8());
        sqlite3_bind_text(addStock, 1, codes.back().constData(), int(codes.back().size()), SQLITE_STATIC);
        check(sqlite3_step(addStock) == SQLITE_DONE, "stock");
        sqlite3_reset(addStock);
    }
    db.exec("COMMIT");

    // Prepared before the clock starts, as the service's statements are by then.
    sqlite3_stmt* readStock =
        db.prepare("SELECT ZALOGA, VREDNOSTZALOGE, ZADNJANABCENA FROM zaloga WHERE ENOTA = 1 AND EAN = ?1");
    sqlite3_stmt* nextLine = db.prepare("SELECT coalesce(max(POSTAVKADOKUMENTA), 0) + 1 FROM dokprome WHERE "
                                        "VRSTAPRODAJE = 'V' AND ENOTA = 1 AND OZNAKADOKUMENTA = 'I' AND "
                                        "VRSTAPROMETA = 31 AND STEVILKADOKUMENTA = ?1");
    sqlite3_stmt* addLine = db.prepare("INSERT INTO dokprome (VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, "
                                       "STEVILKADOKUMENTA, POSTAVKADOKUMENTA, EAN, NAZIV, KOLICINA, NABAVNACENA, "
                                       "PRODAJNACENABREZDDV, PROMETNAZALOGO, BLAGOALISTORITEV) VALUES "
                                       "('V', 1, 'I', 31, ?1, ?2, ?3, 'IZDELEK ZA PRODAJO', ?4, ?5, 15000000, '-', 'B')");
    // The parameters are bound by number, not by position: ?1 is the code at the end, ?2 the
    // quantity and ?3 the value to take off.
    sqlite3_stmt* updateStock = db.prepare("UPDATE zaloga SET ZALOGA = ZALOGA - ?2, VREDNOSTZALOGE = VREDNOSTZALOGE - ?3 "
                                           "WHERE ENOTA = 1 AND EAN = ?1");
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < lines; ++n) {
        const QByteArray& code = codes[std::size_t(n % kProducts)];
        // IMMEDIATE takes the write lock before the reads, so no other writer can change the stock
        // or the highest line number between reading and writing.
        db.exec("BEGIN IMMEDIATE");
        sqlite3_bind_text(readStock, 1, code.constData(), int(code.size()), SQLITE_STATIC);
        check(sqlite3_step(readStock) == SQLITE_ROW, "read stock");
        const sqlite3_int64 quantity = sqlite3_column_int64(readStock, 0);  // 3 places
        const sqlite3_int64 value = sqlite3_column_int64(readStock, 1);     // 2 places
        const sqlite3_int64 cost = quantity > 0 && value > 0 ? value * 100 / quantity : 90000;  // 4 places
        // The columns had to be read out first, as they are gone after the reset. Without it the
        // next turn's bind on this statement would be refused.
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
        // Committing inside the loop makes the floor pay for one transaction per line, as the
        // service does.
        db.exec("COMMIT");
    }
    return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::writingMain(argc, argv, [](const Dictionary& dictionary, platform::ScriptedMessageService& messages) {
        std::printf("%-8s %9s %10s %12s %10s %12s %8s\n", "lines", "documents", "service_s", "service_l/s", "floor_s",
                    "floor_l/s", "ratio");
        for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "100000")) {
            // Rounds up so that a part-filled last document gets its header too: 10,050 lines give
            // 101 documents.
            const int documents = (lines + kLinesPerDocument - 1) / kLinesPerDocument;
            // New folders for each size, so stock and line numbers start afresh and no size builds
            // on the rows of the one before.
            bench::ScratchFolders folders(dictionary);
            build(folders.env, documents);
            const double floor = floorRun(folders.floor, dictionary, lines);
            const double service = serviceRun(folders.env, lines);
            // A message raised during the posting would mean the run did not go through plainly,
            // so its time is not printed.
            check(messages.shown().empty(), "no message");
            // The ratio is service time over floor time: 2.00 means the service took twice as
            // long.
            std::printf("%-8d %9d %10.3f %12.0f %10.3f %12.0f %8.2f\n", lines, documents, service, lines / service,
                        floor, lines / floor, service / floor);
            // Shows each row as soon as its size is done, even when the output goes to a file or
            // pipe and would be buffered.
            std::fflush(stdout);
        }
    });
}
