// How the data files are kept: every SQLite tool reads and checks them (the
// Slovenian order lives in binary sort keys, not in collations of the program's
// own), and databases of older structures are brought up to date.

#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include "datafixture.h"
#include "platform/core/text.h"
#include "platform/data/sqlitestore.h"

namespace test_storage {

using namespace datatest;

// NAMES: a numbered code, a name unique without regard to case, the same name in
// the case-sensitive order, and a group with the names descending within it.
FileDef namesDef()
{
    return {
        .label = "NAMES",
        .prefix = "NAM",
        .defaultName = "NAMES.TPS",
        .version = 1,
        .fields = {u32("CODE"), text("NAME", 30), text("GRP", 4)},
        .keys = {key("NAM:CODEKEY", " PO ŠIFRI", Kind::Unique, {{"CODE"}}, 1),
                 key("NAM:NAMEKEY", " PO NAZIVU", Kind::Unique, {{"NAME"}}),
                 caseSensitive(key("NAM:EXACTKEY", " PO NAZIVU Z VELIKIMI ČRKAMI", Kind::Duplicates, {{"NAME"}})),
                 key("NAM:GRPKEY", " PO SKUPINI", Kind::Duplicates, {{"GRP"}, descending("NAME")})},
    };
}

const std::vector<FileDef>& storageFiles()
{
    static const std::vector<FileDef> files{namesDef()};
    return files;
}

// Names in random order of adding; the orders they must come out in.
const QStringList kNames = {QStringLiteral("Žaga"),  QStringLiteral("cesta"), QStringLiteral("9"),
                            QStringLiteral("ćevap"), QStringLiteral("Đuro"),  QStringLiteral("šola"),
                            QStringLiteral("Čebela"), QStringLiteral("dom"),  QStringLiteral("10"),
                            QStringLiteral("Cvet"),  QStringLiteral("đak"),   QStringLiteral("sonce"),
                            QStringLiteral("zebra"), QStringLiteral("Ćup"),   QStringLiteral("abc"),
                            QStringLiteral("Abc d")};
const QStringList kAscending = {QStringLiteral("10"),    QStringLiteral("9"),     QStringLiteral("abc"),
                                QStringLiteral("Abc d"), QStringLiteral("cesta"), QStringLiteral("Cvet"),
                                QStringLiteral("Čebela"), QStringLiteral("ćevap"), QStringLiteral("Ćup"),
                                QStringLiteral("dom"),   QStringLiteral("đak"),   QStringLiteral("Đuro"),
                                QStringLiteral("sonce"), QStringLiteral("šola"),  QStringLiteral("zebra"),
                                QStringLiteral("Žaga")};

class StorageTest : public testsupport::DataFolderTest {
protected:
    StorageTest() : DataFolderTest(storageFiles()), context_(env_) {}

    FileAccess& names() { return *context_.file(u"NAMES"); }

    void addNames(FileAccess& f, const QStringList& list)
    {
        std::int64_t code = 0;
        for (const QString& n : list) {
            f.record().clear();
            f.record().setInteger(u"CODE", ++code);
            f.record().setText(u"NAME", n);
            f.record().setText(u"GRP", code % 2 ? QStringLiteral("A") : QStringLiteral("b"));
            ASSERT_EQ(f.add(), Status::Ok) << n.toStdString();
        }
    }

    // The names along a key, from its start (or its end, backward).
    QStringList along(FileAccess& f, const char16_t* key, bool backward = false)
    {
        QStringList out;
        EXPECT_EQ(f.setToStart(QStringView(key)), Status::Ok);
        while ((backward ? f.previous() : f.next()) == Status::Ok)
            out << f.record().text(u"NAME");
        return out;
    }

    QString database() const { return folder_.file(QString::fromLatin1(kDatabaseFileName)); }

