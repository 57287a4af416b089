// The data-file layer against its floor: the same work done with the SQLite C
// API and prepared statements on the same table (same columns, same indexes,
// same order, every row returned with all its values), measured side by side in
// one run: adding document lines in batches, fetching by key, stepping through a
// key, and autonumbered inserts.
//
// Each benchmark runs the layer and the floor in turns of a few hundred
// operations; its time is the layer's, and the counter "ratio" is the layer's time
// over the floor's (1.0: no overhead). Only the ratios compare between runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "platform/core/text.h"
#include "platform/data/context.h"
#include "platform/data/fileaccess.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"

#include "benchsupport.h"

#include <sqlite3.h>

using namespace platform::data;

namespace {

constexpr int kLinesPerDocument = 10;
constexpr int kBatch = 1000;
constexpr int kMillion = 1000000;
constexpr int kTurn = 200;  // operations per turn of the layer or the floor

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

// --- the floor ----------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// The columns of the lines table in the layer's order; decimals are stored scaled.
struct FloorColumn {
    std::string name;
    bool text = false;
};

const std::vector<FloorColumn>& floorColumns()
{
    static const std::vector<FloorColumn> columns = [] {
        std::vector<FloorColumn> out;
        for (const FieldDef& f : lineLayout("LINES", false).fields)
            out.push_back({std::string(f.name), f.type == FieldType::Text});
        return out;
    }();
    return columns;
}

using FloorValue = std::variant<std::int64_t, std::string>;

// The values fillLine gives line i, in column order as they are stored.
void floorLine(std::int64_t i, std::vector<FloorValue>& v)
{
    v.assign(floorColumns().size(), std::int64_t{0});
    auto set = [&](std::string_view name, FloorValue value) {
        for (std::size_t c = 0; c < floorColumns().size(); ++c)
            if (floorColumns()[c].name == name)
                v[c] = std::move(value);
    };
    set("KIND", std::string("V"));
    set("MARK", std::string("I"));
    set("TX", std::int64_t{31});
    set("NO", i / kLinesPerDocument + 1);
    set("UNIT", std::int64_t{1});
    set("LINENO", i % kLinesPerDocument + 1);
    set("EAN", ean(i).toStdString());
    set("NAME", "Izdelek " + std::to_string(i));
    set("QTY", i % 5000 + 1000);
    set("UOM", std::string("kos"));
    set("BUYPRICE", i % 100000 + 123456);
    set("PRICE", i % 100000 + 234567);
    set("PRICEVAT", i % 100000 + 286172);
    set("VATCODE", std::int64_t{1});
    set("VATRATE", std::int64_t{2200});
    set("DATE", 80000 + i % 1000);
    set("SIGN", std::string("-"));
    set("GOODS", std::string("B"));
    set("WORKYEAR", std::string("2026"));
}

// The same work through the SQLite C API: a connection of its own to the layer's
// database, set up as the layer sets up its own, and prepared statements kept for
// the whole run.
class Floor {
public:
    explicit Floor(const QString& folder)
    {
        const QByteArray path = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)).toUtf8();
        if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            qFatal("floor: cannot open %s", path.constData());
        sqlite3_busy_timeout(db_, kBusyWaitMs);
        exec("PRAGMA journal_mode=WAL");
        exec((std::string("PRAGMA synchronous=") + kSynchronous).c_str());
        exec(("PRAGMA cache_size=-" + std::to_string(kPageCacheKiB)).c_str());

