// Start-up figures: creating every data file with its indexes on an empty folder, and
// starting on a folder that holds the data files already.
//
// The whole program (src/app/zadaver, found beside this build's bench folder, or
// named by ZV_PROGRAM) from process start until its frame has been shown, offscreen,
// on the demo folder, each run beside an empty Qt main window started the same way
// (bench/emptywindow, or ZV_EMPTY_WINDOW): the figures are their ratios, of time and
// of peak memory.
//   bench_startup --benchmark_filter=Process
// With ZV_BENCH_LARGE=1 also on a large folder: 200,000 products, 50,000 partners,
// 250,000 documents with 5,000,000 lines (largefolder.h).

#include "largefolder.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/startup.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A firm folder "firm/data" in a fresh temporary folder (the firm's files go one up).
struct Folder {
    QTemporaryDir root;
    QString data = root.filePath(QStringLiteral("firm/data"));
    Folder() { QDir().mkpath(data); }
};

// Every shared indexed data file created, each through its relations, on an empty
// folder (the names already resolved).
void BM_CreateAllDataFiles(benchmark::State& state)
{
    platform::ScriptedMessageService messages;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<Folder>();
        shell::Globals globals;
        auto run = std::make_unique<shell::ProgramRun>(shell::StartupOptions{folder->data, false}, globals);
        state.ResumeTiming();

        platform::data::DataContext context(run->data());
        if (!shell::createDataFiles(context))
            state.SkipWithError("data files not created");

        state.PauseTiming();
        run.reset();
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateAllDataFiles)->Unit(benchmark::kMillisecond);

// A folder that was started on once (with the demo firm).
const QString& existingFolder()
{
    static Folder folder;
    static const bool ready = [] {
        platform::ScriptedMessageService messages;
        shell::Globals globals;
        shell::ProgramRun run({folder.data, true}, globals);
        return run.open();
    }();
    (void)ready;
    return folder.data;
}

// The start-up up to the main frame on an existing folder: names from section "FILE",
// the folder check, the settings, the firm's record, the fiscal settings.
void BM_StartOnExistingFolder(benchmark::State& state)
{
    const QString& data = existingFolder();
    platform::ScriptedMessageService messages;
    for (auto _ : state) {
        shell::Globals globals;
        shell::ProgramRun run({data, false}, globals);
        if (!run.open())
            state.SkipWithError("start-up failed");
        benchmark::DoNotOptimize(globals.NAZIVFIRME.text().size());
    }
}
BENCHMARK(BM_StartOnExistingFolder)->Unit(benchmark::kMillisecond);

// Every data file of an existing folder opened once through its relations, its
// structure checked against the definitions, as a context does on first use.
void BM_OpenEveryFileOfExistingFolder(benchmark::State& state)
{
    const QString& data = existingFolder();
    platform::ScriptedMessageService messages;
    shell::Globals globals;
    shell::ProgramRun run({data, false}, globals);
    for (auto _ : state) {
        platform::data::DataContext context(run.data());
        if (!shell::createDataFiles(context))
            state.SkipWithError("data files not opened");
    }
}
BENCHMARK(BM_OpenEveryFileOfExistingFolder)->Unit(benchmark::kMillisecond);

// --- the whole program on a large folder ---------------------------------------------

using bench::folderBytes;
using bench::largeFolder;

// A program built beside this one: <build>/bench/bench_startup is this program.
std::string builtProgram(const char* variable, const char* relative)
{
    if (const QString named = qEnvironmentVariable(variable); !named.isEmpty())
        return named.toStdString();
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / relative).string();
}

struct Start {
    double seconds = -1;  // negative: it did not start or end well
    double peakMiB = 0;   // the process's peak resident memory
};

// One run of a program until its window has been shown (it ends then), offscreen:
// the time from spawning it to its exit and its peak memory.
Start timeOneStart(const std::string& program, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen", "ZV_EXIT_WHEN_SHOWN=1"};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("QT_QPA_PLATFORM=") && !std::string_view(*e).starts_with("ZV_EXIT_WHEN_SHOWN="))
            variables.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            double(usage.ru_maxrss) / 1024};
}

// Process start to the frame shown, each run beside a run of the empty main window
// (bench/emptywindow.cpp) started the same way: "ratio" is the program's time over the
// empty window's, "ratio_median" the middle one of the runs' own ratios,
// "memory_ratio" the program's peak memory over the empty window's. The first run on a
// folder is reported apart (first_run_ms): the page cache cannot be dropped here, so it
// is the program's first start on files that were just written, not a start from disk.
void BM_ProcessStartToFrameShown(benchmark::State& state, const QString& (*folderOf)())
{
    const QString& folder = folderOf();
    const std::string program = builtProgram("ZV_PROGRAM", "src/app/zadaver");
    const std::string empty = builtProgram("ZV_EMPTY_WINDOW", "bench/emptywindow");
    if (folder.isEmpty() || !std::filesystem::exists(program) || !std::filesystem::exists(empty)) {
        state.SkipWithError("no data folder, program or empty window");
        return;
    }
    const std::vector<std::string> arguments{"--data", folder.toStdString()};
    const Start first = timeOneStart(program, arguments);
    if (first.seconds < 0 || timeOneStart(empty, {}).seconds < 0) {
        state.SkipWithError("the program did not start and end");
        return;
    }
    double seconds = 0, floorSeconds = 0, peak = 0, floorPeak = 0;
    std::vector<double> pairRatios;
    for (auto _ : state) {
        const Start run = timeOneStart(program, arguments);
        const Start floor = timeOneStart(empty, {});
        if (run.seconds < 0 || floor.seconds < 0) {
            state.SkipWithError("the program did not start and end");
            break;
        }
        state.SetIterationTime(run.seconds);
        seconds += run.seconds;
        floorSeconds += floor.seconds;
        pairRatios.push_back(run.seconds / floor.seconds);
        peak = std::max(peak, run.peakMiB);
        floorPeak = std::max(floorPeak, floor.peakMiB);
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_ms"] = floorSeconds / n * 1000;
    state.counters["ratio"] = floorSeconds > 0 ? seconds / floorSeconds : 0;
    // The middle one of the runs' own ratios: a run slowed by other work on the machine
    // moves it less than the ratio of the sums.
    if (!pairRatios.empty()) {
        std::ranges::nth_element(pairRatios, pairRatios.begin() + pairRatios.size() / 2);
        state.counters["ratio_median"] = pairRatios[pairRatios.size() / 2];
    }
    state.counters["peak_MiB"] = peak;
    state.counters["floor_peak_MiB"] = floorPeak;
    state.counters["memory_ratio"] = floorPeak > 0 ? peak / floorPeak : 0;
    state.counters["first_run_ms"] = first.seconds * 1000;
    state.counters["folder_MiB"] = double(folderBytes(QFileInfo(folder).absolutePath())) / (1 << 20);
}

// The demo folder always; the large one with ZV_BENCH_LARGE=1.
void registerProcessBenchmarks()
{
    benchmark::RegisterBenchmark("BM_ProcessStartToFrameShown/demo", BM_ProcessStartToFrameShown, &existingFolder)
        ->UseManualTime()
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    if (qEnvironmentVariableIntValue("ZV_BENCH_LARGE") == 1)
        benchmark::RegisterBenchmark("BM_ProcessStartToFrameShown/large", BM_ProcessStartToFrameShown, &largeFolder)
            ->UseManualTime()
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerProcessBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
