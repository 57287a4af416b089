// Data-file maintenance on real databases: keys missing rows, damaged pages, missing
// tables, another station's lock, odd folder names, and cancelling; and the same
// window's actions on the server store (in the suite's server pass).

#include <gtest/gtest.h>

#include <functional>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <QThread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dictionary/dictionary.h"
#include "platform/data/drivers/externalrecorddriver.h"
#include "platform/data/fileaccess.h"
#include "platform/data/pgstore.h"
#include "platform/data/pqlibrary.h"
#include "platform/data/terminalfile.h"
#include "shell/filemaintenance.h"
#include "shell/filemaintenancewindow.h"
#include "support/datafolder.h"

namespace test_filemaintenance {

using platform::data::FileDef;
using platform::data::Status;
using shell::FileMaintenance;
using shell::MaintenanceAction;
using shell::MaintenanceRow;

class FileMaintenanceTest : public testsupport::DataFolderTest {
protected:
    FileMaintenanceTest() : DataFolderTest(dictionary::files()), context_(env_) {}

    // Every file of the dictionary in one folder (the firm's files too).
    QString resolve(const FileDef& d) const override
    {
        const QString name = platform::qs(d.defaultName).replace(u'\\', u'/');
        return QDir(dataFolder()).filePath(QFileInfo(name).fileName().toLower());
    }
    QString dataFolder() const { return folder_.path() + subfolder_; }
    QString database() const { return QDir(dataFolder()).filePath(QStringLiteral("zadaver.sqlite")); }
    QStringList sql(const QString& statements) const { return testsupport::sqlRows(database(), statements); }

    // The file's table made by the program itself.
    void create(const char* label)
    {
        auto* file = context_.file(QString::fromUtf8(label));
        ASSERT_EQ(file->open(), Status::Ok);
        ASSERT_EQ(file->close(), Status::Ok);
    }
    // `n` records of the VAT rates added past the program, numbered from `from`.
    void addRates(int from, int n)
    {
        const auto rows = sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                             "%2) INSERT INTO sfddv (SIFRADDV, KONTOVHODNEGADAVKA, "
                                             "KONTOIZHODNEGADAVKA, VPLACILNIRACUN) SELECT i, 1000 + i, 2000 + i, "
                                             "printf('racun %%06d', i) FROM n")
                                  .arg(from)
                                  .arg(from + n - 1));
        ASSERT_TRUE(rows.isEmpty()) << rows.join(u'\n').toStdString();
    }
    QString integrity() const { return sql(QStringLiteral("PRAGMA integrity_check")).join(u'\n'); }
    QByteArray fileDigest() const
    {
        QFile f(database());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Writes over part of a page that holds rows of `name` (a table or key).
    void damagePage(const QString& name, int offset, const QByteArray& bytes)
    {
        const QStringList page = sql(QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' AND pagetype = "
                                                    "'leaf' LIMIT 1 OFFSET 3")
                                         .arg(name));
        ASSERT_EQ(page.size(), 1) << page.join(u'\n').toStdString();
        const int pageSize = sql(QStringLiteral("PRAGMA page_size")).value(0).toInt();
        sql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile f(database());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(page[0].toInt() - 1) * pageSize + offset));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Runs an action on the rows of these labels (none: on the highlighted row).
    std::vector<MaintenanceRow> run(MaintenanceAction action, const QStringList& tagged,
                                    const QString& current = QString())
    {
        FileMaintenance maintenance(context_);
        for (const QString& label : tagged)
            maintenance.setTagged(maintenance.rowOf(label), true);
        if (!current.isEmpty())
            maintenance.setCurrent(maintenance.rowOf(current));
        EXPECT_TRUE(maintenance.start(action));
        maintenance.wait();
        return maintenance.rows();
    }
    // Waits up to `ms` milliseconds for a run to end; a run still held then by the pipe
    // at `fifo` is let go by a writer that says nothing. Whether it was held.
    static bool heldByPipe(FileMaintenance& maintenance, const QString& fifo, int ms)
    {
        for (int i = 0; i < ms / 10 && maintenance.isRunning(); ++i)
            QThread::msleep(10);
        const bool held = maintenance.isRunning();
        if (held) {
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        maintenance.wait();
        return held;
    }
    static const MaintenanceRow& row(const std::vector<MaintenanceRow>& rows, const char* label)
    {
        for (const MaintenanceRow& r : rows)
            if (r.label == QString::fromUtf8(label))
                return r;
        static const MaintenanceRow none;
        ADD_FAILURE() << "no row " << label;
        return none;
    }

    QString subfolder_;
    platform::data::DataContext context_;
};

