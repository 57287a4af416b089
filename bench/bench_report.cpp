// The report engine on a list report of the usual kind: a private work table of
// N rows read in key order into A4 pages of about 50 rows (page header with the
// page-number marker, a group footer with exact sums every 100 rows, page footer,
// closing totals), renumbered, and then written as PDF.
//
//   WorkTableToPages/N  reading the work table, laying out the bands, renumbering
//   PagesToPdf/N        the page model into a PDF file
//
// Counters: pages, rows per second, and peak_rss_MiB, the process's peak resident
// memory so far (getrusage ru_maxrss). The peak only grows within one process, so
// for the memory of one size run it alone:
//   bench_report --benchmark_filter='/10000$'
// 1,000 and 10,000 rows run by default; 100,000 only with ZV_BENCH_LARGE=1 (once).
//
// Memory on the way to a PDF file, pages kept in memory (as the preview keeps them)
// beside pages spooled (as the printer and the PDF file get them), each size and way
// in a child process of its own so that each peak is its own:
//   bench_report --memory                      1,000, 10,000, 100,000 and 400,000 rows
//   ZV_BENCH_ROWS=1000,50000 bench_report --memory
// Per row count: pages, and per way the child's peak resident memory before the
// report (the filled work table) and at its end (pages laid out, PDF written), and
// the growth between them; for the spooled pages also the size of their temporary file.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/core/dates.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/report/render.h"
#include "platform/report/writer.h"
#include "platform/services/messages.h"

#include "benchsupport.h"
#include "reportfloor.h"

using namespace platform;
using namespace platform::report;
using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::FileAccess;
using platform::data::FileDef;

namespace {

using reportfloor::Fixture;
using reportfloor::peakRssMiB;

void WorkTableToPages(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        const PageModel model = fixture.pages();
        pages = model.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    state.counters["rows_per_second"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void PagesToPdf(benchmark::State& state)
{
    const PageModel model = Fixture(int(state.range(0))).pages();
    QTemporaryDir folder;
    const QString file = folder.filePath("izpis.pdf");
    for (auto _ : state) {
        if (!writePdf(model, file))
            state.SkipWithError("the PDF was not written");
    }
    state.counters["pages"] = model.pageCount();
    state.counters["pdf_KiB"] = double(QFileInfo(file).size()) / 1024;
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void registerSizes()
{
    for (auto* b : {benchmark::RegisterBenchmark("WorkTableToPages", WorkTableToPages),
                    benchmark::RegisterBenchmark("PagesToPdf", PagesToPdf)}) {
        b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
        if (qEnvironmentVariableIntValue("ZV_BENCH_LARGE") == 1)
            b->Arg(100000);
    }
}

// One size one way, in this (child) process: prints "pages peak-before peak-after".
int memoryChild(int rows, PageStorage storage)
{
    Fixture fixture(rows);
    const double before = peakRssMiB();
    const PageModel model = fixture.pages(storage);
    QTemporaryDir folder;
    if (!writePdf(model, folder.filePath("izpis.pdf"))) {
        std::fprintf(stderr, "the PDF was not written\n");
        return 1;
    }
    std::printf("%d %.1f %.1f %.1f\n", model.pageCount(), before, peakRssMiB(), double(model.spooledBytes()) / (1 << 20));
    return 0;
}

struct ChildPeak {
    int pages = 0;
    double before = 0, after = 0;
    double spooled = 0;  // MiB in the temporary file
};

std::optional<ChildPeak> runChild(const QString& program, int rows, const char* storage)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--memory-child"), QString::number(rows), QString::fromLatin1(storage)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
    if (figures.size() != 4)
        return std::nullopt;
    return ChildPeak{figures[0].toInt(), figures[1].toDouble(), figures[2].toDouble(), figures[3].toDouble()};
}

int memoryTable(const QString& program)
{
    std::printf("%8s %6s | %-31s | %-41s\n", "rows", "pages", "pages kept (preview): MiB", "pages spooled (PDF): MiB");
    std::printf("%8s %6s | %9s %9s %9s | %9s %9s %9s %9s\n", "", "", "before", "peak", "growth", "before", "peak",
                "growth", "file");
    for (const int rows : bench::sizesFrom("ZV_BENCH_ROWS", "1000,10000,100000,400000")) {
        const std::optional<ChildPeak> kept = runChild(program, rows, "kept");
        const std::optional<ChildPeak> spooled = runChild(program, rows, "spooled");
        if (!kept || !spooled) {
            std::printf("%8d  a child run failed\n", rows);
            return 1;
        }
        std::printf("%8d %6d | %9.1f %9.1f %9.1f | %9.1f %9.1f %9.1f %9.1f\n", rows, spooled->pages, kept->before,
                    kept->after, kept->after - kept->before, spooled->before, spooled->after,
                    spooled->after - spooled->before, spooled->spooled);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the PDF
    ScriptedMessageService messages;  // a data error would otherwise wait for a box
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QStringLiteral("--memory-child"))
        return memoryChild(arguments[2].toInt(),
                           arguments[3] == QStringLiteral("spooled") ? PageStorage::Spooled : PageStorage::Kept);
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--memory"))
        return memoryTable(QCoreApplication::applicationFilePath());
    registerSizes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