    DataContext context_;
};

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

TEST_F(StorageTest, KeysKeepTheSlovenianOrderAndCaseRules)
{
    FileAccess& f = names();
    ASSERT_EQ(f.open(), Status::Ok);
    addNames(f, kNames);

    EXPECT_EQ(along(f, u"NAM:NAMEKEY"), kAscending);
    EXPECT_EQ(along(f, u"NAM:NAMEKEY", true), reversed(kAscending));
    EXPECT_EQ(along(f, u"NAM:EXACTKEY"), kAscending);  // no two names differ only in case
    // Descending names within each group.
    QStringList grouped;
    for (const bool first : {true, false})  // group "A" (every other name from the first), then "b"
        for (const QString& n : reversed(kAscending))
            if ((kNames.indexOf(n) % 2 == 0) == first)
                grouped << n;
    EXPECT_EQ(along(f, u"NAM:GRPKEY"), grouped);

    // A fetch, a position and a range without regard to case in the case-free key ...
    f.record().setText(u"NAME", QStringLiteral("ČEBELA"));
    ASSERT_EQ(f.fetch(u"NAM:NAMEKEY"), Status::Ok);
    EXPECT_EQ(f.record().text(u"NAME"), QStringLiteral("Čebela"));
    f.record().setText(u"NAME", QStringLiteral("ĆEV"));
    ASSERT_EQ(f.setPosition(u"NAM:NAMEKEY"), Status::Ok);
    ASSERT_EQ(f.next(), Status::Ok);
    EXPECT_EQ(f.record().text(u"NAME"), QStringLiteral("ćevap"));
    f.record().setText(u"GRP", QStringLiteral("B"));
    ASSERT_EQ(f.setRange(u"NAM:GRPKEY", 1), Status::Ok);
    ASSERT_EQ(f.next(), Status::Ok);
    EXPECT_EQ(f.record().text(u"GRP"), QStringLiteral("b"));
    // ... and with it in the case-sensitive one.
    f.record().setText(u"NAME", QStringLiteral("ČEBELA"));
    EXPECT_EQ(f.fetch(u"NAM:EXACTKEY"), Status::NotFound);
    f.record().setText(u"NAME", QStringLiteral("Čebela"));
    EXPECT_EQ(f.fetch(u"NAM:EXACTKEY"), Status::Ok);

    // The case-free unique key refuses a case variant.
    f.record().clear();
    f.record().setText(u"NAME", QStringLiteral("ČEBELA"));
    EXPECT_EQ(f.insert(Report::Quiet), Status::Refused);
    EXPECT_EQ(f.lastError().code, DuplicateKey);
    f.record().setText(u"NAME", QStringLiteral("čebela"));
    EXPECT_EQ(f.insert(Report::Quiet), Status::Refused);
    f.record().setText(u"NAME", QStringLiteral("cebela"));  // č is not c
    EXPECT_EQ(f.insert(Report::Quiet), Status::Ok) << f.lastError().errorText().toStdString();
    QStringList expected = kAscending;
    expected.insert(expected.indexOf(QStringLiteral("cesta")), QStringLiteral("cebela"));
    EXPECT_EQ(along(f, u"NAM:EXACTKEY"), expected);
}

// Any SQLite tool without the program: count, read in key order, check.
TEST_F(StorageTest, PlainSqliteConnectionAndTheShellCountReadAndCheck)
{
    ZV_SQLITE_STORE_ONLY();
    FileAccess& f = names();
    ASSERT_EQ(f.open(), Status::Ok);
    addNames(f, kNames);
    EXPECT_EQ(f.close(), Status::Ok);

    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM names")),
              QStringList{QStringLiteral("16")});
    EXPECT_EQ(sqlRows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT NAME FROM names ORDER BY zv_sortnc_NAME")), kAscending);
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT NAME FROM names INDEXED BY names__namekey "
                                                      "WHERE zv_sortnc_NAME > x'' ORDER BY zv_sortnc_NAME")),
              kAscending);
    EXPECT_TRUE(
        sqlRows(QStringLiteral("SELECT name FROM sqlite_master WHERE sql LIKE '%COLLATE SLO%'"))
            .isEmpty());

    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "no sqlite3 shell installed";
    QProcess p;
    p.start(shell, {QStringLiteral("-bail"), database(),
                    QStringLiteral("SELECT count(*) FROM names; PRAGMA integrity_check; "
                                   "SELECT NAME FROM names ORDER BY zv_sortnc_NAME DESC LIMIT 2;")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("16"), QStringLiteral("ok"), QStringLiteral("Žaga"),
                           QStringLiteral("zebra")}));
}

