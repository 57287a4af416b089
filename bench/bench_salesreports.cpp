// The sales reports of the invoice lists' report menu on the invoice folder of
// bench_customerinvoices (invoices of 5 lines each over three years, one customer
// holding a fifth of them):
// - sales of a period (ProcesPriodajaObdobje, IzpisProdajaObdobje) for a month, a year
//   and all three years,
// - the overview of that customer (ProcesPripravaPregledPoKupcu, IzpisPregledPoPartnerju)
//   over a year and all three years,
// each run as the report menu runs it: the preparation into the run's private work
// rows, then the report's pages (kept, as for the preview), and again into a PDF file
// (spooled, as for the printer). Beside them, the floor: plain SQLite (C API, prepared
// statements, a connection of its own) reading the same invoices by the same key and
// their lines, summing each with the same amount routine and writing the same rows into
// a private database in one transaction. After each run both must have written the same
// rows, or the run stops.
// Printed per case: the median times of the preparation, of the whole run to pages and
// to PDF, the floor's and their ratios, the time per invoice, and the peak resident
// memory of the run to pages and to PDF.
//
//   bench_salesreports [invoices]           the folder's size (default 50000)
//   ZV_BENCH_INVOICES=50000,250000          several sizes (comma-separated)
//   ZV_BENCH_INVOICE_FOLDER=/tmp/x          keeps the built folders there (shared with
//                                           bench_customerinvoices)
//   ZV_BENCH_REPEAT=3                       runs per figure (the median is printed)
//   ZV_BENCH_PLAN=1                         prints the floor's queries with their plans

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "invoices/invoicelistactions.h"
#include "largefolder.h"
#include "platform/core/text.h"
#include "platform/data/storeformat.h"
#include "platform/report/reportrun.h"
#include "reports/customeroverview.h"
#include "reports/invoicerowfigures.h"
#include "reports/periodsales.h"
#include "reports/salesreportkeys.h"
#include "reports/salesrows.h"
#include "sqlitefloor.h"

using platform::DayNumber;
using platform::Decimal;
using namespace bench::invoicefolder;
namespace report = platform::report;

