// The turnover of a partner on the turnover folder (bench/largefolder.h: invoices of 5 lines
// over three years with their delivery notes, a goods receipt for every ten notes):
// - ProcesPartnerPriprava for the partner holding every fifth document (warehouse 1,
//   three years, every code) and for a small partner;
// - IzvozIzdajeExcel of every row of the large partner (all marked) into the workbook.
// Each runs as its window runs it (the preparation on the pass's worker into the window's
// private work rows; the export's pass step by step). Beside each, the floor: plain SQLite
// (C API, prepared statements) reading the same headers by the partner key with their
// lines, making the same rows with the same row rule and writing them in one transaction
// into a private database; for the export, reading those rows and writing the same cells
// straight through libxlsxwriter. Both must have written the same rows (count and sums),
// or the run stops. Printed per case: the medians, their ratio and the time per line
// written.
//
//   bench_partnerturnover [invoices]        the folder's size (default 50000)
//   ZV_BENCH_INVOICES=50000,250000          several sizes (comma-separated)
//   ZV_BENCH_TURNOVER_FOLDER=/tmp/x         keeps the built folders there
//   ZV_BENCH_REPEAT=3                       runs per figure (the median is printed)

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "benchsupport.h"
#include "largefolder.h"
#include "platform/core/text.h"
#include "platform/data/storeformat.h"
#include "platform/report/pass.h"
#include "reports/turnoverexports.h"
#include "reports/partnerturnover.h"
#include "invoices/amounts.h"
#include "reports/turnover.h"
#include "sqlitefloor.h"

using platform::DayNumber;
using platform::Decimal;
using platform::data::Record;
using reports::PartnerTurnoverOptions;
namespace report = platform::report;

