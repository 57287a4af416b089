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
// 250,000 documents with 5,000,000 lines. The large folder is built once, through
// the program's own first start and then the data layer's direct adds in large
// transactions, and kept in ZV_BENCH_LARGE_FOLDER (default /tmp/zv-bench-large) for
// later runs; a file "complete" is written there last.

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

using platform::Decimal;
using platform::data::DataContext;
using platform::data::FileAccess;
using platform::data::Record;
using platform::data::Status;

constexpr int kProducts = 200'000;
constexpr int kPartners = 50'000;
constexpr int kDocuments = 250'000;
constexpr int kLinesPerDocument = 20;  // 5,000,000 lines
constexpr int kRowsPerTransaction = 50'000;

// Numbers above the demo firm's own records.
constexpr std::int64_t kFirstPartner = 1'001;
constexpr std::int64_t kFirstDocument = 1'000'001;

QString productCode(int i) { return QStringLiteral("390%1").arg(1'000'000'000LL + i); }

// Adds `count` records to a data file of the context, each filled by `fill`, directly
// (no validation or numbering) in transactions of kRowsPerTransaction records.
bool addRecords(DataContext& context, const char* label, int count, const std::function<void(Record&, int)>& fill)
{
    FileAccess* file = context.file(QString::fromLatin1(label));
    if (!file || file->open(platform::data::Report::Quiet) != Status::Ok)
        return false;
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (int first = 0; ok && first < count; first += kRowsPerTransaction) {
        DataContext::Transaction transaction(context);
        ok = transaction.ok();
        for (int i = first; ok && i < std::min(count, first + kRowsPerTransaction); ++i) {
            file->record().clear();
            fill(file->record(), i);
            ok = file->add() == Status::Ok;
        }
        ok = ok && transaction.commit();
    }
    if (ok)
        std::fprintf(stderr, "%s: %d records in %.1f s\n", label, count, double(timer.elapsed()) / 1000);
    else
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(file->lastError().errorText()));
    if (file->close(platform::data::Report::Quiet) != Status::Ok)
        ok = false;
    return ok;
}

bool fillLargeFolder(DataContext& context)
{
    const platform::DayNumber today = platform::today();
    const std::array<Decimal, 2> rates{Decimal(22), Decimal::fromScaled(95, 1)};
    auto price = [](int i) { return Decimal::fromScaled(100 + (i * 7919LL) % 500'000, 2); };

    return addRecords(context, "ARTIKLI", kProducts,
                      [&](Record& r, int i) {
                          const Decimal net = price(i);
                          const Decimal rate = rates[std::size_t(i % 2)];
                          r.setText(u"EAN", productCode(i));
                          r.setText(u"KRATEKNAZIV", QStringLiteral("IZDELEK %1 ČŠŽ").arg((i * 104'729LL) % kProducts));
                          r.setText(u"DRUGIDELNAZIVA", QStringLiteral("opis izdelka %1").arg(i));
                          r.setText(u"KATALOG", QStringLiteral("K-%1").arg(i % 20'000));
                          r.setText(u"VRSTAIZDELKA", i % 10 ? QStringLiteral("B") : QStringLiteral("S"));
                          r.setInteger(u"SKUPINA", 1 + i % 50);
                          r.setInteger(u"PODSKUPINA", 1 + i % 7);
                          r.setInteger(u"MERSKAENOTA", 1);
                          r.setInteger(u"DAVEK", 1 + i % 2);
                          r.setDecimal(u"CENABREZDDV", net);
                          r.setDecimal(u"CENAZDDV", net + net * rate / Decimal(100));
                          r.setText(u"VODENJEZALOGE", QStringLiteral("D"));
                      }) &&
           addRecords(context, "SFPARTN", kPartners,
                      [&](Record& r, int i) {
                          r.setInteger(u"SIFRA", kFirstPartner + i);
                          r.setText(u"NAZIV", QStringLiteral("PARTNER %1 d.o.o.").arg((i * 7'919LL) % kPartners));
                          r.setText(u"NASLOV", QStringLiteral("Cesta %1").arg(i % 300));
                          r.setText(u"POSTNASTEVILKA", QString::number(1000 + i % 9000));
                          r.setText(u"KRAJ", QStringLiteral("Kraj %1").arg(i % 500));
                          r.setText(u"DRZAVA", QStringLiteral("SI"));
                          r.setText(u"DRZAVAOZNAKA", QStringLiteral("SI"));
                          r.setText(u"DAVCNASTEVILKA", QString::number(10'000'000 + i));
                          r.setInteger(u"DNIVALUTE", 30);
                      }) &&
           // Three years of documents up to today, all of unit 1, as a delivery note
           // kind, each with its lines.
           addRecords(context, "DOKUMENT", kDocuments,
                      [&](Record& r, int i) {
                          r.setInteger(u"ID", kFirstDocument + i);
                          r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
                          r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
                          r.setInteger(u"VRSTAPROMETA", 31);
                          r.setInteger(u"STEVILKADOKUMENTA", kFirstDocument + i);
                          r.setInteger(u"ENOTA", 1);
                          r.setDay(u"DATUMDOKUMENTA", today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / kDocuments));
                          r.setInteger(u"PARTNER", kFirstPartner + (i * 31LL) % kPartners);
                          r.setText(u"STATUS", QStringLiteral("Z"));
                      }) &&
           addRecords(context, "DOKPROME", kDocuments * kLinesPerDocument, [&](Record& r, int i) {
               const int document = i / kLinesPerDocument;
               const int product = int((i * 104'729LL) % kProducts);
               r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
               r.setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
               r.setInteger(u"VRSTAPROMETA", 31);
               r.setInteger(u"STEVILKADOKUMENTA", kFirstDocument + document);
               r.setInteger(u"ENOTA", 1);
               r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % kLinesPerDocument);
               r.setText(u"EAN", productCode(product));
               r.setText(u"NAZIV", QStringLiteral("IZDELEK %1").arg(product));
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 12));
               r.setDecimal(u"PRODAJNACENABREZDDV", price(product));
               r.setInteger(u"SIFRADDV", 1 + product % 2);
               r.setDecimal(u"STOPNJADDV", rates[std::size_t(product % 2)]);
               r.setDay(u"DATUMDOKUMENTA",
                        today - 3 * 365 + platform::DayNumber(document * 3LL * 365 / kDocuments));
               r.setText(u"PROMETNAZALOGO", QStringLiteral("-"));
           });
}

qint64 folderBytes(const QString& folder)
{
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        bytes += it.nextFileInfo().size();
    return bytes;
}

// The data folder of the large firm, built on the first call when no complete one is
// kept; empty when it could not be built.
const QString& largeFolder()
{
    static const QString folder = [] {
        const QString root = qEnvironmentVariable("ZV_BENCH_LARGE_FOLDER", QStringLiteral("/tmp/zv-bench-large"));
        const QString data = QDir(root).filePath(QStringLiteral("firm/data"));
        const QString marker = QDir(root).filePath(QStringLiteral("complete"));
        if (QFileInfo::exists(marker))
            return data;
        QDir(root).removeRecursively();  // an interrupted build
        QDir().mkpath(data);

        QElapsedTimer timer;
        timer.start();
        platform::ScriptedMessageService messages;
        shell::Globals globals;
        shell::ProgramRun run({data, true}, globals);
        bool ok = run.open();
        if (ok) {
            DataContext context(run.data());
            ok = fillLargeFolder(context);
        }
        if (!ok)
            return QString();
        const double seconds = double(timer.elapsed()) / 1000;
        const qint64 bytes = folderBytes(root);
        QFile note(marker);
        if (!note.open(QIODevice::WriteOnly))
            return QString();
        const QByteArray line = QStringLiteral("built in %1 s, %2 MiB\n")
                                    .arg(seconds, 0, 'f', 1)
                                    .arg(double(bytes) / (1 << 20), 0, 'f', 0)
                                    .toUtf8();
        note.write(line);
        std::fprintf(stderr, "large data folder %s: %s", qPrintable(root), line.constData());
        return data;
    }();
    return folder;
}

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
// empty window's, "memory_ratio" the same for the peak memory. The first run on a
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
        peak = std::max(peak, run.peakMiB);
        floorPeak = std::max(floorPeak, floor.peakMiB);
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_ms"] = floorSeconds / n * 1000;
    state.counters["ratio"] = floorSeconds > 0 ? seconds / floorSeconds : 0;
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
        ->Iterations(10)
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