namespace {

struct Case {
    const char* name;
    bool overview;  // the customer's overview, else the sales of the period
    DayNumber from, to;
};

// --- the floor --------------------------------------------------------------------------------

class Floor : public bench::SqliteFloor {
public:
    Floor(const QString& database, const platform::data::Dictionary& dictionary, const QString& work)
        : SqliteFloor(database)
    {
        const std::string nc = platform::data::storeformat::kSortKeyNoCasePrefix;
        const std::string sales = "\"" + nc + "VRSTAPRODAJE\"", mark = "\"" + nc + "OZNAKADOKUMENTA\"";
        // RACUNI:DATUMKLJUC: sales type, date, warehouse, mark, kind, number.
        byDate_ = prepare("SELECT * FROM \"racuni\" WHERE " + sales + " = ?1 AND \"DATUMDOKUMENTA\" >= ?2 AND " +
                          "\"DATUMDOKUMENTA\" <= ?3 ORDER BY " + sales + ", \"DATUMDOKUMENTA\", \"ENOTA\", " + mark +
                          ", \"VRSTAPROMETA\", \"STEVILKADOKUMENTA\"");
        // RACUNI:PARTNERKLJUC: partner, sales type, mark, kind, warehouse, date descending.
        byPartner_ = prepare("SELECT * FROM \"racuni\" INDEXED BY \"racuni__partnerkljuc\" WHERE \"PARTNER\" = ?1 AND " + sales + " = ?2 AND " + mark +
                             " = ?3 AND \"VRSTAPROMETA\" = ?4 AND \"DATUMDOKUMENTA\" >= ?5 AND \"DATUMDOKUMENTA\" "
                             "<= ?6 ORDER BY \"PARTNER\", " +
                             sales + ", " + mark + ", \"VRSTAPROMETA\", \"ENOTA\", \"DATUMDOKUMENTA\" DESC");
        // RACPROME:STEVILKAKLJUC's leading four parts.
        lines_ = prepare("SELECT * FROM \"racprome\" WHERE " + sales + " = ?1 AND " + mark +
                         " = ?2 AND \"VRSTAPROMETA\" = ?3 AND \"STEVILKADOKUMENTA\" = ?4 ORDER BY "
                         "\"POSTAVKADOKUMENTA\"");
        number_ = columnOf("racuni", "STEVILKADOKUMENTA");
        sales_ = columnOf("racuni", "VRSTAPRODAJE");
        mark_ = columnOf("racuni", "OZNAKADOKUMENTA");
        kind_ = columnOf("racuni", "VRSTAPROMETA");
        unit_ = columnOf("racuni", "ENOTA");
        date_ = columnOf("racuni", "DATUMDOKUMENTA");
        due_ = columnOf("racuni", "DATUMVALUTE");
        partner_ = columnOf("racuni", "PARTNER");
        quantity_ = columnOf("racprome", "KOLICINA");
        price_ = columnOf("racprome", "PRODAJNACENABREZDDV");
        discount_ = columnOf("racprome", "POPUSTIRABATI");
        rate_ = columnOf("racprome", "STOPNJADDV");
        reverse_ = columnOf("racprome", "STOPNJADDVOBR");

        // The private database of the rows, with TmpPrint's columns and keys.
        check(sqlite3_open_v2(work.toUtf8().constData(), &work_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr));
        bench::createPlainTables(work_, dictionary, {u"TmpPrint"});
        empty_ = bench::prepare(work_, "DELETE FROM tmpprint");
        add_ = bench::prepare(work_,
                              "INSERT INTO tmpprint (SIFRA1, SIFRA2, SIFRA3, SIFRA4, SIFRA5, VREDNOST1, VREDNOST2, "
                              "VREDNOST3, VREDNOST4, VREDNOST5, VREDNOST6, VREDNOST7, VREDNOST8, VREDNOST10) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sum_ = bench::prepare(work_, "SELECT count(*), sum(VREDNOST3), sum(VREDNOST6) FROM tmpprint");
    }
    ~Floor()
    {
        for (sqlite3_stmt* s : {empty_, add_, sum_})
            sqlite3_finalize(s);
        sqlite3_close(work_);
    }

    // The preparation of a case: the rows written; the number of invoices.
    int run(const Case& c)
    {
        rows_.clear();
        sqlite3_stmt* s = c.overview ? byPartner_ : byDate_;
        const std::string v = key(QStringLiteral("V")), f = key(QStringLiteral("F"));
        if (c.overview) {
            sqlite3_bind_int64(s, 1, kCustomer);
            sqlite3_bind_blob(s, 2, v.data(), int(v.size()), SQLITE_STATIC);
            sqlite3_bind_blob(s, 3, f.data(), int(f.size()), SQLITE_STATIC);
            sqlite3_bind_int(s, 4, 51);
            sqlite3_bind_int64(s, 5, c.from);
            sqlite3_bind_int64(s, 6, c.to);
        } else {
            sqlite3_bind_blob(s, 1, v.data(), int(v.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, c.from);
            sqlite3_bind_int64(s, 3, c.to);
        }
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            copyRow(s, cells_);
            Row r;
            r.number = sqlite3_column_int64(s, number_);
            r.sales = text(s, sales_);
            r.mark = text(s, mark_);
            r.kind = sqlite3_column_int64(s, kind_);
            r.unit = sqlite3_column_int64(s, unit_);
            r.date = sqlite3_column_int64(s, date_);
            r.due = sqlite3_column_int64(s, due_);
            r.partner = sqlite3_column_int64(s, partner_);
            r.figures = figures(r);
            rows_.push_back(std::move(r));
        }
        sqlite3_reset(s);
        check(rc);
        if (c.overview)
            std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
        write();
        return int(rows_.size());
    }

    // What the last preparation wrote: rows, the sum of values and of numbers.
    std::string written()
    {
        std::string out;
        if (sqlite3_step(sum_) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int64(sum_, 0)) + "/" + std::to_string(sqlite3_column_int64(sum_, 1)) +
                  "/" + std::to_string(sqlite3_column_int64(sum_, 2));
        sqlite3_reset(sum_);
        return out;
    }

private:
    struct Row {
        std::int64_t number = 0, kind = 0, unit = 0, date = 0, due = 0, partner = 0;
        std::string sales, mark;
        reports::InvoiceRowFigures figures;
    };

    static std::string key(const QString& text) { return platform::sortKeySlovenianNoCase(text).toStdString(); }

    reports::InvoiceRowFigures figures(const Row& r)
    {
        const std::string sales = key(QString::fromStdString(r.sales).trimmed()),
                          mark = key(QString::fromStdString(r.mark).trimmed());
        sqlite3_bind_blob(lines_, 1, sales.data(), int(sales.size()), SQLITE_STATIC);
        sqlite3_bind_blob(lines_, 2, mark.data(), int(mark.size()), SQLITE_STATIC);
        sqlite3_bind_int64(lines_, 3, r.kind);
        sqlite3_bind_int64(lines_, 4, r.number);
        amounts_.clear();
        int rc;
        while ((rc = sqlite3_step(lines_)) == SQLITE_ROW) {
            copyRow(lines_, lineCells_);
            amounts_.push_back({.quantity = decimalAt(lines_, quantity_, 3),
                                .price = decimalAt(lines_, price_, 6),
                                .discount = decimalAt(lines_, discount_, 2),
                                .rate = decimalAt(lines_, rate_, 2),
                                .reverseRate = decimalAt(lines_, reverse_, 2)});
        }
        sqlite3_reset(lines_);
        check(rc);
        return reports::invoiceRowFigures(amounts_);
    }

    static std::string padded(std::int64_t v, int digits)
    {
        std::string s = std::to_string(v);
        return std::string(std::size_t(std::max(0, digits - int(s.size()))), '0') + s;
    }

    void write()
    {
        exec(work_, "BEGIN");
        check(sqlite3_step(empty_));
        sqlite3_reset(empty_);
        for (const Row& r : rows_) {
            const std::string texts[] = {padded(r.number, 10), padded(r.date, 7), padded(r.unit, 5), padded(r.due, 7),
                                         QString::fromStdString(r.sales + r.mark).remove(u' ').toStdString() + std::to_string(r.kind)};
            for (int i = 0; i < 5; ++i)
                sqlite3_bind_text(add_, i + 1, texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
            const Decimal values[] = {r.figures.net,    r.figures.vat,     r.figures.value,  r.figures.quantity,
                                      Decimal(r.due),   Decimal(r.number), Decimal(r.date),  Decimal(r.unit),
                                      Decimal(r.partner)};
            for (int i = 0; i < 9; ++i)
                sqlite3_bind_int64(add_, i + 6, values[i].toScaledInt64(6));
            check(sqlite3_step(add_));
            sqlite3_reset(add_);
        }
        exec(work_, "COMMIT");
    }

    void check(int rc) const
    {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(work_ ? work_ : db_));
    }
    void exec(sqlite3* db, const char* sql) const
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    sqlite3_stmt *byDate_ = nullptr, *byPartner_ = nullptr, *lines_ = nullptr;
    sqlite3* work_ = nullptr;
    sqlite3_stmt *empty_ = nullptr, *add_ = nullptr, *sum_ = nullptr;
    int number_ = 0, sales_ = 0, mark_ = 0, kind_ = 0, unit_ = 0, date_ = 0, due_ = 0, partner_ = 0, quantity_ = 0,
        price_ = 0, discount_ = 0, rate_ = 0, reverse_ = 0;
    std::vector<Row> rows_;
    std::vector<invoices::AmountLine> amounts_;
    std::vector<std::string> cells_, lineCells_;
};

// --- measuring --------------------------------------------------------------------------------

// The peak resident memory from here on: the kernel's high-water mark is reset (where it
// can be; otherwise the process's peak so far stays in it).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// One run of a case as the report menu starts it; `preparation` gets the preparation's
// microseconds, `rows` the sum the report printed over.
struct RunFigures {
    double preparation = 0, whole = 0;
    int pages = 0;
};

RunFigures runCase(platform::ui::WindowContext& context, const Case& c, bool toPdf, const QString& pdf)
{
    report::ProcessProcedure prep =
        c.overview ? reports::procesPripravaPregledPoKupcu() : reports::procesPriodajaObdobje();
    report::ReportProcedure print = c.overview ? reports::izpisPregledPoPartnerju() : reports::izpisProdajaObdobje();
    auto preparation = std::make_shared<std::atomic<double>>(0);
    prep.run = [work = prep.run, preparation](report::PassControl& control) {
        report::PassOutcome outcome{};
        preparation->store(bench::micros([&] { outcome = work(control); }));
        return outcome;
    };
    if (toPdf) {
        print.destination = report::ReportDestination::PdfFile;
        print.pdfFile = pdf;
    }
    context.values[reports::key::OdDatuma] = qlonglong(c.from);
    context.values[reports::key::DoDatuma] = qlonglong(c.to);
    context.values[reports::key::NazivIzpisa] = QStringLiteral("Prodaja za obdobje – ČŠŽ");
    context.values[reports::key::OdSifreStranke] = qlonglong(kCustomer);
    context.values[invoices::ReportsMenuCall::kVrstaProdaje] = QStringLiteral("V");
    context.values[invoices::ReportsMenuCall::kOznakaDokumenta] = QStringLiteral("F");
    context.values[invoices::ReportsMenuCall::kVrstaPrometa] = 51;
    RunFigures out;
    out.whole = bench::micros([&] {
        report::ReportRun run(context, {std::move(prep)}, std::move(print));
        if (!toPdf)
            run.setPresenter([&out](const report::PageModel& p, const report::ReportProcedure&, QWidget*,
                                    platform::ui::Continuation done) {
                out.pages = p.pageCount();
                done(platform::ui::Response::Completed);
            });
        // Waiting as the program's event loop waits: asleep until the run has ended.
        QEventLoop loop;
        QObject::connect(&run, &report::ReportRun::finished, &loop, &QEventLoop::quit);
        run.start();
        if (!run.isFinished())
            loop.exec();
        if (run.outcome() == report::ReportRun::Outcome::Cancelled)
            throw std::runtime_error(std::string("the report did not complete: ") + c.name);
    });
    out.preparation = preparation->load();
    return out;
}

// The rows the program's run wrote, read as the floor's are summed (not timed): the
// preparation again, in a window's work scope, read back.
std::string programRows(platform::ui::WindowContext& context, const Case& c)
{
    report::ProcessProcedure prep =
        c.overview ? reports::procesPripravaPregledPoKupcu() : reports::procesPriodajaObdobje();
    report::PassController pass(context.data(), prep.procedure, prep.progress, prep.run, context.values);
    pass.setReads(prep.reads);
    pass.start();
    if (pass.wait() != report::PassOutcome::Completed)
        throw std::runtime_error(std::string("the preparation did not complete: ") + c.name);
    platform::data::FileAccess& work = *context.data().file(reports::kWorkFile);
    bench::require(work.open(), "opening the work rows");
    std::int64_t rows = 0, numbers = 0;
    Decimal values;
    for (platform::data::Status s = work.setToStart(); s == platform::data::Status::Ok &&
                                                       (s = work.next()) == platform::data::Status::Ok;) {
        ++rows;
        values += work.record().decimal(u"VREDNOST3");
        numbers += work.record().decimal(u"VREDNOST6").toInt64();
    }
    (void)work.close();
    return std::to_string(rows) + "/" + std::to_string(values.toScaledInt64(6)) + "/" +
           std::to_string(Decimal(numbers).toScaledInt64(6));
}

void measure(const QString& dataFolder, int invoices, int repeat)
{
    bench::OpenedFolder folder(dataFolder);
    QTemporaryDir scratch;
    const DayNumber start = firstDay(), end = start + kDays - 1;
    const DayNumber middle = platform::dayFromCivil(2024, 6, 1);
    const Case cases[] = {
        {"sales: a day, none", false, end + 10, end + 10},
        {"sales: a month", false, middle, middle + 29},
        {"sales: a year", false, middle, middle + 364},
        {"sales: three years", false, start, end},
        {"overview: a year", true, middle, middle + 364},
        {"overview: three years", true, start, end},
    };
    auto context = folder.windowContext(QStringLiteral("bench"));
    Floor floor(folder.database, folder.data().dictionary(), scratch.filePath(QStringLiteral("floor.sqlite")));
    const QString pdf = scratch.filePath(QStringLiteral("prodaja.pdf"));

    std::printf("%-8s %-22s %8s %6s %11s %11s %11s %11s %7s %7s %7s %8s %8s %8s\n", "invoices", "case", "rows",
                "pages", "prep_us", "pages_us", "pdf_us", "floor_us", "prep", "pages", "pdf", "us/row", "pg_MiB",
                "pdf_MiB");
    for (const Case& c : cases) {
        std::vector<double> prep, pages, pdfs, floorTimes;
        double pagesPeak = 0, pdfPeak = 0;
        int rows = 0, pageCount = 0;
        for (int r = 0; r < repeat; ++r) {
            resetPeak();
            const RunFigures toPages = runCase(*context, c, false, pdf);
            pagesPeak = std::max(pagesPeak, peakMiB());
            resetPeak();
            const RunFigures toPdf = runCase(*context, c, true, pdf);
            pdfPeak = std::max(pdfPeak, peakMiB());
            prep.push_back(toPages.preparation);
            pages.push_back(toPages.whole);
            pdfs.push_back(toPdf.whole);
            pageCount = toPages.pages;
            floorTimes.push_back(bench::micros([&] { rows = floor.run(c); }));
        }
        if (floor.written() != programRows(*context, c))
            throw std::runtime_error(std::string("the program and the floor wrote other rows: ") + c.name);
        const double p = bench::median(prep), g = bench::median(pages), d = bench::median(pdfs),
                     f = bench::median(floorTimes);
        std::printf("%-8d %-22s %8d %6d %11.0f %11.0f %11.0f %11.0f %7.2f %7.2f %7.2f %8.2f %8.0f %8.0f\n", invoices,
                    c.name, rows, pageCount, p, g, d, f, f > 0 ? p / f : 0, f > 0 ? g / f : 0, f > 0 ? d / f : 0,
                    rows > 0 ? p / rows : 0, pagesPeak, pdfPeak);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        const std::vector<int> sizes = argc > 1 ? std::vector<int>{std::max(kCustomerEvery, std::atoi(argv[1]))}
                                                : bench::sizesFrom("ZV_BENCH_INVOICES", "50000");
        const bool measured =
            bench::measureEachSize(sizes, "invoices", qEnvironmentVariable("ZV_BENCH_INVOICE_FOLDER"), keptName, fill,
                                   [&](const QString& data, int invoices) { measure(data, invoices, repeat); });
        return measured ? 0 : 1;
    });
}
