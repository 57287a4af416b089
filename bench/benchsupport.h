#pragma once
// What the benchmark programs share: a set-up step that must work, or the figures
// measured afterwards would mean nothing; the sizes to measure; names spread over the
// alphabet; and the timing of a step beside its floor in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QDir>
#include <QString>

#include "platform/data/definition.h"
#include "platform/data/fileaccess.h"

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

}  // namespace bench
