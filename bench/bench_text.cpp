// Speed of the Slovenian collating order and its sort keys (index builds and list
// paging) and of the Windows-1250 conversion (settings and exchange files).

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
    // Trgovina and TRGOVINA differ by case alone, so a case-free comparison has to read past them.
    // Ten first words and twelve second ones give 120 pairs, so among 20,000 names about 167 share
    // each pair.
    static const QStringList first = {"Trgovina", "TRGOVINA", "Čebelarstvo", "Gostilna", "Šola", "Žaga",
                                      "Mesarija", "Cvetličarna", "Đuro", "Avto"};
    static const QStringList second = {"Kovač", "Novak", "Horvat", "Krajnc", "Zupančič", "Potočnik",
                                       "Kos", "Vidmar", "Golob", "Turk", "Ćosić", "Müller"};
    // The fixed seed restarts the sequence on each call: names(1000) equals the first 1,000 of
    // names(20000).
    std::mt19937 rng(1250);
    std::vector<std::string> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QString name = first[int(rng() % first.size())] + ' ' + second[int(rng() % second.size())]
                       + " d.o.o. " + QString::number(rng() % 1000);
        // The longest name has 31 characters, so the padding to 40 leaves at least nine trailing
        // blanks.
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
        // Neighbours are compared, so 1,000 names give 999 comparisons, the count reported below.
        for (std::size_t i = 1; i < values.size(); ++i)
            less += platform::compareSlovenianNoCaseUtf8(values[i - 1], values[i]) < 0;
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size() - 1));
}
BENCHMARK(BM_CompareNoCaseUtf8);

void BM_SortKeyNoCase(benchmark::State& state)
{
    // Converted before the loop, so that only the making of keys is timed.
    std::vector<QString> values;
    for (const auto& v : names(1000))
        values.push_back(QString::fromStdString(v));
    for (auto _ : state)
        for (const QString& v : values)
            benchmark::DoNotOptimize(platform::sortKeySlovenianNoCase(v));
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_SortKeyNoCase);

// An index of 20,000 names built over a binary column; the argument picks it:
// 0 the text itself (the floor), 1 its Slovenian sort key, 2 its case-free sort key.
void BM_SqliteIndexBuild(benchmark::State& state)
{
    const auto values = names(20000);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(name TEXT, exact BLOB, folded BLOB)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& v : values) {
        const QString text = QString::fromStdString(v);
        const QByteArray exact = platform::sortKeySlovenian(text), folded = platform::sortKeySlovenianNoCase(text);
        // The text may be bound without a copy because values outlives the statement; the two keys
        // die at the end of each turn, so SQLite must copy them.
        sqlite3_bind_text(insert, 1, v.data(), int(v.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, exact.constData(), int(exact.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // An unfinalized statement would make sqlite3_close below refuse with SQLITE_BUSY.
    sqlite3_finalize(insert);
    // The order must match the registered arguments 0 to 2, which index this array unchecked. All
    // three columns are filled whatever the argument, so the runs scan the same table and differ
    // only in the indexed column.
    static const char* const kColumns[] = {"name", "exact", "folded"};
    const std::string create = std::string("CREATE INDEX i ON t(") + kColumns[state.range(0)] + ")";
    for (auto _ : state) {
        sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        state.PauseTiming();
        // Without the drop the next CREATE INDEX would fail on the existing name; the pause keeps
        // it out of the time.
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
    // Windows-1250 takes one byte a character, so the QString's length serves as the byte count. A
    // round trip counts the text once, though it is converted twice.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Cp1250RoundTrip);

}  // namespace

BENCHMARK_MAIN();
