// The catalogue's reports on a folder of N products (the start-up benchmark's product
// rows: 50 groups, names spread over the name key) with one stock record each in
// warehouse 1, run as their windows run them (their worker, their pass) into a PDF
// file, the way a print to PDF goes (pages spooled, read back once):
//
//   catalogue by name           IzpisSifrantArtikli, order by name, no stock lines
//   catalogue by name, stock    the same with the quantity and value lines
//   price list, all groups      IzpisArtikliCenik, groups 0 to 0 (every group)
//   stock report, all           IzpisZaloge of warehouse 1 by code, every code, all
//                               columns and the total
//   stock report, quantities    the same with the quantities only
//
// Each beside its floor measured in the same run: the report engine alone (as in
// bench_report) laying the same products, read in the order of their code, into the
// same page count with one detail band of four fields, renumbered and written as PDF
// the same way. Printed per case: pages, the pass's time per page and its ratio to
// the floor's, pages per second to PDF and the floor's rate over it, the peak resident
// memory of the case and of its floor and their ratio. Every case and every floor runs
// in a child process of its own, so that each peak is its own. Also per case: the
// case's own pages written to PDF beside plain QPdfWriter drawing the same pages
// (bench/pdffloor.h: texts in their rectangles, fonts, rules) into another file right
// after, in the same child, each pair ZV_BENCH_PDF_PAIRS times in turn (default 5; the
// first PDF is the one timed above), and the ratio of their medians ("PDF ÷ plain
// QPdfWriter"; the case's peak is read before the plain writer runs).
//
//   ZV_BENCH_PRODUCTS=200000 bench_catalog        (default 5,000)
//   ZV_BENCH_CASES=1,2,3,4,5                      (default all five)
//   ZV_BENCH_READS=live                           the pass reads fresh rows, not one state
//   ZV_BENCH_KEPT=1                               also the cases with their pages kept in
//                                                 memory, as the engine kept them before
// The folder of each size is built once and kept in ZV_BENCH_CATALOG_FOLDER (default
// /tmp/zv-bench-catalog), one subfolder per size, complete once its marker is written.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "dictionary/dictionary.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/render.h"
#include "platform/report/reportrun.h"
#include "platform/report/writer.h"
#include "platform/services/messages.h"
#include "products/catalogreport.h"
#include "products/pricelistreport.h"
#include "products/productreportfields.h"
#include "shell/globals.h"
#include "stock/stockreport.h"

#include "benchsupport.h"
#include "largefolder.h"
#include "pdffloor.h"

using namespace platform;
using namespace platform::report;
using platform::ui::Continuation;
using platform::ui::Response;
using platform::ui::WindowContext;
namespace key = products::productreportkey;
using Clock = std::chrono::steady_clock;

namespace {

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;  // KiB on Linux
}

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The peak resident memory of a case, read before plain QPdfWriter draws its pages
// again; zero when not read (a floor), then the child's peak at its end is printed.
double casePeak = 0;

// One data folder: groups, products and their stock in warehouse 1, kept on disk.
struct Store {
    QString folder;
    data::Dictionary definitions{dictionary::files()};
    data::DataEnvironment env{definitions, [this](const data::FileDef& d) {
                                  return QDir(folder).filePath(
                                      QString::fromUtf8(d.defaultName.data(), qsizetype(d.defaultName.size())).toLower());
                              }};
    WindowContext context{env, QStringLiteral("BrowseARTIKLI")};
    int products;

    Store(QString where, int n) : folder(std::move(where)), products(n) {}

    static QString marker(const QString& folder) { return QDir(folder).filePath(QStringLiteral("complete")); }

