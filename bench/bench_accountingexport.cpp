// The two exports for the accounting program (the VAT book ZUNFKNJK and the ledger
// Zunanja) of documents of 5 lines each, against their floor in the same run: plain
// SQLite (C API, prepared statements) reading the same headers, partners and lines, the
// totals worked out from the lines, and shapelib writing the same records directly into
// a dBase file of the same columns.
//
// The export runs as its pass runs it: its files opened, one state of them read.
//
// Printed per size and file: documents, the export's median time, the floor's, and their
// ratio. Only the ratio compares between runs.
//
// Sizes: 100,000 documents; ZV_BENCH_DOCUMENTS="2000,20000" chooses others. The folder is
// built in a scratch folder (ZV_BENCH_ACCOUNTING_FOLDER keeps it for the next run).

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "exchange/accountingexport.h"
#include "invoices/amounts.h"
#include "platform/core/dates.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/drivers/shplibrary.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "sqlitefloor.h"

using namespace platform::data;
using platform::Decimal;

namespace {

using bench::check;
using bench::seconds;

// Written to VRSTAPROMETA of each header and line, bound by the floor's queries and passed in the
// export request. A change here therefore reaches the data and both readers together.
constexpr int kKind = 31;
constexpr int kLines = 5;
constexpr int kPartners = 1000;
// Records per transaction. 100,000 documents give 500,000 lines, which addAll() commits in ten
// transactions.
constexpr int kBatch = 50'000;
// A fixed day instead of the clock's, given to the export request and to floorWrite(), so both put
// the same posting date into their records on any day the bench runs.
const platform::DayNumber kToday = platform::dayFromCivil(2026, 12, 16);

// Adds `count` records to one file, calling `fill` with the index 0 to count - 1. `fill` sets
// fields and leaves the add to this function. `label` is both the name the file is looked up by
// and the text given to the checks.
void addAll(DataContext& context, const char* label, int count, const std::function<void(Record&, int)>& fill)
{
    FileAccess& file = *context.file(QString::fromLatin1(label));
    bench::require(file.open(), label);
    // The bound of the inner loop cuts the last batch short: a count of 120,000 runs 0 to 49,999,
    // 50,000 to 99,999 and 100,000 to 119,999. A count of 0 opens and closes the file without a
    // transaction.
    for (int first = 0; first < count; first += kBatch) {
        DataContext::Transaction transaction(context);
        for (int i = first; i < std::min(count, first + kBatch); ++i) {
            // The same record buffer serves each round, so a field that `fill` leaves unset would
            // otherwise keep the value of the record before.
            file.record().clear();
            fill(file.record(), i);
            bench::require(file.add(), label);
        }
        check(transaction.commit(), label);
    }
    bench::require(file.close(), label);
}

// Fills partners, headers and lines from the index alone, so a given size yields the same data
// each time. Lines belong to a header through equal values of VRSTAPRODAJE, ENOTA,
// OZNAKADOKUMENTA, VRSTAPROMETA and STEVILKADOKUMENTA, not through ID; the constants in the two
// fills must stay equal or floorRead() finds headers without lines.
void build(DataEnvironment& env, int documents)
{
    DataContext context(env);
    // Dealt out in turn, so partner 1 is D, partner 2 is N, partner 3 is P and partner 4 is D
    // again. This takes floorWrite() through both of its VAT column pairs.
    const char* const vat[] = {"D", "N", "P"};
    addAll(context, "SFPARTN", kPartners, [&](Record& r, int i) {
        r.setInteger(u"SIFRA", 1 + i);
        r.setText(u"NAZIV", QStringLiteral("Kupec %1").arg(1 + i));
        r.setText(u"DDV", QString::fromLatin1(vat[i % 3]));
    });
    addAll(context, "DOKUMENT", documents, [&](Record& r, int i) {
        r.setInteger(u"ID", 1 + i);
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", 1);
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        r.setInteger(u"VRSTAPROMETA", kKind);
        r.setInteger(u"STEVILKADOKUMENTA", 1 + i);
        // The day stays within 1 to 28, so it exists in each month. Index 13 gives month 2 and day
        // 14, that is 14 February 2026.
        r.setDay(u"DATUMDOKUMENTA", platform::dayFromCivil(2026, 1 + i % 12, 1 + i % 28));
        // Codes wrap within 1 to 1000, the range added above: index 999 gets partner 1000 and
        // index 1000 gets partner 1 again. Each document thus has a partner record.
        r.setInteger(u"PARTNER", 1 + i % kPartners);
        r.setText(u"IZDAL", QStringLiteral("Skladiščnik %1").arg(i % 7));
        r.setText(u"STEVILKADOBAVNICE", QStringLiteral("NAR-%1").arg(i));
    });
    addAll(context, "DOKPROME", documents * kLines, [&](Record& r, int i) {
        const int document = i / kLines;
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setInteger(u"ENOTA", 1);
        r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        r.setInteger(u"VRSTAPROMETA", kKind);
        r.setInteger(u"STEVILKADOKUMENTA", 1 + document);
        r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % kLines);
        // The value is a whole number with its count of decimal places: index 3 gives 1750 at 3
        // places, a quantity of 1.750. The quantities run from 1.000 to 25.000.
        r.setDecimal(u"KOLICINA", Decimal::fromScaled(1000 + (i % 97) * 250, 3));
        r.setDecimal(u"PRODAJNACENABREZDDV", Decimal::fromScaled(1234567 + (i % 1013) * 7919, 6));
        // Each seventh line carries a discount of 10.00 percent, the others none.
        r.setDecimal(u"POPUSTIRABATI", Decimal::fromScaled(i % 7 == 0 ? 1000 : 0, 2));
        // Index multiples of 3 get 9.50 percent and the others 22.00. Any five consecutive indexes
        // contain both cases, so each document has two rates to sum separately.
        r.setDecimal(u"STOPNJADDV", Decimal::fromScaled(i % 3 == 0 ? 950 : 2200, 2));
    });
}

