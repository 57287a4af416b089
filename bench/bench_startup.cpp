// Start-up figures: creating every data file with its indexes on an empty folder, and
// starting on a folder that holds the data files already.
//
// The whole program (src/app/zadaver, found beside this build's bench folder, or
// named by ZV_PROGRAM) from process start until its frame has been shown, offscreen,
// on the demo folder, each run beside an empty Qt main window started the same way
// (bench/emptywindow, or ZV_EMPTY_WINDOW) and beside plain Qt showing the same frame
// (bench/framewindow, or ZV_FRAME_WINDOW, from a description of the program's own frame
// made here): the figures are their ratios, of time and of peak memory.
//   bench_startup --benchmark_filter=Process
// With ZV_BENCH_LARGE=1 also on a large folder: 200,000 products, 50,000 partners,
// 250,000 documents with 5,000,000 lines (largefolder.h).

#include "app/parts.h"
#include "largefolder.h"
#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "shell/firstrun.h"
#include "shell/frameicons.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "shell/mainframemenu.h"
#include "shell/startup.h"
#include "shell/startupstyle.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

// --- plain Qt showing the same frame ---------------------------------------------------

QJsonObject describeAction(const QAction& action)
{
    QJsonObject item{{QStringLiteral("text"), action.text()},
                     {QStringLiteral("enabled"), action.isEnabled()},
                     {QStringLiteral("visible"), action.isVisible()}};
    if (!action.statusTip().isEmpty())
        item[QStringLiteral("statusTip")] = action.statusTip();
    if (!action.shortcut().isEmpty())
        item[QStringLiteral("shortcut")] = action.shortcut().toString();
    return item;
}

QJsonArray describeMenu(const QMenu& menu)
{
    QJsonArray items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            items.append(QJsonObject{{QStringLiteral("separator"), true}});
            continue;
        }
        QJsonObject item = describeAction(*action);
        if (const QMenu* sub = action->menu())
            item[QStringLiteral("items")] = describeMenu(*sub);
        items.append(item);
    }
    return items;
}

// The frame the program shows on `data` (built as the program builds it, with its style),
// written for bench/framewindow into `into`; false when the program does not start on
// the folder. It runs in a process of its own (this program started with
// --describe-frame), so that the process that starts the timed runs holds no
// application or frame of its own.
bool describeFrame(const QString& data, const QString& into)
{
    platform::ScriptedMessageService messages;
    shell::Globals globals;
    shell::ProgramRun run({data, false}, globals);
    if (!run.open())
        return false;
    QApplication::setStyle(shell::makeProgramStyle());
    shell::MainFrame frame(run.frameSetup());
    frame.showFirm();

    // The toolbar buttons' icons: the image files of each button's theme icon.
    std::map<const QAction*, QString> iconNames;
    for (const shell::frame::Item& item : shell::frame::toolBarItems())
        if (const QAction* action = frame.action(item.equate))
            iconNames[action] = shell::frame::iconName(item.equate);

    QJsonArray menus;
    for (const QAction* action : frame.menuBar()->actions())
        if (const QMenu* menu = action->menu()) {
            QJsonObject item = describeAction(*action);
            item[QStringLiteral("text")] = menu->title();
            item[QStringLiteral("items")] = describeMenu(*menu);
            menus.append(item);
        }
    QJsonArray toolBars;
    for (QToolBar* bar : frame.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        QJsonArray buttons;
        for (const QAction* action : bar->actions()) {
            if (action->isSeparator()) {
                buttons.append(QJsonObject{{QStringLiteral("separator"), true}});
                continue;
            }
            QJsonObject button = describeAction(*action);
            button[QStringLiteral("toolTip")] = action->toolTip();
            QJsonArray files;
            if (const auto named = iconNames.find(action); named != iconNames.end() && !named->second.isEmpty())
                for (const auto& [side, path] : shell::frame::iconFiles(named->second))
                    files.append(QJsonArray{side, path});
            button[QStringLiteral("icon")] = files;
            buttons.append(button);
        }
        toolBars.append(
            QJsonObject{{QStringLiteral("break"), frame.toolBarBreak(bar)}, {QStringLiteral("buttons"), buttons}});
    }
    const QJsonObject description{{QStringLiteral("title"), frame.windowTitle()},
                                  {QStringLiteral("width"), frame.width()},
                                  {QStringLiteral("height"), frame.height()},
                                  {QStringLiteral("maximized"), frame.isMaximized()},
                                  {QStringLiteral("wallpaper"), frame.wallpaperFile()},
                                  {QStringLiteral("menus"), menus},
                                  {QStringLiteral("toolBars"), toolBars}};
    QFile file(into);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(description).toJson()) >= 0;
}

struct Start {
    double seconds = -1;  // negative: it did not start or end well
    double peakMiB = 0;   // the process's peak resident memory
};

// One run of a program until its window has been shown (it ends then), offscreen:
// the time from starting it to its exit and its peak memory. It is started with fork():
// a process started with posix_spawn() shares this one's memory until it runs the
// program, and its peak memory is never reported below this process's.
Start timeOneStart(const std::string& program, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen", "ZV_EXIT_WHEN_SHOWN=1"};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("QT_QPA_PLATFORM=") &&
            !std::string_view(*e).starts_with("ZV_EXIT_WHEN_SHOWN="))
            variables.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            double(usage.ru_maxrss) / 1024};
}

