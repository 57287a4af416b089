// The partner windows on a partner file of 10,000 (and, with ZV_BENCH_LARGE=1,
// 1,000,000) partners, each beside a floor measured in the same run:
//
//   PartnerList/*     the partner list (its post-office column, contact and account
//                     lists following the highlight) beside the window engine's plain
//                     list of the same file (code and name by the name key): opening,
//                     100 × Page Down, the incremental locator key by key;
//   RareSearch        the search by content for a text one partner holds, beside
//                     plain SQLite stepping through every name with a prepared
//                     statement and the same matching;
//   FrequentSearch    the search for a text every partner holds, to its first page,
//                     beside as many rows read whole and matched so;
//   ReportToPages     the partner report (10,000; 100,000 with ZV_BENCH_LARGE=1) to
//                     its renumbered page model, beside the report engine's per-row
//                     floor: the same partners read by name into one detail band of
//                     three fields;
//   PagesToPdf        its pages into a PDF file, beside plain QPdfWriter drawing the
//                     same pages (pdffloor.h).
//
// Each reports its time, the floor's ("floor_us") and their ratio.
//
//   bench_partners --benchmark_min_time=0.1

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "dictionary/dictionary.h"
#include "partners/partnerlist.h"
#include "partners/partnerreport.h"
#include "partners/partnersearch.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/report/render.h"
#include "platform/report/reportrun.h"
#include "platform/report/writer.h"
#include "platform/services/messages.h"
#include "platform/ui/listcontroller.h"
#include "shell/globals.h"

#include "benchsupport.h"
#include "pdffloor.h"

using namespace platform;
using namespace platform::ui;
using namespace platform::report;

namespace {

constexpr int kPage = 30;
const QString kRare = QStringLiteral("Qzwx");

QString nameOf(int i, int rows)
{
    static const QString words[] = {QStringLiteral("Čebela"), QStringLiteral("Cesta"), QStringLiteral("Dom"),
                                    QStringLiteral("Šola"),   QStringLiteral("Žaga"),  QStringLiteral("Avto"),
                                    QStringLiteral("Hiša"),   QStringLiteral("Miza")};
    const int spread = int((std::int64_t(i) * 7919) % rows);
    return words[spread % 8] + QStringLiteral(" d.o.o. %1").arg(spread, 7, 10, QChar(u'0'));
}

// One data folder per size, filled once: partners, a few post offices, contacts and
// accounts of some partners.
struct Store {
    QTemporaryDir folder;
    data::Dictionary definitions{dictionary::files()};
    data::DataEnvironment env{definitions,
                              [this](const data::FileDef& d) {
                                  return folder.filePath(QString::fromUtf8(d.defaultName.data(), qsizetype(d.defaultName.size())).toLower());
                              }};
    WindowContext context{env, QStringLiteral("BrowseSFPARTN")};
    ListDeclaration plain;
    int rows;

