// The SQLite store and the databases of several folders: one write transaction writes
// into one database only, new databases are readable by their owner only, a look at a
// folder's database tells what stands there without creating or changing it, and the
// folder of a write-ahead log is synced once after the log was made, not at every
// connection's first commit.

#include "platform/data/sqlitestore.h"
#include "platform/data/context.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <map>

#include <gtest/gtest.h>

namespace test_store_databases {

using namespace platform::data;

TableSpec table(const QString& name)
{
    TableSpec spec;
    spec.name = name;
    spec.version = 1;
    spec.columns = {{QStringLiteral("CODE"), ColumnKind::Integer, -1, std::int64_t{0}},
                    {QStringLiteral("NAME"), ColumnKind::Text, -1, QString()}};
    return spec;
}

std::vector<StoredValue> row(std::int64_t code)
{
    return {code, QStringLiteral("x")};
}

struct TwoFolders : ::testing::Test {
    testsupport::TempFolder a;
    testsupport::TempFolder b;
    std::unique_ptr<StoreConnection> store = openSqliteConnection();
    int inA = -1;
    int inB = -1;

    void SetUp() override
    {
        ASSERT_TRUE(store);
        auto ta = store->openTable(a.path(), table(QStringLiteral("firm")));
        auto tb = store->openTable(b.path(), table(QStringLiteral("stock")));
        ASSERT_TRUE(ta && tb);
        inA = ta->handle;
        inB = tb->handle;
    }
};

TEST_F(TwoFolders, AWriteTransactionIntoASecondDatabaseIsRefused)
{
    ASSERT_TRUE(store->begin());
    ASSERT_TRUE(store->insert(inA, row(1), nullptr));
    ASSERT_TRUE(store->insert(inA, row(2), nullptr));  // the same database again
    std::optional<std::int64_t> second;
    EXPECT_DEBUG_DEATH(second = store->insert(inB, row(1), nullptr), "two databases");
#ifdef NDEBUG
    EXPECT_FALSE(second);
    EXPECT_EQ(store->lastError().code, StoreFailure);
    EXPECT_TRUE(store->lastError().text.contains(QStringLiteral("one database only")))
        << store->lastError().text.toStdString();
    EXPECT_FALSE(store->setMark(b.path(), QStringLiteral("m"), QStringLiteral("1")));  // a mark is a write too
#endif
    store->rollback();
    EXPECT_EQ(store->count(inA), 0);
    EXPECT_EQ(store->count(inB), 0);

    // One transaction for each database: both written.
    for (int handle : {inB, inA}) {
        ASSERT_TRUE(store->begin());
        ASSERT_TRUE(store->insert(handle, row(7), nullptr));
        ASSERT_TRUE(store->commit());
    }
    EXPECT_EQ(store->count(inA), 1);
    EXPECT_EQ(store->count(inB), 1);
    // Reading the other database inside a transaction is fine.
    ASSERT_TRUE(store->begin());
    ASSERT_TRUE(store->insert(inA, row(8), nullptr));
    EXPECT_EQ(store->count(inB), 1);
    ASSERT_TRUE(store->setMark(a.path(), QStringLiteral("m"), QStringLiteral("1")));
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(store->mark(a.path(), QStringLiteral("m")), QStringLiteral("1"));
    EXPECT_EQ(store->mark(b.path(), QStringLiteral("m")), std::nullopt);
}

TEST_F(TwoFolders, NewDatabasesAreReadableByTheirOwnerOnly)
{
    for (const QString& folder : {a.path(), b.path()}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/zadaver.sqlite")).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Its write-ahead log takes the database's permissions.
    ASSERT_TRUE(store->insert(inA, row(1), nullptr));
    struct stat wal {};
    ASSERT_EQ(::stat(QFile::encodeName(a.path() + QStringLiteral("/zadaver.sqlite-wal")).constData(), &wal), 0);
    EXPECT_EQ(wal.st_mode & 0777, 0600u);
}

// A connection that ends is given to the next caller of the pooled factory only with
// nothing of its user's left in it and with every database it attached still the file
// in its folder. Every connection of one factory (one program) writes under the one
// station number it took in a database (the upper half of a row's version), given or
// new; another program takes another number.
TEST_F(TwoFolders, PooledConnectionsAreGivenAgainOnlyWhenNothingOfTheirLastUseIsLeft)
{
    const auto connections = pooledSqliteConnections();
    const auto station = [&](StoreConnection& c) {
        const auto opened = c.openTable(a.path(), table(QStringLiteral("firm")));
        std::int64_t version = 0;
        EXPECT_TRUE(opened && c.insert(opened->handle, row(1), &version));
        EXPECT_TRUE(c.openTable(a.path(), table(QStringLiteral("marker"))));  // opened second
        return version >> 32;
    };
    // A connection given again has its tables open: the marker is not its first.
    const auto givenAgain = [&](StoreConnection& c) {
        const auto marker = c.openTable(a.path(), table(QStringLiteral("marker")));
        return marker && marker->handle != 0;
    };
    auto first = connections(nullptr);
    ASSERT_TRUE(first);
    const std::int64_t mine = station(*first);
    first.reset();
    auto again = connections(nullptr);
    EXPECT_TRUE(givenAgain(*again));
    EXPECT_EQ(station(*again), mine);

    ASSERT_TRUE(again->begin());  // ends inside a transaction
    again.reset();
    auto afterTransaction = connections(nullptr);
    EXPECT_FALSE(givenAgain(*afterTransaction));
    EXPECT_EQ(station(*afterTransaction), mine);  // a new connection of the same program
    auto otherProgram = pooledSqliteConnections()(nullptr);
    EXPECT_NE(station(*otherProgram), mine);

    QTemporaryDir work(QDir::tempPath() + u'/' + QLatin1String(kPrivateWorkFolderPrefix) + QStringLiteral("XXXXXX"));
    ASSERT_TRUE(afterTransaction->openTable(work.path(), table(QStringLiteral("work"))));
    afterTransaction.reset();  // a private work database attached
    auto afterWork = connections(nullptr);
    EXPECT_FALSE(givenAgain(*afterWork));
    EXPECT_EQ(station(*afterWork), mine);

    // Folder b's database removed and made again with other rows while the connection
    // that had it attached waited: the next connection reads the new file.
    const auto inB = afterWork->openTable(b.path(), table(QStringLiteral("stock")));
    ASSERT_TRUE(inB && afterWork->insert(inB->handle, row(1), nullptr));
    afterWork.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(testsupport::databaseIn(b.path()) + QString::fromLatin1(suffix));
    {
        auto maker = openSqliteConnection();
        const auto made = maker->openTable(b.path(), table(QStringLiteral("stock")));
        ASSERT_TRUE(made);
        for (std::int64_t code : {7, 8})
            ASSERT_TRUE(maker->insert(made->handle, row(code), nullptr));
    }
    auto afterReplace = connections(nullptr);
    const auto stock = afterReplace->openTable(b.path(), table(QStringLiteral("stock")));
    ASSERT_TRUE(stock);
    EXPECT_EQ(afterReplace->count(stock->handle), 2);
    // The number the program had in the old file is not the new file's: it takes one there
    // (the maker took 1).
    std::int64_t version = 0;
    ASSERT_TRUE(afterReplace->insert(stock->handle, row(9), &version));
    EXPECT_EQ(version >> 32, 2);
}

TEST_F(TwoFolders, AConnectionThatLookedAtADatabaseBeforeWorkingInItIsGivenAgain)
{
    const auto connections = pooledSqliteConnections();
    auto first = connections(nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lookAt(a.path()).state, DatabaseLook::State::Usable);
    const auto opened = first->openTable(a.path(), table(QStringLiteral("firm")));
    ASSERT_TRUE(opened && first->insert(opened->handle, row(1), nullptr));
    ASSERT_TRUE(first->openTable(a.path(), table(QStringLiteral("marker"))));
    first.reset();
    // Given again with its tables open: the marker is not its first table.
    auto again = connections(nullptr);
    const auto marker = again->openTable(a.path(), table(QStringLiteral("marker")));
    EXPECT_TRUE(marker && marker->handle != 0);
}

// A connection waiting in the pool holds no pages it read and, past a window's usual
// share, no prepared statements: a hundred windows opened and closed leave a few small
// connections, not a few large caches. Given again, it reads and writes every table as
// before (the statements it dropped are prepared anew).
TEST_F(TwoFolders, APooledConnectionGivesBackItsPagesAndBoundsItsStatements)
{
    const auto connections = pooledSqliteConnections();
    constexpr int kTables = 300;  // a statement or two each: more than a pooled connection keeps
    const auto spec = [](int i) {
        TableSpec t = table(QStringLiteral("t%1").arg(i));
        t.indexes = {{QStringLiteral("t%1_code").arg(i), {{0}}, false}};
        return t;
    };
    const auto firstRow = [](StoreConnection& c, int handle) {
        SeekRequest r;
        r.index = 0;
        std::vector<Row> rows;
        return c.seek(handle, r, rows) && rows.size() == 1 ? std::get<std::int64_t>(rows[0].values[0]) : -1;
    };
    auto first = connections(nullptr);
    ASSERT_TRUE(first);
    std::vector<int> handles;
    for (int i = 0; i < kTables; ++i) {
        const auto opened = first->openTable(a.path(), spec(i));
        ASSERT_TRUE(opened);
        handles.push_back(opened->handle);
    }
    ASSERT_TRUE(first->begin());
    for (int i = 0; i < kTables; ++i)
        for (std::int64_t code = 1; code <= (i == 0 ? 5000 : 1); ++code)
            ASSERT_TRUE(first->insert(handles[std::size_t(i)], {code, QString(200, u'x')}, nullptr));
    ASSERT_TRUE(first->commit());
    for (int handle : handles)
        ASSERT_EQ(firstRow(*first, handle), 1);
    ASSERT_EQ(first->count(handles[0]), 5000);  // its pages read into the cache
    const std::int64_t inUse = sqlite3_memory_used();
    first.reset();
    const std::int64_t given = inUse - sqlite3_memory_used();
    EXPECT_GT(given, 1'000'000) << "of " << inUse << " bytes";  // 5000 rows of 200 characters

    auto again = connections(nullptr);
    for (int i = 0; i < kTables; ++i) {
        const auto opened = again->openTable(a.path(), spec(i));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->handle, handles[std::size_t(i)]);  // given again, tables known
        EXPECT_EQ(firstRow(*again, opened->handle), 1);
        EXPECT_TRUE(again->insert(opened->handle, row(0), nullptr));
        EXPECT_EQ(firstRow(*again, opened->handle), 0);
    }
}

// A file's table lies in the folder its name leads to now: a link pointed elsewhere, or
// at its folder under a new name, moves it; a folder that is gone keeps the name given.
TEST(TablePlace, AFileLiesInTheFolderItsNameLeadsToNow)
{
    testsupport::TempFolder root;
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("a")) && dir.mkdir(QStringLiteral("b")));
    const QString link = dir.filePath(QStringLiteral("l"));
    const QString file = link + QStringLiteral("/Names.DAT");
    const auto pointTo = [&](const QString& folder) {
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(dir.filePath(folder), link));
    };
    const auto canonical = [&](const QString& folder) { return QFileInfo(dir.filePath(folder)).canonicalFilePath(); };
    pointTo(QStringLiteral("a"));
    EXPECT_EQ(tablePlace(file), (TablePlace{canonical(QStringLiteral("a")), QStringLiteral("names")}));
    EXPECT_EQ(tablePlace(file).folder, canonical(QStringLiteral("a")));  // asked again
    pointTo(QStringLiteral("b"));
    EXPECT_EQ(tablePlace(file).folder, canonical(QStringLiteral("b")));
    ASSERT_TRUE(dir.rename(QStringLiteral("b"), QStringLiteral("c")));  // the same folder, renamed
    pointTo(QStringLiteral("c"));
    EXPECT_EQ(tablePlace(file).folder, canonical(QStringLiteral("c")));
    QFile::remove(link);
    EXPECT_EQ(tablePlace(file).folder, link);
}

