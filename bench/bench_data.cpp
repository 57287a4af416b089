// The data-file layer against the same work in plain SQL through the sqlite3
// shell: adding a million document lines in batches, fetching by key, stepping
// through a key, and autonumbered inserts. Compare items_per_second of a
// Layer benchmark with its Sql twin for the layer's overhead.
//
// The plain-SQL tables have the same columns and indexes, with the shell's
// NOCASE collation where the layer uses the Slovenian ones. Shell times have the
// shell's start (opening the database) taken off.

#include <benchmark/benchmark.h>

#include <map>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"

using namespace platform::data;

namespace {

constexpr int kLinesPerDocument = 10;
constexpr int kBatch = 1000;
constexpr int kMillion = 1000000;
const char* const kShell = "/usr/bin/sqlite3";
constexpr int kCacheKiB = platform::data::kPageCacheKiB;

FieldDef fld(std::string_view name, FieldType type, int size = 0, int places = 0)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.places = places;
    return f;
}

// A document-line layout of 30 fields with three keys; `numbered` numbers the line
// within its document.
FileDef lineLayout(std::string_view label, bool numbered)
{
    FileDef d;
    d.label = label;
    d.prefix = label;
    d.defaultName = "LINES.TPS";
    d.version = 1;
    d.fields = {fld("KIND", FieldType::Text, 1),      fld("MARK", FieldType::Text, 1),
                fld("TX", FieldType::U16),            fld("NO", FieldType::I32),
                fld("UNIT", FieldType::U16),          fld("LINENO", FieldType::U16),
                fld("EAN", FieldType::Text, 13),      fld("NAME", FieldType::Text, 60),
                fld("QTY", FieldType::Dec, 9, 3),     fld("UOM", FieldType::Text, 20),
                fld("BUYPRICE", FieldType::Dec, 13, 6), fld("COSTS", FieldType::Dec, 11, 2),
                fld("PRICE", FieldType::Dec, 13, 6),  fld("PRICEVAT", FieldType::Dec, 13, 6),
                fld("VATCODE", FieldType::U16),       fld("VATRATE", FieldType::Dec, 9, 2),
                fld("RCRATE", FieldType::Dec, 7, 2),  fld("RCAMOUNT", FieldType::Dec, 13, 4),
                fld("DISCOUNT", FieldType::Dec, 9, 2), fld("STATE", FieldType::U16),
                fld("BOOKED", FieldType::Dec, 9, 2),  fld("CLOSED", FieldType::U16),
                fld("DATE", FieldType::I32),          fld("SIGN", FieldType::Text, 1),
                fld("MOVED", FieldType::I16),         fld("GOODS", FieldType::Text, 1),
                fld("FOREIGNPRICE", FieldType::Dec, 13, 4), fld("OWNUSE", FieldType::U16),
                fld("WORKNO", FieldType::I32),        fld("WORKYEAR", FieldType::Text, 4)};
    KeyDef primary;
    primary.name = "L:PRIMARYKEY";
    primary.description = " PO DOKUMENTU";
    primary.unique = primary.primary = true;
    primary.parts = {{"KIND"}, {"UNIT"}, {"MARK"}, {"TX"}, {"NO"}, {"LINENO"}};
    primary.autoNumber = numbered ? 6 : 0;
    KeyDef item;
    item.name = "L:ITEMKEY";
    item.parts = {{"EAN"}, {"UNIT"}, {"KIND"}, {"MARK"}, {"TX"}, {"NO"}};
    KeyDef date;
    date.name = "L:DATEKEY";
    date.parts = {{"UNIT"}, {"EAN"}, {"DATE", true}, {"TX"}};
    d.keys = {primary, item, date};
    return d;
}

// LINES and NLINES are two views of one table; NLINES numbers the lines.
const Dictionary& dictionary()
{
    static const std::vector<FileDef> files{lineLayout("LINES", false), lineLayout("NLINES", true)};
    static const Dictionary d(files);
    return d;
}

QString ean(std::int64_t i) { return QStringLiteral("%1").arg(3830000000000LL + i * 7919 % 50000, 13, 10, QLatin1Char('0')); }

