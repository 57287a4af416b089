// The stock reconstruction of every product of a warehouse (RekonstrukcijaZalogIzPrometa)
// on a folder of the benchmarks' builder: the first run (every stock record written,
// issues re-costed) and the second one on the folder the first left consistent
// (nothing to write), beside the floor: one SQL pass over the same lines through the
// C API (signed quantity and value per product, in the order of products, summed in
// the exact decimal type). Then one product of many lines alone, as time per line
// beside the whole run's. With ZV_BENCH_LARGE=1 the start-up benchmark's large folder
// (200,000 products, 5,000,000 lines), copied first: the rebuild writes.
//
//   bench_stockrebuild                    ZV_BENCH_DOCUMENTS=5000 (20 lines each)
//   ZV_BENCH_BIG_LINES=100000             the lines of the one large product
//   ZV_BENCH_LARGE=1 bench_stockrebuild   the large folder
//   ZV_BENCH_REPEAT=3                     second runs per figure (the median is printed)

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "largefolder.h"
#include "sqlitefloor.h"
#include "stock/stockrebuild.h"

using platform::Decimal;
using platform::data::DataContext;
using platform::data::Record;

namespace {

const QString kBig = QStringLiteral("3990000000002");

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return bench::seconds(std::chrono::steady_clock::now() - start);
}

// The product of many lines: half receipts, half issues, over three years.
bool addBigProduct(DataContext& context, int lines)
{
    const platform::DayNumber today = platform::today();
    return bench::addRecords(context, "ARTIKLI", 1,
                             [](Record& r, int) {
                                 r.setText(u"EAN", kBig);
                                 r.setText(u"KRATEKNAZIV", QStringLiteral("VELIKI IZDELEK"));
                                 r.setText(u"VRSTAIZDELKA", QStringLiteral("B"));
                                 r.setInteger(u"MERSKAENOTA", 1);
                             }) &&
           bench::addRecords(context, "DOKPROME", lines, [&](Record& r, int i) {
               const bool receipt = i % 2 == 0;
               r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
               r.setText(u"OZNAKADOKUMENTA", receipt ? QStringLiteral("N") : QStringLiteral("I"));
               r.setInteger(u"VRSTAPROMETA", receipt ? 1 : 31);
               r.setInteger(u"STEVILKADOKUMENTA", 9'000'000 + i / 20);
               r.setInteger(u"ENOTA", 1);
               r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % 20);
               r.setText(u"EAN", kBig);
               r.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
               r.setDecimal(u"KOLICINA", Decimal(1 + i % 5));
               r.setDecimal(u"NABAVNACENA", Decimal::fromScaled(100 + i % 37, 2));
               r.setDay(u"DATUMDOKUMENTA", today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / lines));
               r.setText(u"PROMETNAZALOGO", receipt ? QStringLiteral("+") : QStringLiteral("-"));
           });
}

// The floor: every line of the warehouse read once in the order of products, its signed
// quantity and value summed per product.
class AggregateFloor : public bench::SqliteFloor {
public:
    explicit AggregateFloor(const QString& database) : SqliteFloor(database) {}

    std::size_t run()
    {
        sqlite3_stmt* s = prepare("SELECT \"EAN\", \"PROMETNAZALOGO\", \"KOLICINA\", \"NABAVNACENA\", "
                                  "\"POPUSTIRABATI\" FROM \"DOKPROME\" WHERE \"ENOTA\" = 1 ORDER BY \"EAN\"");
        std::map<std::string, std::pair<Decimal, Decimal>> sums;
        std::string current;
        std::pair<Decimal, Decimal>* at = nullptr;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const std::string ean = text(s, 0);
            if (!at || ean != current) {
                current = ean;
                at = &sums[ean];
            }
            const std::string sign = text(s, 1);
            const Decimal q = decimalAt(s, 2, 3);
            const Decimal cost = (Decimal(1) - decimalAt(s, 4, 2) / Decimal(100)) * decimalAt(s, 3, 6);
            const Decimal signedQ = sign == "-" ? -q : sign == "+" ? q : Decimal();
            at->first += signedQ;
            at->second += signedQ * cost;
        }
        check(rc);
        sqlite3_reset(s);
        return sums.size();
    }
};

