// Speed of the Slovenian collating order (index builds and list paging) and of the
// Windows-1250 conversion (settings and exchange files).

#include "platform/core/text.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <QStringList>

#include <random>
#include <string>
#include <vector>

namespace {

// Partner-like names: mostly ASCII with Slovenian letters, some blank-padded,
// many sharing their first words.
std::vector<std::string> names(int count)
{
    static const QStringList first = {"Trgovina", "TRGOVINA", "Čebelarstvo", "Gostilna", "Šola", "Žaga",
                                      "Mesarija", "Cvetličarna", "Đuro", "Avto"};
    static const QStringList second = {"Kovač", "Novak", "Horvat", "Krajnc", "Zupančič", "Potočnik",
                                       "Kos", "Vidmar", "Golob", "Turk", "Ćosić", "Müller"};
    std::mt19937 rng(1250);
    std::vector<std::string> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QString name = first[int(rng() % first.size())] + ' ' + second[int(rng() % second.size())]
                       + " d.o.o. " + QString::number(rng() % 1000);
        if (i % 3 == 0)
            name = name.leftJustified(40);
        out.push_back(name.toStdString());
    }
    return out;
}

void BM_CompareNoCaseUtf8(benchmark::State& state)
{
    const auto values = names(1000);
    for (auto _ : state) {
        int less = 0;
        for (std::size_t i = 1; i < values.size(); ++i)
            less += platform::compareSlovenianNoCaseUtf8(values[i - 1], values[i]) < 0;
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size() - 1));
}
BENCHMARK(BM_CompareNoCaseUtf8);

// An index of 20,000 names built with a collation; the argument picks it:
// 0 BINARY (the floor), 1 SLO, 2 SLO_NOCASE.
void BM_SqliteIndexBuild(benchmark::State& state)
{
    static const char* const kCollations[] = {"BINARY", "SLO", "SLO_NOCASE"};
    const char* collation = kCollations[state.range(0)];
    const auto values = names(20000);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    platform::registerSlovenianCollations(db);
    sqlite3_exec(db, "CREATE TABLE t(name TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& v : values) {
        sqlite3_bind_text(insert, 1, v.data(), int(v.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    const std::string create = std::string("CREATE INDEX i ON t(name COLLATE ") + collation + ")";
    for (auto _ : state) {
        sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "DROP INDEX i", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_SqliteIndexBuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Cp1250RoundTrip(benchmark::State& state)  // a settings file of about 4 KB
{
    QString text;
    for (const auto& n : names(100))
        text += QString::fromStdString(n) + "=Zaključnica\r\n";
    for (auto _ : state) {
        const QByteArray bytes = platform::toCp1250(text);
        benchmark::DoNotOptimize(platform::fromCp1250(bytes));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Cp1250RoundTrip);

}  // namespace

BENCHMARK_MAIN();
