// The turnover by product on the turnover folder (bench/largefolder.h: invoices of 5 lines
// over three years with their delivery notes, a goods receipt for every ten notes), its
// goods spread over groups 1 to 20:
// - ProcesArtikliPriprava for a year and for the three years, without a kind, and with
//   kind 31 of the delivery notes and groups 1 to 10;
// - IzvozPrometaExcel of every row of the year (all marked) into the workbook.
// Each runs as its window runs it (the preparation on the pass's worker into the window's
// private work rows; the export's pass step by step). Beside each, the floor: plain SQLite
// (C API, prepared statements) reading the same lines by the same key with their header
// and product, making the same rows with the same row rule and writing them in one
// transaction into a private database; for the export, reading those rows and writing the
// same cells straight through libxlsxwriter. Both must have written the same rows (count
// and sums), or the run stops. Printed per case: the medians, their ratio and the time
// per line read (the preparation reads every line of the file).
//
//   bench_productturnover [invoices]        the folder's size (default 10000 and 50000)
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
#include "reports/productturnover.h"
#include "reports/turnoverexports.h"
#include "reports/turnover.h"
#include "sqlitefloor.h"

using platform::DayNumber;
using platform::Decimal;
using platform::data::Record;
using reports::ProductTurnoverOptions;
namespace report = platform::report;

namespace {

// The cases limited to groups 1 to 10 take half of these groups, so their share of the goods
// follows from this number: with 20 groups spread evenly, about one product in two passes.
constexpr int kGroups = 20;

// The size is part of the name, so folders kept for 10000 and for 50000 invoices do not share one.
QString keptProductName(int invoices)
{
    return QStringLiteral("productturnover-%1").arg(invoices);
}

// The turnover folder, its goods in groups 1 to 20.
bool fillProducts(bench::DataContext& context, int invoices)
{
    // The general folder must exist first; the rest of the function changes nothing but the group
    // of goods already written by it.
    if (!bench::turnoverfolder::fill(context, invoices))
        return false;
    platform::data::FileAccess& goods = *context.file(u"ARTIKLI");
    if (goods.open() != platform::data::Status::Ok)
        return false;
    // The codes are gathered in a walk of their own before the first put, so no record is
    // rewritten while the file is being walked. Any status other than Ok ends the walk.
    std::vector<QString> codes;
    for (auto s = goods.setToStart(u"ARTIKLI:SIFRAKLJUC");
         s == platform::data::Status::Ok && (s = goods.next()) == platform::data::Status::Ok;)
        codes.push_back(goods.record().text(u"EAN"));
    // One transaction spans the updates of the whole loop; a failed fetch or put returns before
    // the commit is reached.
    bench::DataContext::Transaction transaction(context);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The record is emptied and given just its code, then fetched by that key, so the put
        // below writes the stored product back with a changed group and its other fields as they
        // were.
        goods.record().clear();
        goods.record().setText(u"EAN", codes[i]);
        if (goods.fetch(u"ARTIKLI:SIFRAKLJUC") != platform::data::Status::Ok)
            return false;
        // The groups go round in the order of the codes: the first product gets 1, the twentieth
        // (i = 19) gets 20, and the next (i = 20) starts again with 1.
        goods.record().setInteger(u"SKUPINA", 1 + std::int64_t(i) % kGroups);
        if (goods.put() != platform::data::Status::Ok)
            return false;
    }
    // The commit comes before the close, and a failed commit skips the close, since && stops at
    // the first false.
    return transaction.commit() && goods.close() == platform::data::Status::Ok;
}

struct Case {
    const char* name;
    DayNumber from, to;
    bool kindAndGroups;
};

// --- the floor --------------------------------------------------------------------------------