// --- the floor ---------------------------------------------------------------------------

struct FloorDocument {
    // The date stays the day number as stored; floorWrite() turns it into a calendar date when it
    // needs the period.
    std::int64_t unit = 0, number = 0, date = 0, partner = 0;
    std::string vatStatus, issuedBy, reference;
    Decimal net, vat, gross;
};

// A NULL column comes back as a null pointer, from which a std::string must not be built, so it
// becomes an empty text. The bytes are copied because SQLite's pointer holds only until the
// statement is stepped or reset.
std::string textAt(sqlite3_stmt* s, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text) : std::string();
}

// The selection with its partners and totals, read by plain SQLite.
std::vector<FloorDocument> floorRead(bench::SqliteFloor& db, int documents)
{
    sqlite3_stmt* headers = db.prepare(
        "SELECT ENOTA, STEVILKADOKUMENTA, DATUMDOKUMENTA, PARTNER, IZDAL, STEVILKADOBAVNICE, VRSTAPRODAJE, "
        "OZNAKADOKUMENTA FROM dokument WHERE VRSTAPROMETA = ?1 AND STEVILKADOKUMENTA BETWEEN ?2 AND ?3 "
        "ORDER BY VRSTAPRODAJE, ENOTA, OZNAKADOKUMENTA, VRSTAPROMETA, STEVILKADOKUMENTA");
    sqlite3_stmt* partner = db.prepare("SELECT DDV FROM sfpartn WHERE SIFRA = ?1");
    sqlite3_stmt* lines = db.prepare(
        "SELECT KOLICINA, PRODAJNACENABREZDDV, POPUSTIRABATI, STOPNJADDV FROM dokprome WHERE VRSTAPRODAJE = ?1 AND "
        "ENOTA = ?2 AND OZNAKADOKUMENTA = ?3 AND VRSTAPROMETA = ?4 AND STEVILKADOKUMENTA = ?5 ORDER BY "
        "POSTAVKADOKUMENTA");
    std::vector<FloorDocument> out;
    // Parameters count from 1, while the columns read below count from 0.
    sqlite3_bind_int(headers, 1, kKind);
    sqlite3_bind_int(headers, 2, 1);
    sqlite3_bind_int(headers, 3, documents);
    while (sqlite3_step(headers) == SQLITE_ROW) {
        FloorDocument d;
        d.unit = sqlite3_column_int64(headers, 0);
        d.number = sqlite3_column_int64(headers, 1);
        d.date = sqlite3_column_int64(headers, 2);
        d.partner = sqlite3_column_int64(headers, 3);
        d.issuedBy = textAt(headers, 4);
        d.reference = textAt(headers, 5);
        sqlite3_bind_int64(partner, 1, d.partner);
        // At most one row is taken. A partner without a record leaves the status empty, and
        // floorWrite() then puts 0.00 into the four VAT columns.
        if (sqlite3_step(partner) == SQLITE_ROW)
            d.vatStatus = textAt(partner, 0);
        // Stepping stopped on a row, so the statement is still active; without the reset the next
        // document's bind would be refused.
        sqlite3_reset(partner);
        // Hands the header's column to the line query as it is, type included, without a detour
        // through a string. The header statement still stands on its row here, which keeps the
        // value valid.
        sqlite3_bind_value(lines, 1, sqlite3_column_value(headers, 6));
        sqlite3_bind_int64(lines, 2, d.unit);
        sqlite3_bind_value(lines, 3, sqlite3_column_value(headers, 7));
        sqlite3_bind_int(lines, 4, kKind);
        sqlite3_bind_int64(lines, 5, d.number);
        // Line values to 4 places, summed per rate and kept to 2 places per rate.
        std::vector<std::pair<Decimal, std::pair<Decimal, Decimal>>> rates;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            using Db = bench::SqliteFloor;
            // Quantity times price less the discount percentage. For the first line built, 1.000 *
            // 1.234567 * 90 / 100 = 1.1111103, kept as 1.1111; its VAT below is 1.1111 * 9.50 /
            // 100 = 0.1055545, kept as 0.1056.
            const Decimal net = (Db::decimalAt(lines, 0, 3) * Db::decimalAt(lines, 1, 6) *
                                 (Decimal(100) - Db::decimalAt(lines, 2, 2)) / Decimal(100))
                                    .rounded(4);
            const Decimal rate = Db::decimalAt(lines, 3, 2);
            const Decimal vat = (net * rate / Decimal(100)).rounded(4);
            // A linear search is enough, as the built documents have two rates. The first line of
            // a rate adds its entry and later ones add to it.
            auto it = std::find_if(rates.begin(), rates.end(), [&](const auto& r) { return r.first == rate; });
            if (it == rates.end())
                rates.push_back({rate, {net, vat}});
            else {
                it->second.first += net;
                it->second.second += vat;
            }
        }
        sqlite3_reset(lines);
        // Rounding each rate before adding can differ from rounding the total: nets of 10.0049 and
        // 20.0049 give 10.00 + 20.00 = 30.00, whereas their sum 30.0098 would round to 30.01.
        for (const auto& r : rates) {
            d.net += r.second.first.rounded(2);
            d.vat += r.second.second.rounded(2);
        }
        // Taken from the rounded totals, so the ledger's debit equals its two credits to the cent.
        d.gross = d.net + d.vat;
        out.push_back(std::move(d));
    }
    sqlite3_reset(headers);
    return out;
}