TEST_F(FileMaintenanceTest, ListsTheSixtyTwoDataFilesOfTheDictionaryButNotTheAliases)
{
    const QStringList& labels = FileMaintenance::labels();
    ASSERT_EQ(labels.size(), 62);
    for (const QString& label : labels)
        EXPECT_NE(dictionary_.find(label), nullptr) << label.toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("ADOKUMENT")));
    EXPECT_FALSE(labels.contains(QStringLiteral("ADOKPROME")));
    FileMaintenance maintenance(context_);
    for (const MaintenanceRow& r : maintenance.rows()) {
        EXPECT_FALSE(r.tagged);
        EXPECT_EQ(r.records, u"?");
        EXPECT_TRUE(r.file.isEmpty());
    }
}

TEST_F(FileMaintenanceTest, InfoCountsTheRecordsAndNamesTheDatabaseAndTable)
{
    create("SFDDV");
    addRates(1, 5);
    // A reading of the handheld terminal: a file of an outside program.
    folder_.write(QStringLiteral("invascii.txt"), QByteArray("\"3830001\";\"2\"\r\n\"3830002\";\"5\"\r\n"));
    const auto rows = run(MaintenanceAction::Info, {QStringLiteral("SFDDV"), QStringLiteral("INVASCI"),
                                                    QStringLiteral("SFEM"), QStringLiteral("ZUNANJA"),
                                                    QStringLiteral("TmpPrint")});
    EXPECT_EQ(row(rows, "SFDDV").records, u"5");
    EXPECT_EQ(row(rows, "SFDDV").file, database() + QStringLiteral("!sfddv"));
    EXPECT_EQ(row(rows, "INVASCI").records, u"2");
    EXPECT_EQ(row(rows, "INVASCI").file, folder_.file(QStringLiteral("invascii.txt")));
    // Missing: a table of the database, a dBase file, a work file of the private database.
    for (const char* missing : {"SFEM", "ZUNANJA", "TmpPrint"}) {
        EXPECT_EQ(row(rows, missing).records, u"?") << missing;
        EXPECT_TRUE(row(rows, missing).file.startsWith(u"Error : File Not Found")) << missing;
        EXPECT_TRUE(row(rows, missing).file.endsWith(u"(2)")) << missing;
    }
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_FALSE(QFileInfo::exists(folder_.file(QStringLiteral("zunanja.dbf"))));
}