class Floor : public bench::SqliteFloor {
public:
    // The four records are copies of the files' own, used here as buffers with the right fields,
    // so filling them does not touch the records that the data context holds. The base opens the
    // database that is read; the constructor opens a second one for the rows written.
    Floor(const QString& database, bench::DataContext& data, const QString& work)
        : SqliteFloor(database),
          header_(data.file(u"DOKUMENT")->record()),
          line_(data.file(u"DOKPROME")->record()),
          product_(data.file(u"ARTIKLI")->record()),
          row_(data.file(reports::kTurnoverFile)->record())
    {
        // Text fields are ordered and compared through their stored sort key columns, named by
        // this prefix, while numbers are compared directly. A value bound against such a column
        // must therefore have gone through key() first; the plain text would not match.
        const std::string nc = platform::data::storeformat::kSortKeyNoCasePrefix;
        auto k = [&nc](const char* field) { return "\"" + nc + field + "\""; };
        // DOKPROME:ARTIKELKLJUC: code, warehouse, sales type, mark, kind, number.
        lines_ = prepare("SELECT * FROM \"dokprome\" ORDER BY " + k("EAN") + ", \"ENOTA\", " + k("VRSTAPRODAJE") +
                         ", " + k("OZNAKADOKUMENTA") + ", \"VRSTAPROMETA\", \"STEVILKADOKUMENTA\"");
        note_ = prepare("SELECT * FROM \"dokument\" WHERE " + k("VRSTAPRODAJE") + " = ?1 AND \"ENOTA\" = ?2 AND " +
                        k("OZNAKADOKUMENTA") + " = ?3 AND \"VRSTAPROMETA\" = ?4 AND \"STEVILKADOKUMENTA\" = ?5");
        product_q_ = prepare("SELECT * FROM \"artikli\" WHERE " + k("EAN") + " = ?1");
        partner_ = prepare("SELECT \"NAZIV\" FROM \"sfpartn\" WHERE \"SIFRA\" = ?1");
        // The statements select *, so the position of a column is looked up once by its name.
        // run() reads these maps with [], which gives 0 for a name that was not entered and would
        // quietly read the first column: a field newly used there has to be added to these lists
        // too.
        for (const char* f : {"VRSTAPRODAJE", "ENOTA", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA",
                              "DATUMDOKUMENTA", "PARTNER"})
            dok_[f] = columnOf("dokument", f);
        for (const char* f :
             {"VRSTAPRODAJE", "ENOTA", "OZNAKADOKUMENTA", "VRSTAPROMETA", "STEVILKADOKUMENTA", "EAN", "PROMETNAZALOGO",
              "KOLICINA", "NABAVNACENA", "PRODAJNACENABREZDDV", "POPUSTIRABATI", "STOPNJADDV"})
            dokprome_[f] = columnOf("dokprome", f);
        for (const char* f : {"EAN", "KATALOG", "KRATEKNAZIV", "SKUPINA"})
            artikli_[f] = columnOf("artikli", f);

        check(sqlite3_open_v2(work.toUtf8().constData(), &work_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        // The table has to exist before the statements below are prepared, because SQLite resolves
        // table and column names at that moment.
        bench::createPlainTables(work_, data.dictionary(), {u"TEMPBLAG"});
        empty_ = bench::prepare(work_, "DELETE FROM tempblag");
        // The order of these 19 columns is a contract with write(), which binds by a running
        // position and not by name. A column added or moved here must be added or moved there as
        // well.
        add_ = bench::prepare(work_,
                              "INSERT INTO tempblag (VRSTAPROMETA, ENOTA, EAN, DATUMDOKUMENTA, NABAVAIZDAJA, "
                              "PROMETNAZALOGO, KATALOG, KRATEKNAZIV, STEVILKADOKUMENTA, PARTNER, KOLICINAPREJEM, "
                              "KOLICINAIZDAJE, NABAVNACENA, PRODAJNACENABREZDDV, POPUSTIRABATI, STOPNJADDV, "
                              "NABAVNAVREDNOST, PRODAJNAVREDNOST, ZALOGAVREDNOST) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                              "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The values are stored as whole numbers with four decimals, so the sums are exact
        // integers. Over an empty table sum() gives NULL, which reads as 0, and the result is
        // 0/0/0, just as programRows() gives for no rows.
        sum_ = bench::prepare(work_, "SELECT count(*), sum(NABAVNAVREDNOST), sum(PRODAJNAVREDNOST) FROM tempblag");
        // exportAll() reads these columns by their index, 0 to 9, so their order matters. Ordering
        // by rowid returns the rows in the order write() inserted them, which is the order of the
        // product key.
        all_ = bench::prepare(work_,
                              "SELECT DATUMDOKUMENTA, PARTNER, EAN, KRATEKNAZIV, KOLICINAPREJEM, KOLICINAIZDAJE, "
                              "NABAVNACENA, POPUSTIRABATI, PRODAJNAVREDNOST, ENOTA FROM tempblag ORDER BY rowid");
    }
    ~Floor()
    {
        // The statements go before their connection: sqlite3_close refuses to close while prepared
        // statements are still open. Finalizing a null pointer does nothing.
        for (sqlite3_stmt* s : {empty_, add_, sum_, all_})
            sqlite3_finalize(s);
        sqlite3_close(work_);
    }

    // The preparation; the lines read.
    std::int64_t run(const ProductTurnoverOptions& o)
    {
        // The rows of an earlier run are dropped first, so repeated runs do not add up.
        rows_.clear();
        const reports::CodeRange codes = reports::CodeRange::of(o.firstCode, o.lastCode);
        // The last product and the last note are remembered, so neighbouring lines that share them
        // cost one lookup. This rests on the order of lines_: lines of one product stand together.
        std::string lastIdentity;
        bool headerFound = false;
        QString lastCode;
        bool productFound = false;
        std::int64_t read = 0;
        int rc;
        while ((rc = sqlite3_step(lines_)) == SQLITE_ROW) {
            // Counted ahead of the filters, so the time per line is spread over the whole file and
            // not just over the lines that became rows.
            ++read;
            const QString sales = platform::clipped(text(lines_, dokprome_["VRSTAPRODAJE"]));
            const QString mark = platform::clipped(text(lines_, dokprome_["OZNAKADOKUMENTA"]));
            const std::int64_t kind = sqlite3_column_int64(lines_, dokprome_["VRSTAPROMETA"]);
            // The tests that need nothing but the line itself come before the lookups. Kind 0
            // means no restriction, and then the mark is not compared either; with kind 31 and
            // mark I, a line of kind 31 with another mark is passed over.
            if (sales != u"V" || (o.kind != 0 && (kind != o.kind || mark != o.mark)))
                continue;
            const QString ean = platform::clipped(text(lines_, dokprome_["EAN"]));
            // The range of codes counts only when the choice is not by groups; with byGroups set
            // it is ignored and the group of the product decides below.
            if (!o.byGroups && !codes.contains(ean))
                continue;
            // lastCode starts empty, so lines without a code at the head of the file count as
            // having no product, without a query.
            if (ean != lastCode) {
                lastCode = ean;
                const std::string eanKey = key(ean);
                sqlite3_bind_blob(product_q_, 1, eanKey.data(), int(eanKey.size()), SQLITE_TRANSIENT);
                productFound = sqlite3_step(product_q_) == SQLITE_ROW;
                if (productFound) {
                    product_.clear();
                    for (const char16_t* f : {u"EAN", u"KATALOG", u"KRATEKNAZIV"})
                        product_.setText(f, text(product_q_, artikli_[QString::fromUtf16(f).toStdString()]));
                    product_.setInteger(u"SKUPINA", sqlite3_column_int64(product_q_, artikli_["SKUPINA"]));
                }
                // Reset comes after the fields are copied into product_, because the column values
                // SQLite hands out are valid only until the statement is stepped or reset.
                sqlite3_reset(product_q_);
            }
            // A line whose product is missing has no group and drops out here. When choosing by
            // codes the same line stays and makes a row without product data.
            if (o.byGroups &&
                (!productFound || !o.takesGroup(static_cast<std::uint16_t>(product_.integer(u"SKUPINA")))))
                continue;
            const std::int64_t unit = sqlite3_column_int64(lines_, dokprome_["ENOTA"]);
            const std::int64_t number = sqlite3_column_int64(lines_, dokprome_["STEVILKADOKUMENTA"]);
            // The five key fields of the note joined into one text for comparison. It contains
            // slashes even when the parts are empty, so it differs from the empty starting value
            // and the first line that gets here does look up its note.
            const std::string identity = sales.toStdString() + "/" + std::to_string(unit) + "/" + mark.toStdString() +
                                         "/" + std::to_string(kind) + "/" + std::to_string(number);
            if (identity != lastIdentity) {
                lastIdentity = identity;
                const std::string salesKey = key(sales), markKey = key(mark);
                sqlite3_bind_blob(note_, 1, salesKey.data(), int(salesKey.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(note_, 2, unit);
                sqlite3_bind_blob(note_, 3, markKey.data(), int(markKey.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(note_, 4, kind);
                sqlite3_bind_int64(note_, 5, number);
                headerFound = sqlite3_step(note_) == SQLITE_ROW;
                // Cleared even when no note was found; otherwise the date and partner of the
                // previous note would pass into this row.
                header_.clear();
                if (headerFound) {
                    for (const char16_t* f : {u"VRSTAPRODAJE", u"OZNAKADOKUMENTA"})
                        header_.setText(f, text(note_, dok_[QString::fromUtf16(f).toStdString()]));
                    for (const char16_t* f :
                         {u"ENOTA", u"VRSTAPROMETA", u"STEVILKADOKUMENTA", u"DATUMDOKUMENTA", u"PARTNER"})
                        header_.setInteger(f, sqlite3_column_int64(note_, dok_[QString::fromUtf16(f).toStdString()]));
                }
                sqlite3_reset(note_);
            }
            // A line without its note is tested with kNoDate, so takesDate() decides whether it
            // belongs to the chosen span.
            if (!o.takesDate(headerFound ? header_.day(u"DATUMDOKUMENTA") : platform::kNoDate))
                continue;
            line_.clear();
            line_.setInteger(u"VRSTAPROMETA", kind);
            line_.setInteger(u"ENOTA", unit);
            line_.setText(u"EAN", ean);
            line_.setText(u"PROMETNAZALOGO", text(lines_, dokprome_["PROMETNAZALOGO"]));
            line_.setDecimal(u"KOLICINA", decimalAt(lines_, dokprome_["KOLICINA"], 3));
            line_.setDecimal(u"NABAVNACENA", decimalAt(lines_, dokprome_["NABAVNACENA"], 6));
            line_.setDecimal(u"PRODAJNACENABREZDDV", decimalAt(lines_, dokprome_["PRODAJNACENABREZDDV"], 6));
            line_.setDecimal(u"POPUSTIRABATI", decimalAt(lines_, dokprome_["POPUSTIRABATI"], 2));
            line_.setDecimal(u"STOPNJADDV", decimalAt(lines_, dokprome_["STOPNJADDV"], 2));
            // The partner goes in as text and stays at its default when there is no note.
            reports::RowExtras extras;
            if (headerFound)
                extras.partner = QString::number(header_.integer(u"PARTNER"));
            // The row is made by the reports' own function, so the floor does not repeat the
            // arithmetic of the values and a change to that rule reaches it by itself. A missing
            // product is passed as null.
            reports::fillTurnoverRow(row_, header_, line_, productFound ? &product_ : nullptr, reports::RowRule::Plain,
                                     reports::RowValues::None, extras);
            // Set in both cases, so the name in the reused row_ does not depend on what the line
            // before left there.
            row_.setText(u"KRATEKNAZIV", productFound ? platform::clipped(product_.text(u"KRATEKNAZIV")) : QString());
            rows_.push_back(row_);
        }
        sqlite3_reset(lines_);
        // rc is the status that ended the loop. Anything but a normal end throws here, before
        // write() could store a partial set of rows.
        check(rc);
        write();
        return read;
    }

    // The rows written last into the workbook at `path`: every cell as the export writes it.
    int exportAll(const QString& path)
    {
        lxw_workbook* book = workbook_new(path.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "PROMETS");
        lxw_format* bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_format* quantity = workbook_add_format(book);
        format_set_num_format(quantity, "#,##0.000");
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        lxw_format* whole = workbook_add_format(book);
        format_set_num_format(whole, "0");
        int c = 0;
        for (const QString& h : reports::productExportHeadings())
            worksheet_write_string(sheet, 0, lxw_col_t(c++), h.toUtf8().constData(), bold);
        // Partner names by number, each looked up once per export. A partner that is not found is
        // kept with an empty name, so it is not asked for again.
        std::map<std::int64_t, std::string> names;
        int row = 0;
        int rc;
        while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
            // Raised before the cells are written: row 0 holds the headings, the first data row is
            // 1, and after the loop the value is the number of rows exported.
            ++row;
            const DayNumber day = DayNumber(sqlite3_column_int64(all_, 0));
            // A day that has no calendar date leaves the date cell unwritten.
            if (const auto civil = platform::civilFromDay(day)) {
                lxw_datetime dt{civil->year, civil->month, civil->day, 0, 0, 0};
                worksheet_write_datetime(sheet, lxw_row_t(row), 0, &dt, date);
            }
            // The work rows hold the partner as text, while the partner file is searched by
            // number, hence the conversion.
            const std::int64_t partner = reports::codeNumber(text(all_, 1));
            auto found = names.find(partner);
            if (found == names.end()) {
                std::string name;
                sqlite3_bind_int64(partner_, 1, partner);
                if (sqlite3_step(partner_) == SQLITE_ROW)
                    name = platform::clipped(text(partner_, 0)).toStdString();
                sqlite3_reset(partner_);
                found = names.emplace(partner, name).first;
            }
            worksheet_write_string(sheet, lxw_row_t(row), 1, found->second.c_str(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(row), 2,
                                   platform::clipped(text(all_, 2)).trimmed().toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(row), 3, platform::clipped(text(all_, 3)).toUtf8().constData(),
                                   nullptr);
            // The numbers were stored with four decimals, so 12500 comes back as 1.25.
            const Decimal received = Decimal::fromScaled(sqlite3_column_int64(all_, 4), 4);
            const Decimal issued = Decimal::fromScaled(sqlite3_column_int64(all_, 5), 4);
            // A zero quantity leaves its cell empty, here for goods received and below for goods
            // issued; the price and the value are written even when zero.
            if (!received.isZero())
                worksheet_write_number(sheet, lxw_row_t(row), 4, received.toDouble(), quantity);
            // The purchase price less the discount in percent; the last factor is 0.01. A price of
            // 20 with a discount of 10 gives 20 * (100 - 10) * 0.01 = 18.
            const Decimal price = Decimal::fromScaled(sqlite3_column_int64(all_, 6), 4) *
                                  (Decimal(100) - Decimal::fromScaled(sqlite3_column_int64(all_, 7), 4)) *
                                  Decimal::fromScaled(1, 2);
            worksheet_write_number(sheet, lxw_row_t(row), 5, price.toDouble(), money);
            if (!issued.isZero())
                worksheet_write_number(sheet, lxw_row_t(row), 6, issued.toDouble(), quantity);
            worksheet_write_number(sheet, lxw_row_t(row), 7,
                                   Decimal::fromScaled(sqlite3_column_int64(all_, 8), 4).toDouble(), money);
            worksheet_write_number(sheet, lxw_row_t(row), 8, double(sqlite3_column_int64(all_, 9)), whole);
        }
        sqlite3_reset(all_);
        check(rc);
        // libxlsxwriter assembles and saves the file when the workbook is closed, so this result
        // is what tells whether it was written.
        if (workbook_close(book) != LXW_NO_ERROR)
            throw std::runtime_error("the floor's workbook could not be written");
        return row;
    }

    // What the last preparation wrote: rows, the sums of the purchase and sales values.
    std::string written()
    {
        // The form is rows/purchase/sales with the sums as scaled integers, and must stay the same
        // as in programRows(), since measure() compares the two texts. Two rows with purchases of
        // 30.5 and sales of 45 in total give 2/305000/450000.
        std::string out;
        if (sqlite3_step(sum_) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int64(sum_, 0)) + "/" + std::to_string(sqlite3_column_int64(sum_, 1)) +
                  "/" + std::to_string(sqlite3_column_int64(sum_, 2));
        sqlite3_reset(sum_);
        return out;
    }

private:
    // Gives the bytes compared with the stored sort key columns; callers bind them as a blob, not
    // as text.
    static std::string key(const QString& text) { return platform::sortKeySlovenianNoCase(text).toStdString(); }
    static QString text(sqlite3_stmt* s, int column)
    {
        // SQLite returns a null pointer for NULL, which becomes an empty string here.
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return QString::fromUtf8(t ? t : "");
    }

    void write()
    {
        // Emptying the table and inserting the new rows form one transaction, so the cost of
        // committing is paid once per run and the table ends up holding the last run's rows alone.
        exec(work_, "BEGIN");
        check(sqlite3_step(empty_));
        sqlite3_reset(empty_);
        for (const Record& r : rows_) {
            // SQLite numbers its parameters from 1, so the position is raised before each use. The
            // calls below must follow the column order of add_; as they bind all 19 again for
            // every row, nothing is left from the row before.
            int at = 0;
            auto integer = [&](const char16_t* f) { sqlite3_bind_int64(add_, ++at, r.integer(f)); };
            auto textOf = [&](const char16_t* f) {
                const std::string t = r.text(f).toStdString();
                sqlite3_bind_text(add_, ++at, t.data(), int(t.size()), SQLITE_TRANSIENT);
            };
            // Whatever scale the field has, it is stored with four decimals: 1.25 becomes 12500.
            // exportAll() and the sums in written() count on that scale.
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
            textOf(u"PARTNER");
            for (const char16_t* f :
                 {u"KOLICINAPREJEM", u"KOLICINAIZDAJE", u"NABAVNACENA", u"PRODAJNACENABREZDDV", u"POPUSTIRABATI",
                  u"STOPNJADDV", u"NABAVNAVREDNOST", u"PRODAJNAVREDNOST", u"ZALOGAVREDNOST"})
                decimal(f);
            check(sqlite3_step(add_));
            sqlite3_reset(add_);
        }
        exec(work_, "COMMIT");
    }

    void check(int rc) const
    {
        // Serves both for opening the database and for stepping statements, so a row found and a
        // finished statement pass as success alongside OK.
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(work_ ? work_ : db_));
    }
    static void exec(sqlite3* db, const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    // Buffers refilled from line to line; a finished row is copied into rows_ before row_ is used
    // again.
    Record header_, line_, product_, row_;
    // These four read the folder's database; the four further down belong to work_, the floor's
    // private one.
    sqlite3_stmt *lines_ = nullptr, *note_ = nullptr, *product_q_ = nullptr, *partner_ = nullptr;
    std::map<std::string, int> dok_, dokprome_, artikli_;
    sqlite3* work_ = nullptr;
    sqlite3_stmt *empty_ = nullptr, *add_ = nullptr, *sum_ = nullptr, *all_ = nullptr;
    // The rows of the last run, gathered while reading and stored together by write() afterwards.
    std::vector<Record> rows_;
};

// --- the program ------------------------------------------------------------------------------

std::int64_t prepare(platform::ui::WindowContext& context, const ProductTurnoverOptions& o)
{
    // The pass's worker fills this through the reference in the lambda, so it must outlive the
    // pass and may be read only after wait() has returned.
    reports::ProductTurnoverResult result;
    report::PassController pass(
        context.data(), reports::kProcesArtikliPriprava,
        report::ProgressTexts::process(QStringLiteral("Priprava podatkov - izdelki")),
        [&o, &result](report::PassControl& control) { return reports::prepareProductTurnover(control, o, &result); });
    pass.start();
    // Waits for the worker to end, so the measured time covers the whole preparation. Any outcome
    // other than Completed stops the run, and no figure is printed for the case.
    if (pass.wait() != report::PassOutcome::Completed)
        throw std::runtime_error("the preparation did not complete");
    return result.rows;
}

// The program's rows read back (not timed): count and sums, as the floor sums them.
std::string programRows(platform::ui::WindowContext& context)
{
    platform::data::FileAccess& work = *context.data().file(reports::kTurnoverFile);
    bench::require(work.open(), "opening the work rows");
    std::int64_t rows = 0;
    Decimal purchase, sales;
    // The sums are kept as decimals and scaled to four places once at the end, which gives the
    // same form of integers as the floor's sum over its stored values.
    for (platform::data::Status s = work.setToStart();
         s == platform::data::Status::Ok && (s = work.next()) == platform::data::Status::Ok;) {
        ++rows;
        purchase += work.record().decimal(u"NABAVNAVREDNOST");
        sales += work.record().decimal(u"PRODAJNAVREDNOST");
    }
    (void)work.close();
    return std::to_string(rows) + "/" + std::to_string(purchase.toScaledInt64(4)) + "/" +
           std::to_string(sales.toScaledInt64(4));
}

int exportAll(platform::ui::WindowContext& context, const QString& path)
{
    platform::ui::ListController::Marks all;
    all.all = true;
    const auto pass = reports::productExport().passOver(all, path);
    // The body is empty because the work happens in step(), which returns true as long as there is
    // more to do. The result is looked at only after that.
    while (pass->step(context.data(), 500)) {
    }
    if (!pass->result() || !pass->result()->ok)
        throw std::runtime_error("the export failed");
    return pass->result()->rows;
}

// Measures one folder: every case is prepared by both sides, repeat times each, and the results
// are compared before the figures are printed, so a printed line stands for work that agreed.
void measure(const QString& dataFolder, int invoices, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    // Declared before the floor, so it is destroyed after it: the floor's database is closed by
    // the time its folder is removed.
    QTemporaryDir scratch;
    // Both ends belong to the span, hence the minus one here and the 364 below: from 1 June 2024
    // that reaches 31 May 2025, which is 365 days.
    const DayNumber start = bench::invoicefolder::firstDay(), end = start + bench::invoicefolder::kDays - 1;
    const DayNumber middle = platform::dayFromCivil(2024, 6, 1);
    const Case cases[] = {
        {"a year", middle, middle + 364, false},
        {"three years", start, end, false},
        {"a year, 31, groups 1-10", middle, middle + 364, true},
        {"three years, 31, groups", start, end, true},
    };
    auto context = folder.windowContext(QStringLiteral("bench"));
    bench::DataContext floorData(folder.data());
    Floor floor(folder.database, floorData, scratch.filePath(QStringLiteral("floor.sqlite")));

    std::printf("%-8s %-26s %8s %9s %11s %11s %7s %8s\n", "invoices", "case", "lines", "rows", "prog_us", "floor_us",
                "ratio", "us/line");
    // A ratio above 1 means the program took longer than the floor. A floor time or a line count
    // of zero prints 0 in place of a division by zero.
    auto line = [invoices](const char* name, std::int64_t lines, std::int64_t rows, double p, double f) {
        std::printf("%-8d %-26s %8lld %9lld %11.0f %11.0f %7.2f %8.3f\n", invoices, name, (long long)lines,
                    (long long)rows, p, f, f > 0 ? p / f : 0, lines > 0 ? p / double(lines) : 0);
        std::fflush(stdout);
    };
    for (const Case& c : cases) {
        ProductTurnoverOptions o;
        o.from = c.from;
        o.to = c.to;
        if (c.kindAndGroups) {
            o.kind = 31;
            o.mark = QStringLiteral("I");
            o.byGroups = true;
            o.firstGroup = 1;
            o.lastGroup = 10;
        }
        std::vector<double> program, floorTimes;
        std::int64_t rows = 0, lines = 0;
        // Program and floor take turns within each round, so a slow spell of the machine tends to
        // touch both and not just one of them.
        for (int r = 0; r < repeat; ++r) {
            program.push_back(bench::micros([&] { rows = prepare(*context, o); }));
            floorTimes.push_back(bench::micros([&] { lines = floor.run(o); }));
        }
        // Checked once per case, outside the timing, on what the last round left behind in both
        // databases.
        if (floor.written() != programRows(*context))
            throw std::runtime_error(std::string("the program and the floor wrote other rows: ") + c.name);
        line(c.name, lines, rows, bench::median(program), bench::median(floorTimes));
        // This holds for the first case alone. The export has to run here, before the next case
        // replaces the rows of the year on both sides.
        if (c.from == middle && !c.kindAndGroups) {  // the export of the year's rows, all marked
            std::vector<double> exported, floorExported;
            int programCount = 0, floorCount = 0;
            for (int r = 0; r < repeat; ++r) {
                exported.push_back(bench::micros(
                    [&] { programCount = exportAll(*context, scratch.filePath(QStringLiteral("PROMETS.xlsx"))); }));
                floorExported.push_back(bench::micros(
                    [&] { floorCount = floor.exportAll(scratch.filePath(QStringLiteral("floor.xlsx"))); }));
            }
            // Both exports must also agree with the number of rows prepared, so two exports that
            // stop equally early would still be noticed.
            if (programCount != floorCount || programCount != rows)
                throw std::runtime_error("the program and the floor exported other rows");
            // An export reads one work row per row written, so the same count fills both columns
            // and the last figure is the time per exported row.
            line("export: a year, all", programCount, programCount, bench::median(exported),
                 bench::median(floorExported));
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        // A size on the command line takes the place of the sizes from the environment. It is
        // raised to at least 1000, so 200, or a word that atoi reads as 0, gives 1000.
        const std::vector<int> sizes = argc > 1 ? std::vector<int>{std::max(1000, std::atoi(argv[1]))}
                                                : bench::sizesFrom("ZV_BENCH_INVOICES", "10000,50000");
        const bool measured = bench::measureEachSize(
            sizes, "invoices", qEnvironmentVariable("ZV_BENCH_TURNOVER_FOLDER"), keptProductName, fillProducts,
            [&](const QString& data, int invoices) { measure(data, invoices, repeat); });
        // The exit code is 1 when measureEachSize() reports failure, so a script can tell it from
        // a finished run.
        return measured ? 0 : 1;
    });
}