        std::string all = "zv_row, zv_version", names, marks;
        for (const FloorColumn& c : floorColumns()) {
            all += ", " + c.name;
            names += (names.empty() ? "" : ", ") + c.name;
            marks += marks.empty() ? "?" : ", ?";
        }
        const std::string key = keyed("KIND") + " = ? AND UNIT = ? AND " + keyed("MARK") + " = ? AND TX = ?";
        const std::string order = keyed("KIND") + ", UNIT, " + keyed("MARK") + ", TX, NO, LINENO, zv_row";
        const std::string back = keyed("KIND") + " DESC, UNIT DESC, " + keyed("MARK") +
                                 " DESC, TX DESC, NO DESC, LINENO DESC, zv_row DESC";
        fetch_ = prepare("SELECT " + all + " FROM lines WHERE " + key + " AND NO = ? AND LINENO = ? ORDER BY " +
                         order + " LIMIT 1");
        forward_ = prepare("SELECT " + all + " FROM lines WHERE " + key + " AND (NO, LINENO) >= (?, ?) ORDER BY " +
                           order + " LIMIT ?");
        backward_ = prepare("SELECT " + all + " FROM lines WHERE " + key + " AND (NO, LINENO) <= (?, ?) ORDER BY " +
                            back + " LIMIT ?");
        for (std::size_t c = 0; c < floorColumns().size(); ++c)
            if (isKeyText(floorColumns()[c].name)) {
                keyTexts_.push_back(c);
                names += ", " + keyed(floorColumns()[c].name);
                marks += ", ?";
            }
        insert_ = prepare("INSERT INTO lines (" + names + ") VALUES (" + marks + ")");
        highest_ = prepare("SELECT LINENO FROM lines WHERE " + key + " AND NO = ? ORDER BY LINENO DESC LIMIT 1");
        begin_ = prepare("BEGIN IMMEDIATE");
        commit_ = prepare("COMMIT");
    }
    ~Floor()
    {
        for (sqlite3_stmt* s : {fetch_, forward_, backward_, insert_, highest_, begin_, commit_})
            sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // The line of a document by the primary key, every value read.
    bool fetch(std::int64_t document, std::int64_t line)
    {
        const int at = bindDocumentKey(fetch_);
        sqlite3_bind_int64(fetch_, at, document);
        sqlite3_bind_int64(fetch_, at + 1, line);
        const bool found = sqlite3_step(fetch_) == SQLITE_ROW;
        if (found)
            take(fetch_);
        sqlite3_reset(fetch_);
        return found;
    }

    // `count` lines along the primary key from (document, line), every row read.
    int steps(std::int64_t document, std::int64_t line, int count, bool backward)
    {
        sqlite3_stmt* s = backward ? backward_ : forward_;
        const int at = bindDocumentKey(s);
        sqlite3_bind_int64(s, at, document);
        sqlite3_bind_int64(s, at + 1, line);
        sqlite3_bind_int(s, at + 2, count);
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            take(s);
            ++rows;
        }
        sqlite3_reset(s);
        return rows;
    }

    // Lines from..from+count in transactions of kBatch.
    void add(std::int64_t from, std::int64_t count)
    {
        for (std::int64_t b = from; b < from + count; b += kBatch) {
            run(begin_);
            for (std::int64_t i = b; i < std::min(b + kBatch, from + count); ++i) {
                floorLine(i, values_);
                insert(values_);
            }
            run(commit_);
        }
    }

    // Line i again as a new line of its document, numbered one past the document's
    // highest, in a transaction of its own.
    void addNumbered(std::int64_t i)
    {
        floorLine(i, values_);
        run(begin_);
        const int at = bindDocumentKey(highest_);
        sqlite3_bind_int64(highest_, at, i / kLinesPerDocument + 1);
        const std::int64_t highest = sqlite3_step(highest_) == SQLITE_ROW ? sqlite3_column_int64(highest_, 0) : 0;
        sqlite3_reset(highest_);
        for (std::size_t c = 0; c < floorColumns().size(); ++c)
            if (floorColumns()[c].name == "LINENO")
                values_[c] = highest + 1;
        insert(values_);
        run(commit_);
    }