// The terminal's readings are counted only in a regular file within the terminal
// reader's limit: a pipe without a writer, a device or a larger file is refused at once
// with the reason, and the run goes on to the next file.
TEST_F(FileMaintenanceTest, InfoOfTheTerminalFileTakesOnlyARegularFileWithinItsLimit)
{
    create("SFDDV");
    addRates(1, 3);
    const QString terminal = folder_.file(QStringLiteral("invascii.txt"));
    const struct {
        const char* name;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a pipe without a writer", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(terminal).constData(), 0600), 0); },
         "ni navadna datoteka"},
        {"a device", [&] { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(terminal).constData()), 0); },
         "ni navadna datoteka"},
        {"a file above 10 MB",
         [&] {
             QFile f(terminal);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(platform::data::kTerminalFileLimit + 1));
         },
         "10 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(terminal);
        c.make();
        FileMaintenance maintenance(context_);
        for (const char* label : {"INVASCI", "SFDDV"})
            maintenance.setTagged(maintenance.rowOf(QString::fromUtf8(label)), true);
        ASSERT_TRUE(maintenance.start(MaintenanceAction::Info));
        EXPECT_FALSE(heldByPipe(maintenance, terminal, 10000));
        const auto rows = maintenance.rows();
        EXPECT_EQ(row(rows, "INVASCI").records, u"?");
        EXPECT_TRUE(row(rows, "INVASCI").file.startsWith(u"Error : ")) << row(rows, "INVASCI").file.toStdString();
        EXPECT_TRUE(row(rows, "INVASCI").file.contains(QString::fromUtf8(c.says)))
            << row(rows, "INVASCI").file.toStdString();
        EXPECT_EQ(row(rows, "SFDDV").records, u"3");
    }
    QFile::remove(terminal);
}

// The terminal's file is counted from what was read through the one opening it was
// checked on: a pipe put in its place once the regular file was looked at (here, when
// the run asks for the file's driver) is never opened, and the run ends.
TEST_F(FileMaintenanceTest, InfoOfTheTerminalFileReadsTheFileItChecked)
{
    const QString terminal = folder_.file(QStringLiteral("invascii.txt"));
    folder_.write(QStringLiteral("invascii.txt"), QByteArray("\"3830001\";\"2\"\r\n\r\n\"3830002\";\"5\""));
    env_.setDriverFactory([&](const FileDef& def) {
        if (def.label == std::string_view("INVASCI") && QFileInfo(terminal).isFile()) {
            QFile::remove(terminal);
            EXPECT_EQ(::mkfifo(QFile::encodeName(terminal).constData(), 0600), 0);
        }
        return platform::data::makeRecordDriver(def);
    });
    FileMaintenance maintenance(context_);
    maintenance.setTagged(maintenance.rowOf(u"INVASCI"), true);
    ASSERT_TRUE(maintenance.start(MaintenanceAction::Info));
    for (int i = 0; i < 200 && maintenance.isRunning(); ++i)
        QThread::msleep(10);
    maintenance.cancel();  // "Prekini" ends a run that is still going
    EXPECT_FALSE(heldByPipe(maintenance, terminal, 1000));
    const auto rows = maintenance.rows();
    EXPECT_EQ(row(rows, "INVASCI").records, u"3");  // a record a line, the blank one too
    EXPECT_EQ(row(rows, "INVASCI").file, terminal);
    QFile::remove(terminal);
}

// An outside program's file (the accounting export's dBase tables) is opened once for "Info": it
// is checked and read through that one opening, so nothing put in its place between a
// check and a second opening is ever read or waited on. The closings are watched too:
// the kernel folds an event into the one before it while both are unread and alike, so
// two openings in a row would be told as one; with each closing between them they are
// told apart.
TEST_F(FileMaintenanceTest, InfoOpensAnOutsideProgramsFileOnce)
{
    const struct {
        const char* label;
        const char* file;
        const char* records;
    } cases[] = {{"ZUNANJA", "zunanja.dbf", "0"}, {"ZUNFKNJK", "zunfknjk.dbf", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = folder_.file(QString::fromUtf8(c.file));
        const FileDef* def = dictionary_.find(QString::fromUtf8(c.label));
        ASSERT_NE(def, nullptr);
        if (def->driver == platform::data::Driver::DBase) {
            auto driver = platform::data::makeRecordDriver(*def);
            ASSERT_FALSE(driver->open(path, platform::data::IfMissing::Create));
            ASSERT_FALSE(driver->close());
        } else {
            folder_.write(QString::fromUtf8(c.file), QByteArray("first\r\nsecond\r\n"));
        }
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE), 0);
        const auto rows = run(MaintenanceAction::Info, {QString::fromUtf8(c.label)});
        int opens = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                opens += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        ::close(watch);
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(row(rows, c.label).records, QString::fromUtf8(c.records));
        EXPECT_EQ(row(rows, c.label).file, path);
    }
}

