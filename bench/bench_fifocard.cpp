// The FIFO card's preparation (ProcesFIFO) of a warehouse, per size of movements: many
// products (warehouse 1, a product every 50 movements, receipts and issues in turn) and
// one product whose movements are half receipts, half issues (warehouse 2). Beside it
// the floor: plain SQLite through the C API doing the same reads and writes in one
// transaction: the movements read in the same order through the store's own table and
// its product-and-date index (by the product code's sort-key column), each product's
// lines taken and written off its layers in the exact decimal type, the same rows
// written into the card's work table made by the service's own statements (row version,
// sort-key column, never-reused row ids, both keys' indexes) in a private database set
// up as the service's, emptied first. The rows of the first run of both are compared.
// Before, the floor only read the movements, by the plain product code, and summed each
// product's signed quantity: the card took 7-12 times that.
//
// Printed per size and warehouse: the rows written, the medians of the paired runs (time
// and per movement), the median of the runs' own ratios, the load before and after. The
// write-off walks each product's layers once, so both stay flat with the size.
//
//   bench_fifocard                       ZV_BENCH_MOVEMENTS=10000,100000,1000000
//   ZV_BENCH_REPEAT=3                    paired runs per figure
//   ZV_BENCH_FIFO_FOLDER=/tmp/zv-fifo    keeps the built folders there (the 1,000,000
//                                        one takes about a minute to build)

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "largefolder.h"
#include "platform/data/sqlitestore.h"
#include "platform/data/storeformat.h"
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

// --- the floor ------------------------------------------------------------------------------

// The card's work table as the service's preparation left it: the statements that made
// it in the run's private database and its rows in the order written, without the row id
// and version.
struct WrittenCard {
    std::vector<std::string> schema;
    std::vector<bench::RawRow> rows;
};

WrittenCard writtenCard(const QString& database)
{
    bench::SqliteFloor db(database);
    WrittenCard out;
    db.query("SELECT sql FROM sqlite_master WHERE tbl_name = 'fifotmp' AND sql IS NOT NULL "
             "ORDER BY type = 'index', rowid",
             [&](sqlite3_stmt* s) { out.schema.push_back(bench::SqliteFloor::text(s, 0)); });
    bench::check(!out.schema.empty(), "the card's work table");
    out.rows = db.rows(db.prepare("SELECT * FROM fifotmp ORDER BY zv_row"));
    for (bench::RawRow& r : out.rows)
        r.erase(r.begin(), r.begin() + 2);  // zv_row, zv_version
    return out;
}

// Plain SQLite doing the preparation's reads and writes in one transaction, through
// statements prepared before the clock starts: the warehouse's movements read from the
// store's own table in the order of its product-and-date key (through its index, by the
// product code's sort-key column), the columns the card takes of each; per product its
// lines taken as the card takes them (the exact decimal type, the net price of a receipt
// rounded to 4 places) and written off its layers oldest first; the rows written into
// a table made by the service's own statements (row version, the product code's
// sort-key column, row ids never used twice, both keys' indexes) in a private database
// set up as the service's is (write-ahead log, no waiting for the disk), emptied first.
class CardFloor : public bench::SqliteFloor {
public:
    CardFloor(const QString& database, const QString& workFolder, const std::vector<std::string>& schema)
        : SqliteFloor(database, Access::ReadWrite)
    {
        const QString work = QDir(workFolder).filePath(QStringLiteral("floor.sqlite"));
        QFile file(work);
        bench::check(file.open(QIODevice::WriteOnly), "the floor's work database");
        file.close();
        exec("ATTACH DATABASE '" + work.toStdString() + "' AS work");
        exec("PRAGMA work.journal_mode=WAL");
        exec("PRAGMA work.synchronous=OFF");
        exec("PRAGMA work.cache_size=-" + std::to_string(platform::data::kPageCacheKiB));
        for (std::string sql : schema) {
            sql.insert(sql.find('"'), "work.");  // the table's or index's name
            exec(sql);
        }
        read_ = prepare("SELECT OZNAKADOKUMENTA, PROMETNAZALOGO, VRSTAPRODAJE, EAN, KOLICINA, NABAVNACENA, "
                        "POPUSTIRABATI, DATUMDOKUMENTA FROM main.dokprome WHERE ENOTA = ?1 "
                        "ORDER BY \"zv_sortnc_EAN\", DATUMDOKUMENTA, VRSTAPROMETA, zv_row");
        empty_ = prepare("DELETE FROM work.fifotmp");
        add_ = prepare("INSERT INTO work.fifotmp (zv_version, ENOTA, EAN, DATUM, CENAPREJEM, KOLICINAPREJEM, "
                       "CENAIZDAJA, KOLICINAIZDAJA, VREDNOSTZALOGE, ZALOGA, STATUSRAZKNJIZBE, \"zv_sortnc_EAN\") "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9, ?10, ?11)");
    }

