// The list controller on a file of 10,000 and of 1,000,000 records: opening at
// the first and at the last row, paging down 100 times, an incremental locator,
// and the return from a form positioned on the changed record. Each reads pages
// through a key from a known position, so the two sizes should cost about the same.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include <QTemporaryDir>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"

using namespace platform;
using namespace platform::ui;
using data::FieldType;

namespace {

constexpr int kPage = 30;

data::FieldDef field(std::string_view name, FieldType type, int size = 0)
{
    data::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

const std::vector<data::FileDef>& files()
{
    static const std::vector<data::FileDef> defs = [] {
        data::FileDef d;
        d.label = "NAMES";
        d.prefix = "NAM";
        d.defaultName = "NAMES.TPS";
        d.version = 1;
        d.fields = {field("CODE", FieldType::U32), field("NAME", FieldType::Text, 40), field("GRP", FieldType::U16)};
        d.keys = {data::KeyDef{"NAM:CODEKEY", " PO ŠIFRI", true, true, true, {{"CODE"}}, 1},
                  data::KeyDef{"NAM:NAMEKEY", " PO NAZIVU", false, false, true, {{"NAME"}}}};
        return std::vector<data::FileDef>{d};
    }();
    return defs;
}

// The name of record i: spread over the alphabet, so the name key's order is not
// the order of adding.
QString nameOf(int i, int rows)
{
    static const QString words[] = {QStringLiteral("Čebela"), QStringLiteral("Cesta"), QStringLiteral("Dom"),
                                    QStringLiteral("Šola"),   QStringLiteral("Žaga"),  QStringLiteral("Avto"),
                                    QStringLiteral("Hiša"),   QStringLiteral("Miza")};
    const int spread = int((std::int64_t(i) * 7919) % rows);
    return words[spread % 8] + QStringLiteral(" %1").arg(spread, 7, 10, QLatin1Char('0'));
}

// One data folder per size, filled once.
struct Store {
    QTemporaryDir folder;
    data::Dictionary dictionary{files()};
    data::DataEnvironment env{dictionary, [this](const data::FileDef&) { return folder.filePath("names.tps"); }};
    WindowContext context{env, QStringLiteral("BrowseNAMES")};
    ListDeclaration declaration;

    explicit Store(int rows)
    {
        data::FileAccess& f = *context.data().file(u"NAMES");
        f.open();
        for (int first = 1; first <= rows; first += 10000) {
            data::DataContext::Transaction tx(context.data());
            for (int i = first; i < first + 10000 && i <= rows; ++i) {
                f.record().clear();
                f.record().setInteger(u"CODE", i);
                f.record().setText(u"NAME", nameOf(i, rows));
                f.add();
            }
            tx.commit();
        }
        declaration.procedure = QStringLiteral("BrowseNAMES");
        declaration.file = QStringLiteral("NAMES");
        declaration.sortOrders = {{QStringLiteral("NAZIV"), QStringLiteral("NAM:NAMEKEY"), LocatorKind::Incremental, {}}};
        ListColumn code;
        code.heading = QStringLiteral("ŠIFRA");
        code.field = QStringLiteral("NAM:CODE");
        code.picture = QStringLiteral("@n7");
        ListColumn name;
        name.heading = QStringLiteral("NAZIV");
        name.field = QStringLiteral("NAM:NAME");
        name.picture = QStringLiteral("@s40");
        declaration.columns = {code, name};
        declaration.form = [](WindowContext& ctx, Request, Continuation done) {
            data::FileAccess& file = *ctx.data().file(u"NAMES");
            QString name = file.record().text(u"NAME");
            name = name.endsWith(QLatin1Char('x')) ? name.chopped(1) : name + QLatin1Char('x');
            file.record().setText(u"NAME", name);
            done(file.update() == data::Status::Ok ? Response::Completed : Response::Cancelled);
        };
    }
};

Store& store(int rows)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    static ScriptedMessageService messages;
    auto& s = stores[rows];
    if (!s)
        s = std::make_unique<Store>(rows);
    return *s;
}

std::unique_ptr<ListController> openList(Store& s)
{
    auto list = std::make_unique<ListController>(s.context, s.declaration);
    list->setPageSize(kPage);
    list->open();
    return list;
}

void BM_OpenAtFirstRow(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    for (auto _ : state) {
        auto list = openList(s);
        benchmark::DoNotOptimize(list->rowCount());
    }
}

void BM_OpenAtLastRow(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    for (auto _ : state) {
        auto list = openList(s);
        list->end();
        benchmark::DoNotOptimize(list->highlighted());
    }
}

void BM_PageDown100(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s);
    for (auto _ : state) {
        state.PauseTiming();
        list->home();
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            list->pageDown();
        benchmark::DoNotOptimize(list->highlighted());
    }
}

void BM_IncrementalLocator(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s);
    const QString typed = QStringLiteral("Miza 0004");
    for (auto _ : state) {
        for (QChar c : typed)
            list->locatorKey(c);
        for (int i = 0; i < typed.size(); ++i)
            list->locatorBackspace();
        benchmark::DoNotOptimize(list->highlighted());
    }
    state.counters["keys"] = benchmark::Counter(double(state.iterations()) * typed.size() * 2, benchmark::Counter::kIsRate);
}

void BM_ReturnFromForm(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s);
    list->locatorKey(QLatin1Char('h'));
    for (auto _ : state) {
        list->trigger(ListAction::Change);  // renamed, written, the page read again around it
        benchmark::DoNotOptimize(list->highlighted());
    }
}

}  // namespace

BENCHMARK(BM_OpenAtFirstRow)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAtLastRow)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IncrementalLocator)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReturnFromForm)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