private:
    // A text component of a case-insensitive key is indexed by its sort key in a
    // column of its own, as the layer keeps it.
    static std::string keyed(const std::string& column) { return "zv_sortnc_" + column; }
    static bool isKeyText(const std::string& column) { return column == "KIND" || column == "MARK" || column == "EAN"; }
    static void bindKeyText(sqlite3_stmt* s, int at, const std::string& text)
    {
        const QByteArray key = platform::sortKeySlovenianNoCase(QString::fromStdString(text));
        sqlite3_bind_blob(s, at, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    }
    // KIND, UNIT, MARK, TX of the benchmark's documents; the next parameter's number.
    static int bindDocumentKey(sqlite3_stmt* s)
    {
        bindKeyText(s, 1, "V");
        sqlite3_bind_int64(s, 2, 1);
        bindKeyText(s, 3, "I");
        sqlite3_bind_int64(s, 4, 31);
        return 5;
    }

    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sql, sqlite3_errmsg(db_));
    }
    sqlite3_stmt* prepare(const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sql.c_str(), sqlite3_errmsg(db_));
        return s;
    }
    void run(sqlite3_stmt* s)
    {
        if (sqlite3_step(s) != SQLITE_DONE)
            qFatal("floor: %s", sqlite3_errmsg(db_));
        sqlite3_reset(s);
    }
    void insert(const std::vector<FloorValue>& values)
    {
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (const auto* text = std::get_if<std::string>(&values[c]))
                sqlite3_bind_text(insert_, int(c) + 1, text->data(), int(text->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(insert_, int(c) + 1, std::get<std::int64_t>(values[c]));
        }
        int at = int(values.size()) + 1;
        for (const std::size_t c : keyTexts_)
            bindKeyText(insert_, at++, std::get<std::string>(values[c]));
        run(insert_);
    }
    // The row id, the version and every value of the statement's current row.
    void take(sqlite3_stmt* s)
    {
        row_.assign(floorColumns().size() + 2, std::int64_t{0});
        row_[0] = sqlite3_column_int64(s, 0);
        row_[1] = sqlite3_column_int64(s, 1);
        for (std::size_t c = 0; c < floorColumns().size(); ++c) {
            const int at = int(c) + 2;
            if (floorColumns()[c].text)
                row_[c + 2] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, at)),
                                          std::size_t(sqlite3_column_bytes(s, at)));
            else
                row_[c + 2] = std::int64_t{sqlite3_column_int64(s, at)};
        }
        benchmark::DoNotOptimize(row_);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt *fetch_ = nullptr, *forward_ = nullptr, *backward_ = nullptr, *insert_ = nullptr,
                 *highest_ = nullptr, *begin_ = nullptr, *commit_ = nullptr;
    std::vector<std::size_t> keyTexts_;  // columns whose sort keys an insert fills
    std::vector<FloorValue> values_;
    std::vector<FloorValue> row_;
};

// --- side by side ---------------------------------------------------------------------------

QTemporaryDir& benchFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zvbench-XXXXXX"));
    return dir;
}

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

// A data folder whose lines table holds `records` lines, made once per size.
const QString& prepared(std::int64_t records)
{
    static std::map<std::int64_t, QString> made;
    auto it = made.find(records);
    if (it != made.end())
        return it->second;
    const QString folder = benchFolder().filePath(QStringLiteral("size-%1").arg(records));
    QDir().mkpath(folder);
    Environment e(folder);
    FileAccess& f = *e.context.file(u"LINES");
    bench::require(f.open(), "opening LINES");
    addThroughLayer(f, 0, records);
    return made[records] = folder;
}

// A new folder with the lines table made by the layer and empty.
QString emptyFolder(const QString& name)
{
    const QString folder = benchFolder().filePath(name);
    QDir().mkpath(folder);
    Environment e(folder);
    bench::require(e.context.file(u"LINES")->open(), "opening LINES");
    return folder;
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

// Turns of the layer's work and the floor's over the same inputs; the benchmark's
// time is the layer's, "floor_us" the floor's per item, "ratio" layer over floor.
// `turn(layer)` does one turn of `items` items, `inputs` draws the turn's inputs first.
template <class Inputs, class Turn>
void sideBySide(benchmark::State& state, std::int64_t items, Inputs&& inputs, Turn&& turn)
{
    double layerSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        inputs();
        const auto t0 = Clock::now();
        turn(true);
        const auto t1 = Clock::now();
        turn(false);
        const auto t2 = Clock::now();
        const double layer = std::chrono::duration<double>(t1 - t0).count();
        layerSeconds += layer;
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(layer);
    }
    const double done = double(state.iterations() * items);
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["floor_us"] = floorSeconds / done * 1e6;
    state.counters["ratio"] = layerSeconds / floorSeconds;
}

// --- adding -----------------------------------------------------------------------------

void BM_Add(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    int run = 0;
    std::unique_ptr<Environment> layer;
    std::unique_ptr<Floor> floor;
    sideBySide(
        state, records,
        [&] {
            ++run;
            floor.reset();
            layer.reset();
            floor = std::make_unique<Floor>(emptyFolder(QStringLiteral("add-floor-%1-%2").arg(records).arg(run)));
            const QString folder = benchFolder().filePath(QStringLiteral("add-%1-%2").arg(records).arg(run));
            QDir().mkpath(folder);
            layer = std::make_unique<Environment>(folder);
            bench::require(layer->context.file(u"LINES")->open(), "opening LINES");
        },
        [&](bool throughLayer) {
            if (throughLayer)
                addThroughLayer(*layer->context.file(u"LINES"), 0, records);
            else
                floor->add(0, records);
        });
}
BENCHMARK(BM_Add)->Arg(100000)->Arg(kMillion)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// --- fetching and stepping ----------------------------------------------------------------