stock::RebuildResult rebuild(platform::data::DataEnvironment& env, const QString& product)
{
    DataContext data(env);
    stock::RebuildOptions options;
    options.enota = 1;
    options.artikel = product;
    return stock::RekonstrukcijaZalogIzPrometa(data).run(options);
}

void measure(const QString& folder, const char* name, std::int64_t lines, int bigLines, int repeat)
{
    bench::OpenedFolder opened(folder);
    std::printf("%-8s %lld lines\n", name, static_cast<long long>(lines));
    stock::RebuildResult first;
    const double firstRun = secondsOf([&] { first = rebuild(opened.data(), QString()); });
    std::printf("  first run:  %.2f s, %lld products, %lld records and %lld lines written\n", firstRun,
                static_cast<long long>(first.products), static_cast<long long>(first.recordsWritten),
                static_cast<long long>(first.linesWritten));
    std::vector<double> second, floor, one;
    stock::RebuildResult again;
    for (int i = 0; i < repeat; ++i) {
        second.push_back(secondsOf([&] { again = rebuild(opened.data(), QString()); }));
        AggregateFloor f(opened.database);
        floor.push_back(secondsOf([&] { (void)f.run(); }));
        one.push_back(secondsOf([&] { (void)rebuild(opened.data(), kBig); }));
    }
    const double s = bench::median(second), f = bench::median(floor), o = bench::median(one);
    std::printf("  second run: %.2f s (%lld records, %lld lines written), SQL floor %.2f s: ratio %.2f (goal 2)\n", s,
                static_cast<long long>(again.recordsWritten), static_cast<long long>(again.linesWritten), f, s / f);
    std::printf("  one product of %d lines: %.3f s, %.2f us a line; the whole run %.2f us a line\n", bigLines, o,
                o * 1e6 / bigLines, s * 1e6 / double(lines + bigLines));
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        const int bigLines = bench::sizesFrom("ZV_BENCH_BIG_LINES", "100000").front();
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_DOCUMENTS", "5000"), "documents", QString(), {},
            [bigLines](DataContext& context, int documents) {
                return bench::fillFolder(context, {documents, 100, documents}) && addBigProduct(context, bigLines);
            },
            [&](const QString& data, int documents) {
                measure(data, qPrintable(QString::number(documents)),
                        std::int64_t(documents) * bench::kLinesPerDocument, bigLines, repeat);
            });
        if (!measured)
            return 1;
        if (qEnvironmentVariableIntValue("ZV_BENCH_LARGE") == 1) {
            const QString& large = bench::largeFolder();
            if (large.isEmpty())
                return 1;
            // The rebuild writes: it works on a copy of the kept folder's firm.
            QTemporaryDir scratch;
            const QString copy = QDir(scratch.path()).filePath(QStringLiteral("firm/data"));
            QDir().mkpath(copy);
            for (const QString& file : QDir(large).entryList(QDir::Files))
                if (!QFile::copy(QDir(large).filePath(file), QDir(copy).filePath(file)))
                    return 1;
            for (const QString& file : QDir(QDir(large).filePath(QStringLiteral(".."))).entryList(QDir::Files))
                (void)QFile::copy(QDir(large).filePath(QStringLiteral("../") + file),
                                  QDir(scratch.path()).filePath(QStringLiteral("firm/") + file));
            if (!bench::fillFolderAt(copy, [bigLines](DataContext& context) { return addBigProduct(context, bigLines); }))
                return 1;
            measure(copy, "large", 5'000'000, bigLines, repeat);
        }
        return 0;
    });
}