void fillLine(Record& r, std::int64_t i)
{
    r.setText(u"KIND", QStringLiteral("V"));
    r.setText(u"MARK", QStringLiteral("I"));
    r.setInteger(u"TX", 31);
    r.setInteger(u"NO", i / kLinesPerDocument + 1);
    r.setInteger(u"UNIT", 1);
    r.setInteger(u"LINENO", i % kLinesPerDocument + 1);
    r.setText(u"EAN", ean(i));
    r.setText(u"NAME", QStringLiteral("Izdelek %1").arg(i));
    r.setDecimal(u"QTY", platform::Decimal::fromScaled(i % 5000 + 1000, 3));
    r.setText(u"UOM", QStringLiteral("kos"));
    r.setDecimal(u"BUYPRICE", platform::Decimal::fromScaled(i % 100000 + 123456, 6));
    r.setDecimal(u"PRICE", platform::Decimal::fromScaled(i % 100000 + 234567, 6));
    r.setDecimal(u"PRICEVAT", platform::Decimal::fromScaled(i % 100000 + 286172, 6));
    r.setInteger(u"VATCODE", 1);
    r.setDecimal(u"VATRATE", platform::Decimal(22));
    r.setInteger(u"DATE", 80000 + i % 1000);
    r.setText(u"SIGN", QStringLiteral("-"));
    r.setText(u"GOODS", QStringLiteral("B"));
    r.setText(u"WORKYEAR", QStringLiteral("2026"));
}

// The same rows in SQL (decimals scaled as the layer stores them).
const char* const kSqlColumns =
    "KIND, MARK, TX, NO, UNIT, LINENO, EAN, NAME, QTY, UOM, BUYPRICE, COSTS, PRICE, PRICEVAT, VATCODE, VATRATE, "
    "RCRATE, RCAMOUNT, DISCOUNT, STATE, BOOKED, CLOSED, DATE, SIGN, MOVED, GOODS, FOREIGNPRICE, OWNUSE, WORKNO, "
    "WORKYEAR";
const char* const kSqlValues =
    "'V', 'I', 31, value / 10 + 1, 1, value % 10 + 1, printf('%013d', 3830000000000 + value * 7919 % 50000), "
    "'Izdelek ' || value, value % 5000 + 1000, 'kos', value % 100000 + 123456, 0, value % 100000 + 234567, "
    "value % 100000 + 286172, 1, 2200, 0, 0, 0, 0, 0, 0, 80000 + value % 1000, '-', 0, 'B', 0, 0, 0, '2026'";

QString sqlSchema()
{
    return QStringLiteral(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;\n"
        "CREATE TABLE IF NOT EXISTS lines (zv_row INTEGER PRIMARY KEY, zv_version INTEGER NOT NULL DEFAULT 1, "
        "KIND TEXT NOT NULL COLLATE NOCASE, MARK TEXT NOT NULL COLLATE NOCASE, TX INTEGER NOT NULL, NO INTEGER NOT NULL, UNIT INTEGER NOT NULL, "
        "LINENO INTEGER NOT NULL, EAN TEXT NOT NULL COLLATE NOCASE, NAME TEXT NOT NULL, QTY INTEGER NOT NULL, UOM TEXT NOT NULL, "
        "BUYPRICE INTEGER NOT NULL, COSTS INTEGER NOT NULL, PRICE INTEGER NOT NULL, PRICEVAT INTEGER NOT NULL, "
        "VATCODE INTEGER NOT NULL, VATRATE INTEGER NOT NULL, RCRATE INTEGER NOT NULL, RCAMOUNT INTEGER NOT NULL, "
        "DISCOUNT INTEGER NOT NULL, STATE INTEGER NOT NULL, BOOKED INTEGER NOT NULL, CLOSED INTEGER NOT NULL, "
        "DATE INTEGER NOT NULL, SIGN TEXT NOT NULL, MOVED INTEGER NOT NULL, GOODS TEXT NOT NULL, "
        "FOREIGNPRICE INTEGER NOT NULL, OWNUSE INTEGER NOT NULL, WORKNO INTEGER NOT NULL, WORKYEAR TEXT NOT NULL);\n"
        "CREATE UNIQUE INDEX IF NOT EXISTS lines_primary ON lines (KIND, UNIT, MARK, TX, NO, LINENO);\n"
        "CREATE INDEX IF NOT EXISTS lines_item ON lines (EAN, UNIT, KIND, MARK, TX, NO);\n"
        "CREATE INDEX IF NOT EXISTS lines_date ON lines (UNIT, EAN, DATE DESC, TX);\n");
}

QString sqlAdd(std::int64_t from, std::int64_t count)
{
    QString s;
    for (std::int64_t b = from; b < from + count; b += kBatch)
        // One arg() call: the values hold a '%' of their own.
        s += QStringLiteral("BEGIN; INSERT INTO lines (%1) SELECT %2 FROM generate_series(%3, %4); COMMIT;\n")
                 .arg(QLatin1String(kSqlColumns), QLatin1String(kSqlValues), QString::number(b),
                      QString::number(std::min(b + kBatch, from + count) - 1));
    return s;
}

