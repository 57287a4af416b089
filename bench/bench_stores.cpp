// The two stores side by side in one run: the same work through the store interface
// on the SQLite store and on the PostgreSQL server store, as times and as ratios
// server/SQLite; then 1, 4 and 8 writers adding numbered documents of five lines at
// the same time (documents per second on each store).
//
//   bench_stores [records=10000] [documents per writer=200]
//
// The server: ZV_BENCH_PG_CONNECTION (a libpq connection string), or else a
// throw-away server that scripts/pgtestserver.sh starts in a temporary folder and
// removes at the end.

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/data/pgstore.h"
#include "platform/data/sqlitestore.h"

using namespace platform::data;

namespace {

using Clock = std::chrono::steady_clock;
using Factory = std::function<std::unique_ptr<StoreConnection>()>;

// Seconds from `since` to now on the steady clock, which a change of the system time cannot bend.
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Ends the run with the connection's own last error. Being noreturn, it lets the callers use the
// result they have just tested without an else branch.
[[noreturn]] void die(const char* what, const StoreConnection& c)
{
    std::fprintf(stderr, "%s: %s\n", what, c.lastError().text.toUtf8().constData());
    std::exit(1);
}

// Documents: a number per kind (numbered), a name in the Slovenian order; lines under them.
TableSpec documents()
{
    TableSpec t;
    t.name = QStringLiteral("dokument");
    t.version = 1;
    t.columns = {{QStringLiteral("KIND"), ColumnKind::Text},
                 {QStringLiteral("NO"), ColumnKind::Integer},
                 {QStringLiteral("NAME"), ColumnKind::Text},
                 {QStringLiteral("AMOUNT"), ColumnKind::Integer, 2}};
    // The order of the indexes is part of the contract: work() and writers() name them by
    // position, 0 for KIND with NO and 1 for NAME.
    t.indexes = {{QStringLiteral("dokument_no"), {{0}, {1}}, true},
                 {QStringLiteral("dokument_name"), {{2, false, Collation::SlovenianNoCase}}, false}};
    return t;
}

// The lines under a document, found by KIND, NO and LINENO. Just writers() opens this table;
// work() measures documents alone.
TableSpec lines()
{
    TableSpec t;
    t.name = QStringLiteral("postavka");
    t.version = 1;
    t.columns = {{QStringLiteral("KIND"), ColumnKind::Text},
                 {QStringLiteral("NO"), ColumnKind::Integer},
                 {QStringLiteral("LINENO"), ColumnKind::Integer},
                 {QStringLiteral("QTY"), ColumnKind::Integer, 3}};
    t.indexes = {{QStringLiteral("postavka_doc"), {{0}, {1}, {2}}, true}};
    return t;
}

// Seconds of the whole phase, not of one operation, so two stores compare only when both ran the
// same number of records.
struct Figures {
    double add = 0, fetch = 0, forward = 0, backward = 0, numbered = 0;
};

// The work of one store on a fresh folder.
Figures work(StoreConnection& s, const QString& folder, int records)
{
    Figures f;
    const auto doc = s.openTable(folder, documents());
    if (!doc)
        die("open", s);
    // The fixed seed gives both stores the same names and the same keys to fetch, as long as the
    // draws below keep their order.
    std::mt19937 random(7);
    auto start = Clock::now();
    // With 2500 records the transactions hold 1000, 1000 and 500 rows; the std::min below cuts the
    // last one short.
    for (int i = 0; i < records; i += 1000) {  // in batches of a thousand per transaction
        if (!s.begin())
            die("begin", s);
        // The numbers run from 1 to `records` without a gap, which the fetches below count on.
        // Names are drawn with repetition, so several rows may share one.
        for (int n = i; n < std::min(records, i + 1000); ++n)
            if (!s.insert(doc->handle, {QStringLiteral("A"), std::int64_t{n + 1}, QStringLiteral("Kupec %1").arg(random() % 100000),
                                        std::int64_t{n}},
                          nullptr))
                die("insert", s);
        if (!s.commit())
            die("commit", s);
    }
    f.add = seconds(start);

    constexpr int kFetches = 2000;
    start = Clock::now();
    for (int i = 0; i < kFetches; ++i) {
        SeekRequest r;
        r.index = 0;
        r.from = SeekFrom::AtValues;
        // The remainder plus one lies between 1 and `records`, so exactly one row must come back
        // and anything else ends the run. `records` has to be at least 1 here.
        r.values = {QStringLiteral("A"), std::int64_t(random() % records + 1)};
        std::vector<Row> out;
        if (!s.seek(doc->handle, r, out) || out.size() != 1)
            die("fetch", s);
    }
    f.fetch = seconds(start);

    // Walks the whole table by name in pages of 100, each page asked for from the last row of the
    // one before.
    auto step = [&](bool backward) {
        const auto t0 = Clock::now();
        SeekRequest r;
        r.index = 1;
        r.backward = backward;
        r.limit = 100;
        std::vector<Row> out;
        std::size_t seen = 0;
        for (;;) {
            out.clear();
            if (!s.seek(doc->handle, r, out))
                die("step", s);
            seen += out.size();
            // A page that is not full is the last one. With 10,000 records that takes 101 seeks,
            // the last of them empty.
            if (int(out.size()) < r.limit)
                break;
            r.from = SeekFrom::AfterRow;
            // values[2] is NAME, the column of this index. The row id goes with it because equal
            // names alone would not say where among them the page ended.
            r.values = {out.back().values[2]};
            r.rowId = out.back().id;
        }
        // A wrong count is reported but does not stop the run; the time is still returned.
        if (seen != std::size_t(records))
            std::fprintf(stderr, "stepped %zu of %d\n", seen, records);
        return seconds(t0);
    };
    f.forward = step(false);
    f.backward = step(true);

    // Each insert reads the highest number and commits by itself, so this figure holds 1000
    // commits where the first phase had one per thousand rows. It comes after the stepping because
    // its rows would upset the count there.
    constexpr int kNumbered = 1000;
    start = Clock::now();
    for (int i = 0; i < kNumbered; ++i) {
        if (!s.begin())
            die("begin", s);
        const auto top = s.highest(doc->handle, 0, 1, {QStringLiteral("A")});
        if (!top || !s.insert(doc->handle, {QStringLiteral("A"), *top + 1, QStringLiteral("nov"), std::int64_t{0}}, nullptr) ||
            !s.commit())
            die("numbered insert", s);
    }
    f.numbered = seconds(start);
    return f;
}

// Writers adding numbered documents of five lines at once: documents per second.
double writers(const Factory& connect, const QString& folder, int count, int documentsEach)
{
    // Each thread opens its own connection and tables, and that time is part of the figure. The
    // threads hold the arguments by reference, which is sound because they are joined before the
    // return.
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int w = 0; w < count; ++w)
        threads.emplace_back([&] {
            auto s = connect();
            const auto doc = s->openTable(folder, documents());
            const auto line = s->openTable(folder, lines());
            if (!doc || !line)
                die("open", *s);
            // The loop head does not advance `i`; a successful commit does. A writer therefore
            // ends with exactly `documentsEach` documents stored, however many tries they took.
            for (int i = 0; i < documentsEach;) {
                bool ok = s->begin();
                const auto top = ok ? s->highest(doc->handle, 0, 1, {QStringLiteral("B")}) : std::nullopt;
                // From here `ok` implies that `top` holds a number, so the loop over the lines may
                // read *top; after a failure its condition stops it first.
                ok = top && s->insert(doc->handle, {QStringLiteral("B"), *top + 1, QStringLiteral("kupec"), std::int64_t{0}},
                                      nullptr);
                for (int l = 1; ok && l <= 5; ++l)
                    ok = bool(s->insert(line->handle, {QStringLiteral("B"), *top + 1, std::int64_t{l}, std::int64_t{1000}},
                                        nullptr));
                if (ok && s->commit()) {
                    ++i;
                    continue;
                }
                // The rollback must come before the next begin, and the next try reads the highest
                // number anew, so it also sees what another writer has committed meanwhile.
                s->rollback();  // another writer's number or lock: once more
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Documents alone are counted, not their lines: 8 writers of 200 documents taking 4 seconds
    // give 400.
    return count * documentsEach / seconds(start);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int documentsEach = argc > 2 ? std::atoi(argv[2]) : 200;

    QTemporaryDir place(QDir::tempPath() + QStringLiteral("/zadaver-bench-XXXXXX"));
    QString connection = qEnvironmentVariable("ZV_BENCH_PG_CONNECTION");
    const QString script = QStringLiteral(ZV_SOURCE_DIR "/scripts/pgtestserver.sh");
    const QString serverDir = place.filePath(QStringLiteral("server"));
    // Runs the script and waits up to three minutes for it; an exit code other than zero prints
    // its error output and ends the benchmark.
    auto server = [&](const char* command) {
        QProcess p;
        p.start(QStringLiteral("bash"), {script, QString::fromLatin1(command), serverDir});
        p.waitForFinished(180000);
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "%s", p.readAllStandardError().constData());
            std::exit(1);
        }
    };
    if (connection.isEmpty()) {
        // Other accounts may pass through the folder but not list it, so a server running under
        // another account can reach its own directory inside. This has to be set before the start.
        QFile::setPermissions(place.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
        server("start");
        // libpq takes a host that begins with a slash as the directory of a Unix socket, and the
        // port as part of the socket's name.
        connection = QStringLiteral("host=%1 port=5432 user=zadaver dbname=zadaver").arg(serverDir);
    }
    const ServerStoreSettings settings{connection, QStringLiteral("/")};
    const Factory sqlite = [] { return openSqliteConnection(); };
    // writers() calls this from several threads at once, so the error object is local to the call
    // and the shared settings are const.
    const Factory pg = [&] {
        FileError e;
        auto c = openServerConnection(settings, &e);
        if (!c) {
            std::fprintf(stderr, "%s\n", e.text.toUtf8().constData());
            std::exit(1);
        }
        return c;
    };

    // A folder of its own for each store and each number of writers, so that no run meets the rows
    // of an earlier one.
    auto folderFor = [&](const char* name) {
        const QString f = place.filePath(QString::fromLatin1(name));
        QDir().mkpath(f);
        return f;
    };
    const Figures a = work(*sqlite(), folderFor("sqlite"), records);
    const Figures b = work(*pg(), folderFor("server"), records);
    std::printf("%d records           SQLite s   server s   server/SQLite\n", records);
    // The ratio is server over SQLite: 0.5 s against 1.5 s prints 3.00, so above 1 the server is
    // slower.
    auto row = [](const char* what, double x, double y) { std::printf("%-22s %8.3f  %9.3f  %8.2f\n", what, x, y, y / x); };
    row("add (1000 a txn)", a.add, b.add);
    row("fetch by key (2000)", a.fetch, b.fetch);
    row("step forward", a.forward, b.forward);
    row("step backward", a.backward, b.backward);
    row("numbered insert (1000)", a.numbered, b.numbered);

    std::printf("\nwriters  SQLite docs/s  server docs/s  (%d documents of 5 lines each)\n", documentsEach);
    // These are rates, not times, so here the larger figure is the better one.
    for (int count : {1, 4, 8}) {
        const double x = writers(sqlite, folderFor(("sqlite" + std::to_string(count)).c_str()), count, documentsEach);
        const double y = writers(pg, folderFor(("server" + std::to_string(count)).c_str()), count, documentsEach);
        std::printf("%7d  %13.0f  %13.0f\n", count, x, y);
    }
    // The variable is asked again because `connection` is filled by now in either case. Only a
    // server started above is stopped, and before `place` removes the folder it runs in.
    if (qEnvironmentVariable("ZV_BENCH_PG_CONNECTION").isEmpty())
        server("stop");
    return 0;
}
