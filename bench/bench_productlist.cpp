// The product list's controller (products with a row per stock record) on 10,000
// products, and on 1,000,000 when asked (ZV_BENCH_PRODUCTS=10000,1000000), about 1.5
// stock records each (0 to 3), a few negative. Each operation beside its floor measured
// in the same run: plain SQLite through its C API on a connection of its own running
// the same join, order, keyset condition and limit (every column copied out), and the
// same code lists (unit, VAT rate, group, subgroup) looked up once per key and page.
// Operations: opening at the first and at the last row by name, 100 × Page Down, the
// locator key by key, sorting by code and by price, " NEG. ZALOGA" (few matches), the
// content search for a frequent text, a rare one and one that matches nothing, and
// Ctrl-A with the hand-over of every code of a search. Each reports its time, the
// floor's ("floor_us") and their ratio. Folders of 100,000 products and more are built
// once and kept (ZV_BENCH_PRODUCTS_FOLDER, default /tmp/zv-bench-products).
//
//   bench_productlist --benchmark_min_time=0.1
//   ZV_BENCH_PLAN=1 prints the floor's queries with their query plans.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "dictionary/dictionary.h"
#include "platform/core/decimal.h"
#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "products/productlist.h"
#include "shell/globals.h"

#include "benchsupport.h"
#include "sqlitefloor.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kPage = 30;

// --- the floor -------------------------------------------------------------------------------

