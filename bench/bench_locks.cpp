// Waiting for the write lock: N writer processes (4, 8, 16) each run short write
// transactions on one database (a stock row taken down, the lock held about a
// millisecond, a short pause between transactions). Printed per N: how long
// beginning a transaction waited (p50, p99, max) and how many gave up, for the
// layer beside the floor: the same transactions through the SQLite C API with
// SQLite's own busy timeout of the same length. Ratios are layer / floor.
//
// ZV_BENCH_TRANSACTIONS sets the transactions per writer (default 200).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"

using namespace platform::data;
using Clock = std::chrono::steady_clock;

namespace {

// Measures how long competing processes wait to begin a write transaction. The executable plays
// two roles: main fills a database in a temporary folder and has run start copies of this same
// program, and a copy that finds kWriterVariable set becomes a writer. A writer, layerWriter or
// plainWriter, prints one number per transaction, and run turns the numbers of all writers into
// Figures. Standard output is thus the channel between the processes, and text that is no number
// would be read as a wait of 0. Both sides work on the same database, one after the other.
const char* const kWriterVariable = "ZV_BENCH_LOCK_WRITER";

// Built once, on the first call. The parent and the layer writers are separate processes, so each
// builds its own copy, and the definitions must agree for a writer to open the table the parent
// created.
const std::vector<FileDef>& files()
{
    static const std::vector<FileDef> v = [] {
        FileDef stock;
        stock.label = "STOCK";
        stock.prefix = "STK";
        stock.defaultName = "STOCK.TPS";
        stock.version = 1;
        FieldDef code;
        code.name = "CODE";
        code.type = FieldType::U32;
        FieldDef qty;
        qty.name = "QTY";
        qty.type = FieldType::Dec;
        qty.size = 15;
        qty.places = 3;
        stock.fields = {code, qty};
        KeyDef key;
        key.name = "STK:CODEKEY";
        key.parts = {{"CODE"}};
        key.unique = true;
        stock.keys = {key};
        return std::vector<FileDef>{stock};
    }();
    return v;
}

// Codes run from 1 to 20. main adds every one and the writers draw random() % 20 + 1 (0 gives 1,
// 19 gives 20), so a draw names a row that was added.
constexpr int kProducts = 20;

// One writer: prints one line per transaction, the wait in microseconds or -1 when
// it gave up.
int layerWriter(const QString& folder, int count)
{
    Dictionary dictionary(files());
    DataEnvironment env(dictionary, [&](const FileDef&) { return QDir(folder).filePath(QStringLiteral("stock.tps")); });
    DataContext context(env);
    FileAccess& stock = *context.file(u"STOCK");
    if (stock.open(Report::Quiet) != Status::Ok)
        return 1;
    // Each process seeds itself, so the writers do not walk through the same codes and pauses in
    // step.
    std::minstd_rand random(std::random_device{}());
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        // The clock covers only the construction of tx. tx lives for one pass of the loop, so it
        // is destroyed before the next transaction begins.
        DataContext::Transaction tx(context);
        const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (!tx.ok()) {
            std::printf("-1\n");
            continue;
        }
        stock.record().setInteger(u"CODE", std::int64_t(random() % kProducts + 1));
        // The new quantity is worked out from the one read here, so the fetch and the put both
        // belong inside the transaction.
        if (stock.fetch(u"STK:CODEKEY", Report::Quiet) == Status::Ok) {
            stock.record().setDecimal(u"QTY", stock.record().decimal(u"QTY") - platform::Decimal(1));
            (void)stock.put();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000));
        // The commit runs before the line is printed, so output does not lengthen the transaction.
        // A failed commit discards the measured wait and counts as given up.
        std::printf("%lld\n", static_cast<long long>(tx.commit() ? waited : -1));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    return 0;
}

// The floor for layerWriter: same loop, same output lines, but straight on the SQLite C API. It
// relies on main having created the stock table.
int plainWriter(const QString& folder, int count)
{
    sqlite3* db = nullptr;
    const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK)
        return 1;
    // Lets BEGIN IMMEDIATE keep trying for up to kBusyWaitMs; without it a taken lock would be
    // reported at once and no wait would be measured.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_stmt* take = nullptr;
    // QTY has three decimal places, so 1000 here stands for the 1 that layerWriter subtracts.
    sqlite3_prepare_v2(db, "UPDATE stock SET QTY = QTY - 1000 WHERE CODE = ?", -1, &take, nullptr);
    std::minstd_rand random(std::random_device{}());
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        // IMMEDIATE takes the write lock now. A plain BEGIN would put the wait off to the UPDATE,
        // outside the timed stretch.
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        if (rc != SQLITE_OK) {
            std::printf("-1\n");
            continue;
        }
        sqlite3_bind_int(take, 1, int(random() % kProducts + 1));
        sqlite3_step(take);
        // A stepped statement must be reset before it can be bound again in the next pass.
        sqlite3_reset(take);
        std::this_thread::sleep_for(std::chrono::microseconds(1000));
        std::printf("%lld\n", static_cast<long long>(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK
                                                          ? waited
                                                          : -1));
        // After a successful COMMIT there is nothing to roll back and the error is ignored. After
        // a failed one this ends the open transaction, which would otherwise make the next BEGIN
        // fail.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(take);
    sqlite3_close(db);
    return 0;
}

