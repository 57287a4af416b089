// Speed of the value types on the hot paths (list totals, stock postings, prints).

#include "platform/core/decimal.h"

#include <benchmark/benchmark.h>

#include <vector>

using platform::Decimal;

namespace {

// A spread of typical amounts: 2 places, 1..7 integer digits, both signs.
std::vector<Decimal> amounts(int count) {
    std::vector<Decimal> v;
    v.reserve(std::size_t(count));
    long long x = 12345;
    for (int i = 0; i < count; ++i) {
        x = (x * 7919 + 104729) % 999999999;
        v.push_back(Decimal::fromScaled(i % 5 == 0 ? -x : x, 2));
    }
    return v;
}

// ---------------------------------------------------------------- Decimal

void BM_DecimalSum(benchmark::State& state) {  // a list total
    const auto values = amounts(1000);
    for (auto _ : state) {
        Decimal total;
        for (const auto& v : values)
            total += v;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_DecimalSum);

void BM_DecimalMultiply(benchmark::State& state) {  // quantity (3 places) * price (4 places)
    const auto values = amounts(1000);
    const Decimal price = *Decimal::parse("12.3456");
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(v * price);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_DecimalMultiply);

void BM_DecimalMultiplyRounded(benchmark::State& state) {  // amount * a 15-place rate: rounds
    const auto values = amounts(1000);
    const Decimal rate = *Decimal::parse("0.123456789012345");
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(v * rate);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_DecimalMultiplyRounded);

void BM_DecimalMultiplyWide(benchmark::State& state) {  // two 31-digit factors: 256 bits
    const Decimal a = *Decimal::parse("1234567890123456.789012345678901");
    const Decimal b = *Decimal::parse("9876543210987654.321098765432109");
    for (auto _ : state)
        benchmark::DoNotOptimize(a * b);
}
BENCHMARK(BM_DecimalMultiplyWide);

void BM_DecimalDivide(benchmark::State& state) {  // amount / quantity, 15 places, trimmed
    const auto values = amounts(1000);
    const Decimal quantity = *Decimal::parse("7.125");
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(v / quantity);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_DecimalDivide);

void BM_DecimalDividePlaces(benchmark::State& state) {  // unit price to 4 places
    const auto values = amounts(1000);
    const Decimal quantity = *Decimal::parse("7.125");
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(Decimal::divide(v, quantity, 4));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_DecimalDividePlaces);

void BM_DecimalRound(benchmark::State& state) {  // a 6-place value rounded to cents
    auto values = amounts(1000);
    const Decimal rate = *Decimal::parse("1.220001");
    for (auto& v : values)
        v *= rate;
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(v.rounded(2));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_DecimalRound);

void BM_DecimalCompareMixedScales(benchmark::State& state) {
    const auto values = amounts(1000);
    const Decimal limit = *Decimal::parse("5000000.5");
    for (auto _ : state) {
        int above = 0;
        for (const auto& v : values)
            above += v > limit;
        benchmark::DoNotOptimize(above);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_DecimalCompareMixedScales);

}  // namespace

// ---------------------------------------------------------------- end of the decimal benchmarks
// Benchmarks of other values (display pictures ...) go below this line, each in its own
// section like the one above; BENCHMARK_MAIN stays the last line of the file.

// ---------------------------------------------------------------- display pictures
// A list column or report field is formatted once per shown row and value.

#include "platform/core/picture.h"

namespace {

void BM_PictureNumberGrouped(benchmark::State& state) {  // "@n-15.2" amounts with grouping
    const auto values = amounts(1000);
    const platform::Picture picture = platform::Picture::parse(u"@n-15.2");
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(picture.format(v));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_PictureNumberGrouped);

void BM_PictureNumberDecimalComma(benchmark::State& state) {  // "@N-15.`2B", the reports' amounts
    const auto values = amounts(1000);
    const platform::Picture picture = platform::Picture::parse(u"@N-15.`2B");
    for (auto _ : state) {
        for (const auto& v : values)
            benchmark::DoNotOptimize(picture.format(v));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_PictureNumberDecimalComma);

void BM_PictureDate(benchmark::State& state) {  // "@d6." over three years of day numbers
    const platform::Picture picture = platform::Picture::parse(u"@d6.");
    const platform::DayNumber first = platform::dayFromCivil(2022, 1, 1);
    for (auto _ : state) {
        for (platform::DayNumber day = first; day < first + 1000; ++day)
            benchmark::DoNotOptimize(picture.format(day));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PictureDate);

void BM_PictureDeformatNumber(benchmark::State& state) {  // typed amounts read back
    const platform::Picture picture = platform::Picture::parse(u"@n-15`2");
    const QString typed[] = {QStringLiteral("1.234,56"), QStringLiteral("-12,5"), QStringLiteral("1234567,89")};
    for (auto _ : state) {
        for (const auto& t : typed)
            benchmark::DoNotOptimize(picture.deformatNumber(t));
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PictureDeformatNumber);

}  // namespace

BENCHMARK_MAIN();