// The first `n` characters of a UTF-8 text.
std::string left(const std::string& text, int n)
{
    // Cuts through QString because a byte cut could split a letter or come out short. Ten
    // characters of "Skladiščnik 3" are "Skladiščni"; ten bytes would end at "Skladišč".
    return QString::fromStdString(text).left(n).toStdString();
}

// The same records written by shapelib directly.
void floorWrite(const std::vector<FloorDocument>& documents, const FileDef& def, exchange::AccountingFile file,
                const QString& path)
{
    // Dereferenced without a test; main() has checked that the library is there.
    const ShpLibrary& dbf = *shpLibrary();
    SAHooks hooks;
    dbf.SASetupDefaultHooks(&hooks);
    // The path is the same in each run, so the table of the run before is removed first.
    QFile::remove(path);
    DBFHandle h = dbf.DBFCreateLL(QFile::encodeName(path).constData(), "LDID/200", &hooks);
    check(h != nullptr, "floor table");
    std::vector<char> types;
    std::vector<int> widths;
    // Builds the columns in the order of the definition, so a field's index is also its column
    // number. The general type comes first: dates 8 wide, texts by their size, the rest numeric 18
    // wide with 2 decimals. A marker in `external` then overrides it for logical and four-digit
    // columns.
    for (const FieldDef& f : def.fields) {
        const std::string name(f.name);
        const std::string external(f.external);
        char type = f.type == FieldType::Date ? 'D' : f.type == FieldType::Text ? 'C' : 'N';
        int width = f.type == FieldType::Date ? 8 : f.type == FieldType::Text ? f.size : 18;
        int decimals = type == 'N' ? 2 : 0;
        if (external.find("=L") != std::string::npos)
            type = 'L', width = 1;
        else if (external.find("N(4.0)") != std::string::npos)
            type = 'N', width = 4, decimals = 0;
        dbf.DBFAddNativeFieldType(h, name.c_str(), type, width, decimals);
        // Kept beside the table because writeRecord() picks the cell's form by type and pads
        // numbers by width.
        types.push_back(type);
        widths.push_back(width);
    }
    // The form in which dBase stores a date, eight digits without separators: kToday becomes
    // "20261216".
    const auto civil = [](std::int64_t day) {
        const auto c = platform::civilFromDay(platform::DayNumber(day));
        char text[16];
        std::snprintf(text, sizeof text, "%04d%02d%02d", c->year, c->month, c->day);
        return std::string(text);
    };
    const std::string today = civil(kToday);
    // Counts table records, not documents, and runs on across them: 100,000 documents fill 100,000
    // records of the VAT book but 300,000 of the ledger.
    int row = 0;
    for (const FloorDocument& d : documents) {
        const auto c = platform::civilFromDay(platform::DayNumber(d.date));
        char id[32], partner[16], period[16];
        // Document 42 becomes "42-26" and, below, partner 7 becomes "000007". The 26 is fixed and
        // agrees with build(), which dates all documents in 2026.
        std::snprintf(id, sizeof id, "%lld-%d", static_cast<long long>(d.number), 26);
        std::snprintf(partner, sizeof partner, "%06lld", static_cast<long long>(d.partner));
        const std::string unit = std::to_string(d.unit);
        // Writes one record from cells keyed by column name and moves on to the next row. Columns
        // missing from `cells` still get a value: empty text, 0.00, a blank date or a null
        // logical. A key that matches no column is silently dropped, so a misspelt name shows up
        // only as an empty column.
        const auto writeRecord = [&](const std::map<std::string, std::string>& cells) {
            for (int f = 0; f < int(types.size()); ++f) {
                const auto it = cells.find(std::string(def.fields[std::size_t(f)].name));
                const std::string cell = it == cells.end() ? std::string() : it->second;
                if (types[std::size_t(f)] == 'C') {
                    const QByteArray text = platform::toCp1250(QString::fromStdString(cell));
                    dbf.DBFWriteStringAttribute(h, row, f, text.constData());
                } else if (types[std::size_t(f)] == 'L') {
                    // Logical columns are left null whatever `cells` holds for them.
                    dbf.DBFWriteNULLAttribute(h, row, f);
                } else if (types[std::size_t(f)] == 'N') {
                    std::string number = cell.empty() ? "0.00" : cell;
                    const int width = widths[std::size_t(f)];
                    // The direct write stores the bytes as given, with no formatting, so the
                    // number is right-aligned here: "12.34" in a column of 18 gets 13 leading
                    // spaces. A text already as wide as the column gets none.
                    number.insert(0, std::size_t(std::max(0, width - int(number.size()))), ' ');
                    dbf.DBFWriteAttributeDirectly(h, row, f, number.data());
                } else {
                    // Eight spaces are a blank date in dBase.
                    std::string date = cell.empty() ? std::string(8, ' ') : cell;
                    dbf.DBFWriteAttributeDirectly(h, row, f, date.data());
                }
            }
            ++row;
        };
        if (file == exchange::AccountingFile::VatBook) {
            // One digit of the year here against two in the ledger: March 2026 is "A6/03" in the
            // VAT book and "26/03" in the ledger.
            std::snprintf(period, sizeof period, "A%d/%02d", c->year % 10, c->month);
            // D sends net and VAT to the DDV_DOS/DDV_DSS pair, N and P to the DDV_KOS/DDV_KSS
            // pair. With another or an empty status both pairs stay 0.00, while ZNESEK and ZNESEKN
            // still carry the amounts.
            const bool payer = d.vatStatus == "D";
            const bool other = d.vatStatus == "N" || d.vatStatus == "P";
            writeRecord({{"ID_DOK", id},
                         {"ID_KUPCA", partner},
                         {"ID_VAL", "SIT"},
                         {"VEZA", std::to_string(d.number)},
                         {"OPISDOK", "Izdana faktura"},
                         {"ID_STRM", unit},
                         {"SIFRA_OBL", "950"},
                         {"ID_PODP", "99"},
                         {"ID_REF", left(d.issuedBy, 3)},
                         {"KNJIZENA", "D"},
                         {"VRSTA_PR", "PDF"},
                         {"KONTO", "120000"},
                         {"ZNESEK", d.gross.toString(2)},
                         {"DDV_DOSNSS", payer ? d.net.toString(2) : "0.00"},
                         {"DDV_DSS", payer ? d.vat.toString(2) : "0.00"},
                         {"DDV_KOSNSS", other ? d.net.toString(2) : "0.00"},
                         {"DDV_KSS", other ? d.vat.toString(2) : "0.00"},
                         {"DATKNJIZBE", today},
                         {"VRSTA_KNJ", "I1"},
                         {"OBDOBJE", period},
                         {"DDV_OBD", period},
                         {"ZNESEKN", d.net.toString(2)}});
        } else {
            std::snprintf(period, sizeof period, "%02d/%02d", c->year % 100, c->month);
            // The cells common to the three postings of a document. The loop below replaces just
            // the four that differ, and must set all four each time, since the map keeps the
            // values of the posting before.
            std::map<std::string, std::string> shared{
                {"ID_STRM", unit},     {"VRSTA_DOK", "IFA"}, {"ID_DOK", id},        {"VEZA", left(d.reference, 10)},
                {"DATKNJIZBE", today}, {"ST_DNEV", "0"},     {"PROG_PAKET", "FIN"}, {"KNJIZIL", left(d.issuedBy, 10)},
                {"GRUPA", "IZD"},      {"DAT_GRUPE", today}, {"ID_KUPCA", partner}, {"ID_VAL", "SIT"},
                {"OBDOBJE", period},   {"DDV_OBD", period}};
            // One debit against two credits that add up to it: a net of 100.00 with 22.00 VAT
            // posts 122.00 in debit, then 22.00 and 100.00 in credit.
            const std::tuple<const char*, const char*, Decimal, Decimal> postings[] = {
                {"120000", "Izdana faktura", d.gross, Decimal()},
                {"260001", "DDV", Decimal(), d.vat},
                {"770000", "Realizacija", Decimal(), d.net}};
            for (const auto& [account, text, debit, credit] : postings) {
                shared["KONTO"] = account;
                shared["OPISDOK"] = text;
                shared["DEBIT"] = debit.toString(2);
                shared["KREDIT"] = credit.toString(2);
                writeRecord(shared);
            }
        }
    }
    // Closing writes out the last record and the header with the record count, so it belongs to
    // the floor's measured time.
    dbf.DBFClose(h);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    check(shpLibrary() != nullptr, "shapelib");
    const Dictionary dictionary(dictionary::files());
    std::printf("%-8s %-8s %6s %12s %12s %8s\n", "file", "docs", "runs", "export_s", "floor_s", "ratio");
    for (int documents : bench::sizesFrom("ZV_BENCH_DOCUMENTS", "100000")) {
        QTemporaryDir scratch;
        const QString kept = qEnvironmentVariable("ZV_BENCH_ACCOUNTING_FOLDER");
        // A kept folder has a subfolder per size, such as 2000 and 20000, so sizes never share
        // data. Without one, everything goes into the temporary folder, which is deleted at the
        // end of the round.
        const QString root = kept.isEmpty() ? scratch.path() : QDir(kept).filePath(QString::number(documents));
        const QString data = QDir(root).filePath(QStringLiteral("data"));
        const QString marker = QDir(root).filePath(QStringLiteral("complete"));
        DataEnvironment env(dictionary, [&](const FileDef& d) { return bench::nameIn(data, d); });
        if (!QFile::exists(marker)) {
            // No marker means a new folder or a build that broke off, so the whole size folder is
            // deleted and built afresh. Anything else stored in it goes too.
            QDir(root).removeRecursively();
            QDir().mkpath(data);
            const auto start = std::chrono::steady_clock::now();
            build(env, documents);
            // Created last, after build() has finished, so its presence means the data is whole. A
            // marked folder is reused as it stands: after a change to build(), a kept folder has
            // to be deleted by hand.
            QFile(marker).open(QIODevice::WriteOnly);
            std::fprintf(stderr, "folder of %d documents built in %.1f s\n", documents,
                         seconds(std::chrono::steady_clock::now() - start));
        }
        // Both counts are odd, so the median is the time of one actual run.
        const int runs = documents <= 10'000 ? 5 : 3;
        for (const exchange::AccountingFile file :
             {exchange::AccountingFile::VatBook, exchange::AccountingFile::Ledger}) {
            const bool vatBook = file == exchange::AccountingFile::VatBook;
            std::vector<double> exports, floors;
            // Export and floor take turns within each run, so a slow spell of the machine tends to
            // touch both sides of the ratio.
            for (int r = 0; r < runs; ++r) {
                {
                    // The context is new in each run and made before the clock starts; opening and
                    // closing the files lies inside the measured time.
                    DataContext context(env);
                    exchange::ExportRequest request;
                    request.file = file;
                    request.choices = {.kind = kKind, .first = 1, .last = documents, .year = 2026};
                    request.today = kToday;
                    const auto start = std::chrono::steady_clock::now();
                    // As the run's pass reads: its files opened first, then one state of them.
                    for (const char16_t* label : {u"DOKUMENT", u"DOKPROME", u"SFPARTN"})
                        bench::require(context.file(QStringView(label))->open(), "open");
                    exchange::ExportResult result;
                    {
                        // The inner block ends the read scope before the files are closed.
                        // `result` is declared outside it so that it can be checked after the
                        // clock has stopped.
                        const DataContext::ReadScope reads(context);
                        check(reads.ok(), "one state");
                        result = exchange::exportToAccounting(context, request);
                    }
                    for (const char16_t* label : {u"DOKUMENT", u"DOKPROME", u"SFPARTN"})
                        bench::require(context.file(QStringView(label))->close(), "close");
                    exports.push_back(seconds(std::chrono::steady_clock::now() - start));
                    check(result.end == exchange::ExportEnd::Written && result.documents == documents, "exported");
                }
                {
                    const auto start = std::chrono::steady_clock::now();
                    // Opening the database and preparing the statements count towards the floor,
                    // as opening the files counts towards the export. The block closes the
                    // database before the next run.
                    bench::SqliteFloor db(QDir(data).filePath(QStringLiteral("zadaver.sqlite")));
                    db.exec("BEGIN");  // one state of the files, as the export reads
                    // The documents are held in memory, so the read transaction can end before the
                    // table is written.
                    const std::vector<FloorDocument> read = floorRead(db, documents);
                    db.exec("COMMIT");
                    check(int(read.size()) == documents, "floor read");
                    floorWrite(read, *dictionary::findFile(vatBook ? "ZUNFKNJK" : "Zunanja"), file,
                               QDir(root).filePath(vatBook ? QStringLiteral("floor-zunfknjk.dbf")
                                                           : QStringLiteral("floor-zunanja.dbf")));
                    floors.push_back(seconds(std::chrono::steady_clock::now() - start));
                }
            }
            const double e = bench::median(exports);
            const double f = bench::median(floors);
            // The ratio is export over floor: 2.00 means the export took twice as long.
            std::printf("%-8s %-8d %6d %12.3f %12.3f %8.2f\n", vatBook ? "ZUNFKNJK" : "ZUNANJA", documents, runs, e, f,
                        e / f);
            std::fflush(stdout);
        }
    }
    return 0;
}
