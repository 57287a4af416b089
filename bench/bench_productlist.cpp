// The product list's controller (products with a row per stock record) on 10,000
// products, and on 1,000,000 when asked (ZV_BENCH_PRODUCTS=10000,1000000), about 1.5
// stock records each (0 to 3), a few negative. Each operation beside its floor measured
// in the same run: plain SQLite through its C API on a connection of its own running
// the same join, order, keyset condition and limit (every column copied out).
// Operations: opening at the first and at the last row by name, 100 × Page Down, the
// locator key by key, sorting by code and by price, " NEG. ZALOGA" (few matches), the
// content search for a frequent text, a rare one and one that matches nothing, and
// Ctrl-A with the hand-over of every code of a search. Each reports its time, the
// floor's ("floor_us") and their ratio.
//
//   bench_productlist --benchmark_min_time=0.1

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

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

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kPage = 30;

QString nameOf(int i, int rows)
{
    static const QString words[] = {QStringLiteral("Čebela"), QStringLiteral("Cesta"), QStringLiteral("Dom"),
                                    QStringLiteral("Šola"),   QStringLiteral("Žaga"),  QStringLiteral("Avto"),
                                    QStringLiteral("Hiša"),   QStringLiteral("Miza")};
    const int spread = int((std::int64_t(i) * 7919) % rows);
    return words[spread % 8] + QStringLiteral(" %1").arg(spread, 7, 10, QChar(u'0'));
}

// --- the floor -------------------------------------------------------------------------------

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The view's query written out: products by one of their keys with their stock,
// keyset past a row (its key, id, warehouse and stock id), with a condition.
class RawView {
public:
    explicit RawView(const QString& databaseFile)
    {
        check(sqlite3_open_v2(databaseFile.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr), db_);
        check(sqlite3_exec(db_, ("PRAGMA cache_size=-" + std::to_string(data::kPageCacheKiB)).c_str(), nullptr,
                           nullptr, nullptr),
              db_);
    }
    ~RawView()
    {
        for (auto& [sql, s] : statements_)
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    struct Row {
        std::string key;  // the ordering column's bytes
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
            bindKey(s, 1, from->key);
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
    sqlite3_stmt* prepare(const std::string& sql)
    {
        auto& s = statements_[sql];
        if (!s)
            check(sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr), db_);
        return s;
    }
    static void bindKey(sqlite3_stmt* s, int at, const std::string& key)
    {
        sqlite3_bind_blob(s, at, key.data(), int(key.size()), SQLITE_TRANSIENT);
    }
    std::vector<Row> run(sqlite3_stmt* s, const std::string& keyColumn)
    {
        std::vector<Row> out;
        const int n = sqlite3_column_count(s);
        int keyAt = -1, codeAt = -1, joinedAt = -1, warehouseAt = -1;
        for (int c = 0; c < n; ++c) {
            const std::string name = sqlite3_column_name(s, c);
            if (keyAt < 0 && name == keyColumn)
                keyAt = c;
            if (codeAt < 0 && name == "EAN")
                codeAt = c;
            if (c > 0 && name == "zv_row")
                joinedAt = c;
            if (name == "ENOTA")
                warehouseAt = c;
        }
        std::vector<std::string> copied(static_cast<std::size_t>(n));
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {  // every column copied out, as the layer does
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, c));
                copied[std::size_t(c)].assign(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(s, c)));
            }
            Row r;
            r.key = copied[std::size_t(keyAt)];
            r.id = sqlite3_column_int64(s, 0);
            r.code = copied[std::size_t(codeAt)];
            const bool stock = sqlite3_column_type(s, joinedAt) != SQLITE_NULL;
            r.warehouse = stock ? sqlite3_column_int64(s, warehouseAt) : -1;
            r.stockId = stock ? sqlite3_column_int64(s, joinedAt) : 0;
            out.push_back(std::move(r));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return out;
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// --- the data ---------------------------------------------------------------------------------

struct Store {
    QTemporaryDir folder;
    data::Dictionary definitions{dictionary::files()};
    data::DataEnvironment env{definitions, [this](const data::FileDef& d) {
                                  return folder.filePath(platform::qs(d.defaultName).toLower());
                              }};
    WindowContext context{env, QStringLiteral("BrowseARTIKLI")};
    std::unique_ptr<RawView> raw;

    explicit Store(int products)
    {
        data::FileAccess& a = *context.data().file(u"ARTIKLI");
        data::FileAccess& z = *context.data().file(u"ZALOGA");
        bench::require(a.open(), "opening ARTIKLI");
        bench::require(z.open(), "opening ZALOGA");
        for (int first = 1; first <= products; first += 10000) {
            data::DataContext::Transaction tx(context.data());
            for (int i = first; i < first + 10000 && i <= products; ++i) {
                const QString code = QStringLiteral("38%1").arg(i, 11, 10, QChar(u'0'));
                const QString name = nameOf(i, products);
                a.record().clear();
                a.record().setText(u"EAN", code);
                a.record().setText(u"KRATEKNAZIV", name.left(20));
                a.record().setText(u"DRUGIDELNAZIVA", QStringLiteral("opis %1").arg(i));
                a.record().setDecimal(u"CENAZDDV", Decimal((i * 37) % 1000));
                bench::require(a.add(), "adding a product");
                for (int w = 1; w <= i % 4; ++w) {  // 0 to 3 stock records: 1.5 on the average
                    z.record().clear();
                    z.record().setText(u"EAN", code);
                    z.record().setInteger(u"ENOTA", w);
                    z.record().setDecimal(u"ZALOGA", Decimal(i % 997 == 0 ? -2 : (i + w) % 5));
                    bench::require(z.add(), "adding stock");
                }
            }
            (void)tx.commit();
        }
        (void)z.close();
        (void)a.close();
        raw = std::make_unique<RawView>(folder.filePath(QString::fromLatin1(data::kDatabaseFileName)));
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

// --- timing in pairs ------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

template <typename ListStep, typename FloorStep>
void paired(benchmark::State& state, ListStep&& list, FloorStep&& floor)
{
    double listSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        list();
        const auto t1 = Clock::now();
        floor();
        const auto t2 = Clock::now();
        const double l = std::chrono::duration<double>(t1 - t0).count();
        listSeconds += l;
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(l);
    }
    const double n = double(state.iterations());
    state.counters["floor_us"] = floorSeconds / n * 1e6;
    state.counters["ratio"] = floorSeconds > 0 ? listSeconds / floorSeconds : 0;
}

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
                            "instr(lower(substr(p.KRATEKNAZIV || '                    ', 1, 20) || p.DRUGIDELNAZIVA), ?5) > 0",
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
                "instr(lower(substr(p.KRATEKNAZIV || '                    ', 1, 20) || p.DRUGIDELNAZIVA), ?5) > 0";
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