// A database of the older structure: text keys indexed with collations of the
// program's own ("SLO", "SLO_NOCASE"), which other tools cannot read.
int oldCollation(void* noCase, int na, const void* a, int nb, const void* b)
{
    const std::string_view ta(static_cast<const char*>(a), std::size_t(na));
    const std::string_view tb(static_cast<const char*>(b), std::size_t(nb));
    return noCase ? platform::compareSlovenianNoCaseUtf8(ta, tb) : platform::compareSlovenianUtf8(ta, tb);
}

void makeOldDatabase(const QString& path, const QStringList& list)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    static int yes = 1;
    sqlite3_create_collation_v2(db, "SLO", SQLITE_UTF8, nullptr, &oldCollation, nullptr);
    sqlite3_create_collation_v2(db, "SLO_NOCASE", SQLITE_UTF8, &yes, &oldCollation, nullptr);
    QString sql = QStringLiteral(
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE zv_structure (name TEXT PRIMARY KEY COLLATE NOCASE, version INTEGER NOT NULL);"
        "INSERT INTO zv_structure VALUES ('names', 1);"
        "CREATE TABLE \"names\" (\"zv_row\" INTEGER PRIMARY KEY AUTOINCREMENT, \"zv_version\" INTEGER NOT NULL "
        "DEFAULT 1, \"CODE\" INTEGER NOT NULL DEFAULT 0, \"NAME\" TEXT NOT NULL DEFAULT '', \"GRP\" TEXT NOT NULL "
        "DEFAULT '');"
        "CREATE UNIQUE INDEX \"names__codekey\" ON \"names\" (\"CODE\");"
        "CREATE UNIQUE INDEX \"names__namekey\" ON \"names\" (\"NAME\" COLLATE SLO_NOCASE);"
        "CREATE INDEX \"names__exactkey\" ON \"names\" (\"NAME\" COLLATE SLO);"
        "CREATE INDEX \"names__grpkey\" ON \"names\" (\"GRP\" COLLATE SLO_NOCASE, \"NAME\" COLLATE SLO_NOCASE DESC);"
        "CREATE INDEX \"names__gone\" ON \"names\" (\"GRP\" COLLATE SLO);");
    int code = 0;
    for (const QString& n : list) {
        ++code;
        sql += QStringLiteral("INSERT INTO names (CODE, NAME, GRP) VALUES (%1, '%2', '%3');")
                   .arg(code)
                   .arg(n, code % 2 ? QStringLiteral("A") : QStringLiteral("b"));
    }
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(StorageTest, AnOlderDatabaseWithOwnCollationsIsBroughtUpToDate)
{
    ZV_SQLITE_STORE_ONLY();
    makeOldDatabase(database(), kNames);
    // Other tools cannot even count it.
    EXPECT_TRUE(sqlRows(QStringLiteral("PRAGMA integrity_check")).join(QString()).contains(
        QStringLiteral("no such collation sequence")));

    FileAccess& f = names();
    ASSERT_EQ(f.open(), Status::Ok) << f.lastError().errorText().toStdString();
    EXPECT_EQ(along(f, u"NAM:NAMEKEY"), kAscending);
    EXPECT_EQ(along(f, u"NAM:EXACTKEY", true), reversed(kAscending));
    f.record().clear();
    f.record().setText(u"NAME", QStringLiteral("ŽAGA"));
    EXPECT_EQ(f.insert(Report::Quiet), Status::Refused);
    EXPECT_EQ(f.lastError().code, DuplicateKey);
    EXPECT_EQ(f.close(), Status::Ok);

    EXPECT_EQ(sqlRows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT count(*) FROM names")),
              QStringList{QStringLiteral("16")});
    EXPECT_TRUE(
        sqlRows(QStringLiteral("SELECT name FROM sqlite_master WHERE sql LIKE '%COLLATE SLO%'"))
            .isEmpty());
    EXPECT_EQ(sqlRows(QStringLiteral("SELECT NAME FROM names ORDER BY zv_sort_NAME")), kAscending);
}