void BM_Fetch(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    Environment e(prepared(records));
    Floor floor(prepared(records));
    FileAccess& f = *e.context.file(u"LINES");
    bench::require(f.open(), "opening LINES");
    std::mt19937_64 random(1);
    std::vector<std::pair<std::int64_t, std::int64_t>> keys(kTurn);
    sideBySide(
        state, kTurn,
        [&] {
            for (auto& [document, line] : keys) {
                document = std::int64_t(random() % std::uint64_t(records / kLinesPerDocument)) + 1;
                line = std::int64_t(random() % kLinesPerDocument) + 1;
            }
        },
        [&](bool throughLayer) {
            for (const auto& [document, line] : keys) {
                if (throughLayer) {
                    setKey(f.record(), document, line);
                    if (f.fetch(u"L:PRIMARYKEY") != Status::Ok)
                        state.SkipWithError("not found");
                } else if (!floor.fetch(document, line)) {
                    state.SkipWithError("floor: not found");
                }
            }
        });
}
BENCHMARK(BM_Fetch)->Arg(10000)->Arg(100000)->Arg(kMillion)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From a random record, 1,000 steps along the primary key (forwards, or backwards).
void steps(benchmark::State& state, bool backward)
{
    constexpr int kSteps = 1000;
    const std::int64_t records = state.range(0);
    Environment e(prepared(records));
    Floor floor(prepared(records));
    FileAccess& f = *e.context.file(u"LINES");
    bench::require(f.open(), "opening LINES");
    std::mt19937_64 random(2);
    std::int64_t document = 0;
    sideBySide(
        state, kSteps,
        [&] {
            const std::int64_t half = records / kLinesPerDocument / 2;
            document = std::int64_t(random() % std::uint64_t(half)) + 1 + (backward ? half : 0);
        },
        [&](bool throughLayer) {
            if (throughLayer) {
                setKey(f.record(), document, 1);
                if (f.setPosition(u"L:PRIMARYKEY") != Status::Ok)
                    state.SkipWithError("positioning failed");
                for (int s = 0; s < kSteps; ++s)
                    if ((backward ? f.previous() : f.next()) != Status::Ok)
                        state.SkipWithError("ran off the file");
            } else if (floor.steps(document, 1, kSteps, backward) != kSteps) {
                state.SkipWithError("floor: ran off the file");
            }
        });
}
void BM_Steps(benchmark::State& state) { steps(state, false); }
void BM_StepsBack(benchmark::State& state) { steps(state, true); }
BENCHMARK(BM_Steps)->Arg(10000)->Arg(100000)->Arg(kMillion)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepsBack)->Arg(10000)->Arg(100000)->Arg(kMillion)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- autonumbered insert -----------------------------------------------------------------------

// A new line of a random document: through the layer prime (numbers and reserves)
// and insert; on the floor the highest line number and an insert in one transaction.
void BM_Autonumber(benchmark::State& state)
{
    const std::int64_t records = state.range(0);
    Environment e(prepared(records));
    Floor floor(prepared(records));
    FileAccess& f = *e.context.file(u"NLINES");
    bench::require(f.open(), "opening NLINES");
    std::mt19937_64 random(3);
    std::vector<std::int64_t> lines(kTurn);
    sideBySide(
        state, kTurn,
        [&] {
            for (std::int64_t& i : lines)
                i = std::int64_t(random() % std::uint64_t(records));
        },
        [&](bool throughLayer) {
            for (const std::int64_t i : lines) {
                if (!throughLayer) {
                    floor.addNumbered(i);
                    continue;
                }
                f.record().clear();
                fillLine(f.record(), i);
                f.record().setInteger(u"LINENO", 0);
                if (f.prime(Priming::KeepBuffer) != Status::Ok || f.insert() != Status::Ok)
                    state.SkipWithError("insert failed");
            }
        });
}
BENCHMARK(BM_Autonumber)->Arg(10000)->Arg(kMillion)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