    explicit Store(int n) : rows(n)
    {
        data::DataContext& data = context.data();
        data::FileAccess& offices = *data.file(u"SFPTT");
        bench::require(offices.open(), "opening SFPTT");
        for (const int post : {1000, 2000, 3000, 4000, 5000}) {
            offices.record().clear();
            offices.record().setText(u"OZNAKADRZAVE", QStringLiteral("SI"));
            offices.record().setText(u"POSTNASTEVILKA", QString::number(post));
            offices.record().setText(u"NAZIVPOSTE", QStringLiteral("Pošta %1").arg(post));
            bench::require(offices.add(), "adding a post office");
        }
        data::FileAccess& partners = *data.file(u"SFPARTN");
        data::FileAccess& contacts = *data.file(u"SFPAROS");
        bench::require(partners.open(), "opening SFPARTN");
        bench::require(contacts.open(), "opening SFPAROS");
        for (int first = 1; first <= rows; first += 10000) {
            data::DataContext::Transaction tx(data);
            for (int i = first; i < first + 10000 && i <= rows; ++i) {
                data::Record& p = partners.record();
                p.clear();
                p.setInteger(u"SIFRA", i);
                p.setText(u"NAZIV", i == rows / 2 ? QStringLiteral("Trgovina %1 d.o.o.").arg(kRare) : nameOf(i, rows));
                p.setText(u"NASLOV", QStringLiteral("Ulica %1").arg(i % 300));
                p.setText(u"POSTNASTEVILKA", QString::number(1000 * (i % 6)));
                p.setText(u"DRZAVA", QStringLiteral("SI"));
                p.setText(u"DRZAVAOZNAKA", QStringLiteral("SI"));
                p.setText(u"DAVCNASTEVILKA", QString::number(10000000 + i));
                p.setText(u"DDV", i % 3 == 0 ? QStringLiteral("N") : QStringLiteral("D"));
                p.setText(u"TELEFON", QStringLiteral("01 %1").arg(i));
                p.setInteger(u"BONITETA", i % 50 == 0 ? 5 : 0);
                bench::require(partners.add(), "adding a partner");
                if (i % 10 == 0) {
                    contacts.record().clear();
                    contacts.record().setInteger(u"SIFRAPARTNERJA", i);
                    contacts.record().setText(u"KONTAKTNAOSEBA", QStringLiteral("Oseba %1").arg(i));
                    bench::require(contacts.add(), "adding a contact");
                }
            }
            (void)tx.commit();
        }
        (void)contacts.close();
        (void)partners.close();
        (void)offices.close();

        plain.procedure = QStringLiteral("BrowsePlain");
        plain.file = QStringLiteral("SFPARTN");
        plain.columns = {column(QStringLiteral("NAZIV"), QStringLiteral("SFPARTN:NAZIV"), QStringLiteral("@s40"), 40)
                             .sortedBy(QStringLiteral("SFPARTN:NAZIVKLJUC")),
                         column(QStringLiteral("ŠIFRA"), QStringLiteral("SFPARTN:SIFRA"), QStringLiteral("@n_10B"), 10)};
        plain.defaultSortColumn = 1;
    }

    QString database() const { return folder.filePath(QString::fromLatin1(data::kDatabaseFileName)); }
};

Store& store(int rows)
{
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& s = stores[rows];
    if (!s)
        s = std::make_unique<Store>(rows);
    return *s;
}

std::unique_ptr<ListController> openList(Store& s, const ListDeclaration& declaration)
{
    s.context.zahtevaOkna = Request::None;
    auto list = std::make_unique<ListController>(s.context, declaration);
    list->setPageSize(kPage);
    list->open();
    return list;
}

using bench::paired;

// --- the list ---------------------------------------------------------------------------

void PartnerListOpen(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    paired(
        state,
        [&] {
            auto list = openList(s, partners::browseSFPARTNList());
            benchmark::DoNotOptimize(list->rowCount());
            list->close();
        },
        [&] {
            auto list = openList(s, s.plain);
            benchmark::DoNotOptimize(list->rowCount());
            list->close();
        });
}

void PartnerListPageDown100(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s, partners::browseSFPARTNList());
    auto floor = openList(s, s.plain);
    const auto pageDown = [](ListController& l) {
        l.home();
        for (int i = 0; i < 100; ++i)
            l.pageDown();
        benchmark::DoNotOptimize(l.highlighted());
    };
    paired(state, [&] { pageDown(*list); }, [&] { pageDown(*floor); });
    list->close();
    floor->close();
}

void PartnerListLocator(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    auto list = openList(s, partners::browseSFPARTNList());
    auto floor = openList(s, s.plain);
    const QString typed = QStringLiteral("Miza d.o.o. 0004");
    const auto locate = [&typed](ListController& l) {
        for (QChar c : typed)
            l.locatorKey(c);
        for (int i = 0; i < typed.size(); ++i)
            l.locatorBackspace();
        benchmark::DoNotOptimize(l.highlighted());
    };
    paired(state, [&] { locate(*list); }, [&] { locate(*floor); });
    state.counters["keys"] = double(2 * typed.size());
    list->close();
    floor->close();
}

// --- the search -------------------------------------------------------------------------