// A table already up to date is used as it is: another station opening it changes
// nothing in the database's structure (and takes no write lock for it).
TEST_F(StorageTest, OpeningAnUpToDateTableChangesNothing)
{
    ZV_SQLITE_STORE_ONLY();
    ASSERT_EQ(names().open(), Status::Ok);
    EXPECT_EQ(names().close(), Status::Ok);
    const QStringList before = sqlRows(QStringLiteral("PRAGMA schema_version"));
    DataContext other(env_);
    ASSERT_EQ(other.file(u"NAMES")->open(), Status::Ok);
    EXPECT_EQ(sqlRows(QStringLiteral("PRAGMA schema_version")), before);
}

// A station's number (the high half of every version it writes) is taken with its
// first write, committed before it: a station that only reads writes nothing, and a
// rolled-back transaction never gives its number back for another station to take. A
// station is a running program: its windows write under its one number.
TEST_F(StorageTest, AStationTakesItsNumberWithItsFirstWriteAndNeverGivesItBack)
{
    ZV_SQLITE_STORE_ONLY();
    const auto stations = [this] {
        const QStringList rows = sqlRows(QStringLiteral("SELECT value FROM zv_sequence WHERE name = 'station'"));
        return rows.size() == 1 ? rows[0].toLongLong() : -1;
    };
    const auto versionOf = [](const FileAccess& f) { return f.saveBuffer().version; };
    const auto firstName = [](DataContext& context) -> FileAccess& {
        FileAccess& f = *context.file(u"NAMES");
        EXPECT_EQ(f.open(), Status::Ok);
        EXPECT_EQ(f.setToStart(u"NAM:CODEKEY"), Status::Ok);
        EXPECT_EQ(f.next(), Status::Ok);
        return f;
    };
    ASSERT_EQ(names().open(), Status::Ok);
    addNames(names(), {QStringLiteral("prvi"), QStringLiteral("drugi")});
    const std::int64_t first = stations();
    ASSERT_GT(first, 0);
    EXPECT_EQ(versionOf(names()) >> 32, first);

    // Another program on the folder.
    DataEnvironment otherProgram(
        dictionary_, [this](const platform::data::FileDef& d) { return resolve(d); }, testsupport::testStoreFactory());
    DataContext reader(otherProgram);
    FileAccess& read = firstName(reader);
    EXPECT_EQ(stations(), first) << "reading took a number";
    {
        DataContext::Transaction transaction(reader);
        ASSERT_TRUE(transaction.ok());
        EXPECT_EQ(stations(), first + 1) << "the number is committed before the transaction's lock";
        read.record().setText(u"NAME", QStringLiteral("spremenjen"));
        ASSERT_EQ(read.update(), Status::Ok);
        EXPECT_EQ(versionOf(read) >> 32, first + 1);
        transaction.rollback();
    }
    EXPECT_EQ(stations(), first + 1);

    // Another window of each program writes under its program's number, each version
    // a new one.
    DataContext window(env_);
    FileAccess& mine = firstName(window);
    const std::int64_t before = versionOf(names());
    mine.record().setText(u"NAME", QStringLiteral("tretji"));
    ASSERT_EQ(mine.update(), Status::Ok);
    EXPECT_EQ(versionOf(mine) >> 32, first);
    EXPECT_GT(versionOf(mine), before);
    DataContext otherWindow(otherProgram);
    FileAccess& theirs = firstName(otherWindow);
    theirs.record().setText(u"NAME", QStringLiteral("drugič"));
    ASSERT_EQ(theirs.update(), Status::Ok);
    EXPECT_EQ(versionOf(theirs) >> 32, first + 1);
    EXPECT_EQ(stations(), first + 1);
}

// --- values of a column whose format changes -----------------------------------------

// CONV: a record number and one value V of the given field, with a key over V.
FileDef convDef(const FieldDef& v, int version)
{
    return {
        .label = "CONV",
        .prefix = "CV",
        .defaultName = "CONV.TPS",
        .version = version,
        .fields = {u32("ID"), v},
        .keys = {key("CV:IDKEY", " PO ID", Kind::Unique, {{"ID"}}),
                 key("CV:VKEY", " PO VREDNOSTI", Kind::Duplicates, {{"V"}, {"ID"}})},
    };
}