TEST_F(FileMaintenanceTest, TheProgressWindowsButtonIsEnglishAsItsOtherTexts)
{
    FileMaintenance maintenance(context_);
    shell::FileMaintenanceProgress progress(maintenance);
    QStringList captions;
    for (const QPushButton* b : progress.findChildren<QPushButton*>())
        captions << b->text();
    EXPECT_EQ(captions, QStringList{QStringLiteral("&Cancel")});
}

TEST_F(FileMaintenanceTest, NoActionCreatesAMissingTableOrDatabase)
{
    for (const auto action : {MaintenanceAction::Build, MaintenanceAction::Pack, MaintenanceAction::Release,
                              MaintenanceAction::Fix, MaintenanceAction::Info}) {
        const auto rows = run(action, {QStringLiteral("SFEM"), QStringLiteral("ARTIKLI")});
        EXPECT_EQ(row(rows, "SFEM").records, u"?");
        EXPECT_FALSE(QFileInfo::exists(database())) << int(action);
    }
    create("SFDDV");
    for (const auto action : {MaintenanceAction::Build, MaintenanceAction::Pack, MaintenanceAction::Release,
                              MaintenanceAction::Fix}) {
        run(action, {QStringLiteral("SFEM"), QStringLiteral("INVASCI"), QStringLiteral("ZUNFKNJK")});
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('sfem', 'SFEM')")),
                  QStringList{QStringLiteral("0")});
    }
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_FALSE(QFileInfo::exists(folder_.file(QStringLiteral("invascii.txt"))));
}

// A key that misses rows: made partial ("WHERE 0") through the writable schema, rows
// added, its definition restored, as a damaged key file would be.
class KeyMissingRowsTest : public FileMaintenanceTest {
protected:
    void SetUp() override
    {
        create("SFDDV");
        addRates(1, 3);
        sql(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = sql || ' WHERE 0' WHERE name "
                           "= 'sfddv__kontovhodnikljuc'"));
        addRates(4, 50);
        sql(QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - "
                           "8) WHERE name = 'sfddv__kontovhodnikljuc'"));
        ASSERT_NE(integrity(), u"ok");
    }
    QString keyed() const
    {
        return sql(QStringLiteral("SELECT count(*) FROM sfddv INDEXED BY sfddv__kontovhodnikljuc WHERE "
                                  "KONTOVHODNEGADAVKA > 0"))
            .join(u',');
    }
};

TEST_F(KeyMissingRowsTest, BuildMakesTheKeyWholeAgain)
{
    EXPECT_EQ(keyed(), u"3");
    const auto rows = run(MaintenanceAction::Build, {}, QStringLiteral("SFDDV"));
    EXPECT_EQ(integrity(), u"ok");
    EXPECT_EQ(keyed(), u"53");
    EXPECT_EQ(row(rows, "SFDDV").records, u"53");
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(KeyMissingRowsTest, FixFindsTheFaultAndBuildsTheKeys)
{
    run(MaintenanceAction::Fix, {QStringLiteral("SFDDV")});
    EXPECT_EQ(integrity(), u"ok");
    EXPECT_EQ(keyed(), u"53");
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(u"SFDDV: the keys were damaged and have been built again"))
        << messages_.shown()[0].text.toStdString();
}

TEST_F(FileMaintenanceTest, FixOfASoundFileSaysSoAndChangesNothing)
{
    create("SFDDV");
    addRates(1, 20);
    const QByteArray before = fileDigest();
    run(MaintenanceAction::Fix, {QStringLiteral("SFDDV")});
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
    EXPECT_EQ(messages_.shown()[0].text, u"SFDDV: no fault found.");
    EXPECT_EQ(fileDigest(), before);
}