// The view's query written out: products by one of their keys with their stock,
// keyset past a row (its key, id, warehouse and stock id), with a condition.
class RawView : public bench::SqliteFloor {
public:
    explicit RawView(const QString& databaseFile) : SqliteFloor(databaseFile)
    {
        // A content search ignores case in every letter of the names (č, š, ž too), not only
        // in ASCII as SQLite's lower() does: the floor folds each name through Qt as well.
        check(sqlite3_create_function_v2(handle(), "fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         &foldText, nullptr, nullptr, nullptr));
    }

    struct Row {
        bench::RawValue key;  // the ordering column's value
        std::int64_t id = 0, warehouse = -1, stockId = 0;
        std::string code;
    };
    // A page in the order of `keyColumn` (a column of artikli), forwards or backwards,
    // past `from` (or from the start), with an extra condition and its text parameter.
    std::vector<Row> page(const std::string& keyColumn, bool backward, const Row* from, const std::string& condition = {},
                          const std::string& parameter = {}, int limit = kPage)
    {
        const char* dir = backward ? " DESC" : "";
        std::string where;
        if (from)
            where = std::string("(p.") + keyColumn + ", p.zv_row, COALESCE(j.ENOTA, -1), COALESCE(j.zv_row, 0)) " +
                    (backward ? "<" : ">") + " (?1, ?2, ?3, ?4)";
        if (!condition.empty())
            where += (where.empty() ? "" : " AND ") + condition;
        const std::string sql = "SELECT p.*, j.* FROM artikli AS p LEFT JOIN zaloga AS j ON j.zv_sortnc_EAN = "
                                "p.zv_sortnc_EAN" +
                                (where.empty() ? std::string() : " WHERE " + where) + " ORDER BY p." + keyColumn + dir +
                                ", p.zv_row" + dir + ", j.ENOTA" + dir + ", j.zv_row" + dir + " LIMIT ?9";
        sqlite3_stmt* s = prepare(sql);
        if (from) {
            bind(s, 1, from->key);
            sqlite3_bind_int64(s, 2, from->id);
            sqlite3_bind_int64(s, 3, from->warehouse);
            sqlite3_bind_int64(s, 4, from->stockId);
        }
        if (!parameter.empty())
            sqlite3_bind_text(s, 5, parameter.data(), int(parameter.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 9, limit);
        return run(s, keyColumn);
    }
    // The first page at or after a name typed.
    std::vector<Row> located(const QString& typed)
    {
        sqlite3_stmt* s = prepare("SELECT p.*, j.* FROM artikli AS p LEFT JOIN zaloga AS j ON j.zv_sortnc_EAN = "
                                  "p.zv_sortnc_EAN WHERE p.zv_sortnc_KRATEKNAZIV >= ?1 ORDER BY "
                                  "p.zv_sortnc_KRATEKNAZIV, p.zv_row, j.ENOTA, j.zv_row LIMIT ?9");
        const QByteArray key = sortKeySlovenianNoCase(typed);
        sqlite3_bind_blob(s, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 9, kPage);
        return run(s, "zv_sortnc_KRATEKNAZIV");
    }

private:
    static void foldText(sqlite3_context* context, int, sqlite3_value** argv)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toLower().toUtf8();
        sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
    }

    // The code lists the list looks up for each row (unit, VAT rate, group, subgroup):
    // each key once per page, as the list reads them.
    struct CodeList {
        const char* sql;
        std::vector<std::string> from;  // the product's columns giving the key
    };
    void lookUp(const std::vector<bench::RawRow>& page, const std::vector<std::string>& names)
    {
        static const CodeList lists[] = {
            {"SELECT * FROM \"sfem\" WHERE \"SIFRAEM\" = ?1 LIMIT 1", {"MERSKAENOTA"}},
            {"SELECT * FROM \"sfddv\" WHERE \"SIFRADDV\" = ?1 LIMIT 1", {"DAVEK"}},
            {"SELECT * FROM \"sfgrupe\" WHERE \"SIFRA\" = ?1 LIMIT 1", {"SKUPINA"}},
            {"SELECT * FROM \"sfpodgru\" WHERE \"SIFRA\" = ?1 AND \"PODSIFRA\" = ?2 LIMIT 1",
             {"SKUPINA", "PODSKUPINA"}},
        };
        for (const CodeList& list : lists) {
            std::vector<int> at;
            for (const std::string& column : list.from)
                at.push_back(int(std::find(names.begin(), names.end(), column) - names.begin()));
            sqlite3_stmt* s = prepare(list.sql);
            std::set<std::vector<std::int64_t>> seen;  // the keys are whole numbers
            for (const bench::RawRow& raw : page) {
                std::vector<bench::RawValue> key;
                std::vector<std::int64_t> numbers;
                for (int c : at) {
                    key.push_back(raw[std::size_t(c)]);
                    numbers.push_back(std::get<std::int64_t>(key.back()));
                }
                if (!seen.insert(numbers).second)
                    continue;
                for (std::size_t i = 0; i < key.size(); ++i)
                    bind(s, int(i) + 1, key[i]);
                benchmark::DoNotOptimize(rows(s).size());
            }
        }
    }

    // Every column copied out, the code lists looked up, then what the next page needs.
    std::vector<Row> run(sqlite3_stmt* s, const std::string& keyColumn)
    {
        const std::vector<std::string> names = columnNames(s);
        std::vector<bench::RawRow> page = rows(s);
        lookUp(page, names);
        int keyAt = -1, codeAt = -1, joinedAt = -1, warehouseAt = -1;
        for (int c = 0; c < int(names.size()); ++c) {
            const std::string& name = names[std::size_t(c)];
            if (keyAt < 0 && name == keyColumn)
                keyAt = c;
            if (codeAt < 0 && name == "EAN")
                codeAt = c;
            if (c > 0 && name == "zv_row")
                joinedAt = c;
            if (name == "ENOTA")
                warehouseAt = c;
        }
        std::vector<Row> out;
        for (bench::RawRow& raw : page) {
            Row r;
            r.key = std::move(raw[std::size_t(keyAt)]);
            r.id = std::get<std::int64_t>(raw[0]);
            if (auto* code = std::get_if<std::string>(&raw[std::size_t(codeAt)]))
                r.code = std::move(*code);
            if (const auto* stock = std::get_if<std::int64_t>(&raw[std::size_t(joinedAt)])) {
                r.stockId = *stock;
                r.warehouse = std::get<std::int64_t>(raw[std::size_t(warehouseAt)]);
            }
            out.push_back(std::move(r));
        }
        return out;
    }
};

// --- the data ---------------------------------------------------------------------------------

// The folder of a size: a temporary one, or for 100,000 products and more one kept in
// ZV_BENCH_PRODUCTS_FOLDER (default /tmp/zv-bench-products) for later runs, a marker
// written there when it is complete.
constexpr int kKeptFrom = 100'000;

struct Store {
    QTemporaryDir temporary;
    QString folder;
    data::Dictionary definitions{dictionary::files()};
    data::DataEnvironment env{definitions, [this](const data::FileDef& d) {
                                  return QDir(folder).filePath(platform::qs(d.defaultName).toLower());
                              }};
    WindowContext context{env, QStringLiteral("BrowseARTIKLI")};
    std::unique_ptr<RawView> raw;

    explicit Store(int products)
    {
        QString marker;
        if (products >= kKeptFrom) {
            folder = QDir(qEnvironmentVariable("ZV_BENCH_PRODUCTS_FOLDER", QStringLiteral("/tmp/zv-bench-products")))
                         .filePath(QString::number(products));
            marker = QDir(folder).filePath(QStringLiteral("complete"));
            if (!QFileInfo::exists(marker)) {
                QDir(folder).removeRecursively();  // an interrupted build
                QDir().mkpath(folder);
            }
        } else {
            folder = temporary.path();
        }
        if (marker.isEmpty() || !QFileInfo::exists(marker)) {
            QElapsedTimer timer;
            timer.start();
            fill(products);
            std::fprintf(stderr, "%d products built in %.1f s\n", products, double(timer.elapsed()) / 1000);
            QFile done(marker);
            if (!marker.isEmpty() && !done.open(QIODevice::WriteOnly))
                std::exit(1);
        }
        raw = std::make_unique<RawView>(QDir(folder).filePath(QString::fromLatin1(data::kDatabaseFileName)));
    }

    // Products 1 to `products`, in large transactions, each with 0 to 3 stock records
    // (1.5 on the average), a few negative.
    void fill(int products)
    {
        data::FileAccess& a = *context.data().file(u"ARTIKLI");
        data::FileAccess& z = *context.data().file(u"ZALOGA");
        bench::require(a.open(), "opening ARTIKLI");
        bench::require(z.open(), "opening ZALOGA");
        constexpr int kPerTransaction = 50'000;
        for (int first = 1; first <= products; first += kPerTransaction) {
            data::DataContext::Transaction tx(context.data());
            for (int i = first; i < first + kPerTransaction && i <= products; ++i) {
                const QString code = QStringLiteral("38%1").arg(i, 11, 10, QChar(u'0'));
                const QString name = bench::spreadName(i, products);
                a.record().clear();
                a.record().setText(u"EAN", code);
                a.record().setText(u"KRATEKNAZIV", name.left(20));
                a.record().setText(u"DRUGIDELNAZIVA", QStringLiteral("opis %1").arg(i));
                a.record().setDecimal(u"CENAZDDV", Decimal((i * 37) % 1000));
                bench::require(a.add(), "adding a product");
                for (int w = 1; w <= i % 4; ++w) {
                    z.record().clear();
                    z.record().setText(u"EAN", code);
                    z.record().setInteger(u"ENOTA", w);
                    z.record().setDecimal(u"ZALOGA", Decimal(i % 997 == 0 ? -2 : (i + w) % 5));
                    bench::require(z.add(), "adding stock");
                }
            }
            if (!tx.commit()) {
                std::fprintf(stderr, "the products cannot be stored\n");
                std::exit(1);
            }
        }
        (void)z.close();
        (void)a.close();
    }
};

Store& store(int products)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    static ScriptedMessageService messages;
    auto& s = stores[products];
    if (!s)
        s = std::make_unique<Store>(products);
    return *s;
}

struct OpenList {
    std::unique_ptr<ListController> list;
    std::unique_ptr<products::ProductList> state;
};
OpenList openList(Store& s)
{
    OpenList o;
    s.context.zahtevaOkna = Request::None;
    o.list = std::make_unique<ListController>(s.context, products::browseARTIKLIList());
    o.list->setPageSize(kPage);
    o.list->open();
    o.state = std::make_unique<products::ProductList>(*o.list);
    return o;
}

using bench::paired;

const std::string kByName = "zv_sortnc_KRATEKNAZIV";

void BM_OpenAtFirstRow(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    paired(
        state, [&] { benchmark::DoNotOptimize(openList(s).list->rowCount()); },
        [&] { benchmark::DoNotOptimize(s.raw->page(kByName, false, nullptr).size()); });
}

void BM_OpenAtLastRow(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    paired(
        state,
        [&] {
            OpenList o = openList(s);
            o.list->end();
            benchmark::DoNotOptimize(o.list->highlighted());
        },
        [&] {
            benchmark::DoNotOptimize(s.raw->page(kByName, false, nullptr).size());
            benchmark::DoNotOptimize(s.raw->page(kByName, true, nullptr).size());
        });
}

void BM_PageDown100(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    OpenList o = openList(s);
    paired(
        state,
        [&] {
            o.list->home();
            for (int i = 0; i < 100; ++i)
                o.list->pageDown();
            benchmark::DoNotOptimize(o.list->highlighted());
        },
        [&] {
            auto page = s.raw->page(kByName, false, nullptr);
            for (int i = 0; i < 100; ++i)
                page = s.raw->page(kByName, false, &page.back());
            benchmark::DoNotOptimize(page.size());
        });
}

void BM_LocatorPerKey(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    OpenList o = openList(s);
    const QString typed = QStringLiteral("Miza 0004");
    paired(
        state,
        [&] {
            for (qsizetype n = 1; n <= typed.size(); ++n)
                o.list->locateText(typed.left(n));
            benchmark::DoNotOptimize(o.list->highlighted());
        },
        [&] {
            for (qsizetype n = 1; n <= typed.size(); ++n)
                benchmark::DoNotOptimize(s.raw->located(typed.left(n)).size());
        });
}

// Click on a heading: the list read again in that key's order from the highlighted row.
void sortBy(benchmark::State& state, int column, const std::string& floorKey)
{
    Store& s = store(int(state.range(0)));
    OpenList o = openList(s);
    paired(
        state,
        [&] {
            o.list->sortByColumn(column);
            o.list->home();
            o.list->sortByColumn(0);
            o.list->home();
            benchmark::DoNotOptimize(o.list->highlighted());
        },
        [&] {
            benchmark::DoNotOptimize(s.raw->page(floorKey, false, nullptr).size());
            benchmark::DoNotOptimize(s.raw->page(kByName, false, nullptr).size());
        });
}
void BM_SortByCode(benchmark::State& state) { sortBy(state, 1, "zv_sortnc_EAN"); }
void BM_SortByPrice(benchmark::State& state) { sortBy(state, 7, "CENAZDDV"); }

void BM_NegativeStock(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    OpenList o = openList(s);
    paired(
        state,
        [&] {
            o.state->setStockChoice(products::StockChoice::Negative);
            o.list->home();
            benchmark::DoNotOptimize(o.list->rowCount());
            o.state->setStockChoice(products::StockChoice::All);
        },
        [&] {
            benchmark::DoNotOptimize(s.raw->page(kByName, false, nullptr, "COALESCE(j.ZALOGA, 0) < 0").size());
            benchmark::DoNotOptimize(s.raw->page(kByName, false, nullptr).size());
        });
}

// The content search: the name contains a text (frequent, rare, none), case ignored.
void contentSearch(benchmark::State& state, const char* text)
{
    Store& s = store(int(state.range(0)));
    OpenList o = openList(s);
    const QString needle = QString::fromUtf8(text);
    paired(
        state,
        [&] {
            o.list->setConditions({{QStringLiteral("ARTIKLI:NAZIV"), data::ConditionOp::Contains, needle}});
            benchmark::DoNotOptimize(o.list->rowCount());
            o.list->setConditions({});
        },
        [&] {
            benchmark::DoNotOptimize(
                s.raw->page(kByName, false, nullptr,
                            "instr(fold(substr(p.KRATEKNAZIV || '                    ', 1, 20) || p.DRUGIDELNAZIVA), ?5) > 0",
                            needle.toLower().toStdString())
                    .size());
            benchmark::DoNotOptimize(s.raw->page(kByName, false, nullptr).size());
        });
}
void BM_ContentSearchFrequent(benchmark::State& state) { contentSearch(state, "miza"); }
void BM_ContentSearchRare(benchmark::State& state) { contentSearch(state, "opis 4242"); }
void BM_ContentSearchNone(benchmark::State& state) { contentSearch(state, "qqq"); }

// Ctrl-A on a search and the hand-over: every code the search shows, once each.
void BM_MarkAllHandOver(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    OpenList o = openList(s);
    const QString needle = QStringLiteral("opis 42");
    o.list->setConditions({{QStringLiteral("ARTIKLI:NAZIV"), data::ConditionOp::Contains, needle}});
    paired(
        state,
        [&] {
            o.list->markAll();
            std::set<QString> codes;
            o.list->home();
            for (;;) {
                for (int r = 0; r < o.list->rowCount(); ++r)
                    if (o.list->isMarked(r))
                        codes.insert(o.list->rowRecord(r).text(u"EAN"));
                const std::int64_t last = o.list->rowId(o.list->rowCount() - 1);
                const std::int64_t lastStock = o.list->joinedRowId(o.list->rowCount() - 1);
                o.list->pageDown();
                if (o.list->rowId(o.list->rowCount() - 1) == last && o.list->joinedRowId(o.list->rowCount() - 1) == lastStock)
                    break;
            }
            o.list->clearMarks();
            benchmark::DoNotOptimize(codes.size());
        },
        [&] {
            const std::string condition =
                "instr(fold(substr(p.KRATEKNAZIV || '                    ', 1, 20) || p.DRUGIDELNAZIVA), ?5) > 0";
            std::set<std::string> codes;
            auto page = s.raw->page(kByName, false, nullptr, condition, "opis 42");
            while (!page.empty()) {
                for (const auto& r : page)
                    codes.insert(r.code);
                page = s.raw->page(kByName, false, &page.back(), condition, "opis 42");
            }
            benchmark::DoNotOptimize(codes.size());
        });
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int n : bench::sizesFrom("ZV_BENCH_PRODUCTS", "10000"))
        b->Arg(n);
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_OpenAtFirstRow)->Apply(sizes);
BENCHMARK(BM_OpenAtLastRow)->Apply(sizes);
BENCHMARK(BM_PageDown100)->Apply(sizes);
BENCHMARK(BM_LocatorPerKey)->Apply(sizes);
BENCHMARK(BM_SortByCode)->Apply(sizes);
BENCHMARK(BM_SortByPrice)->Apply(sizes);
BENCHMARK(BM_NegativeStock)->Apply(sizes);
BENCHMARK(BM_ContentSearchFrequent)->Apply(sizes);
BENCHMARK(BM_ContentSearchRare)->Apply(sizes);
BENCHMARK(BM_ContentSearchNone)->Apply(sizes);
BENCHMARK(BM_MarkAllHandOver)->Apply(sizes);
BENCHMARK_MAIN();