// Opens CONV of `def` in `folder`; the values of V along its key, or the error.
struct Opened {
    Status status = Status::Fatal;
    QString error;
    QStringList values;
};

Opened openConv(const QString& folder, const FileDef& def, const std::vector<Value>& add = {})
{
    const std::vector<FileDef> files{def};
    const Dictionary dictionary(files);
    DataEnvironment env(dictionary, [&](const FileDef&) { return QDir(folder).filePath(QStringLiteral("conv.tps")); });
    DataContext context(env);
    platform::ScriptedMessageService messages;
    FileAccess& f = *context.file(u"CONV");
    Opened out;
    out.status = f.open(Report::Quiet);
    out.error = f.lastError().errorText();
    if (out.status != Status::Ok)
        return out;
    std::int64_t id = 0;
    for (const Value& v : add) {
        f.record().clear();
        f.record().setInteger(u"ID", ++id);
        f.record().set(u"V", v);
        EXPECT_EQ(f.add(), Status::Ok);
    }
    EXPECT_EQ(f.setToStart(u"CV:VKEY"), Status::Ok);
    while (f.next(Report::Quiet) == Status::Ok)
        out.values << valueText(f.record().value(u"V"));
    return out;
}

TEST(ColumnFormats, ANewStructureConvertsStoredValuesExactlyOrRefusesToOpen)
{
    using platform::Decimal;
    struct Case {
        const char* name;
        FieldDef before;
        std::vector<Value> stored;
        FieldDef after;
        int version;              // of the new structure (the stored one is 1)
        QStringList read;         // along the key over the value; empty: refused
    } cases[] = {
        {"more places", dec("V", 9, 2), {Decimal::fromScaled(1234, 2), Decimal::fromScaled(-5, 2)},
         dec("V", 11, 4), 2, {QStringLiteral("-0.0500"), QStringLiteral("12.3400")}},
        {"fewer places, exact", dec("V", 11, 4), {Decimal::fromScaled(123000, 4)},
         dec("V", 9, 2), 2, {QStringLiteral("12.30")}},
        {"fewer places, digits lost", dec("V", 11, 4), {Decimal::fromScaled(123456, 4)},
         dec("V", 9, 2), 2, {}},
        {"text to number", text("V", 5), {QStringLiteral("007"), QStringLiteral("10"), QString()},
         u32("V"), 2, {QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("10")}},
        {"text that is no number", text("V", 5), {QStringLiteral("007"), QStringLiteral("abc")},
         u32("V"), 2, {}},
        {"text to decimal", text("V", 8), {QStringLiteral("12.5"), QStringLiteral("9")},
         dec("V", 9, 2), 2, {QStringLiteral("9.00"), QStringLiteral("12.50")}},
        {"number to decimal", u32("V"), {std::int64_t{12}, std::int64_t{3}},
         dec("V", 9, 2), 2, {QStringLiteral("3.00"), QStringLiteral("12.00")}},
        {"decimal to text", dec("V", 9, 2), {Decimal::fromScaled(1234, 2)},
         text("V", 10), 2, {QStringLiteral("12.34")}},
        {"places changed without a new version", dec("V", 9, 2), {Decimal::fromScaled(1234, 2)},
         dec("V", 11, 4), 1, {}},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder folder;
        const Opened made = openConv(folder.path(), convDef(c.before, 1), c.stored);
        ASSERT_EQ(made.status, Status::Ok) << c.name << ": " << made.error.toStdString();

        const Opened opened = openConv(folder.path(), convDef(c.after, c.version));
        if (c.read.isEmpty()) {
            EXPECT_EQ(opened.status, Status::Fatal) << c.name;
            EXPECT_TRUE(opened.error.contains(QStringLiteral("conv")) &&
                        opened.error.contains(QStringLiteral("column V")))
                << c.name << ": " << opened.error.toStdString();
            // Nothing changed: the older structure still reads its values.
            const Opened again = openConv(folder.path(), convDef(c.before, 1));
            EXPECT_EQ(again.status, Status::Ok) << c.name << ": " << again.error.toStdString();
            EXPECT_EQ(again.values.size(), qsizetype(c.stored.size())) << c.name;
        } else {
            ASSERT_EQ(opened.status, Status::Ok) << c.name << ": " << opened.error.toStdString();
            EXPECT_EQ(opened.values, c.read) << c.name;
            EXPECT_EQ(testsupport::sqlRows(testsupport::databaseIn(folder.path()), QStringLiteral("PRAGMA integrity_check")),
                      QStringList{QStringLiteral("ok")}) << c.name;
            // Converted once: opening again reads the same.
            EXPECT_EQ(openConv(folder.path(), convDef(c.after, c.version)).values, c.read) << c.name;
        }
    }
}

