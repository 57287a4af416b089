// Memory of many window contexts opened and closed, as a user opens MDI windows one after
// the other and closes them again: each window is a window context of its own (its data
// context, connection and private work scope) showing a product's stock card (a list with
// its joined headers and lookups, its totals), its last page, and the card's print to the
// page model (a report run whose pass reads on a worker context of the window's scope).
// All of them stay open until the last has opened; then they close, the one opened first
// first.
//
// Measured in a process of its own on a built folder, so that nothing of the folder's
// building counts: the resident memory before the first window (the folder opened as the
// program opens it), the peak while they were open, and the resident memory after they
// closed, with its ratio to before (the goal: within 1.5); the open file handles before
// and after. The program's allocator gives back what stayed unused for a second (see
// src/app/allocator.cpp), so "after" is read once two seconds have passed, as a user
// would see it. As a probe only, the resident memory after the allocator was told to give
// all its free memory back: what stays above that is held, not merely kept by the
// allocator.
//
//   bench_contexts                 ZV_BENCH_WINDOWS=100 windows
//   ZV_BENCH_REPEAT=3              rounds of opening and closing them in one process
//   ZV_BENCH_CONTEXTS_FOLDER=...   where the folder is kept for later runs (default: built
//                                  anew in a scratch folder)

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "largefolder.h"
#include "platform/report/reportrun.h"
#include "platform/ui/listcontroller.h"
#include "stock/stockcard.h"
#include "stock/stockcardreport.h"

using platform::ui::WindowContext;

namespace {

constexpr int kProducts = 1000;
constexpr int kPage = 20;

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return double(std::stol(line.substr(prefix.size()))) / 1024;
    return 0;
}

// Every free page back to the system: the program's allocator is told to purge all its
// arenas; under glibc's, the heap is trimmed.
void giveBackFreeMemory()
{
    using Control = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
    if (const auto control = reinterpret_cast<Control>(dlsym(RTLD_DEFAULT, "mallctl")))
        control("arena.4096.purge", nullptr, nullptr, nullptr, 0);  // 4096: every arena
    else
        malloc_trim(0);
}

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// One window: a product's stock card opened, its first and last page shown, and its print
// to the page model.
struct Window {
    std::unique_ptr<WindowContext> context;
    std::unique_ptr<stock::StockCard> card;
};

Window openWindow(bench::OpenedFolder& folder, int w)
{
    Window window{folder.windowContext(QStringLiteral("BrowseKarticaArtikla")), nullptr};
    const QString product = bench::productCode(w * 7 % kProducts);
    window.context->values.insert(stock::cardkey::ODEAN, product);
    window.context->values.insert(stock::cardkey::EnotaVnos, 1u);
    window.card = std::make_unique<stock::StockCard>(*window.context);
    bench::check(window.card->open(), "the stock card opens");
    window.card->list().setPageSize(kPage);
    bench::showCells(window.card->list());
    window.card->list().end();
    bench::showCells(window.card->list());
    platform::report::PageModel pages;
    platform::report::ReportRun print(*window.context, {}, stock::izpisKarticaArtikla({1, product, 0}));
    print.setPresenter([&pages](const platform::report::PageModel& p, const platform::report::ReportProcedure&,
                                QWidget*, platform::ui::Continuation done) {
        pages = p;
        done(platform::ui::Response::Completed);
    });
    print.start();
    while (!print.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    bench::check(pages.pageCount() > 0, "the card prints");
    return window;
}

// In the measuring process: "before peak after trimmed filesBefore filesAfter" per round.
int measure(const QString& data, int windows, int rounds)
{
    bench::OpenedFolder folder(data);
    for (int r = 0; r < rounds; ++r) {
        const double before = statusMiB("VmRSS");
        const int filesBefore = openFiles();
        // Made before the first window: a list grown among the windows' memory would
        // hold the heap's top after they close.
        std::vector<Window> open;
        open.reserve(std::size_t(windows));
        for (int w = 0; w < windows; ++w)
            open.push_back(openWindow(folder, w));
        for (Window& window : open) {
            window.card->close();
            window.card.reset();
            window.context.reset();
        }
        open.clear();
        const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < settled)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double after = statusMiB("VmRSS");
        const int filesAfter = openFiles();
        giveBackFreeMemory();
        std::printf("%.1f %.1f %.1f %.1f %d %d\n", before, statusMiB("VmHWM"), after, statusMiB("VmRSS"), filesBefore,
                    filesAfter);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        const int windows = std::max(1, qEnvironmentVariableIntValue("ZV_BENCH_WINDOWS") > 0
                                            ? qEnvironmentVariableIntValue("ZV_BENCH_WINDOWS")
                                            : 100);
        const QStringList args = QCoreApplication::arguments();
        if (args.size() == 3 && args.at(1) == u"--measure")
            return measure(args.at(2), windows, repeat);

        QTemporaryDir scratch;
        const QString kept = qEnvironmentVariable("ZV_BENCH_CONTEXTS_FOLDER");
        const QString data =
            bench::keptFolder(kept.isEmpty() ? scratch.path() : kept, QStringLiteral("complete"), [](auto& context) {
                return bench::fillFolder(context, {kProducts, 100, 2000});
            });
        bench::check(!data.isEmpty(), "the folder");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), data});
        bench::check(child.waitForFinished(-1) && child.exitCode() == 0, "the measurement");
        std::printf("%d window contexts opened and closed, %d rounds in one process (MiB)\n", windows, repeat);
        std::printf("%-6s %10s %10s %10s %8s %16s %8s\n", "round", "before", "peak", "after", "ratio",
                    "after_trim_probe", "files");
        int round = 0;
        for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u' ');
            bench::check(f.size() == 6, "the measurement's output");
            const double before = f[0].toDouble(), after = f[2].toDouble();
            std::printf("%-6d %10.1f %10.1f %10.1f %8.2f %16.1f %4d/%-4d\n", ++round, before, f[1].toDouble(), after,
                        before > 0 ? after / before : 0, f[3].toDouble(), f[4].toInt(), f[5].toInt());
        }
        return 0;
    });
}
