// Start-up figures: creating every data file with its indexes on an empty folder, and
// starting on a folder that holds the data files already.

#include "platform/data/context.h"
#include "platform/services/messages.h"
#include "shell/firstrun.h"
#include "shell/globals.h"
#include "shell/startup.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace

BENCHMARK_MAIN();