    // Fills the folder unless a complete one is there.
    bool build()
    {
        if (QFileInfo::exists(marker(folder)))
            return true;
        QDir(folder).removeRecursively();  // an interrupted build
        QDir().mkpath(folder);
        const auto t0 = Clock::now();
        data::DataContext& data = context.data();
        const bool filled =
            bench::addRecords(data, "SFGRUPE", 50,
                              [](data::Record& r, int i) {
                                  r.setInteger(u"SIFRA", i + 1);
                                  r.setText(u"NAZIV", QStringLiteral("Skupina %1 čšž").arg(i + 1));
                              }) &&
            bench::fillFolder(data, bench::FolderSizes{.products = products, .partners = 0, .documents = 0}) &&
            bench::addRecords(data, "ZALOGA", products, [](data::Record& r, int i) {
                r.setText(u"EAN", bench::productCode(i));
                r.setInteger(u"ENOTA", 1);
                r.setDecimal(u"ZALOGA", Decimal::fromScaled(std::int64_t(i % 40 - 5) * 1000 + 234, 3));
                r.setDecimal(u"VREDNOSTZALOGE", Decimal::fromScaled(std::int64_t(i % 40) * 1234, 2));
            });
        if (!filled)
            return false;
        std::fprintf(stderr, "folder of %d products built in %.1f s\n", products, since(t0));
        QFile note(marker(folder));
        return note.open(QIODevice::WriteOnly);
    }
};

// The report run as its window runs it, into a PDF file: its pages spooled on the way,
// or kept in memory as the preview keeps them, then the same pages drawn by plain
// QPdfWriter into another file, and both again in turn. Prints "pages pass-seconds
// pdf-seconds landscape pdf-to-plain" (the ratio of the medians of the pairs).
int runCase(Store& s, const QVariantMap& values, ReportProcedure report, PageStorage storage, const QString& pdf)
{
    s.context.values = values;
    report.destination = storage == PageStorage::Spooled ? ReportDestination::PdfFile : ReportDestination::Preview;
    report.reads = bench::passReadsFromEnvironment();
    report.pdfFile = pdf;
    int pages = 0;
    bool landscape = false;
    double pass = 0, writing = 0, toPlain = 0;
    const auto t0 = Clock::now();
    ReportRun run(s.context, {}, std::move(report));
    run.setPresenter([&](const PageModel& model, const ReportProcedure& r, QWidget*, Continuation done) {
        pass = since(t0);
        pages = model.pageCount();
        landscape = model.landscape();
        const auto t1 = Clock::now();
        const bool written = writePdf(model, r.pdfFile);
        writing = since(t1);
        casePeak = peakRssMiB();
        const int pairs = qEnvironmentVariableIsSet("ZV_BENCH_PDF_PAIRS")
                              ? std::max(1, qEnvironmentVariableIntValue("ZV_BENCH_PDF_PAIRS"))
                              : 5;
        const QString plainFile = r.pdfFile + QStringLiteral(".plain.pdf");
        std::vector<double> pdfTimes{writing * 1e6}, plainTimes;  // microseconds
        plainTimes.push_back(bench::micros([&] { bench::plainPdf(model, plainFile); }));
        bool again = true;
        for (int i = 1; i < pairs; ++i) {
            pdfTimes.push_back(bench::micros([&] { again = writePdf(model, r.pdfFile) && again; }));
            plainTimes.push_back(bench::micros([&] { bench::plainPdf(model, plainFile); }));
        }
        toPlain = again ? bench::median(pdfTimes) / bench::median(plainTimes) : 0;
        done(written ? Response::Completed : Response::Cancelled);
    });
    QEventLoop loop;
    QObject::connect(&run, &ReportRun::finished, &loop, &QEventLoop::quit);
    run.start();
    if (!run.isFinished())
        loop.exec();
    if (run.response() != Response::Completed)
        return 1;
    std::printf("%d %.4f %.4f %d %.4f\n", pages, pass, writing, int(landscape), toPlain);
    return 0;
}