// A layer over the store's "openDirectory" of SQLite's file system: the syncs of a log's
// folder that went through, by folder.
namespace foldersyncs {

using OpenDirectory = int (*)(const char*, int*);
OpenDirectory below = nullptr;
std::map<QString, int> synced;

int counting(const char* path, int* fd)
{
    const int rc = below(path, fd);
    const QString file = QString::fromUtf8(path);
    if (rc == SQLITE_OK && file.endsWith(u"-wal"))
        ++synced[QFileInfo(file).canonicalPath()];
    return rc;
}

}  // namespace foldersyncs

TEST(LogFolderSync, AFolderIsSyncedOnceForEachLogNotAtEveryConnectionsFirstCommit)
{
    ASSERT_TRUE(openSqliteConnection());  // the store has set SQLite up
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ASSERT_TRUE(vfs && vfs->iVersion >= 3);
    foldersyncs::below = reinterpret_cast<foldersyncs::OpenDirectory>(vfs->xGetSystemCall(vfs, "openDirectory"));
    ASSERT_TRUE(foldersyncs::below);
    ASSERT_EQ(vfs->xSetSystemCall(vfs, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(&foldersyncs::counting)),
              SQLITE_OK);
    foldersyncs::synced.clear();
    testsupport::TempFolder a, b;
    const auto writer = [](const QString& folder) {
        auto c = openSqliteConnection();
        const auto opened = c ? c->openTable(folder, table(QStringLiteral("firm"))) : std::nullopt;
        EXPECT_TRUE(opened && c->insert(opened->handle, row(1), nullptr));
        return c;
    };
    const auto syncsOf = [](const testsupport::TempFolder& f) {
        return foldersyncs::synced[QDir(f.path()).canonicalPath()];
    };
    {
        // Each window's connection: only the first commit after the log was made syncs.
        std::vector<std::unique_ptr<StoreConnection>> windows;
        for (int i = 0; i < 3; ++i)
            windows.push_back(writer(a.path()));
        EXPECT_EQ(syncsOf(a), 1);
        auto inB = writer(b.path());  // another folder's log is synced for itself
        EXPECT_EQ(syncsOf(b), 1);
        EXPECT_EQ(syncsOf(a), 1);
    }
    // Every connection closed: the log went. A log made anew in its place is synced again.
    ASSERT_FALSE(QFile::exists(testsupport::databaseIn(a.path()) + QStringLiteral("-wal")));
    auto again = writer(a.path());
    EXPECT_EQ(syncsOf(a), 2);
    vfs->xSetSystemCall(vfs, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(foldersyncs::below));
}