// Damaged pages: a key is built again from the rows; what a rebuild cannot mend is
// reported and the file left as it is.
enum class FixEnds { Mended, Reported, ReportedWithRows };
struct Damage {
    const char* name;
    const char* pageOf;  // the table or key whose page is damaged
    int offset;          // into the page
    int length;
    FixEnds ends;
};

class DamagedPageTest : public FileMaintenanceTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPageTest, FixMendsAKeyOrReportsTheDamageAndLeavesTheFileAsItWas)
{
    const Damage& damage = GetParam();
    create("SFDDV");
    addRates(1, 3000);
    context_.connection();  // the program's own connection stays open meanwhile
    damagePage(QString::fromUtf8(damage.pageOf), damage.offset, QByteArray(damage.length, '\xff'));
    ASSERT_NE(integrity(), u"ok");
    const QByteArray before = fileDigest();
    run(MaintenanceAction::Fix, {QStringLiteral("SFDDV")});
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
    const QString text = messages_.shown()[0].text;
    if (damage.ends == FixEnds::Mended) {
        EXPECT_EQ(text, u"SFDDV: the keys were damaged and have been built again; no fault remains.");
        EXPECT_EQ(integrity(), u"ok");
        return;
    }
    EXPECT_TRUE(text.startsWith(u"SFDDV: the file is damaged.")) << text.toStdString();
    EXPECT_TRUE(text.contains(u"restore it from the backup")) << text.toStdString();
    EXPECT_EQ(text.contains(u"cannot be read"), damage.ends == FixEnds::ReportedWithRows) << text.toStdString();
    EXPECT_EQ(fileDigest(), before);

    // Build stops at the damage and keeps nothing of a half-built key.
    messages_.clear();
    run(MaintenanceAction::Build, {QStringLiteral("SFDDV")});
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Error")});
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(u"The keys of SFDDV could not be built"));
    EXPECT_EQ(fileDigest(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DamagedPageTest,
    ::testing::Values(Damage{"KeyRows", "sfddv__kontovhodnikljuc", 1000, 1200, FixEnds::Mended},
                      Damage{"KeyPageHeader", "sfddv__kontovhodnikljuc", 0, 8, FixEnds::Reported},
                      Damage{"TableRows", "sfddv", 300, 1200, FixEnds::ReportedWithRows}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileMaintenanceTest, AnotherStationsWriteLockRefusesTheExclusiveActionsButNotInfoOrAReader)
{
    create("SFDDV");
    addRates(1, 4);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(database()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // A reader in the middle of reading is no obstacle.
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT * FROM sfddv", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
    auto rows = run(MaintenanceAction::Build, {QStringLiteral("SFDDV")});
    EXPECT_EQ(row(rows, "SFDDV").records, u"4");
    EXPECT_TRUE(messages_.shown().empty());
    sqlite3_finalize(reading);

    // A writer holds the lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const auto action : {MaintenanceAction::Build, MaintenanceAction::Release, MaintenanceAction::Pack}) {
        messages_.clear();
        rows = run(action, {QStringLiteral("SFDDV")});
        EXPECT_EQ(row(rows, "SFDDV").records, u"?") << int(action);
        ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("File Access Error")}) << int(action);
        EXPECT_TRUE(messages_.shown()[0].text.startsWith(
            u"This option requires exclusive file access.|Please ensure no other users are in the system. |An "
            u"error occured trying to open the file : Error File In Use"))
            << messages_.shown()[0].text.toStdString();
    }
    messages_.clear();
    rows = run(MaintenanceAction::Info, {QStringLiteral("SFDDV")});
    EXPECT_EQ(row(rows, "SFDDV").records, u"4");
    EXPECT_TRUE(messages_.shown().empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
}

TEST_F(FileMaintenanceTest, PackGivesBackTheRoomOfDeletedRecords)
{
    create("SFDDV");
    addRates(1, 20000);
    sql(QStringLiteral("DELETE FROM sfddv WHERE SIFRADDV > 10; PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(database()).size();
    const auto rows = run(MaintenanceAction::Pack, {QStringLiteral("SFDDV"), QStringLiteral("SFEM")});
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(row(rows, "SFDDV").records, u"10");
    EXPECT_LT(QFileInfo(database()).size(), before / 4);
    EXPECT_EQ(integrity(), u"ok");
}

// The folder's name reaches no command: blanks, ";" and "$(...)" are names like any other.
TEST_F(FileMaintenanceTest, FolderNamesWithBlanksSemicolonsAndCommandsAreOnlyNames)
{
    subfolder_ = QStringLiteral("/podatki 2026; $(touch zadeto) `touch zadeto`");
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    create("SFDDV");
    addRates(1, 2);
    for (const auto action : {MaintenanceAction::Build, MaintenanceAction::Pack, MaintenanceAction::Release,
                              MaintenanceAction::Fix}) {
        const auto rows = run(action, {QStringLiteral("SFDDV")});
        if (action != MaintenanceAction::Fix) {
            EXPECT_EQ(row(rows, "SFDDV").records, u"2");
        }
    }
    const auto rows = run(MaintenanceAction::Info, {QStringLiteral("SFDDV")});
    EXPECT_EQ(row(rows, "SFDDV").file, database() + QStringLiteral("!sfddv"));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("zadeto"))));
    EXPECT_FALSE(QFileInfo::exists(folder_.file(QStringLiteral("zadeto"))));
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
}

