// The FIFO card's preparation (ProcesFIFO) of a warehouse, per size of movements: many
// products (warehouse 1, a product every 50 movements, receipts and issues in turn) and
// one product whose movements are half receipts, half issues (warehouse 2). Beside it
// the floor: plain SQLite through the C API reading the same movements in the same
// order (warehouse, product, date, kind) and summing each product's signed quantity in
// the exact decimal type. Time per movement at each size and the ratio to the floor:
// the write-off walks each product's layers once, so both stay flat with the size.
//
//   bench_fifocard                       ZV_BENCH_MOVEMENTS=10000,100000,1000000
//   ZV_BENCH_REPEAT=3                    runs per figure (the median is printed)

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "benchsupport.h"
#include "largefolder.h"
#include "platform/report/pass.h"
#include "sqlitefloor.h"
#include "stock/fifocard.h"

using platform::Decimal;
using platform::data::DataContext;
using platform::data::Record;

namespace {

constexpr int kMovementsPerProduct = 50;

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return bench::seconds(std::chrono::steady_clock::now() - start);
}

// Movements of warehouse `enota`: receipts and issues in turn, `products` products.
bool addMovements(DataContext& context, int enota, int count, int products)
{
    const platform::DayNumber today = platform::today();
    return bench::addRecords(context, "DOKPROME", count, [&](Record& r, int i) {
        const bool receipt = i % 2 == 0;
        const int product = (i / 2) % products;
        r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        r.setText(u"OZNAKADOKUMENTA", receipt ? QStringLiteral("N") : QStringLiteral("I"));
        r.setInteger(u"VRSTAPROMETA", receipt ? 1 : 31);
        r.setInteger(u"STEVILKADOKUMENTA", 1 + i / bench::kLinesPerDocument);
        r.setInteger(u"ENOTA", enota);
        r.setInteger(u"POSTAVKADOKUMENTA", 1 + i % bench::kLinesPerDocument);
        r.setText(u"EAN", bench::productCode(product));
        r.setDecimal(u"KOLICINA", Decimal(receipt ? 2 + i % 5 : 1 + i % 7));
        r.setDecimal(u"NABAVNACENA", Decimal::fromScaled(100 + i % 37, 2));
        r.setDay(u"DATUMDOKUMENTA", today - 3 * 365 + platform::DayNumber(i * 3LL * 365 / count));
        r.setText(u"PROMETNAZALOGO", receipt ? QStringLiteral("+") : QStringLiteral("-"));
    });
}

class ReadFloor : public bench::SqliteFloor {
public:
    explicit ReadFloor(const QString& database) : SqliteFloor(database) {}

    std::size_t run(int enota)
    {
        sqlite3_stmt* s = prepare(
            "SELECT \"EAN\", \"PROMETNAZALOGO\", \"KOLICINA\", \"NABAVNACENA\", "
            "\"POPUSTIRABATI\", \"DATUMDOKUMENTA\" FROM \"DOKPROME\" WHERE \"ENOTA\" = ? "
            "ORDER BY \"EAN\", \"DATUMDOKUMENTA\", \"VRSTAPROMETA\"");
        sqlite3_bind_int(s, 1, enota);
        std::size_t products = 0;
        std::string current;
        Decimal left;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const std::string ean = text(s, 0);
            if (ean != current) {
                current = ean;
                ++products;
                left = Decimal();
            }
            const Decimal q = decimalAt(s, 2, 3);
            const Decimal cost = (Decimal(1) - decimalAt(s, 4, 2) / Decimal(100)) * decimalAt(s, 3, 6);
            left += text(s, 1) == "-" ? -q : q;
            (void)cost;
            (void)sqlite3_column_int64(s, 5);
        }
        check(rc);
        sqlite3_reset(s);
        return products;
    }
};

double prepare(platform::data::DataEnvironment& env, int enota)
{
    DataContext data(env);
    const platform::report::ProcessProcedure p = stock::procesFIFO();
    platform::report::PassController pass(data, p.procedure, p.progress, p.run,
                                          {{stock::fifokey::Enota, enota}, {stock::fifokey::VrstaProdaje, "V"}});
    return secondsOf([&] {
        pass.start();
        if (pass.wait() != platform::report::PassOutcome::Completed)
            throw std::runtime_error("the preparation did not complete");
    });
}

void measure(const QString& folder, int movements, int repeat)
{
    bench::OpenedFolder opened(folder);
    for (const auto& [enota, what] : {std::pair{1, "many products"}, std::pair{2, "one product"}}) {
        std::vector<double> card, floor;
        for (int i = 0; i < repeat; ++i) {
            card.push_back(prepare(opened.data(), enota));
            ReadFloor f(opened.database);
            floor.push_back(secondsOf([&] { (void)f.run(enota); }));
        }
        const double c = bench::median(card), f = bench::median(floor);
        std::printf(
            "%8d movements, %-13s: card %.3f s (%.2f us a movement), SQLite floor %.3f s (%.2f us): ratio %.2f\n",
            movements, what, c, c * 1e6 / movements, f, f * 1e6 / movements, c / f);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_MOVEMENTS", "10000,100000,1000000"), "movements", QString(), {},
            [](DataContext& context, int movements) {
                return addMovements(context, 1, movements, std::max(1, movements / kMovementsPerProduct)) &&
                       addMovements(context, 2, movements, 1);
            },
            [&](const QString& data, int movements) { measure(data, movements, repeat); });
        return measured ? 0 : 1;
    });
}