// The runs of one kind of process: their mean time, their largest peak memory and each
// run's time.
struct Runs {
    double seconds = 0;
    double peakMiB = 0;
    std::vector<double> each;

    void add(const Start& run)
    {
        seconds += run.seconds;
        peakMiB = std::max(peakMiB, run.peakMiB);
        each.push_back(run.seconds);
    }
};

// The middle one of the runs' own ratios of `runs` to `floor`: a run slowed by other work
// on the machine moves it less than the ratio of the sums.
double medianRatio(const Runs& runs, const Runs& floor)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < runs.each.size() && i < floor.each.size(); ++i)
        ratios.push_back(runs.each[i] / floor.each[i]);
    if (ratios.empty())
        return 0;
    std::ranges::nth_element(ratios, ratios.begin() + ratios.size() / 2);
    return ratios[ratios.size() / 2];
}

// The largest of the runs' own ratios of `runs` to `floor`.
double largestRatio(const Runs& runs, const Runs& floor)
{
    double largest = 0;
    for (std::size_t i = 0; i < runs.each.size() && i < floor.each.size(); ++i)
        largest = std::max(largest, runs.each[i] / floor.each[i]);
    return largest;
}

// Process start to the frame shown, each run beside a run of the empty main window
// (bench/emptywindow.cpp) and one of plain Qt showing the same frame
// (bench/framewindow.cpp), all started the same way, in turn. "ratio" is the program's
// time over the empty window's, "ratio_median" the middle one of the runs' own ratios,
// "ratio_max" the largest, "memory_ratio" the program's peak memory over the empty
// window's; "frame_ratio", "frame_ratio_median", "frame_ratio_max" and
// "frame_memory_ratio" the same beside the window showing the frame. The first run on a
// folder is reported apart (first_run_ms): the page cache cannot be dropped here, so it
// is the program's first start on files that were just written, not a start from disk.
void BM_ProcessStartToFrameShown(benchmark::State& state, const QString& (*folderOf)())
{
    const QString& folder = folderOf();
    const std::string program = builtProgram("ZV_PROGRAM", "src/app/zadaver");
    const std::string empty = builtProgram("ZV_EMPTY_WINDOW", "bench/emptywindow");
    const std::string frameWindow = builtProgram("ZV_FRAME_WINDOW", "bench/framewindow");
    if (folder.isEmpty() || !std::filesystem::exists(program) || !std::filesystem::exists(empty) ||
        !std::filesystem::exists(frameWindow)) {
        state.SkipWithError("no data folder, program or floor window");
        return;
    }
    const QTemporaryDir described;
    const std::string description = described.filePath(QStringLiteral("frame.json")).toStdString();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (timeOneStart(self, {"--describe-frame", folder.toStdString(), description}).seconds < 0) {
        state.SkipWithError("the frame could not be described");
        return;
    }
    const std::vector<std::string> arguments{"--data", folder.toStdString()};
    const std::vector<std::string> frameArguments{description};
    const Start first = timeOneStart(program, arguments);
    if (first.seconds < 0 || timeOneStart(empty, {}).seconds < 0 ||
        timeOneStart(frameWindow, frameArguments).seconds < 0) {
        state.SkipWithError("the program or a floor window did not start and end");
        return;
    }
    Runs runs, floor, frameFloor;
    for (auto _ : state) {
        const Start run = timeOneStart(program, arguments);
        const Start emptyRun = timeOneStart(empty, {});
        const Start frameRun = timeOneStart(frameWindow, frameArguments);
        if (run.seconds < 0 || emptyRun.seconds < 0 || frameRun.seconds < 0) {
            state.SkipWithError("the program or a floor window did not start and end");
            break;
        }
        state.SetIterationTime(run.seconds);
        runs.add(run);
        floor.add(emptyRun);
        frameFloor.add(frameRun);
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const auto ratioOf = [](double a, double b) { return b > 0 ? a / b : 0; };
    state.counters["floor_ms"] = floor.seconds / n * 1000;
    state.counters["ratio"] = ratioOf(runs.seconds, floor.seconds);
    state.counters["ratio_median"] = medianRatio(runs, floor);
    state.counters["ratio_max"] = largestRatio(runs, floor);
    state.counters["peak_MiB"] = runs.peakMiB;
    state.counters["floor_peak_MiB"] = floor.peakMiB;
    state.counters["memory_ratio"] = ratioOf(runs.peakMiB, floor.peakMiB);
    state.counters["frame_floor_ms"] = frameFloor.seconds / n * 1000;
    state.counters["frame_ratio"] = ratioOf(runs.seconds, frameFloor.seconds);
    state.counters["frame_ratio_median"] = medianRatio(runs, frameFloor);
    state.counters["frame_ratio_max"] = largestRatio(runs, frameFloor);
    state.counters["frame_memory_ratio"] = ratioOf(runs.peakMiB, frameFloor.peakMiB);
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
    if (argc == 4 && std::string_view(argv[1]) == "--describe-frame") {
        const QApplication app(argc, argv);  // offscreen, as every process started here
        app::installParts();
        return describeFrame(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerProcessBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