// Every name read through a prepared statement in the search list's order (by name,
// through the key's sort-key column and index, as the list reads) and matched as the
// search matches.
class RawNames {
public:
    explicit RawNames(const QString& database)
    {
        if (sqlite3_open_v2(database.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("opening the database");
        sqlite3_exec(db_, ("PRAGMA cache_size=-" + std::to_string(data::kPageCacheKiB)).c_str(), nullptr, nullptr,
                     nullptr);
        const char* sql = "SELECT \"NAZIV\" FROM \"sfpartn\" ORDER BY \"zv_sort_NAZIV\"";
        if (sqlite3_prepare_v2(db_, sql, -1, &names_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        const char* whole = "SELECT * FROM \"sfpartn\" ORDER BY \"zv_sort_NAZIV\"";
        if (sqlite3_prepare_v2(db_, whole, -1, &rows_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        nameColumn_ = -1;
        for (int c = 0; c < sqlite3_column_count(rows_); ++c)
            if (std::string_view(sqlite3_column_name(rows_, c)) == "NAZIV")
                nameColumn_ = c;
    }
    ~RawNames()
    {
        sqlite3_finalize(names_);
        sqlite3_finalize(rows_);
        sqlite3_close(db_);
    }
    RawNames(const RawNames&) = delete;
    RawNames& operator=(const RawNames&) = delete;

    int matches(const std::function<bool(const QString&)>& test)
    {
        int found = 0;
        while (sqlite3_step(names_) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(names_, 0));
            const QString name = QString::fromUtf8(text, sqlite3_column_bytes(names_, 0)).trimmed();
            found += test(name) ? 1 : 0;
        }
        sqlite3_reset(names_);
        return found;
    }

    // The first `wanted` rows whose name passes, every column of each copied out (the
    // rows a list's page shows); how many were found.
    int firstPassing(const std::function<bool(const QString&)>& test, int wanted)
    {
        int found = 0;
        std::vector<QString> texts;
        while (found < wanted && sqlite3_step(rows_) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows_, nameColumn_));
            if (!test(QString::fromUtf8(text, sqlite3_column_bytes(rows_, nameColumn_)).trimmed()))
                continue;
            ++found;
            texts.clear();
            for (int c = 0; c < sqlite3_column_count(rows_); ++c) {
                const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(rows_, c));
                texts.push_back(QString::fromUtf8(value, sqlite3_column_bytes(rows_, c)));
            }
            benchmark::DoNotOptimize(texts.data());
        }
        sqlite3_reset(rows_);
        return found;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* names_ = nullptr;
    sqlite3_stmt* rows_ = nullptr;
    int nameColumn_ = -1;
};

void RareSearch(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    RawNames raw(s.database());
    auto list = openList(s, partners::browseSFPARTNVsebinaList());
    int shown = 0, found = 0;
    paired(
        state,
        [&] {
            list->setQuery(kRare, list->declaration().queryMode);  // as the search window asks
            shown = list->rowCount();
            list->setQuery(QString(), list->declaration().queryMode);
        },
        [&] {
            found = raw.matches(partners::compileSearch(kRare));
            raw.firstPassing([](const QString&) { return true; }, kPage);  // the page without the search
        });
    if (shown != 1 || found != 1)
        state.SkipWithError("the rare text was not found once");
    list->close();
}

// A search that every partner passes ("d.o.o."): its first page and the page without the
// search again, beside as many rows read whole (and tested) in the list's order.
void FrequentSearch(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    RawNames raw(s.database());
    auto list = openList(s, partners::browseSFPARTNVsebinaList());
    const QString common = QStringLiteral("d.o.o.");
    int shown = 0, found = 0;
    paired(
        state,
        [&] {
            list->setQuery(common, list->declaration().queryMode);
            shown = list->rowCount();
            list->setQuery(QString(), list->declaration().queryMode);
        },
        [&] {
            found = raw.firstPassing(partners::compileSearch(common), kPage);
            raw.firstPassing([](const QString&) { return true; }, kPage);  // the page without the search
        });
    if (shown != kPage || found != kPage)
        state.SkipWithError("the common text did not fill a page");
    list->close();
}

// --- the report -------------------------------------------------------------------------

// The partner report run as the window runs it (its worker, its pass), to pages.
PageModel partnerReportPages(Store& s)
{
    s.context.values = {{partners::partnerreportkey::Sort, 1},
                        {partners::partnerreportkey::NazivIzpisa, QStringLiteral("Šifrant poslovnih partnerjev")}};
    PageModel pages;
    ReportRun run(s.context, {}, partners::izpisSifrantPartnerji());
    run.setPresenter([&pages](const PageModel& model, const ReportProcedure&, QWidget*, Continuation done) {
        pages = model;
        done(Response::Completed);
    });
    QEventLoop loop;
    QObject::connect(&run, &ReportRun::finished, &loop, &QEventLoop::quit);
    run.start();
    if (!run.isFinished())
        loop.exec();
    return pages;
}

// The engine's floor: the same partners by name, one detail band of three fields.
PageModel floorPages(Store& s)
{
    data::DataContext data(s.env);
    data::FileAccess& partners = *data.file(u"SFPARTN");
    bench::require(partners.open(), "opening SFPARTN");
    const data::Record& p = partners.record();
    ReportLayout l;
    l.page = PageSetup::a4();
    l.pageHeader = band("Glava", 20, {text(0, 0, 80, 5, "Veletrgovina d.o.o."), text(150, 0, 14, 5, "Stran:"),
                                      pageNumber(164, 0, 26, 5), line(0, 18, 190, 18)});
    l.details = {band("Vrstica", 13, {field(0, 0, 14, 4, fieldOf(p, "SIFRA"), "@n_8B"),
                                      field(17, 0, 70, 4, fieldOf(p, "NAZIV"), "@s40"),
                                      field(90, 0, 58, 4, fieldOf(p, "NASLOV"), "@s40")})};
    l.pageFooter = band("Noga", 3, {line(0, 1, 190, 1)});
    ReportWriter writer(l);
    bench::require(partners.setToStart(u"SFPARTN:NAZIVKLJUC"), "positioning SFPARTN");
    while (partners.next(data::Report::Quiet) == data::Status::Ok)
        writer.print(u"Vrstica");
    writer.finish();
    PageModel model = writer.takePages();
    model.renumber();
    (void)partners.close();
    return model;
}

void ReportToPages(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    int pages = 0, floorPageCount = 0;
    paired(
        state, [&] { pages = partnerReportPages(s).pageCount(); },
        [&] { floorPageCount = floorPages(s).pageCount(); });
    if (pages == 0)
        state.SkipWithError("the report made no pages");
    state.counters["pages"] = pages;
    state.counters["floor_pages"] = floorPageCount;
}

void PagesToPdf(benchmark::State& state)
{
    Store& s = store(int(state.range(0)));
    const PageModel pages = partnerReportPages(s);
    QTemporaryDir folder;
    paired(
        state,
        [&] {
            if (!writePdf(pages, folder.filePath("partnerji.pdf")))
                state.SkipWithError("the PDF was not written");
        },
        [&] { bench::plainPdf(pages, folder.filePath("floor.pdf")); });
    state.counters["pages"] = pages.pageCount();
}

void registerSizes()
{
    const bool large = qEnvironmentVariableIntValue("ZV_BENCH_LARGE") == 1;
    for (auto* b : {benchmark::RegisterBenchmark("PartnerList/Open", PartnerListOpen),
                    benchmark::RegisterBenchmark("PartnerList/PageDown100", PartnerListPageDown100),
                    benchmark::RegisterBenchmark("PartnerList/LocatorPerKey", PartnerListLocator),
                    benchmark::RegisterBenchmark("RareSearch", RareSearch),
                    benchmark::RegisterBenchmark("FrequentSearch", FrequentSearch)}) {
        b->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
        if (large)
            b->Arg(1000000);
    }
    for (auto* b : {benchmark::RegisterBenchmark("ReportToPages", ReportToPages),
                    benchmark::RegisterBenchmark("PagesToPdf", PagesToPdf)}) {
        b->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
        if (large)
            b->Arg(100000);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedMessageService messages;  // a data error would otherwise wait for a box
    shell::globals().NAZIVFIRME = "Veletrgovina Čuk d.o.o.";
    registerSizes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