TEST_F(FileMaintenanceTest, WithNoRowTaggedOnlyTheHighlightedRowIsWorkedOn)
{
    create("SFDDV");
    create("SFEM");
    addRates(1, 3);
    FileMaintenance maintenance(context_);
    maintenance.setCurrent(maintenance.rowOf(u"SFDDV"));
    std::vector<int> filesLeft;
    QObject::connect(&maintenance, &FileMaintenance::progressChanged, &maintenance,
                     [&] { filesLeft.push_back(maintenance.progress().filesLeft); }, Qt::DirectConnection);
    ASSERT_TRUE(maintenance.start(MaintenanceAction::Info));
    maintenance.wait();
    ASSERT_FALSE(filesLeft.empty());
    EXPECT_EQ(filesLeft.front(), 1);
    EXPECT_EQ(filesLeft.back(), 0);
    const auto rows = maintenance.rows();
    EXPECT_EQ(row(rows, "SFDDV").records, u"3");
    EXPECT_EQ(row(rows, "SFEM").records, u"?");
}

TEST_F(FileMaintenanceTest, CancelDuringBuildStopsAtTheKeyAndLeavesTheOtherFiles)
{
    create("SFDDV");
    create("SFEM");
    addRates(1, 200);
    FileMaintenance maintenance(context_);
    maintenance.setTagged(maintenance.rowOf(u"SFDDV"), true);
    maintenance.setTagged(maintenance.rowOf(u"SFEM"), true);
    maintenance.setTagged(maintenance.rowOf(u"SFDRZAVE"), true);
    QStringList seen;
    bool armed = true;
    // Cancelled as the first key starts: its statement is interrupted, no other key follows.
    QObject::connect(
        &maintenance, &FileMaintenance::progressChanged, &maintenance,
        [&] {
            const QString action = maintenance.progress().action;
            if (armed && action.startsWith(u"Key :") && !seen.contains(action)) {
                seen.append(action);
                maintenance.cancel();
            }
        },
        Qt::DirectConnection);
    ASSERT_TRUE(maintenance.start(MaintenanceAction::Build));
    maintenance.wait();
    EXPECT_EQ(seen, QStringList{QStringLiteral("Key :SFDDV:KONTOIZHODNIKLJUC")});
    const auto rows = maintenance.rows();
    for (const char* label : {"SFDDV", "SFEM", "SFDRZAVE"})
        EXPECT_EQ(row(rows, label).records, u"?") << label;
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(integrity(), u"ok");
    // The next run works again.
    armed = false;
    ASSERT_TRUE(maintenance.start(MaintenanceAction::Build));
    maintenance.wait();
    EXPECT_EQ(row(maintenance.rows(), "SFDDV").records, u"200");
}

