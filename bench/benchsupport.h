#pragma once
// What the benchmark programs share: a set-up step that must work, or the figures
// measured afterwards would mean nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QString>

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

// The median of some timings (0 for none).
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// How long `f` takes, in microseconds.
template <typename F>
double micros(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
