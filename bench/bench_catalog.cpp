// The catalogue's reports on a folder of N products (the start-up benchmark's product
// rows: 50 groups, names spread over the name key) with one stock record each in
// warehouse 1, run as their windows run them (their worker, their pass) to pages and
// then written as PDF:
//
//   catalogue by name           IzpisSifrantArtikli, order by name, no stock lines
//   catalogue by name, stock    the same with the quantity and value lines
//   price list, all groups      IzpisArtikliCenik, groups 0 to 0 (every group)
//
// Each beside its floor measured in the same run: the report engine alone (as in
// bench_report) laying the same products, read in the order of their code, into the
// same page count with one detail band of four fields, renumbered and written as PDF.
// Printed per case: pages, the pass's time and its ratio to the floor's, pages per
// second to PDF and its ratio, and the process's peak resident memory so far (it only
// grows: run one case and size per process to read a case's own peak, e.g.
// ZV_BENCH_CASES=2).
//
//   ZV_BENCH_PRODUCTS=200000 bench_catalog        (default 5,000)
//   ZV_BENCH_CASES=1,2,3                          (default all three)

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QEventLoop>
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

#include "benchsupport.h"
#include "largefolder.h"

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

// One data folder: groups, products and their stock in warehouse 1.
struct Store {
    QTemporaryDir folder;
    data::Dictionary definitions{dictionary::files()};
    data::DataEnvironment env{definitions, [this](const data::FileDef& d) {
                                  return folder.filePath(
                                      QString::fromUtf8(d.defaultName.data(), qsizetype(d.defaultName.size())).toLower());
                              }};
    WindowContext context{env, QStringLiteral("BrowseARTIKLI")};
    int products;

    explicit Store(int n) : products(n)
    {
        data::DataContext& data = context.data();
        const bool filled =
            bench::addRecords(data, "SFGRUPE", 50,
                              [](data::Record& r, int i) {
                                  r.setInteger(u"SIFRA", i + 1);
                                  r.setText(u"NAZIV", QStringLiteral("Skupina %1 čšž").arg(i + 1));
                              }) &&
            bench::fillFolder(data, bench::FolderSizes{.products = n, .partners = 0, .documents = 0}) &&
            bench::addRecords(data, "ZALOGA", n, [](data::Record& r, int i) {
                r.setText(u"EAN", bench::productCode(i));
                r.setInteger(u"ENOTA", 1);
                r.setDecimal(u"ZALOGA", Decimal::fromScaled(std::int64_t(i % 40 - 5) * 1000 + 234, 3));
                r.setDecimal(u"VREDNOSTZALOGE", Decimal::fromScaled(std::int64_t(i % 40) * 1234, 2));
            });
        if (!filled) {
            std::fprintf(stderr, "filling the folder failed\n");
            std::exit(1);
        }
    }
};

// The report run as its window runs it, to renumbered pages.
PageModel reportPages(Store& s, const QVariantMap& values, ReportProcedure report)
{
    s.context.values = values;
    PageModel pages;
    ReportRun run(s.context, {}, std::move(report));
    run.setPresenter([&pages](const PageModel& model, const ReportProcedure&, QWidget*, Continuation done) {
        pages = model;
        done(Response::Completed);
    });
    QEventLoop loop;
    QObject::connect(&run, &ReportRun::finished, &loop, &QEventLoop::quit);
    run.start();
    if (!run.isFinished())
        loop.exec();
    return pages;
}

// The engine's floor: the same products into `pages` pages of the same sheet.
PageModel floorPages(Store& s, const PageSetup& page, int pages)
{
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
    ReportWriter writer(l);
    bench::require(products.setToStart(u"ARTIKLI:SIFRAKLJUC"), "positioning ARTIKLI");
    while (products.next(data::Report::Quiet) == data::Status::Ok)
        writer.print(u"Vrstica");
    writer.finish();
    PageModel model = writer.takePages();
    model.renumber();
    (void)products.close();
    return model;
}

struct Case {
    const char* name;
    QVariantMap values;
    ReportProcedure (*report)();
};

void measure(Store& s, const Case& c, const QString& folder)
{
    auto t0 = Clock::now();
    const PageModel pages = reportPages(s, c.values, c.report());
    const double pass = since(t0);
    if (pages.pageCount() == 0) {
        std::printf("%-28s no pages\n", c.name);
        return;
    }
    t0 = Clock::now();
    (void)writePdf(pages, folder + QStringLiteral("/report.pdf"));
    const double pdf = since(t0);
    const double peak = peakRssMiB();

    const PageSetup page = PageSetup::a4(pages.landscape() ? PageOrientation::Landscape : PageOrientation::Portrait);
    t0 = Clock::now();
    const PageModel floor = floorPages(s, page, pages.pageCount());
    const double floorPass = since(t0);
    t0 = Clock::now();
    (void)writePdf(floor, folder + QStringLiteral("/floor.pdf"));
    const double floorPdf = since(t0);

    const double perPage = pass / pages.pageCount(), floorPerPage = floorPass / floor.pageCount();
    const double pdfRate = pages.pageCount() / pdf, floorPdfRate = floor.pageCount() / floorPdf;
    std::printf("%-28s %8d products %6d pages (floor %6d)  pass %8.2f s  ratio/page %5.2f  "
                "PDF %8.1f pages/s  ratio %5.2f  peak %7.1f MiB\n",
                c.name, s.products, pages.pageCount(), floor.pageCount(), pass, perPage / floorPerPage, pdfRate,
                floorPdfRate / pdfRate, peak);
    std::fflush(stdout);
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

    using O = products::CatalogReportOptions;
    const QString title = QStringLiteral("ŠIFRANT IZDELKOV");
    const Case cases[] = {
        {"catalogue by name", {{key::Sort, int(O::ByName)}, {key::Enota, 1}, {key::NazivIzpisa, title}},
         products::izpisSifrantArtikli},
        {"catalogue by name, stock",
         {{key::Sort, int(O::ByName)}, {key::Enota, 1}, {key::Checkbox1, 1}, {key::Checkbox2, 1},
          {key::NazivIzpisa, title}},
         products::izpisSifrantArtikli},
        {"price list, all groups",
         {{key::OdSkupine, 0}, {key::DoSkupine, 0}, {key::NazivIzpisa, QStringLiteral("CENIK IZDELKOV")}},
         products::izpisArtikliCenik},
    };
    const std::vector<int> chosen = bench::sizesFrom("ZV_BENCH_CASES", "1,2,3");
    for (const int n : bench::sizesFrom("ZV_BENCH_PRODUCTS", "5000")) {
        Store store(n);
        QTemporaryDir out;
        for (const int i : chosen)
            if (i >= 1 && i <= int(std::size(cases)))
                measure(store, cases[i - 1], out.path());
    }
    return 0;
}