// --- the server store ----------------------------------------------------------------

// The window on the server store: the server's own checks and repairs of the folder's
// schema, with the rows' counts and messages as on SQLite.
class ServerFileMaintenanceTest : public FileMaintenanceTest {
protected:
    void SetUp() override
    {
        if (!testsupport::onServerStore())
            GTEST_SKIP() << "runs in the pass against the server store";
        create("SFDDV");
        auto* rates = context_.file(QStringLiteral("SFDDV"));
        ASSERT_EQ(rates->open(), Status::Ok);
        for (int i = 1; i <= 5; ++i) {
            rates->record().clear();
            rates->record().setInteger(u"SIFRADDV", i);
            rates->record().setText(u"VPLACILNIRACUN", QStringLiteral("racun %1").arg(i));
            ASSERT_EQ(rates->add(), Status::Ok);
        }
        ASSERT_EQ(rates->close(), Status::Ok);
    }
    QString schema() const { return platform::data::serverSchemaName(QStringLiteral("/"), dataFolder()); }

    // Another station's connection to the server.
    struct Station {
        const platform::data::PqLibrary& pq = *platform::data::pqLibrary();
        PGconn* conn = pq.PQconnectdb(testsupport::testServerSettings().connection.toUtf8().constData());
        ~Station() { pq.PQfinish(conn); }
        bool exec(const QString& sql)
        {
            PGresult* r = pq.PQexec(conn, sql.toUtf8().constData());
            const bool ok = pq.PQresultStatus(r) == PGRES_COMMAND_OK || pq.PQresultStatus(r) == PGRES_TUPLES_OK;
            pq.PQclear(r);
            return ok;
        }
        // The rows a query returns; -1 when it fails.
        int rows(const QString& sql)
        {
            PGresult* r = pq.PQexec(conn, sql.toUtf8().constData());
            const int n = pq.PQresultStatus(r) == PGRES_TUPLES_OK ? pq.PQntuples(r) : -1;
            pq.PQclear(r);
            return n;
        }
    };
};

TEST_F(ServerFileMaintenanceTest, EveryActionWorksOnTheFoldersSchema)
{
    auto rows = run(MaintenanceAction::Info, {QStringLiteral("SFDDV"), QStringLiteral("SFEM")});
    EXPECT_EQ(row(rows, "SFDDV").records, u"5");
    EXPECT_EQ(row(rows, "SFDDV").file, schema() + QStringLiteral("!sfddv"));
    EXPECT_EQ(row(rows, "SFEM").records, u"?");
    EXPECT_TRUE(row(rows, "SFEM").file.startsWith(u"Error : File Not Found")) << row(rows, "SFEM").file.toStdString();
    for (const auto action : {MaintenanceAction::Build, MaintenanceAction::Pack, MaintenanceAction::Release}) {
        rows = run(action, {QStringLiteral("SFDDV"), QStringLiteral("SFEM")});
        EXPECT_EQ(row(rows, "SFDDV").records, u"5") << int(action);
        EXPECT_EQ(row(rows, "SFEM").records, u"?") << int(action);
    }
    EXPECT_TRUE(messages_.shown().empty());
    run(MaintenanceAction::Fix, {QStringLiteral("SFDDV"), QStringLiteral("SFEM")});
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
    EXPECT_EQ(messages_.shown()[0].text, u"SFDDV: no fault found.");
    EXPECT_EQ(recordCount(u"SFDDV"), 5);
}