// Times are in milliseconds and stay 0 when no transaction succeeded; failed counts the -1 lines,
// done the others.
struct Figures {
    double p50 = 0, p99 = 0, max = 0;
    int failed = 0;
    int done = 0;
};

// Starts all the writers before waiting for the first, so that they compete for the lock.
Figures run(const QString& folder, const QString& side, int writers, int count)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < writers; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWriterVariable), side);
        p->setProcessEnvironment(environment);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({folder, QString::number(count)});
        p->start();
        processes.push_back(std::move(p));
    }
    std::vector<long long> waits;
    Figures f;
    for (auto& p : processes) {
        p->waitForFinished(-1);
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            // Splitting leaves an empty piece after the last newline, which would otherwise count
            // as a wait of 0.
            if (line.isEmpty())
                continue;
            const long long w = line.toLongLong();
            if (w < 0)
                ++f.failed;
            else
                waits.push_back(w);
        }
    }
    std::sort(waits.begin(), waits.end());
    f.done = int(waits.size());
    if (!waits.empty()) {
        // Picks from the sorted waits by position and turns microseconds into milliseconds. With
        // 800 waits, 0.50 takes index 400 and 0.99 index 792; the cap keeps the index inside the
        // list.
        auto at = [&](double q) { return double(waits[std::min(waits.size() - 1, std::size_t(q * double(waits.size())))]) / 1000.0; };
        f.p50 = at(0.50);
        f.p99 = at(0.99);
        f.max = double(waits.back()) / 1000.0;
    }
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Must come before the benchmark itself, or each writer would start writers of its own.
    if (qEnvironmentVariableIsSet(kWriterVariable) && args.size() >= 2) {
        const QString side = qEnvironmentVariable(kWriterVariable);
        return side == u"layer" ? layerWriter(args[0], args[1].toInt())
                                              : plainWriter(args[0], args[1].toInt());
    }
    const int count = qEnvironmentVariableIsSet("ZV_BENCH_TRANSACTIONS")
                          ? qEnvironmentVariableIntValue("ZV_BENCH_TRANSACTIONS")
                          : 200;
    QTemporaryDir dir;
    {
        // The scope ends the parent's own context before the first writer starts.
        Dictionary dictionary(files());
        DataEnvironment env(dictionary, [&](const FileDef&) { return dir.filePath(QStringLiteral("stock.tps")); });
        DataContext context(env);
        FileAccess& stock = *context.file(u"STOCK");
        if (stock.open(Report::Quiet) != Status::Ok)
            return 1;
        for (int code = 1; code <= kProducts; ++code) {
            stock.record().setInteger(u"CODE", code);
            // Ample stock: at 200 transactions the two sides take at most 11200 units in all,
            // about 560 per product.
            stock.record().setDecimal(u"QTY", platform::Decimal(1000000));
            if (stock.add() != Status::Ok)
                return 1;
        }
    }
    std::printf("lock wait in ms, %d transactions per writer (lock held ~1 ms each)\n", count);
    std::printf("%8s %6s | %8s %8s %8s %6s | %8s %8s %8s %6s | %6s %6s\n", "writers", "", "layer50", "layer99",
                "layerMax", "failed", "floor50", "floor99", "floorMax", "failed", "r99", "rMax");
    for (int writers : {4, 8, 16}) {
        const Figures layer = run(dir.path(), QStringLiteral("layer"), writers, count);
        const Figures floor = run(dir.path(), QStringLiteral("plain"), writers, count);
        // A ratio prints as 0.00 when the floor's figure is 0, which avoids a division by zero.
        std::printf("%8d %6s | %8.2f %8.2f %8.2f %6d | %8.2f %8.2f %8.2f %6d | %6.2f %6.2f\n", writers, "",
                    layer.p50, layer.p99, layer.max, layer.failed, floor.p50, floor.p99, floor.max, floor.failed,
                    floor.p99 > 0 ? layer.p99 / floor.p99 : 0.0, floor.max > 0 ? layer.max / floor.max : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