// The engine's floor: the same products into `pages` pages of the same sheet, into a
// PDF file the same way. Prints "pages pass-seconds pdf-seconds landscape 0" (no plain
// QPdfWriter run).
int runFloor(Store& s, bool landscape, int pages, PageStorage storage, const QString& pdf)
{
    const PageSetup page = PageSetup::a4(landscape ? PageOrientation::Landscape : PageOrientation::Portrait);
    const auto t0 = Clock::now();
    data::DataContext data(s.env);
    data::FileAccess& products = *data.file(u"ARTIKLI");
    bench::require(products.open(), "opening ARTIKLI");
    const data::Record& p = products.record();
    const double width = page.sheet().width() - page.margins.left() - page.margins.right();
    const double room = page.sheet().height() - page.margins.top() - page.margins.bottom() - 20 - 3;
    const int perPage = std::max(1, int(std::ceil(double(s.products) / std::max(1, pages))));
    ReportLayout l;
    l.page = page;
    l.pageHeader = band("Glava", 20, {text(0, 0, 80, 5, "Veletrgovina d.o.o."), text(width - 40, 0, 14, 5, "Stran:"),
                                      pageNumber(width - 26, 0, 26, 5), line(0, 18, width, 18)});
    l.details = {band("Vrstica", std::floor(room / perPage * 100) / 100,
                      {field(0, 0, 25, 3.5, fieldOf(p, "EAN"), "@s13"), field(27, 0, 80, 3.5, fieldOf(p, "NAZIV"), "@s60"),
                       field(110, 0, 25, 3.5, fieldOf(p, "CENABREZDDV"), "@n14`4B").right(),
                       field(137, 0, 25, 3.5, fieldOf(p, "CENAZDDV"), "@n14`4B").right()})};
    l.pageFooter = band("Noga", 3, {line(0, 1, width, 1)});
    ReportWriter writer(l, storage);
    bench::require(products.setToStart(u"ARTIKLI:SIFRAKLJUC"), "positioning ARTIKLI");
    while (products.next(data::Report::Quiet) == data::Status::Ok)
        writer.print(u"Vrstica");
    writer.finish();
    PageModel model = writer.takePages();
    model.renumber();
    (void)products.close();
    const double pass = since(t0);
    const auto t1 = Clock::now();
    if (!writePdf(model, pdf))
        return 1;
    std::printf("%d %.4f %.4f %d 0\n", model.pageCount(), pass, since(t1), int(landscape));
    return 0;
}

struct Case {
    const char* name;
    QVariantMap values;
    ReportProcedure (*report)();
};

const std::vector<Case>& cases()
{
    using O = products::CatalogReportOptions;
    static const QString title = QStringLiteral("ŠIFRANT IZDELKOV");
    static const std::vector<Case> all = {
        {"catalogue by name", {{key::Sort, int(O::ByName)}, {key::Enota, 1}, {key::NazivIzpisa, title}},
         products::izpisSifrantArtikli},
        {"catalogue by name, stock",
         {{key::Sort, int(O::ByName)}, {key::Enota, 1}, {key::Checkbox1, 1}, {key::Checkbox2, 1},
          {key::NazivIzpisa, title}},
         products::izpisSifrantArtikli},
        {"price list, all groups",
         {{key::OdSkupine, 0}, {key::DoSkupine, 0}, {key::NazivIzpisa, QStringLiteral("CENIK IZDELKOV")}},
         products::izpisArtikliCenik},
        {"stock report, all",
         {{stock::stockreportkey::Enota, 1},
          {stock::stockreportkey::Sort, 1},
          {stock::stockreportkey::Vrsta, int(stock::kPrintAll)},
          {stock::stockreportkey::Zaloga, 1},
          {stock::stockreportkey::Naroceno, 1},
          {stock::stockreportkey::NazivIzpisa, QStringLiteral("ZALOGA IZDELKOV")}},
         stock::izpisZaloge},
        {"stock report, quantities",
         {{stock::stockreportkey::Enota, 1},
          {stock::stockreportkey::Sort, 1},
          {stock::stockreportkey::Vrsta, int(stock::kPrintQuantities)},
          {stock::stockreportkey::Zaloga, 1},
          {stock::stockreportkey::NazivIzpisa, QStringLiteral("ZALOGA IZDELKOV")}},
         stock::izpisZaloge},
    };
    return all;
}

// What a child run printed, with its peak resident memory.
struct ChildRun {
    int pages = 0;
    double pass = 0, pdf = 0;
    bool landscape = false;
    double toPlain = 0;  // the PDF's time over plain QPdfWriter's on the same pages (a case only)
    double peak = 0;
};