namespace {

// One measured preparation: the label printed for it and the partner code it filters on. The
// partner also decides whether measure() runs the export afterwards.
struct Case {
    const char* name;
    std::int64_t partner;
};

// --- the floor --------------------------------------------------------------------------------

class Floor : public bench::SqliteFloor {
public:
    // Builds what later runs reuse: scratch records copied from the files' own records, so they
    // carry the same fields, then the read statements on the program's database, then the private
    // work database with its table and statements. The work statements come last because they can
    // only be prepared once their table exists.
    Floor(const QString& database, bench::DataContext& data, const QString& work)
        : SqliteFloor(database),
          header_(data.file(u"DOKUMENT")->record()),
          line_(data.file(u"DOKPROME")->record()),
          product_(data.file(u"ARTIKLI")->record()),
          row_(data.file(reports::kTurnoverFile)->record())
    {
        // Text fields are searched through companion columns holding a sort key that ignores case,
        // named by this prefix plus the field name. Values bound to them must therefore go through
        // key() first, as a plain text would match nothing.
        const std::string nc = platform::data::storeformat::kSortKeyNoCasePrefix;
        auto k = [&nc](const char* field) { return "\"" + nc + field + "\""; };
        // DOK:PARTNERKLJUC: partner, sales type, mark, kind, warehouse, newest date first.
        headers_ = prepare("SELECT * FROM \"dokument\" WHERE \"PARTNER\" = ?1 AND " + k("VRSTAPRODAJE") +
                           " = ?2 ORDER BY \"PARTNER\", " + k("VRSTAPRODAJE") + ", " + k("OZNAKADOKUMENTA") +
                           ", \"VRSTAPROMETA\", \"ENOTA\", \"DATUMDOKUMENTA\" DESC");
        // DOKPROME:ENOTASTEVILKAKLJUC: a document's lines in line order.
        lines_ = prepare("SELECT * FROM \"dokprome\" WHERE " + k("VRSTAPRODAJE") + " = ?1 AND \"ENOTA\" = ?2 AND " +
                         k("OZNAKADOKUMENTA") +
                         " = ?3 AND \"VRSTAPROMETA\" = ?4 AND \"STEVILKADOKUMENTA\" = ?5 "
                         "ORDER BY \"POSTAVKADOKUMENTA\"");
        // Looks up the product of one line by its code, and is stepped once for each line that
        // passes the code range.
        product_q_ = prepare("SELECT * FROM \"artikli\" WHERE " + k("EAN") + " = ?1");
        // The statements select every column, so fields are found by position, worked out once
        // here. The maps are later read with [], which gives 0 for an absent name and would
        // silently read the first column: a field newly used in run() has to be added to its list
        // here.
        for (const char* f : {"VRSTAPRODAJE", "ENOTA", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA",
                              "DATUMDOKUMENTA", "PARTNER", "STROSKOVNOMESTOSIFRA", "PREVZEL"})
            dok_[f] = columnOf("dokument", f);
        for (const char* f :
             {"VRSTAPRODAJE", "ENOTA", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA", "EAN", "PROMETNAZALOGO",
              "KOLICINA", "NABAVNACENA", "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV"})
            dokprome_[f] = columnOf("dokprome", f);
        for (const char* f : {"EAN", "KATALOG", "KRATEKNAZIV", "DRUGIDELNAZIVA"})
            artikli_[f] = columnOf("artikli", f);

        // The floor writes to a database of its own, so its rows never mix with the program's work
        // rows and the two results can be compared.
        check(sqlite3_open_v2(work.toUtf8().constData(), &work_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        bench::createPlainTables(work_, data.dictionary(), {u"TEMPBLAG"});
        empty_ = bench::prepare(work_, "DELETE FROM tempblag");
        // The 19 placeholders are filled by position in write(), so a change to this column list
        // needs the same change in the order of the binds there.
        add_ = bench::prepare(work_,
                              "INSERT INTO tempblag (VRSTAPROMETA, ENOTA, EAN, DATUMDOKUMENTA, NABAVAIZDAJA, "
                              "PROMETNAZALOGO, KATALOG, KRATEKNAZIV, STEVILKADOKUMENTA, PARTNER, KOLICINAPREJEM, "
                              "KOLICINAIZDAJE, NABAVNACENA, PRODAJNACENABREZDDV, POPUSTIRABATI, STOPNJADDV, "
                              "NABAVNAVREDNOST, PRODAJNAVREDNOST, ZALOGAVREDNOST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Reads the figures that written() turns into the text compared with programRows().
        sum_ = bench::prepare(work_, "SELECT count(*), sum(NABAVNAVREDNOST), sum(PRODAJNAVREDNOST) FROM tempblag");
        // exportAll() reads these columns by number, 0 for EAN up to 7 for KATALOG, so the select
        // list can't be reordered alone.
        all_ = bench::prepare(work_,
                              "SELECT EAN, KRATEKNAZIV, KOLICINAIZDAJE, PRODAJNACENABREZDDV, POPUSTIRABATI, "
                              "DATUMDOKUMENTA, STEVILKADOKUMENTA, KATALOG FROM tempblag ORDER BY EAN, "
                              "DATUMDOKUMENTA, PROMETNAZALOGO, STEVILKADOKUMENTA");
    }
    ~Floor()
    {
        // Statements go before their connection: sqlite3_close refuses to close while any is still
        // open. Finalizing a null statement does nothing. The three reading statements were made
        // by the base class's prepare() and aren't released here.
        for (sqlite3_stmt* s : {empty_, add_, sum_, all_})
            sqlite3_finalize(s);
        sqlite3_close(work_);
    }

    // The preparation; the rows made.
    std::int64_t run(const PartnerTurnoverOptions& o)
    {
        // Clearing drops the rows of the previous repetition but keeps the vector's capacity, so
        // later repetitions spend less time growing it.
        rows_.clear();
        const reports::CodeRange codes = reports::CodeRange::of(o.range.firstCode, o.range.lastCode);
        const std::string salesKey = key(o.salesType);
        sqlite3_bind_int64(headers_, 1, o.partner);
        // Bound as a blob because SQLite never finds a text equal to a blob, so the type has to
        // agree with that of the key column. SQLITE_TRANSIENT makes SQLite take its own copy of
        // the bytes.
        sqlite3_bind_blob(headers_, 2, salesKey.data(), int(salesKey.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(headers_)) == SQLITE_ROW) {
            const std::int64_t date = sqlite3_column_int64(headers_, dok_["DATUMDOKUMENTA"]);
            const std::int64_t unit = sqlite3_column_int64(headers_, dok_["ENOTA"]);
            // The query narrows only by partner and sales type; period and warehouse are tested
            // here on each header. Both end dates belong to the period: with 100 to 102, days 100,
            // 101 and 102 pass.
            if (date < o.range.from || date > o.range.to || unit != o.range.unit)
                continue;
            // Cost centre 0 means no restriction; any other value must equal the header's.
            if (o.costCentre != 0 && sqlite3_column_int64(headers_, dok_["STROSKOVNOMESTOSIFRA"]) != o.costCentre)
                continue;
            // Only the fields listed below are copied from the header, so a row rule that comes to
            // need another one must have it added here and in the constructor's list.
            header_.clear();
            for (const char16_t* f : {u"VRSTAPRODAJE", u"OZNAKADOKUMENTA", u"PREVZEL"})
                header_.setText(f, text(headers_, dok_[QString::fromUtf16(f).toStdString()]));
            for (const char16_t* f : {u"ENOTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA", u"DATUMDOKUMENTA", u"PARTNER",
                                      u"STROSKOVNOMESTOSIFRA"})
                header_.setInteger(f, sqlite3_column_int64(headers_, dok_[QString::fromUtf16(f).toStdString()]));
            // The lines are found by the five values that identify their document. The two texts
            // among them are turned into sort keys again, since the record holds the plain text.
            const std::string markKey = key(header_.text(u"OZNAKADOKUMENTA"));
            const std::string lineSales = key(header_.text(u"VRSTAPRODAJE"));
            sqlite3_bind_blob(lines_, 1, lineSales.data(), int(lineSales.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(lines_, 2, unit);
            sqlite3_bind_blob(lines_, 3, markKey.data(), int(markKey.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(lines_, 4, header_.integer(u"VRSTAPROMETA"));
            sqlite3_bind_int64(lines_, 5, header_.integer(u"STEVILKADOKUMENTA"));
            while ((rc = sqlite3_step(lines_)) == SQLITE_ROW) {
                // The clipped code serves the range test, the product lookup and the row alike, so
                // all three work on the same value.
                const QString ean = platform::clipped(text(lines_, dokprome_["EAN"]));
                if (!codes.contains(ean))
                    continue;
                const std::string eanKey = key(ean);
                sqlite3_bind_blob(product_q_, 1, eanKey.data(), int(eanKey.size()), SQLITE_TRANSIENT);
                // The product's texts are copied into the record before the reset below, which
                // ends the validity of the row just stepped to.
                const bool productFound = sqlite3_step(product_q_) == SQLITE_ROW;
                if (productFound) {
                    product_.clear();
                    for (const char16_t* f : {u"EAN", u"KATALOG", u"KRATEKNAZIV", u"DRUGIDELNAZIVA"})
                        product_.setText(f, text(product_q_, artikli_[QString::fromUtf16(f).toStdString()]));
                }
                // Reset whether or not a product was found, so the statement can take the next
                // code.
                sqlite3_reset(product_q_);
                line_.clear();
                line_.setInteger(u"VRSTAPROMETA", sqlite3_column_int64(lines_, dokprome_["VRSTAPROMETA"]));
                line_.setInteger(u"ENOTA", sqlite3_column_int64(lines_, dokprome_["ENOTA"]));
                line_.setText(u"EAN", ean);
                line_.setText(u"PROMETNAZALOGO", text(lines_, dokprome_["PROMETNAZALOGO"]));
                // The last argument is the scale of the stored number and differs by field: 3 for
                // the quantity, 6 for the two prices, 2 for discount and rate. A wrong one would
                // shift the values and make the sums differ from the program's.
                line_.setDecimal(u"KOLICINA", decimalAt(lines_, dokprome_["KOLICINA"], 3));
                line_.setDecimal(u"NABAVNACENA", decimalAt(lines_, dokprome_["NABAVNACENA"], 6));
                line_.setDecimal(u"PRODAJNACENABREZDDV", decimalAt(lines_, dokprome_["PRODAJNACENABREZDDV"], 6));
                line_.setDecimal(u"POPUSTIRABATI", decimalAt(lines_, dokprome_["POPUSTIRABATI"], 2));
                line_.setDecimal(u"STOPNJADDV", decimalAt(lines_, dokprome_["STOPNJADDV"], 2));
                // A missing product is passed as null, because product_ still holds the one found
                // before it. row_ is reused and not cleared here, so the row rule has to give a
                // value to each field that write() stores.
                reports::fillPartnerTurnoverRow(row_, header_, line_, productFound ? &product_ : nullptr);
                rows_.push_back(row_);
            }
            sqlite3_reset(lines_);
            // The loop ends on any code other than a row, so this tells a normal end from a read
            // error. The outer loop then sets rc afresh with its next step.
            check(rc);
        }
        sqlite3_reset(headers_);
        check(rc);
        // Writing starts only when all reading is done, and it lies inside the time measured for
        // the floor.
        write();
        return std::int64_t(rows_.size());
    }

    // The rows written last into the workbook at `path`: every cell as the export writes it.
    int exportAll(const QString& path)
    {
        lxw_workbook* book = workbook_new(path.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "IZDAJA");
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_format* quantity = workbook_add_format(book);
        format_set_num_format(quantity, "#,##0.000");
        lxw_format* price = workbook_add_format(book);
        format_set_num_format(price, "0.0000");
        lxw_format* percent = workbook_add_format(book);
        // The percent sign is quoted, so it is shown as plain text: 12.5 appears as "12.50 %".
        // Unquoted, it would make the spreadsheet multiply the value by 100.
        format_set_num_format(percent, "0.00\" %\"");
        lxw_format* whole = workbook_add_format(book);
        format_set_num_format(whole, "0");
        // Headings fill row 0 from the left, and their order has to agree with the fixed column
        // numbers 0 to 8 used for the cells below.
        int c = 0;
        for (const QString& h : reports::issueExportHeadings())
            worksheet_write_string(sheet, 0, lxw_col_t(c++), h.toUtf8().constData(), bold);
        // Raised before each data row, so the first goes to sheet row 1, under the headings. At
        // the end it equals the number of rows written: three rows take sheet rows 1 to 3 and 3 is
        // returned.
        int row = 0;
        int rc;
        while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
            ++row;
            const auto r = lxw_row_t(row);
            worksheet_write_string(sheet, r, 0, platform::clipped(text(all_, 0)).trimmed().toUtf8().constData(),
                                   nullptr);
            worksheet_write_string(sheet, r, 1, platform::clipped(text(all_, 1)).toUtf8().constData(), nullptr);
            // Decimals lie in the work table as whole numbers with four decimal places, as write()
            // stored them: 125000 is read as 12.5. A zero quantity leaves its cell empty.
            const Decimal issued = Decimal::fromScaled(sqlite3_column_int64(all_, 2), 4);
            if (!issued.isZero())
                worksheet_write_number(sheet, r, 2, issued.toDouble(), quantity);
            const Decimal salesPrice = Decimal::fromScaled(sqlite3_column_int64(all_, 3), 4);
            const Decimal discount = Decimal::fromScaled(sqlite3_column_int64(all_, 4), 4);
            worksheet_write_number(sheet, r, 3, salesPrice.toDouble(), price);
            worksheet_write_number(sheet, r, 4, discount.toDouble(), percent);
            // This column isn't stored in the work table; it is worked out from the sales price
            // and discount just read.
            worksheet_write_number(sheet, r, 5, invoices::netPurchasePrice(salesPrice, discount).toDouble(), price);
            // A day number that gives no calendar date leaves the cell empty.
            if (const auto civil = platform::civilFromDay(DayNumber(sqlite3_column_int64(all_, 5)))) {
                lxw_datetime dt{civil->year, civil->month, civil->day, 0, 0, 0};
                worksheet_write_datetime(sheet, r, 6, &dt, date);
            }
            worksheet_write_number(sheet, r, 7, double(sqlite3_column_int64(all_, 6)), whole);
            worksheet_write_string(sheet, r, 8, platform::clipped(text(all_, 7)).toUtf8().constData(), nullptr);
        }
        sqlite3_reset(all_);
        check(rc);
        // Closing is what writes the file and frees the workbook with its sheet and formats, so it
        // belongs in the measured time, and a failed write shows up only here.
        if (workbook_close(book) != LXW_NO_ERROR)
            throw std::runtime_error("the floor's workbook could not be written");
        return row;
    }

    // What the last preparation wrote: rows, the sums of the purchase and sales values.
    std::string written()
    {
        // The form is rows/purchase/sales, the sums in ten-thousandths. Without rows the sums are
        // NULL, which SQLite reads as 0, so the result is "0/0/0", just as programRows() gives for
        // no rows.
        std::string out;
        if (sqlite3_step(sum_) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int64(sum_, 0)) + "/" + std::to_string(sqlite3_column_int64(sum_, 1)) +
                  "/" + std::to_string(sqlite3_column_int64(sum_, 2));
        sqlite3_reset(sum_);
        return out;
    }

private:
    // The same key serves sales type, document mark and product code, matching the no-case key
    // columns named in the constructor.
    static std::string key(const QString& text) { return platform::sortKeySlovenianNoCase(text).toStdString(); }
    static QString text(sqlite3_stmt* s, int column)
    {
        // SQLite returns a null pointer for NULL, which becomes an empty text here.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return QString::fromUtf8(t ? t : "");
    }

    // Replaces the work table's content with rows_ in one transaction. Deleting first means that
    // after several repetitions only the rows of the last one remain to be summed and exported.
    void write()
    {
        exec(work_, "BEGIN");
        check(sqlite3_step(empty_));
        sqlite3_reset(empty_);
        for (const Record& r : rows_) {
            // SQLite numbers parameters from 1, and each helper below raises the counter before
            // binding. The calls must therefore follow the INSERT's column order exactly.
            int at = 0;
            auto integer = [&](const char16_t* f) { sqlite3_bind_int64(add_, ++at, r.integer(f)); };
            auto textOf = [&](const char16_t* f) {
                const std::string t = r.text(f).toStdString();
                sqlite3_bind_text(add_, ++at, t.data(), int(t.size()), SQLITE_TRANSIENT);
            };
            // Stored with four decimals as an integer: 12.5 becomes 125000. exportAll() reads with
            // the same scale, and programRows() sums to it.
            auto decimal = [&](const char16_t* f) { sqlite3_bind_int64(add_, ++at, r.decimal(f).toScaledInt64(4)); };
            integer(u"VRSTAPROMETA");
            integer(u"ENOTA");
            textOf(u"EAN");
            integer(u"DATUMDOKUMENTA");
            textOf(u"NABAVAIZDAJA");
            textOf(u"PROMETNAZALOGO");
            textOf(u"KATALOG");
            textOf(u"KRATEKNAZIV");
            integer(u"STEVILKADOKUMENTA");
            // The partner is a number in the header but is stored as text in the turnover row.
            textOf(u"PARTNER");
            for (const char16_t* f :
                 {u"KOLICINAPREJEM", u"KOLICINAIZDAJE", u"NABAVNACENA", u"PRODAJNACENABREZDDV", u"POPUSTIRABATI",
                  u"STOPNJADDV", u"NABAVNAVREDNOST", u"PRODAJNAVREDNOST", u"ZALOGAVREDNOST"})
                decimal(f);
            check(sqlite3_step(add_));
            // An insert has to be reset before it can run again. Old bindings survive that, but
            // the next row overwrites all 19.
            sqlite3_reset(add_);
        }
        exec(work_, "COMMIT");
    }

    // Accepts the codes of a normal call, including a row and the end of the rows, so the result
    // of a finished stepping loop can be passed straight in. Anything else is thrown.
    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(work_ ? work_ : db_));
    }
    static void exec(sqlite3* db, const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    // Scratch records, overwritten for each header, line and product; only the copies of row_ in
    // rows_ outlast a step.
    Record header_, line_, product_, row_;
    sqlite3_stmt *headers_ = nullptr, *lines_ = nullptr, *product_q_ = nullptr;
    std::map<std::string, int> dok_, dokprome_, artikli_;
    sqlite3* work_ = nullptr;
    sqlite3_stmt *empty_ = nullptr, *add_ = nullptr, *sum_ = nullptr, *all_ = nullptr;
    // The rows of the latest run(), held between reading and writing.
    std::vector<Record> rows_;
};

// --- the program ------------------------------------------------------------------------------

std::int64_t prepare(platform::ui::WindowContext& context, const PartnerTurnoverOptions& o)
{
    // The pass's worker fills this through the pointer in the lambda, which also refers to the
    // caller's options. Both stay valid because wait() below doesn't return before the pass has
    // ended.
    std::int64_t rows = 0;
    report::PassController pass(
        context.data(), reports::kProcesPartnerPriprava,
        report::ProgressTexts::process(QStringLiteral("Priprava podatkov - partner")),
        [&o, &rows](report::PassControl& control) { return reports::preparePartnerTurnover(control, o, &rows); });
    pass.start();
    // An outcome other than completed would leave too few rows to compare or time, so it stops the
    // run.
    if (pass.wait() != report::PassOutcome::Completed)
        throw std::runtime_error("the preparation did not complete");
    return rows;
}

// The program's rows read back (not timed): count and sums, as the floor sums them.
std::string programRows(platform::ui::WindowContext& context)
{
    platform::data::FileAccess& work = *context.data().file(reports::kTurnoverFile);
    bench::require(work.open(), "opening the work rows");
    std::int64_t rows = 0;
    Decimal purchase, sales;
    // Positioning and each read share one status, so a failed positioning skips the loop. Any
    // status other than Ok ends it; if that came too early, the count would differ from the
    // floor's and measure() would stop.
    for (platform::data::Status s = work.setToStart();
         s == platform::data::Status::Ok && (s = work.next()) == platform::data::Status::Ok;) {
        ++rows;
        purchase += work.record().decimal(u"NABAVNAVREDNOST");
        sales += work.record().decimal(u"PRODAJNAVREDNOST");
    }
    (void)work.close();
    // The same form and scale as the floor's written(), since the two texts are compared as they
    // stand.
    return std::to_string(rows) + "/" + std::to_string(purchase.toScaledInt64(4)) + "/" +
           std::to_string(sales.toScaledInt64(4));
}

int exportAll(platform::ui::WindowContext& context, const QString& path)
{
    // Sets the mark for all rows, so no single row has to be listed.
    platform::ui::ListController::Marks all;
    all.all = true;
    const auto pass = reports::issueExport().passOver(all, path);
    // The body is empty because step() does the work itself and returns false when nothing is left
    // to do.
    while (pass->step(context.data(), 500)) {
    }
    // The result may be absent, so its presence is tested before its outcome is read.
    if (!pass->result() || !pass->result()->ok)
        throw std::runtime_error("the export failed");
    return pass->result()->rows;
}

// Measures one folder size: for each partner the preparation by program and floor, then for the
// large one the export. A difference between the two sides throws, so a printed ratio always
// stands for equal work.
void measure(const QString& dataFolder, int invoices, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    // Declared before the floor, so it is destroyed after it: the floor's database is closed
    // before its folder is removed.
    QTemporaryDir scratch;
    // One day less than the length, because the end date itself counts: three days from day 100
    // end on day 102.
    const DayNumber start = bench::invoicefolder::firstDay(), end = start + bench::invoicefolder::kDays - 1;
    const std::int64_t small = bench::invoicefolder::kCustomer + 32;  // the partner of the second invoice
    const Case cases[] = {
        {"large partner (1/5 of docs)", bench::invoicefolder::kCustomer},
        {"small partner", small},
    };
    auto context = folder.windowContext(QStringLiteral("bench"));
    // A data context of the floor's own, from which it takes its record layouts and the
    // dictionary.
    bench::DataContext floorData(folder.data());
    Floor floor(folder.database, floorData, scratch.filePath(QStringLiteral("floor.sqlite")));

    std::printf("%-8s %-26s %8s %9s %11s %11s %7s %8s\n", "invoices", "case", "rows", "written", "prog_us", "floor_us",
                "ratio", "us/row");
    // Prints one line of the table and flushes it, so finished cases show while later ones run. A
    // floor time or row count of 0 prints 0 in place of a division by zero.
    auto line = [invoices](const char* name, std::int64_t lines, std::int64_t rows, double p, double f) {
        std::printf("%-8d %-26s %8lld %9lld %11.0f %11.0f %7.2f %8.3f\n", invoices, name, (long long)lines,
                    (long long)rows, p, f, f > 0 ? p / f : 0, lines > 0 ? p / double(lines) : 0);
        std::fflush(stdout);
    };
    for (const Case& c : cases) {
        // Options not set here keep their defaults.
        PartnerTurnoverOptions o;
        o.range.unit = 1;
        o.range.from = start;
        o.range.to = end;
        o.partner = std::uint32_t(c.partner);
        std::vector<double> program, floorTimes;
        std::int64_t rows = 0, floorRows = 0;
        // Program and floor take turns, so a slow spell of the machine falls on both and not on
        // one side's whole series.
        for (int r = 0; r < repeat; ++r) {
            program.push_back(bench::micros([&] { rows = prepare(*context, o); }));
            floorTimes.push_back(bench::micros([&] { floorRows = floor.run(o); }));
        }
        // Done outside the timing and once per case, on what the last repetition left behind.
        // Equal counts and equal sums of purchase and sales values are required.
        if (floor.written() != programRows(*context) || rows != floorRows)
            throw std::runtime_error(std::string("the program and the floor wrote other rows: ") + c.name);
        line(c.name, rows, rows, bench::median(program), bench::median(floorTimes));
        // This has to follow directly on the large partner's preparation: both exports read the
        // work rows left by it, and the next case replaces them.
        if (c.partner == bench::invoicefolder::kCustomer) {  // the export of every row, all marked
            std::vector<double> exported, floorExported;
            int programCount = 0, floorCount = 0;
            for (int r = 0; r < repeat; ++r) {
                exported.push_back(bench::micros(
                    [&] { programCount = exportAll(*context, scratch.filePath(QStringLiteral("IZDAJA.xlsx"))); }));
                floorExported.push_back(bench::micros(
                    [&] { floorCount = floor.exportAll(scratch.filePath(QStringLiteral("floor.xlsx"))); }));
            }
            // Both exports must also agree with the number of rows prepared, so rows missing from
            // both sides alike are noticed too.
            if (programCount != floorCount || programCount != rows)
                throw std::runtime_error("the program and the floor exported other rows");
            line("export: large partner, all", programCount, programCount, bench::median(exported),
                 bench::median(floorExported));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        // A size on the command line takes precedence over ZV_BENCH_INVOICES. It is raised to at
        // least 1000, so 200 is measured as 1000, and so is an argument that isn't a number, which
        // atoi reads as 0.
        const std::vector<int> sizes = argc > 1 ? std::vector<int>{std::max(1000, std::atoi(argv[1]))}
                                                : bench::sizesFrom("ZV_BENCH_INVOICES", "50000");
        // Each size gets its folder from the fill function and is then handed to measure(); the
        // exit code is 1 if this reports false.
        const bool measured = bench::measureEachSize(
            sizes, "invoices", qEnvironmentVariable("ZV_BENCH_TURNOVER_FOLDER"), bench::turnoverfolder::keptName,
            bench::turnoverfolder::fill, [&](const QString& data, int invoices) { measure(data, invoices, repeat); });
        return measured ? 0 : 1;
    });
}