// A keyset page read by an index, with further conditions on columns that the index
// holds after its leading part (a list sorted by partner within its warehouse and
// kind): SQLite, without statistics, would find the condition's rows through another
// index and sort them all for every page. The conditions the index holds are tested as
// its rows pass; one on a column it does not hold may still choose its own index.
TEST(KeysetSql, ConditionsOnTheIndexColumnsKeepThePageInTheIndexOrder)
{
    namespace sf = platform::data::storeformat;
    using platform::data::ColumnKind;
    using sf::HeldConditions;
    using platform::data::IndexSpec;
    using sf::KeysetStep;
    using platform::data::SeekRequest;
    using platform::data::TableSpec;
    const TableSpec spec{
        .name = QStringLiteral("docs"),
        .columns = {{QStringLiteral("PARTNER"), ColumnKind::Integer},
                    {QStringLiteral("UNIT"), ColumnKind::Integer},
                    {QStringLiteral("DAY"), ColumnKind::Integer},
                    {QStringLiteral("MARK"), ColumnKind::Integer}},
        .indexes = {IndexSpec{QStringLiteral("docs_partner"), {{0}, {1}, {2, true}}},
                    IndexSpec{QStringLiteral("docs_unit"), {{1}, {2}}}, IndexSpec{QStringLiteral("docs_mark"), {{3}}}}};
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE docs (zv_row INTEGER PRIMARY KEY, PARTNER INTEGER, UNIT INTEGER, "
                           "DAY INTEGER, MARK INTEGER);"
                           "CREATE INDEX docs_partner ON docs (PARTNER, UNIT, DAY DESC);"
                           "CREATE INDEX docs_unit ON docs (UNIT, DAY);"
                           "CREATE INDEX docs_mark ON docs (MARK);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto plan = [db](const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out += reinterpret_cast<const char*>(sqlite3_column_text(s, 3)) + std::string("\n");
        sqlite3_finalize(s);
        return out;
    };
    SeekRequest r;
    r.index = 0;
    r.from = platform::data::SeekFrom::AfterRow;
    r.values = {std::int64_t{7}, std::int64_t{1}, std::int64_t{100}};
    r.where = {{1, std::int64_t{1}}};
    const KeysetStep afterPartner{.equal = 0, .compared = 1};
    const auto sql = [&](const SeekRequest& request) {
        return sf::keysetSql(
            spec, "docs", "*", request, afterPartner, [](int) { return std::string("?"); },
            HeldConditions::TestedInIndex);
    };
    const std::string held = plan(sql(r));
    EXPECT_NE(held.find("USING INDEX docs_partner"), std::string::npos) << held;
    EXPECT_EQ(held.find("TEMP B-TREE"), std::string::npos) << held;

    r.where = {{1, std::int64_t{1}}, {3, std::int64_t{5}}};
    const std::string withMark = sql(r);
    EXPECT_NE(withMark.find("+\"UNIT\" = ?"), std::string::npos) << withMark;
    EXPECT_NE(withMark.find(" \"MARK\" = ?"), std::string::npos) << withMark;
    EXPECT_EQ(sf::keysetSql(spec, "docs", "*", r, afterPartner, [](int) { return std::string("?"); }).find('+'),
              std::string::npos);
    sqlite3_close(db);
}

}  // namespace test_storage