TEST(DatabaseLook, TellsWhatStandsWhereTheDatabaseShouldBe)
{
    using State = DatabaseLook::State;
    struct Case {
        const char* name;
        std::function<void(const testsupport::TempFolder&)> prepare;
        State state;
        bool records;
    };
    const Case cases[] = {
        {"nothing", [](const testsupport::TempFolder&) {}, State::Missing, false},
        {"empty tables",
         [](const testsupport::TempFolder& f) {
             ASSERT_TRUE(openSqliteConnection()->openTable(f.path(), table(QStringLiteral("t"))));
         },
         State::Usable, false},
        {"a record",
         [](const testsupport::TempFolder& f) {
             auto s = openSqliteConnection();
             auto t = s->openTable(f.path(), table(QStringLiteral("t")));
             ASSERT_TRUE(t);
             ASSERT_TRUE(s->insert(t->handle, row(1), nullptr));
             ASSERT_TRUE(s->setMark(f.path(), QStringLiteral("setup.complete"), QStringLiteral("1")));
         },
         State::Usable, true},
        {"a folder", [](const testsupport::TempFolder& f) { QDir().mkpath(f.file(QStringLiteral("zadaver.sqlite"))); },
         State::Folder, false},
        {"text",
         [](const testsupport::TempFolder& f) { f.write(QStringLiteral("zadaver.sqlite"), QByteArray(4096, 'x')); },
         State::NotADatabase, false},
        {"damaged",
         [](const testsupport::TempFolder& f) {
             {
                 auto s = openSqliteConnection();
                 for (const QString& name : {QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("v")}) {
                     auto t = s->openTable(f.path(), table(name));
                     ASSERT_TRUE(t);
                     ASSERT_TRUE(s->insert(t->handle, row(1), nullptr));
                 }
             }
             QFile db(f.file(QStringLiteral("zadaver.sqlite")));
             ASSERT_TRUE(db.open(QIODevice::ReadWrite));
             ASSERT_GT(db.size(), 8192);
             db.seek(4096);
             db.write(QByteArray(int(db.size() - 4096), '\x5a'));
         },
         State::Damaged, false},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder folder;
        c.prepare(folder);
        const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const DatabaseLook look = openSqliteConnection()->lookAt(folder.path());
        EXPECT_EQ(look.state, c.state) << c.name << ": " << look.detail.toStdString();
        EXPECT_EQ(look.holdsRecords, c.records) << c.name;
        EXPECT_EQ(look.path, folder.file(QStringLiteral("zadaver.sqlite"))) << c.name;
        EXPECT_EQ(look.folderPathLimit, databaseFolderPathLimit());
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << c.name;
        if (c.records) {
            EXPECT_EQ(look.mark(QStringLiteral("setup.complete")), QStringLiteral("1"));
        }
    }
}

}  // namespace test_store_databases