// Runs this program again with `arguments`: one case or floor in a process of its own.
std::optional<ChildRun> child(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QStringList f = QString::fromLatin1(process.readAllStandardOutput()).simplified().split(u' ');
    if (f.size() != 6)
        return std::nullopt;
    return ChildRun{f[0].toInt(),  f[1].toDouble(), f[2].toDouble(), f[3] == QStringLiteral("1"),
                    f[4].toDouble(), f[5].toDouble()};
}

void measure(const QString& folder, int products, int index, PageStorage storage)
{
    const Case& c = cases()[std::size_t(index - 1)];
    const QString way = storage == PageStorage::Spooled ? QStringLiteral("spooled") : QStringLiteral("kept");
    const QStringList common{folder, QString::number(products), way};
    const std::optional<ChildRun> run = child(QStringList{QStringLiteral("--case"), QString::number(index), QStringLiteral("-")} + common);
    if (!run || run->pages == 0) {
        std::printf("%-28s %-7s the run failed or printed no page\n", c.name, qPrintable(way));
        return;
    }
    const std::optional<ChildRun> floor = child(
        QStringList{QStringLiteral("--floor"), QString::number(run->pages), run->landscape ? "1" : "0"} + common);
    if (!floor) {
        std::printf("%-28s %-7s the floor failed\n", c.name, qPrintable(way));
        return;
    }
    const double perPage = run->pass / run->pages, floorPerPage = floor->pass / floor->pages;
    const double pdfRate = run->pages / run->pdf, floorPdfRate = floor->pages / floor->pdf;
    std::printf("%-26s %-7s %7d products %6d pages (floor %6d)  pass %7.2f s  ratio/page %5.2f  "
                "PDF %7.1f pages/s  ratio %5.2f  peak %7.1f MiB (floor %7.1f)  ratio %5.2f  "
                "PDF ÷ plain QPdfWriter %5.2f\n",
                c.name, qPrintable(way), products, run->pages, floor->pages, run->pass, perPage / floorPerPage,
                pdfRate, floorPdfRate / pdfRate, run->peak, floor->peak, run->peak / floor->peak, run->toPlain);
    std::fflush(stdout);
}

// In a child: --case N - folder products way | --floor pages landscape folder products way.
int childMain(const QStringList& a)
{
    if (a.size() != 7)
        return 2;
    Store store(a[4], a[5].toInt());
    const PageStorage storage = a[6] == QStringLiteral("spooled") ? PageStorage::Spooled : PageStorage::Kept;
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("izpis.pdf"));
    int result = 2;
    if (a[1] == QStringLiteral("--case")) {
        const int index = a[2].toInt();
        if (index < 1 || index > int(cases().size()))
            return 2;
        const Case& c = cases()[std::size_t(index - 1)];
        result = runCase(store, c.values, c.report(), storage, pdf);
    } else if (a[1] == QStringLiteral("--floor")) {
        result = runFloor(store, a[3] == QStringLiteral("1"), a[2].toInt(), storage, pdf);
    }
    if (result == 0)
        std::printf("%.1f\n", casePeak > 0 ? casePeak : peakRssMiB());
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageService messages;  // a data error would otherwise wait for a box
    shell::globals().NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
    shell::globals().DANES = dayFromCivil(2024, 3, 5);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        return childMain(arguments);

    const QString root = qEnvironmentVariable("ZV_BENCH_CATALOG_FOLDER", QStringLiteral("/tmp/zv-bench-catalog"));
    const std::vector<int> chosen = bench::sizesFrom("ZV_BENCH_CASES", "1,2,3,4,5");
    std::vector<PageStorage> ways{PageStorage::Spooled};
    if (qEnvironmentVariableIntValue("ZV_BENCH_KEPT") == 1)
        ways.push_back(PageStorage::Kept);
    for (const int n : bench::sizesFrom("ZV_BENCH_PRODUCTS", "5000")) {
        const QString folder = QDir(root).filePath(QString::number(n));
        {
            Store store(folder, n);
            if (!store.build()) {
                std::fprintf(stderr, "filling the folder failed\n");
                return 1;
            }
        }
        for (const int i : chosen) {
            if (i < 1 || i > int(cases().size()))
                continue;
            for (const PageStorage way : ways)
                measure(folder, n, i, way);
        }
    }
    return 0;
}