// Seconds the shell took for a script, without its start. The connection is set
// up as the layer sets up its own.
double runShell(const QString& database, const QString& script)
{
    auto run = [&](QString text) {
        text.prepend(QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA cache_size=-%1;\n").arg(kCacheKiB));
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QString::fromLatin1(kShell), {database});
        p.waitForStarted();
        p.write(text.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            qWarning("sqlite3: %s", p.readAllStandardError().constData());
        return t.nsecsElapsed() / 1e9;
    };
    const double start = run(QStringLiteral("SELECT count(*) FROM sqlite_master;\n"));
    return std::max(1e-9, run(script) - start);
}

QTemporaryDir& benchFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zvbench-XXXXXX"));
    return dir;
}

// A data folder whose tables hold `records` lines, made by the layer (LINES and
// NLINES) and by the shell (sql.db); made once per size.
struct Prepared {
    QString folder;
    QString sqlDatabase;
};

struct Environment {
    DataEnvironment env;
    DataContext context;
    explicit Environment(const QString& folder)
        : env(dictionary(), [folder](const FileDef&) { return QDir(folder).filePath(QStringLiteral("lines.tps")); }),
          context(env)
    {
    }
};

void addThroughLayer(FileAccess& f, std::int64_t from, std::int64_t count)
{
    for (std::int64_t b = from; b < from + count; b += kBatch) {
        DataContext::Transaction tx(f.context());
        for (std::int64_t i = b; i < std::min(b + kBatch, from + count); ++i) {
            f.record().clear();
            fillLine(f.record(), i);
            if (f.insert() != Status::Ok)
                qFatal("insert failed: %s", qPrintable(f.lastError().errorText()));
        }
        tx.commit();
    }
}

const Prepared& prepared(std::int64_t records)
{
    static std::map<std::int64_t, Prepared> made;
    auto it = made.find(records);
    if (it != made.end())
        return it->second;
    const QString folder = benchFolder().filePath(QStringLiteral("size-%1").arg(records));
    QDir().mkpath(folder);
    Environment e(folder);
    FileAccess& f = *e.context.file(u"LINES");
    f.open();
    addThroughLayer(f, 0, records);
    const QString sql = QDir(folder).filePath(QStringLiteral("sql.db"));
    runShell(sql, sqlSchema() + sqlAdd(0, records));
    return made[records] = {folder, sql};
}

void setKey(Record& r, std::int64_t document, std::int64_t line)
{
    r.setText(u"KIND", QStringLiteral("V"));
    r.setInteger(u"UNIT", 1);
    r.setText(u"MARK", QStringLiteral("I"));
    r.setInteger(u"TX", 31);
    r.setInteger(u"NO", document);
    r.setInteger(u"LINENO", line);
}

QString sqlKey(std::int64_t document, std::int64_t line)
{
    return QStringLiteral("KIND = 'V' AND UNIT = 1 AND MARK = 'I' AND TX = 31 AND NO = %1 AND LINENO = %2")
        .arg(document)
        .arg(line);
}

// --- adding -----------------------------------------------------------------------------

