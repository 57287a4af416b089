#pragma once
// What the benchmark programs share: a set-up step that must work, or the figures
// measured afterwards would mean nothing; the sizes to measure; names spread over the
// alphabet; the timing of a step beside its floor in the same run; and the timed
// drivers' runs, figures and table lines.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QString>

#include "platform/data/definition.h"
#include "platform/data/fileaccess.h"
#include "platform/report/pass.h"

namespace bench {

// Stops the program with a message when a set-up step of the data layer failed.
inline void require(platform::data::Status status, const char* step)
{
    if (status == platform::data::Status::Ok)
        return;
    std::fprintf(stderr, "%s failed (status %d)\n", step, int(status));
    std::exit(1);
}

// Stops the program with a message when a set-up step failed.
inline void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

inline double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Resident memory of the process, in KiB: "VmRSS" now or "VmHWM" (its peak).
inline long statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// Lets the peak start again from the present resident memory.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A data file's place in `folder` by its default name (lower case, slashes), as a
// first start names it.
inline QString nameIn(const QString& folder, const platform::data::FileDef& d)
{
    QString name = QString::fromUtf8(d.defaultName.data(), qsizetype(d.defaultName.size())).toLower();
    name.replace(u'\\', u'/');
    return QDir(folder).filePath(name);
}

// The sizes to measure: the comma-separated numbers of environment variable
// `variable`, or of `defaults` when it is not set.
inline std::vector<int> sizesFrom(const char* variable, const char* defaults)
{
    std::vector<int> out;
    for (const QString& s : qEnvironmentVariable(variable, QString::fromLatin1(defaults)).split(u','))
        if (const int n = s.trimmed().toInt(); n > 0)
            out.push_back(n);
    return out;
}

// The name of record i of `rows`: spread over the alphabet (Slovenian letters among
// them), so that an index by name does not follow the order of adding.
inline QString spreadName(int i, int rows)
{
    static const QString words[] = {QStringLiteral("Čebela"), QStringLiteral("Cesta"), QStringLiteral("Dom"),
                                    QStringLiteral("Šola"),   QStringLiteral("Žaga"),  QStringLiteral("Avto"),
                                    QStringLiteral("Hiša"),   QStringLiteral("Miza")};
    const int spread = int((std::int64_t(i) * 7919) % rows);
    return words[spread % 8] + QStringLiteral(" %1").arg(spread, 7, 10, QChar(u'0'));
}

// --- timing ------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Google Benchmark: times the program's step and the floor's in turn on every
// iteration; the step's time is the benchmark's, the floor's ("floor_us") and the
// ratio are counters.
template <typename Step, typename FloorStep>
void paired(benchmark::State& state, Step&& step, FloorStep&& floor)
{
    double stepSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        step();
        const auto t1 = Clock::now();
        floor();
        const auto t2 = Clock::now();
        const double l = std::chrono::duration<double>(t1 - t0).count();
        stepSeconds += l;
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(l);
    }
    const double n = double(state.iterations());
    state.counters["floor_us"] = floorSeconds / n * 1e6;
    state.counters["ratio"] = floorSeconds > 0 ? stepSeconds / floorSeconds : 0;
}

// Timed drivers: the microseconds a step takes, and the median of several runs.
template <typename F>
double micros(F&& f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The runs per figure of a timed driver: ZV_BENCH_REPEAT, or `defaults` when it is not set.
inline int repeatsFrom(int defaults)
{
    return qEnvironmentVariableIsSet("ZV_BENCH_REPEAT") ? std::max(1, qEnvironmentVariableIntValue("ZV_BENCH_REPEAT"))
                                                        : defaults;
}

// How a report's passes read the data files: ZV_BENCH_READS=live reads fresh rows as a
// list does (to set a report's figures beside those read in one consistent state).
inline platform::report::PassReads passReadsFromEnvironment()
{
    return qEnvironmentVariable("ZV_BENCH_READS") == QLatin1String("live") ? platform::report::PassReads::Live
                                                                           : platform::report::PassReads::OneState;
}

// The microseconds of one operation in every run: the program's and its floor's.
struct Figure {
    std::vector<double> program, floor;

    // The last columns of the operation's line of the table: both medians and their
    // ratio; the caller has printed the leading ones.
    void print() const
    {
        const double p = median(program), f = median(floor);
        std::printf(" %12.0f %12.0f %8.2f\n", p, f, f > 0 ? p / f : 0);
    }
};

// Reads every cell of a list's page, as the window shows it.
template <typename List>
void showCells(List& list)
{
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < int(list.declaration().columns.size()); ++c)
            (void)list.cellText(r, c);
}

// The main of a timed driver over the program's windows, headless: the application
// made, then `body` with the runs per figure (ZV_BENCH_REPEAT, else `repeats`); what it
// returns, or 1 with the message of an exception it ends with.
template <typename Body>
int headlessMain(int argc, char** argv, int repeats, Body&& body)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeat = repeatsFrom(repeats);
    try {
        return body(repeat);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace bench