    void run(int enota)
    {
        exec("BEGIN");
        step(empty_);
        sqlite3_bind_int(read_, 1, enota);
        std::string ean;
        lines_.clear();
        int rc;
        while ((rc = sqlite3_step(read_)) == SQLITE_ROW) {
            const std::string_view mark = view(read_, 0), sign = view(read_, 1);
            if ((mark != "N" && mark != "I") || (sign != "+" && sign != "-") || view(read_, 2) != "V")
                continue;
            const Decimal quantity = decimalAt(read_, 4, 3);
            if (quantity.isZero())
                continue;
            if (const std::string_view code = view(read_, 3); lines_.empty() || code != ean) {
                write(enota, ean);
                ean.assign(code);
            }
            Line l;
            l.date = sqlite3_column_int(read_, 7);
            l.change = sign == "+" ? quantity : -quantity;
            l.purchasing = mark == "N";
            const Decimal price = decimalAt(read_, 5, 6);
            l.price = (l.purchasing ? (Decimal(1) - decimalAt(read_, 6, 2) / Decimal(100)) * price : price).rounded(4);
            lines_.push_back(l);
        }
        check(rc);
        sqlite3_reset(read_);
        write(enota, ean);
        exec("COMMIT");
    }

private:
    struct Line {
        int date = 0;
        Decimal change, price;
        bool purchasing = false;
    };
    struct Layer {
        int date = 0;
        Decimal price, received, taken;
    };
    struct Taking {
        int layer = -1;  // -1: a shortfall
        Decimal quantity;
        int date = 0;
    };

    static std::string_view view(sqlite3_stmt* s, int column)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return {t ? t : "", std::size_t(sqlite3_column_bytes(s, column))};
    }
    void step(sqlite3_stmt* s)
    {
        check(sqlite3_step(s));
        sqlite3_reset(s);
    }

    // The card of the product's lines (layers first, then the issues oldest layer first;
    // an increase on an issue undoes the newest write-offs), written row by row.
    void write(int enota, const std::string& ean)
    {
        if (lines_.empty())
            return;
        layers_.clear();
        takings_.clear();
        for (const Line& l : lines_)
            if (l.purchasing && l.change > Decimal())
                layers_.push_back({l.date, l.price, l.change, Decimal()});
        std::size_t cursor = 0;
        for (const Line& l : lines_) {
            if (l.change < Decimal()) {
                Decimal q = -l.change;
                while (q > Decimal()) {
                    while (cursor < layers_.size() && !(layers_[cursor].received - layers_[cursor].taken > Decimal()))
                        ++cursor;
                    if (cursor == layers_.size())
                        break;
                    const Decimal take = std::min(layers_[cursor].received - layers_[cursor].taken, q);
                    layers_[cursor].taken += take;
                    takings_.push_back({int(cursor), take, 0});
                    q -= take;
                }
                if (q > Decimal())
                    takings_.push_back({-1, q, l.date});
            } else if (!l.purchasing && l.change > Decimal()) {
                Decimal q = l.change;
                while (q > Decimal() && !takings_.empty()) {
                    Taking& t = takings_.back();
                    const Decimal back = std::min(t.quantity, q);
                    t.quantity -= back;
                    q -= back;
                    if (t.layer >= 0) {
                        layers_[std::size_t(t.layer)].taken -= back;
                        cursor = std::min(cursor, std::size_t(t.layer));
                    }
                    if (t.quantity.isZero())
                        takings_.pop_back();
                }
                if (q > Decimal())
                    layers_.push_back({l.date, l.price, q, Decimal()});
            }
        }
        const QByteArray key = platform::data::storeformat::sortKeyOf(QString::fromStdString(ean),
                                                                      platform::data::Collation::SlovenianNoCase);
        sqlite3_bind_int(add_, 2, enota);
        sqlite3_bind_text(add_, 3, ean.data(), int(ean.size()), SQLITE_STATIC);
        sqlite3_bind_blob(add_, 11, key.constData(), int(key.size()), SQLITE_STATIC);
        for (const Layer& l : layers_) {
            const Decimal left = l.received - l.taken;
            add(l.date, l.price, l.received, l.taken, (left * l.price).rounded(2), left,
                left > Decimal() ? stock::kLayerHolding : stock::kLayerUsedUp);
        }
        for (const Taking& t : takings_) {
            if (t.layer < 0) {
                add(t.date, Decimal(), Decimal(), t.quantity, Decimal(), -t.quantity, stock::kShortfall);
            } else {
                const Layer& l = layers_[std::size_t(t.layer)];
                add(l.date, l.price, t.quantity, Decimal(), (t.quantity * l.price).rounded(2), t.quantity,
                    stock::kWriteOff);
            }
        }
        lines_.clear();
    }
    void add(int date, const Decimal& price, const Decimal& received, const Decimal& issued, const Decimal& value,
             const Decimal& left, int status)
    {
        sqlite3_bind_int64(add_, 1, (std::int64_t{1} << 32) | ++writes_);
        sqlite3_bind_int(add_, 4, date);
        sqlite3_bind_int64(add_, 5, price.toScaledInt64(4));
        sqlite3_bind_int64(add_, 6, received.toScaledInt64(3));
        sqlite3_bind_int64(add_, 7, issued.toScaledInt64(3));
        sqlite3_bind_int64(add_, 8, value.toScaledInt64(2));
        sqlite3_bind_int64(add_, 9, left.toScaledInt64(3));
        sqlite3_bind_int(add_, 10, status);
        step(add_);
    }

    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* empty_ = nullptr;
    sqlite3_stmt* add_ = nullptr;
    std::int64_t writes_ = 0;
    std::vector<Line> lines_;
    std::vector<Layer> layers_;
    std::vector<Taking> takings_;
};