void BM_AddLayer(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    int run = 0;
    for (auto _ : state) {
        const QString folder = benchFolder().filePath(QStringLiteral("add-%1-%2").arg(records).arg(++run));
        QDir().mkpath(folder);
        Environment e(folder);
        FileAccess& f = *e.context.file(u"LINES");
        f.open();
        addThroughLayer(f, 0, records);
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_AddLayer)->Arg(kMillion)->Iterations(1)->Unit(benchmark::kSecond);

void BM_AddSql(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    int run = 0;
    for (auto _ : state) {
        const QString db = benchFolder().filePath(QStringLiteral("add-sql-%1-%2.db").arg(records).arg(++run));
        state.SetIterationTime(runShell(db, sqlSchema() + sqlAdd(0, records)));
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_AddSql)->Arg(kMillion)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// --- fetching and stepping ----------------------------------------------------------------

void BM_FetchLayer(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    Environment e(prepared(records).folder);
    FileAccess& f = *e.context.file(u"LINES");
    f.open();
    std::mt19937_64 random(1);
    for (auto _ : state) {
        setKey(f.record(), std::int64_t(random() % (records / kLinesPerDocument)) + 1,
               std::int64_t(random() % kLinesPerDocument) + 1);
        if (f.fetch(u"L:PRIMARYKEY") != Status::Ok)
            state.SkipWithError("not found");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FetchLayer)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMicrosecond);

void BM_FetchSql(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    constexpr int kQueries = 2000;
    std::mt19937_64 random(1);
    for (auto _ : state) {
        QString script;
        for (int q = 0; q < kQueries; ++q)
            script += QStringLiteral("SELECT QTY, length(NAME) FROM lines WHERE %1;\n")
                          .arg(sqlKey(std::int64_t(random() % (records / kLinesPerDocument)) + 1,
                                      std::int64_t(random() % kLinesPerDocument) + 1));
        state.SetIterationTime(runShell(prepared(records).sqlDatabase, script));
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_FetchSql)->Arg(10000)->Arg(100000)->Arg(kMillion)->UseManualTime()->Unit(benchmark::kMillisecond);

// From a random record, 1,000 steps along the primary key (forwards, or backwards).
void stepsLayer(benchmark::State& state, bool backward)
{
    const std::int64_t records = state.range(0);
    Environment e(prepared(records).folder);
    FileAccess& f = *e.context.file(u"LINES");
    f.open();
    std::mt19937_64 random(2);
    for (auto _ : state) {
        setKey(f.record(), std::int64_t(random() % (records / kLinesPerDocument / 2)) + 1 +
                               (backward ? records / kLinesPerDocument / 2 : 0),
               1);
        f.setPosition(u"L:PRIMARYKEY");
        for (int s = 0; s < 1000; ++s)
            if ((backward ? f.previous() : f.next()) != Status::Ok)
                state.SkipWithError("ran off the file");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
void BM_StepsLayer(benchmark::State& state) { stepsLayer(state, false); }
void BM_StepsBackLayer(benchmark::State& state) { stepsLayer(state, true); }
BENCHMARK(BM_StepsLayer)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepsBackLayer)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMicrosecond);

void BM_StepsSql(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    constexpr int kQueries = 100;
    std::mt19937_64 random(2);
    for (auto _ : state) {
        QString script;
        for (int q = 0; q < kQueries; ++q)
            script += QStringLiteral("SELECT count(*), sum(QTY), sum(length(NAME)) FROM (SELECT * FROM lines WHERE "
                                     "KIND = 'V' AND UNIT = 1 AND MARK = 'I' AND TX = 31 AND NO >= %1 ORDER BY KIND, "
                                     "UNIT, MARK, TX, NO, LINENO LIMIT 1000);\n")
                          .arg(std::int64_t(random() % (records / kLinesPerDocument / 2)) + 1);
        state.SetIterationTime(runShell(prepared(records).sqlDatabase, script));
    }
    state.SetItemsProcessed(state.iterations() * kQueries * 1000);
}
BENCHMARK(BM_StepsSql)->Arg(10000)->Arg(100000)->Arg(kMillion)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- autonumbered insert -----------------------------------------------------------------------

// A new line of a random document: prime (numbers and reserves) and insert.
void BM_AutonumberLayer(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    Environment e(prepared(records).folder);
    FileAccess& f = *e.context.file(u"NLINES");
    f.open();
    std::mt19937_64 random(3);
    std::int64_t i = 0;
    for (auto _ : state) {
        f.record().clear();
        fillLine(f.record(), std::int64_t(random() % std::uint64_t(records)));
        f.record().setInteger(u"LINENO", 0);
        if (f.prime(true) != Status::Ok || f.insert() != Status::Ok)
            state.SkipWithError("insert failed");
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutonumberLayer)->Arg(10000)->Arg(kMillion)->Unit(benchmark::kMicrosecond);

void BM_AutonumberSql(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    constexpr int kInserts = 1000;
    std::mt19937_64 random(3);
    for (auto _ : state) {
        QString script;
        for (int q = 0; q < kInserts; ++q) {
            const std::int64_t value = std::int64_t(random() % std::uint64_t(records));
            QString values = QString::fromLatin1(kSqlValues).replace(QLatin1String("value"), QString::number(value));
            values.replace(QStringLiteral("%1 % 10 + 1").arg(value), QStringLiteral("coalesce(max(LINENO), 0) + 1"));
            script += QStringLiteral("BEGIN IMMEDIATE; INSERT INTO lines (%1) SELECT %2 FROM lines WHERE KIND = 'V' "
                                     "AND UNIT = 1 AND MARK = 'I' AND TX = 31 AND NO = %3; COMMIT;\n")
                          .arg(QLatin1String(kSqlColumns), values, QString::number(value / kLinesPerDocument + 1));
        }
        state.SetIterationTime(runShell(prepared(records).sqlDatabase, script));
    }
    state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_AutonumberSql)->Arg(10000)->Arg(kMillion)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::ScriptedMessageService messages;  // no boxes in a benchmark
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
