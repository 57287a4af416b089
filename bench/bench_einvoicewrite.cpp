// Writing the working data of one e-invoice (Zapis_eRACUNI's writing: the invoice, its
// lines, buyer and firm read, every value through its picture, header, lines and
// attachment records added in one transaction), against its floor: the SQLite C API with
// prepared statements inserting the same rows (read back from what the writer wrote) in
// one transaction into tables with the same columns and keys.
//
// Printed per size: lines of the invoice, writings timed, the writer's median time per
// e-invoice, the floor's, and their ratio. Only the ratio compares between runs.
//
// Sizes: invoices of 10, 1,000 and 10,000 lines; ZV_BENCH_LINES="10,500" chooses others.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "benchsupport.h"
#include "dictionary/dictionary.h"
#include "invoices/einvoicework.h"
#include "invoices/einvoicewriter.h"
#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "sqlitefloor.h"

using namespace platform::data;
using platform::Decimal;

namespace {

using bench::check;
using bench::nameIn;
using bench::prepare;
using bench::seconds;

// Shared by build() and eInvoiceRun(): the header, the lines and the run's key must carry the same
// number, or the writer would be asked for an invoice that was not added.
constexpr int kNumber = 4711;
const platform::DayNumber kDate = platform::dayFromCivil(2016, 3, 10);

// Text that does not parse becomes zero without any error, so a mistyped rate or price here would
// change the measured invoice silently.
Decimal dec(const char* text) { return Decimal::parse(text).value_or(Decimal()); }

// The firm, the buyer and one invoice of `lines` lines (22 %, 9.5 % and exempt, some with a
// discount), through the data layer in one transaction.
void build(DataEnvironment& env, int lines)
{
    DataContext context(env);
    FileAccess& firm = *context.file(u"APPINS");
    FileAccess& partners = *context.file(u"SFPARTN");
    FileAccess& headers = *context.file(u"RACUNI");
    FileAccess& invoiceLines = *context.file(u"RACPROME");
    for (FileAccess* f : {&firm, &partners, &headers, &invoiceLines})
        bench::require(f->open(), "open");
    // The firm's record lies one folder up, in a database of its own.
    firm.record().clear();
    // Added before the transaction below begins, so that transaction does not cover this record.
    firm.record().setInteger(u"SIFRAPODJETJA", 1);
    firm.record().setText(u"POSTAKRAJ", QStringLiteral("1000 Ljubljana"));
    bench::require(firm.add(), "firm");
    // One commit covers the buyer, the header and the lines, which keeps building 10,000 lines
    // from paying for a commit per record.
    DataContext::Transaction tx(context);
    partners.record().clear();
    partners.record().setInteger(u"SIFRA", 100);
    partners.record().setText(u"NAZIV", QStringLiteral("Kupec d.o.o."));
    partners.record().setText(u"NASLOV", QStringLiteral("Glavna cesta 1"));
    partners.record().setText(u"KRAJ", QStringLiteral("Maribor"));
    partners.record().setText(u"DDV", QStringLiteral("D"));
    partners.record().setText(u"DRZAVAOZNAKA", QStringLiteral("SI"));
    partners.record().setText(u"DAVCNASTEVILKA", QStringLiteral("12345678"));
    bench::require(partners.add(), "buyer");
    Record& h = headers.record();
    h.clear();
    h.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    h.setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
    h.setInteger(u"VRSTAPROMETA", 51);
    h.setInteger(u"STEVILKADOKUMENTA", kNumber);
    h.setInteger(u"ENOTA", 1);
    h.setDay(u"DATUMDOKUMENTA", kDate);
    // Day numbers count days, so the due date is 25 March 2016.
    h.setDay(u"DATUMVALUTE", kDate + 15);
    // Must equal the buyer's SIFRA set above, the link from the invoice to its partner.
    h.setInteger(u"PARTNER", 100);
    bench::require(headers.add(), "header");
    const char* rates[] = {"22", "9.5", "0"};
    for (int p = 1; p <= lines; ++p) {
        Record& l = invoiceLines.record();
        l.clear();
        l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        l.setText(u"OZNAKADOKUMENTA", QStringLiteral("F"));
        l.setInteger(u"VRSTAPROMETA", 51);
        l.setInteger(u"STEVILKADOKUMENTA", kNumber);
        l.setInteger(u"POSTAVKADOKUMENTA", p);
        l.setInteger(u"ENOTA", 1);
        l.setText(u"EAN", QStringLiteral("383%1").arg(p, 10, 10, QLatin1Char('0')));
        l.setText(u"NAZIV", QStringLiteral("IZDELEK ZA PRODAJO Z DOLGIM IMENOM ŠT. %1").arg(p));
        l.setText(u"NAZIVEM", p % 2 ? QStringLiteral("KOS") : QStringLiteral("kg"));
        l.setDecimal(u"KOLICINA", Decimal(p % 7 + 1));
        l.setDecimal(u"PRODAJNACENABREZDDV", dec("15.3456"));
        // Each third line has a discount of 5; as p % 3 is 0 there too, the discounted lines are
        // exactly those at 22 %.
        l.setDecimal(u"POPUSTIRABATI", p % 3 ? Decimal() : Decimal(5));
        l.setDecimal(u"STOPNJADDV", dec(rates[p % 3]));
        l.setInteger(u"SIFRADDV", p % 3 + 1);
        bench::require(invoiceLines.add(), "line");
    }
    check(tx.commit(), "commit");
}

// Returns a fresh value on each call, so each timed writing starts from the same input whatever
// the writer did with the previous one.
invoices::EInvoiceRun eInvoiceRun()
{
    invoices::EInvoiceRun r;
    // The same four values, in the same order, as build() puts in the header's VRSTAPRODAJE,
    // OZNAKADOKUMENTA, VRSTAPROMETA and STEVILKADOKUMENTA. The year passed for the mark below is
    // that of kDate.
    r.invoice = {QStringLiteral("V"), QStringLiteral("F"), 51, kNumber};
    r.enota = 1;
    r.registerMark = invoices::eInvoiceMark(kNumber, 2016);
    r.account = {QStringLiteral("LJBASI2X"), QStringLiteral("020100012345678"), QStringLiteral("NLB d.d.")};
    r.parameters.buyerAccount = QStringLiteral("56000123456789");
    r.parameters.buyerBic = QStringLiteral("BAKOSI2X");
    r.parameters.issuerTown = QStringLiteral("Ljubljana");
    r.parameters.purposeCode = QStringLiteral("GDSV");
    r.confirmed = true;
    return r;
}

invoices::EInvoiceSettings settings(const QString& xmlFolder)
{
    invoices::EInvoiceSettings s;
    s.firmName = QStringLiteral("Zadaver d.o.o.");
    s.firmAddress = QStringLiteral("Trgovska ulica 5");
    s.firmTaxNumber = 11223344;
    s.firmVatPayer = QStringLiteral("D");
    // The two rates match the non-zero ones build() gives the lines; change them together.
    s.higherRate = dec("22");
    s.lowerRate = dec("9.5");
    s.xmlFolder = xmlFolder;
    return s;
}

// The rows the writer wrote, column by column, for the floor to insert.
struct Table {
    std::string name;
    // In the order of the values within each row: floorRun() binds value c to the parameter of
    // column c.
    std::vector<std::string> columns;
    std::vector<bench::RawRow> rows;
};

// Takes the column order from the stored table but keeps just the columns that name a dictionary
// field other than a group. Columns the store adds for itself therefore drop out, and the floor's
// plain tables can take the rest.
std::vector<Table> writtenRows(const QString& database, const Dictionary& dictionary)
{
    bench::SqliteFloor reader(database);
    std::vector<Table> out;
    // The order matters to main(), which takes the first table, eRACUNIP, as the one with a row
    // per invoice line.
    for (const char* label : {"eRACUNIP", "eRACUNI", "eRACPRIL"}) {
        Table t;
        t.name = QString::fromLatin1(label).toLower().toStdString();
        const FileDef& def = *dictionary.find(QString::fromLatin1(label));
        for (const std::string& column : reader.columnNames(t.name))
            for (const FieldDef& f : def.fields)
                if (f.type != FieldType::Group && QString::fromUtf8(f.name.data(), qsizetype(f.name.size()))
                                                          .compare(QString::fromStdString(column), Qt::CaseInsensitive) == 0)
                    t.columns.push_back(std::string(f.name));
        std::string list;
        for (const std::string& c : t.columns)
            list += (list.empty() ? "" : ", ") + c;
        t.rows = reader.rows(reader.prepare("SELECT " + list + " FROM " + t.name));
        out.push_back(std::move(t));
    }
    return out;
}

// Accepts several statements separated by semicolons, which the deletion between the floor's runs
// relies on.
void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql); }