// The service's preparation of the warehouse's card; `written`, when given, gets the
// work table it wrote.
double prepare(platform::data::DataEnvironment& env, int enota, WrittenCard* written = nullptr)
{
    DataContext data(env);
    const platform::report::ProcessProcedure p = stock::procesFIFO();
    platform::report::PassController pass(data, p.procedure, p.progress, p.run,
                                          {{stock::fifokey::Enota, enota}, {stock::fifokey::VrstaProdaje, "V"}});
    const double seconds = secondsOf([&] {
        pass.start();
        if (pass.wait() != platform::report::PassOutcome::Completed)
            throw std::runtime_error("the preparation did not complete");
    });
    if (written)
        *written = writtenCard(
            QDir(data.privateFolder()).filePath(QString::fromLatin1(platform::data::kDatabaseFileName)));
    return seconds;
}

std::string load()
{
    double l[3] = {};
    return getloadavg(l, 3) == 3 ? QStringLiteral("%1 %2 %3").arg(l[0], 0, 'f', 2).arg(l[1], 0, 'f', 2).arg(l[2], 0, 'f', 2).toStdString()
                                 : std::string("?");
}

// Paired runs: the service's preparation, then the floor's, `repeat` times; the rows of
// the first pair compared.
void measure(const QString& folder, int movements, int repeat)
{
    bench::OpenedFolder opened(folder);
    for (const auto& [enota, what] : {std::pair{1, "many products"}, std::pair{2, "one product"}}) {
        WrittenCard service;
        std::vector<double> card{prepare(opened.data(), enota, &service)}, floor, ratios;
        QTemporaryDir work;
        CardFloor f(opened.database, work.path(), service.schema);
        floor.push_back(secondsOf([&] { f.run(enota); }));
        const WrittenCard floorCard = writtenCard(QDir(work.path()).filePath(QStringLiteral("floor.sqlite")));
        if (floorCard.rows != service.rows)
            throw std::runtime_error("the floor wrote other rows than the service");
        ratios.push_back(card.back() / floor.back());
        const std::string before = load();
        for (int i = 1; i < repeat; ++i) {
            card.push_back(prepare(opened.data(), enota));
            floor.push_back(secondsOf([&] { f.run(enota); }));
            ratios.push_back(card.back() / floor.back());
        }
        const double c = bench::median(card), fl = bench::median(floor);
        std::printf("%8d movements, %-13s: %zu rows, card %.3f s (%.2f us a movement), SQLite floor %.3f s "
                    "(%.2f us): ratio %.2f (load %s; %s)\n",
                    movements, what, service.rows.size(), c, c * 1e6 / movements, fl, fl * 1e6 / movements,
                    bench::median(ratios), before.c_str(), load().c_str());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::headlessMain(argc, argv, 3, [&](int repeat) {
        const bool measured = bench::measureEachSize(
            bench::sizesFrom("ZV_BENCH_MOVEMENTS", "10000,100000,1000000"), "movements",
            qEnvironmentVariable("ZV_BENCH_FIFO_FOLDER"), [](int movements) { return QString::number(movements); },
            [](DataContext& context, int movements) {
                return addMovements(context, 1, movements, std::max(1, movements / kMovementsPerProduct)) &&
                       addMovements(context, 2, movements, 1);
            },
            [&](const QString& data, int movements) { measure(data, movements, repeat); });
        return measured ? 0 : 1;
    });
}