TEST_F(ServerFileMaintenanceTest, AStationWritingRefusesTheExclusiveActionsButNotInfo)
{
    Station other;
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(other.exec(QStringLiteral("LOCK TABLE \"%1\".sfddv IN ROW EXCLUSIVE MODE").arg(schema())));
    for (const auto action : {MaintenanceAction::Build, MaintenanceAction::Release}) {
        messages_.clear();
        const auto rows = run(action, {QStringLiteral("SFDDV")});
        EXPECT_EQ(row(rows, "SFDDV").records, u"?") << int(action);
        ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("File Access Error")}) << int(action);
        EXPECT_TRUE(messages_.shown()[0].text.contains(u"Error File In Use"))
            << messages_.shown()[0].text.toStdString();
    }
    messages_.clear();
    EXPECT_EQ(row(run(MaintenanceAction::Info, {QStringLiteral("SFDDV")}), "SFDDV").records, u"5");
    EXPECT_TRUE(messages_.shown().empty());
    ASSERT_TRUE(other.exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(row(run(MaintenanceAction::Build, {QStringLiteral("SFDDV")}), "SFDDV").records, u"5");
    EXPECT_TRUE(messages_.shown().empty());
}

// A key the server finds damaged (here: one that misses rows, as a key written past
// the table would) is built again; the check then finds no fault.
TEST_F(ServerFileMaintenanceTest, FixBuildsAKeyThatMissesRowsAgain)
{
    Station other;
    // Rows hidden from every key: the key files written past while the table grew.
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE pg_index SET indisready = false WHERE indrelid = "
                                          "'\"%1\".sfddv'::regclass AND NOT indisprimary")
                               .arg(schema())));
    ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO \"%1\".sfddv (\"SIFRADDV\") VALUES (6), (7)").arg(schema())));
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE pg_index SET indisready = true WHERE indrelid = "
                                          "'\"%1\".sfddv'::regclass")
                               .arg(schema())));
    run(MaintenanceAction::Fix, {QStringLiteral("SFDDV")});
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(u"SFDDV: the keys were damaged and have been built again"))
        << messages_.shown()[0].text.toStdString();
    messages_.clear();
    run(MaintenanceAction::Fix, {QStringLiteral("SFDDV")});
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
    EXPECT_EQ(messages_.shown()[0].text, u"SFDDV: no fault found.");
}

// The server's checks of the keys are there for Fix also in a database without them
// (the tests' server lets its user make them), and the database keeps nothing of them
// after the check, whether the key was mended or found sound.
TEST_F(ServerFileMaintenanceTest, FixFindsADamagedKeyAndLeavesNoExtensionBehind)
{
    Station other;
    const QString amcheck = QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'amcheck'");
    ASSERT_EQ(other.rows(amcheck), 0) << "the database has amcheck of its own";
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE pg_index SET indisready = false WHERE indrelid = "
                                          "'\"%1\".sfddv'::regclass AND NOT indisprimary")
                               .arg(schema())));
    ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO \"%1\".sfddv (\"SIFRADDV\") VALUES (6)").arg(schema())));
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE pg_index SET indisready = true WHERE indrelid = "
                                          "'\"%1\".sfddv'::regclass")
                               .arg(schema())));
    for (const char* expected : {"SFDDV: the keys were damaged and have been built again", "SFDDV: no fault found."}) {
        messages_.clear();
        run(MaintenanceAction::Fix, {QStringLiteral("SFDDV")});
        ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Fix")});
        EXPECT_TRUE(messages_.shown()[0].text.startsWith(QString::fromUtf8(expected)))
            << messages_.shown()[0].text.toStdString();
        EXPECT_EQ(other.rows(amcheck), 0);
        EXPECT_EQ(other.rows(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'bt_index_check'")), 0);
    }
    EXPECT_EQ(recordCount(u"SFDDV"), 6);
}

}  // namespace test_filemaintenance