// The floor: the same rows inserted with prepared statements in one transaction, `runs`
// times (the rows deleted between runs, untimed). The median seconds of one.
double floorRun(const QString& folder, const Dictionary& dictionary, const std::vector<Table>& tables, int runs)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(QDir(folder).filePath(QStringLiteral("floor.db")).toUtf8().constData(), &db) == SQLITE_OK,
          "open database");
    sqlite3_busy_timeout(db, kBusyWaitMs);
    exec(db, "PRAGMA journal_mode=WAL");
    // How often SQLite waits for the disk depends on this and on the journal mode, so other values
    // would shift the commit's cost and with it the ratio.
    exec(db, (std::string("PRAGMA synchronous=") + kSynchronous).c_str());
    // Must come before the inserts are prepared, as SQLite refuses to prepare a statement on a
    // table that does not exist.
    bench::createPlainTables(db, dictionary, {u"eRACUNI", u"eRACUNIP", u"eRACPRIL"});
    // Parallel to `tables`: statement t inserts the rows of table t. Preparing them here keeps SQL
    // parsing out of the timed part.
    std::vector<sqlite3_stmt*> inserts;
    for (const Table& t : tables) {
        // Columns A and B give "A, B" and "?, ?", one mark per column.
        std::string columns, marks;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            columns += (c ? ", " : "") + t.columns[c];
            marks += (c ? ", ?" : "?");
        }
        inserts.push_back(prepare(db, ("INSERT INTO " + t.name + " (" + columns + ") VALUES (" + marks + ")").c_str()));
    }
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        exec(db, "BEGIN IMMEDIATE");
        for (std::size_t t = 0; t < tables.size(); ++t)
            for (const bench::RawRow& row : tables[t].rows) {
                // SQLite numbers parameters from 1, hence c + 1. A reset keeps the old bindings,
                // so each value is bound anew for each row.
                for (std::size_t c = 0; c < row.size(); ++c)
                    bench::SqliteFloor::bind(inserts[t], int(c + 1), row[c]);
                check(sqlite3_step(inserts[t]) == SQLITE_DONE, "insert");
                // Without the reset, binding the next row's values to the stepped statement would
                // fail.
                sqlite3_reset(inserts[t]);
            }
        // Inside the timing, because the commit is part of what one writing costs.
        exec(db, "COMMIT");
        times.push_back(seconds(std::chrono::steady_clock::now() - start));
        // Leaves the tables empty for the next run, which inserts the same rows with the same
        // keys.
        exec(db, "DELETE FROM eracuni; DELETE FROM eracunip; DELETE FROM eracpril");
    }
    // Statements go before the connection: sqlite3_close refuses to close while any are
    // unfinalized.
    for (sqlite3_stmt* s : inserts)
        sqlite3_finalize(s);
    sqlite3_close(db);
    return bench::median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageService messages;
    const Dictionary dictionary(dictionary::files());
    std::printf("%-8s %6s %14s %14s %8s\n", "lines", "runs", "writer_s", "floor_s", "ratio");
    for (int lines : bench::sizesFrom("ZV_BENCH_LINES", "10,1000,10000")) {
        const int runs = lines <= 10 ? 50 : lines <= 1000 ? 10 : 3;
        // A new folder per size, so no rows carry over. Being declared before the environment, it
        // is removed after the environment has gone.
        QTemporaryDir root;
        const QString dataFolder = QDir(root.path()).filePath(QStringLiteral("data"));
        const QString workFolder = QDir(root.path()).filePath(QStringLiteral("eracuni"));
        const QString floorFolder = QDir(root.path()).filePath(QStringLiteral("floor"));
        for (const QString& f : {dataFolder, workFolder, floorFolder})
            QDir().mkpath(f);
        DataEnvironment env(dictionary, [&](const FileDef& d) {
            // Sends eRACUNI, eRACUNIP and eRACPRIL to the work folder, whose database
            // writtenRows() reads. RACUNI lacks the leading "e" and stays with the data.
            return d.label.starts_with("eRACUN") || d.label == "eRACPRIL" ? nameIn(workFolder, d) : nameIn(dataFolder, d);
        });
        build(env, lines);

        DataContext context(env);
        invoices::OwnEInvoiceWork own(QDir(root.path()).filePath(QStringLiteral("lastni-eracuni.ini")));
        const invoices::EInvoiceSettings s = settings(QDir(root.path()).filePath(QStringLiteral("xml/")));
        std::vector<double> times;
        std::vector<Table> written;
        for (int r = 0; r < runs; ++r) {
            const auto start = std::chrono::steady_clock::now();
            const invoices::EInvoiceRun done = invoices::writeEInvoice(context, eInvoiceRun(), s, own);
            times.push_back(seconds(std::chrono::steady_clock::now() - start));
            check(done.identity != 0, "e-invoice written");
            // Reads the rows outside the timing and before the e-invoice is taken out below;
            // afterwards they would be gone.
            if (r == 0)
                written = writtenRows(QDir(workFolder).filePath(QString::fromLatin1(kDatabaseFileName)), dictionary);
            // Untimed, and needed so that the next run does not find this invoice's records
            // already there.
            check(invoices::takeOutEInvoice(context, done.identity), "taken out");
        }
        check(messages.shown().empty(), "no message");
        check(written.size() == 3 && int(written[0].rows.size()) == lines, "rows read back");
        const double writer = bench::median(times);
        const double floor = floorRun(floorFolder, dictionary, written, runs);
        // A writer median of 0.012 s against a floor of 0.004 s prints a ratio of 3.00.
        std::printf("%-8d %6d %14.5f %14.5f %8.2f\n", lines, runs, writer, floor, writer / floor);
        // Shows each size's row at once even when the output goes to a pipe, as the next size may
        // take long.
        std::fflush(stdout);
    }
    return 0;
}
