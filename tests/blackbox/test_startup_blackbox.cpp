// The built program started on prepared data folders, as a user would start it:
// offscreen, its messages answered from a file and logged (ZV_MESSAGE_LOG), ended as
// soon as its main frame is shown (ZV_EXIT_WHEN_SHOWN). Each case sets up a folder,
// starts the program and checks what it said, its exit code, and the data afterwards
// with the sqlite3 shell.

#include "shell/accesspassword.h"
#include "support/teststore.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>


// Failed comparisons print texts readably.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace test_startup_blackbox {

constexpr uid_t kNobody = 65534;  // the user a start without privileges runs as, when the tests run as root

QString program()
{
    return testsupport::binaryDir() + QStringLiteral("/src/app/zadaver");
}

struct Shown {
    QString title;
    QString text;
    QStringList buttons;
    int answer = 0;
};

struct Outcome {
    int exitCode = -1;
    bool crashed = false;
    std::vector<Shown> messages;
    std::optional<QString> frame;  // the caption, when the main frame was shown
    QString output;                // what the program wrote to its standard streams

    std::string titles() const
    {
        std::string out;
        for (const Shown& m : messages)
            out += "[" + m.title.toStdString() + "]";
        return out;
    }
    std::string describe() const
    {
        std::string out = "exit " + std::to_string(exitCode) + (crashed ? " (crashed)" : "") +
                          (frame ? ", frame \"" + frame->toStdString() + "\"" : ", no frame");
        for (const Shown& m : messages)
            out += "\n  " + m.title.toStdString() + ": " + m.text.toStdString();
        return out + "\n" + output.toStdString();
    }
    bool said(const QString& part) const
    {
        for (const Shown& m : messages)
            if (m.text.contains(part))
                return true;
        return false;
    }
};

void chownTree(const QString& path, uid_t user)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return;
    for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        chownTree(path + u'/' + name, user);
}

// A firm's folder: the data folder "firm/data" of a temporary root, so that the firm's
// own files one folder up land in "firm".
struct Firm {
    testsupport::TempFolder root;
    QString parent = root.file(QStringLiteral("firm"));
    QString data = root.file(QStringLiteral("firm/data"));
    QString logs = root.file(QStringLiteral("logs"));
    int runs = 0;

    Firm() { QDir().mkpath(data); QDir().mkpath(logs); }
    QString file(const QString& name) const { return data + u'/' + name; }
    QString database() const { return file(QStringLiteral("zadaver.sqlite")); }
    QString parentDatabase() const { return parent + QStringLiteral("/zadaver.sqlite"); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

struct Start {
    QStringList arguments{QStringLiteral("--demo")};
    std::vector<int> answers;
    // Permissions apply (as root, the program runs as an unprivileged user).
    bool unprivileged = false;
    QString dataFolder;  // empty: the firm's
    QString workingFolder;  // empty: the test's own
    // Environment variables set for the program (nothing: removed).
    std::vector<std::pair<QString, std::optional<QString>>> environment;
};

// Starts the program and waits for it; `whileRunning` may watch and stop it (it gets
// the process id and returns when done with it).
Outcome run(Firm& firm, const Start& start, const std::function<void(qint64)>& whileRunning = {})
{
    const QString tag = QString::number(++firm.runs);
    const QString log = firm.logs + QStringLiteral("/shown") + tag + QStringLiteral(".jsonl");
    const QString answers = firm.logs + QStringLiteral("/answers") + tag + QStringLiteral(".txt");
    const QString runtime = firm.logs + QStringLiteral("/runtime") + tag;
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile f(answers);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (int a : start.answers)
            f.write(QByteArray::number(a) + '\n');
    }
    const bool demote = start.unprivileged && ::geteuid() == 0;
    if (demote) {
        QFile::setPermissions(firm.root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ExeOther);
        chownTree(firm.root.path(), kNobody);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZV_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZV_MESSAGE_LOG"), log);
    env.insert(QStringLiteral("ZV_MESSAGE_ANSWERS"), answers);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const auto& [name, value] : start.environment) {
        if (value)
            env.insert(name, *value);
        else
            env.remove(name);
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!start.workingFolder.isEmpty())
        process.setWorkingDirectory(start.workingFolder);
    QStringList arguments{QStringLiteral("--data"), start.dataFolder.isEmpty() ? firm.data : start.dataFolder};
    arguments += start.arguments;
    if (demote) {
        arguments.prepend(program());
        arguments.prepend(QStringLiteral("--clear-groups"));
        arguments.prepend(QStringLiteral("--regid=%1").arg(kNobody));
        arguments.prepend(QStringLiteral("--reuid=%1").arg(kNobody));
        process.start(QStringLiteral("setpriv"), arguments);
    } else {
        process.start(program(), arguments);
    }
    Outcome out;
    if (!process.waitForStarted(30000)) {
        ADD_FAILURE() << "the program did not start: " << process.errorString().toStdString();
        return out;
    }
    if (whileRunning)
        whileRunning(process.processId());
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the program did not end";
    }
    out.crashed = process.exitStatus() == QProcess::CrashExit;
    out.exitCode = process.exitCode();
    out.output = QString::fromLocal8Bit(process.readAll());
    if (demote)
        chownTree(firm.root.path(), 0);

    QFile shown(log);
    if (shown.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : shown.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains(QStringLiteral("event"))) {
                if (o.value(QStringLiteral("event")).toString() == QStringLiteral("frame"))
                    out.frame = o.value(QStringLiteral("value")).toString();
                continue;
            }
            Shown m{o.value(QStringLiteral("title")).toString(),
                    o.value(QStringLiteral("text")).toString(),
                    {},
                    o.value(QStringLiteral("answer")).toInt()};
            for (const QJsonValue& b : o.value(QStringLiteral("buttons")).toArray())
                m.buttons.append(b.toString());
            out.messages.push_back(m);
        }
    }
    return out;
}

// The sqlite3 shell on a database: its output, trimmed (with its errors).
QString sqliteShell(const QString& database, const QString& sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database, sql});
    if (!p.waitForFinished(60000))
        return QStringLiteral("(sqlite3 did not end)");
    return QString::fromUtf8(p.readAll()).trimmed();
}

qint64 count(const QString& database, const QString& table)
{
    bool ok = false;
    const qint64 n = sqliteShell(database, QStringLiteral("SELECT count(*) FROM ") + table).toLongLong(&ok);
    return ok ? n : -1;
}

// The demo firm as a completed set-up leaves it.
void expectCompleteDemo(const Firm& firm)
{
    EXPECT_EQ(sqliteShell(firm.database(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(sqliteShell(firm.parentDatabase(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const std::pair<const char*, qint64> below[] = {
        {"sfenote", 1},  {"sfvrprom", 9}, {"sfem", 3},     {"sfddv", 2},    {"sfpartn", 5}, {"artikli", 6},
        {"davpros", 1},  {"sfptt", 18},   {"sfdrzave", 1}, {"sfprodaj", 2}, {"sfbanke", 1}, {"sfbanbic", 1},
        {"dokument", 1}, {"dokprome", 5}, {"zaloga", 5},   {"sfparra", 4},  {"sfenpar", 1}, {"etrr", 1}};
    for (const auto& [table, n] : below)
        EXPECT_EQ(count(firm.database(), QString::fromLatin1(table)), n) << table;
    EXPECT_EQ(count(firm.parentDatabase(), QStringLiteral("appins")), 1);
    EXPECT_EQ(count(firm.parentDatabase(), QStringLiteral("appinra")), 1);
    EXPECT_EQ(sqliteShell(firm.database(), QStringLiteral("SELECT value FROM zv_marks WHERE name = 'setup.complete'")),
              QStringLiteral("1"));
}

const QString kDemoCaption = QStringLiteral("DEMO TRGOVINA d.o.o., 1000 Ljubljana");

// The main frame was shown with this firm in its caption.
bool framed(const Outcome& out, const QString& firm)
{
    return out.frame && out.frame->contains(firm);
}

// ------------------------------------------------------------------------------------
// Folders the program refuses: it names the file and the reason, shows no frame, ends
// with exit code 1 and leaves the folder's data as it was.

struct RefusedCase {
    const char* name;
    bool unprivileged;                     // the fault shows only where permissions apply
    bool demoFirst;                        // the folder is set up by a normal start first
    std::function<void(Firm&)> prepare;
    std::function<QString(const Firm&)> file;  // the file the message names
    const char* reason;                    // what the message says of it
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, NamesTheFileAndTheReasonAndShowsNoFrame)
{
    const RefusedCase& c = GetParam();
    Firm firm;
    if (c.demoFirst) {
        const Outcome first = run(firm, {});
        ASSERT_TRUE(framed(first, kDemoCaption)) << first.describe();
    }
    c.prepare(firm);
    // What the folder held: the refused start leaves it so, and writes no file that
    // was not there.
    const auto contents = [](const QString& path) {
        QFile f(path);
        return QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly) ? std::optional(f.readAll()) : std::nullopt;
    };
    const QStringList kept{firm.file(QStringLiteral("KAL.INI")), firm.database(), firm.parentDatabase()};
    std::vector<std::optional<QByteArray>> before;
    for (const QString& path : kept)
        before.push_back(contents(path));

    const Outcome out = run(firm, {.unprivileged = c.unprivileged});

    EXPECT_EQ(out.exitCode, 1) << out.describe();
    EXPECT_FALSE(out.crashed);
    EXPECT_FALSE(out.frame) << out.describe();
    ASSERT_EQ(out.messages.size(), 1u) << out.describe();
    EXPECT_EQ(out.messages[0].title, QStringLiteral(" NAPAKA"));
    EXPECT_TRUE(out.messages[0].text.contains(c.file(firm))) << out.describe();
    EXPECT_TRUE(out.messages[0].text.contains(QString::fromUtf8(c.reason))) << out.describe();
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(contents(kept[i]), before[std::size_t(i)]) << kept[i].toStdString();
}

void damagePages(const QString& database)
{
    // Garbage over every page but the first: the schema is readable, the tables are not.
    QFile f(database);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, 8192);
    f.seek(4096);
    f.write(QByteArray(int(size - 4096), '\x5a'));
}

QString kal(const Firm& firm)
{
    return firm.file(QStringLiteral("KAL.INI"));
}

QString database(const Firm& firm)
{
    return firm.database();
}

const RefusedCase kRefused[] = {
    {"SettingsFileIsAFolder", false, false, [](Firm& f) { QDir().mkpath(kal(f)); }, kal, "na mestu datoteke je mapa"},
    {"SettingsFileCannotBeRead", true, false,
     [](Firm& f) {
         f.write(QStringLiteral("KAL.INI"), "[SPLO\x8ANO]\r\nOdstop=ONEJEMO\r\n");
         QFile::setPermissions(kal(f), {});
     },
     kal, "ni dovoljenja za branje"},
    {"SettingsFileNeitherWindows1250NorUtf8", false, false,
     [](Firm& f) { f.write(QStringLiteral("KAL.INI"), "[SPLO\x8ANO]\r\nSpodnja vrstica 1=\x81\x98\r\n"); }, kal,
     "ne v zapisu Windows-1250 ne v zapisu UTF-8"},
    {"SettingsFileInUtf16", false, false,
     [](Firm& f) { f.write(QStringLiteral("KAL.INI"), QByteArray("\xff\xfe[\0S\0]\0", 8)); }, kal, "UTF-16"},
    {"SettingsFileInUtf8WithLettersWindows1250CannotHold", false, false,
     [](Firm& f) { f.write(QStringLiteral("KAL.INI"), "[SPLOŠNO]\r\nSpodnja vrstica 1=Москва\r\n"); }, kal,
     "ne more zapisati: Москва"},
    {"DatabaseIsAFolder", false, false, [](Firm& f) { QDir().mkpath(f.database()); }, database,
     "na mestu baze je mapa"},
    {"DatabaseIsNotADatabase", false, false,
     [](Firm& f) { f.write(QStringLiteral("zadaver.sqlite"), QByteArray(8192, 'x')); }, database,
     "datoteka ni podatkovna baza"},
    {"DatabaseDamaged", false, true, [](Firm& f) { damagePages(f.database()); }, database, "baza je poškodovana"},
    {"DatabaseOfTheFirmAboveDamaged", false, true, [](Firm& f) { damagePages(f.parentDatabase()); },
     [](const Firm& f) { return f.parentDatabase(); }, "baza je poškodovana"},
    {"DatabaseReadOnly", true, true, [](Firm& f) { QFile::setPermissions(f.database(), QFileDevice::ReadOwner); },
     database, "dovoljeno je le branje"},
    {"DataFolderReadOnly", true, true,
     [](Firm& f) { QFile::setPermissions(f.data, QFileDevice::ReadOwner | QFileDevice::ExeOwner); }, database,
     "dovoljeno je le branje"},
    {"DatabaseCannotBeRead", true, true, [](Firm& f) { QFile::setPermissions(f.database(), {}); }, database,
     "ni dovoljenja za branje"},
};

INSTANTIATE_TEST_SUITE_P(Folders, Refused, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------
// Data-folder paths: one that the settings (Windows-1250) cannot write, and the longest
// one SQLite takes with its journal's name added.

// A folder under `base` whose path is exactly `length` bytes long.
QString folderOfLength(const QString& base, int length)
{
    QString path = base;
    while (true) {
        const int left = length - int(QFile::encodeName(path).size()) - 1;
        if (left <= 0)
            break;
        // Parts of at most 200 letters; never a last part of nothing.
        const int part = left > 200 ? std::min(200, left - 2) : left;
        path += u'/' + QString(part, u'p');
    }
    return path;
}

TEST(DataFolderPath, RefusedWhenWindows1250CannotWriteIt)
{
    Firm firm;
    const QString folder = firm.parent + QStringLiteral("/Подaтки");
    const Outcome out = run(firm, {.dataFolder = folder});
    EXPECT_EQ(out.exitCode, 1) << out.describe();
    EXPECT_FALSE(out.frame);
    ASSERT_EQ(out.messages.size(), 1u) << out.describe();
    EXPECT_TRUE(out.messages[0].text.contains(QStringLiteral("Windows-1250"))) << out.describe();
    EXPECT_TRUE(out.messages[0].text.contains(folder)) << out.describe();
    // Nothing was written that would not lead back.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFile::exists(firm.parentDatabase()));
}

TEST(DataFolderPath, TheLongestPathWorksAndOneByteMoreIsRefusedWithTheLimit)
{
    constexpr int kLimit = 488;  // SQLite's 512 bytes less "/zadaver.sqlite", "-journal" and the closing zero
    struct Case {
        int length;
        bool starts;
    };
    for (const Case c : {Case{kLimit, true}, Case{kLimit + 1, false}}) {
        Firm firm;
        const QString folder = folderOfLength(firm.parent, c.length);
        ASSERT_EQ(QFile::encodeName(folder).size(), c.length);
        const Outcome out = run(firm, {.dataFolder = folder});
        if (c.starts) {
            EXPECT_EQ(out.exitCode, 0) << out.describe();
            EXPECT_TRUE(framed(out, kDemoCaption)) << out.describe();
            EXPECT_EQ(sqliteShell(folder + QStringLiteral("/zadaver.sqlite"), QStringLiteral("PRAGMA integrity_check")),
                      QStringLiteral("ok"));
            continue;
        }
        EXPECT_EQ(out.exitCode, 1) << out.describe();
        EXPECT_FALSE(out.frame);
        ASSERT_EQ(out.messages.size(), 1u) << out.describe();
        EXPECT_TRUE(out.messages[0].text.contains(QStringLiteral("predolga"))) << out.describe();
        EXPECT_TRUE(out.messages[0].text.contains(QStringLiteral("%1 bajtov").arg(c.length))) << out.describe();
        EXPECT_TRUE(out.messages[0].text.contains(QStringLiteral("do %1 bajtov").arg(kLimit))) << out.describe();
        // A refused start writes nothing: no database, no settings.
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/zadaver.sqlite")));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/KAL.INI")));
    }
}

// ------------------------------------------------------------------------------------
// A first start and the files it leaves.

TEST(FirstStart, SetsUpTheDemoFirmInOwnerOnlyFilesAndTheNextStartSaysNothing)
{
    Firm firm;
    const Outcome first = run(firm, {});
    EXPECT_EQ(first.exitCode, 0) << first.describe();
    EXPECT_TRUE(framed(first, kDemoCaption)) << first.describe();
    EXPECT_EQ(first.titles(), "") << first.describe();
    expectCompleteDemo(firm);
    for (const QString& path : {firm.database(), firm.parentDatabase(), firm.file(QStringLiteral("KAL.INI"))}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
    }
    const Outcome second = run(firm, {.arguments = {}});
    EXPECT_EQ(second.exitCode, 0) << second.describe();
    EXPECT_TRUE(framed(second, kDemoCaption)) << second.describe();
    EXPECT_EQ(second.titles(), "") << second.describe();
    expectCompleteDemo(firm);
}

// A data folder named relative to the folder the program is started in is that folder's,
// both when the program reads its line before the application exists and when Qt's own
// options leave that to the application.
TEST(FirstStart, ARelativeDataFolderIsTakenFromTheFolderStartedIn)
{
    const QStringList lines[] = {{QStringLiteral("--demo")},
                                 {QStringLiteral("--demo"), QStringLiteral("-platform"), QStringLiteral("offscreen")}};
    for (const QStringList& arguments : lines) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        Firm firm;
        const Start start{.arguments = arguments,
                          .dataFolder = QStringLiteral("firm/data"),
                          .workingFolder = firm.root.path()};
        const Outcome first = run(firm, start);
        EXPECT_EQ(first.exitCode, 0) << first.describe();
        EXPECT_TRUE(framed(first, kDemoCaption)) << first.describe();
        expectCompleteDemo(firm);
        EXPECT_FALSE(QFileInfo::exists(firm.file(QStringLiteral("firm"))));
        const Outcome second = run(firm, start);
        EXPECT_TRUE(framed(second, kDemoCaption)) << second.describe();
        EXPECT_EQ(second.titles(), "") << second.describe();
    }
}

TEST(FirstStart, DemoThatFailsIsReportedAndResumedOnceTheFaultIsGone)
{
#ifndef NDEBUG
    GTEST_SKIP() << "a debug build stops at a transaction over two databases";
#endif
    Firm firm;
    // Units of measure sent to a database of their own: the demo's one transaction of the
    // data folder would write into two databases, which the data layer refuses.
    const QString elsewhere = firm.root.file(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    firm.write(QStringLiteral("KAL.INI"), "[FILE]\r\nGLO:SFEM=" + QFile::encodeName(elsewhere) + "/sfem.tps\r\n");
    // The numbering of the first unit gives up after its tries: "Try Again?" answered No.
    const Outcome failed = run(firm, {.answers = {2}});
    EXPECT_EQ(failed.exitCode, 1) << failed.describe();
    EXPECT_FALSE(failed.frame);
    EXPECT_TRUE(failed.said(QStringLiteral("Priprava demo podjetja ni uspela."))) << failed.describe();
    EXPECT_EQ(count(firm.database(), QStringLiteral("sfpartn")), 0);  // nothing of its transaction
    EXPECT_EQ(count(firm.parentDatabase(), QStringLiteral("appins")), 1);

    // The key back to where the program puts it: the next start, without --demo, ends the set-up.
    firm.write(QStringLiteral("KAL.INI"), "[FILE]\r\nGLO:SFEM=" + QFile::encodeName(firm.data) + "/sfem.tps\r\n");
    const Outcome resumed = run(firm, {.arguments = {}});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.describe();
    EXPECT_TRUE(framed(resumed, kDemoCaption)) << resumed.describe();
    expectCompleteDemo(firm);
}

// ------------------------------------------------------------------------------------
// Settings saved in UTF-8 by a modern editor.

TEST(SettingsFile, Utf8IsReadAsUtf8AndWrittenBackInWindows1250)
{
    for (const QByteArray& bom : {QByteArray(), QByteArray("\xef\xbb\xbf")}) {
        Firm firm;
        // The old password in the clear, written backwards: "JEMENO".
        firm.write(QStringLiteral("KAL.INI"), bom + "[SPLOŠNO]\r\nOdstop=ONEMEJ\r\nSpodnja vrstica 1=Žaba čaka\r\n");
        const Outcome out = run(firm, {});
        EXPECT_EQ(out.exitCode, 0) << out.describe();
        EXPECT_TRUE(out.frame) << out.describe();

        QFile f(firm.file(QStringLiteral("KAL.INI")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));
        EXPECT_TRUE(bytes.startsWith("[SPLO\x8ANO]\r\n")) << bytes.left(40).toStdString();
        EXPECT_TRUE(bytes.contains("Spodnja vrstica 1=\x8E" "aba \xE8" "aka\r\n"));
        EXPECT_EQ(bytes.count("[SPLO\x8ANO]"), 1);
        EXPECT_TRUE(bytes.contains("\r\nOdstop=\r\n"));  // no longer in the clear
        const qsizetype at = bytes.indexOf("OdstopHash=");
        ASSERT_GE(at, 0);
        const QByteArray stored = bytes.mid(at + 11, bytes.indexOf('\r', at) - at - 11);
        const auto password = shell::AccessPassword::fromStored(QString::fromLatin1(stored));
        ASSERT_TRUE(password);
        EXPECT_TRUE(password->matches(u"JEMENO"));
        EXPECT_FALSE(password->matches(u"OMEJENO"));  // never the default
    }
}

// ------------------------------------------------------------------------------------
// A data folder copied elsewhere: section "FILE" still leads to the original.

TEST(CopiedFolder, WarnsNamingBothAndPointsTheKeysHereOnlyWhenAsked)
{
    struct Case {
        int answer;  // 0: the default
        bool pointedHere;
    };
    for (const Case c : {Case{0, false}, Case{2, false}, Case{1, true}}) {
        Firm original;
        ASSERT_TRUE(framed(run(original, {}), kDemoCaption));
        // The original firm renamed, so the caption tells which firm was opened.
        ASSERT_EQ(sqliteShell(original.parentDatabase(),
                              QStringLiteral("UPDATE appins SET NAZIVPODJETJA = 'IZVIRNIK d.o.o.'")),
                  QString());

        Firm copy;
        QDir(copy.parent).removeRecursively();
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), original.parent, copy.parent});
        ASSERT_TRUE(cp.waitForFinished());
        ASSERT_EQ(cp.exitCode(), 0);
        ASSERT_EQ(
            sqliteShell(copy.parentDatabase(), QStringLiteral("UPDATE appins SET NAZIVPODJETJA = 'KOPIJA d.o.o.'")),
            QString());

        Start start{.arguments = {}};
        if (c.answer)
            start.answers.push_back(c.answer);
        const Outcome out = run(copy, start);
        EXPECT_EQ(out.exitCode, 0) << out.describe();
        ASSERT_GE(out.messages.size(), 1u) << out.describe();
        const Shown& warning = out.messages[0];
        EXPECT_EQ(warning.title, QStringLiteral(" OPOZORILO"));
        EXPECT_EQ(warning.buttons, (QStringList{QStringLiteral("Da"), QStringLiteral("Ne")}));
        EXPECT_TRUE(warning.text.contains(original.data)) << out.describe();
        EXPECT_TRUE(warning.text.contains(copy.data)) << out.describe();
        EXPECT_TRUE(framed(out, c.pointedHere ? QStringLiteral("KOPIJA d.o.o., 1000 Ljubljana")
                                              : QStringLiteral("IZVIRNIK d.o.o., 1000 Ljubljana")))
            << out.describe();

        QFile settings(copy.file(QStringLiteral("KAL.INI")));
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        const QByteArray leads = QFile::encodeName(c.pointedHere ? copy.data : original.data);
        EXPECT_TRUE(text.contains("Glo:DOKUMENT=" + leads + "/dokument.tps\r\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("Glo:appins=" + leads + "/../appins.tps\r\n")) << text.toStdString();
    }
}

// ------------------------------------------------------------------------------------
// A first start killed while its database grows; the next start resumes the set-up.

// How far a first start with the demo has come, as its databases show it.
enum class Stage { Nothing, FirstWrite, CoreTables, FirmRecord, Complete, Unknown };

const char* stageName(Stage s)
{
    switch (s) {
    case Stage::Nothing: return "nothing";
    case Stage::FirstWrite: return "first file written, no core tables";
    case Stage::CoreTables: return "core tables, no firm";
    case Stage::FirmRecord: return "firm record, no code lists";
    case Stage::Complete: return "complete";
    case Stage::Unknown: return "unknown";
    }
    return "?";
}

// One value of a query on a database, read-only and without waiting for locks.
std::optional<qint64> peek(const QString& database, const char* sql)
{
    if (!QFile::exists(database))
        return std::nullopt;
    sqlite3* db = nullptr;
    std::optional<qint64> value;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                value = sqlite3_column_int64(stmt, 0);
            else if (rc == SQLITE_DONE)
                value = 0;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return value;
}

// Whether the start has written anything into the firm's folders (the logs lie beside them).
bool anythingWritten(const Firm& firm)
{
    for (const QString& folder : {firm.parent, firm.data})
        for (const QFileInfo& i : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (i.isFile() || i.isSymLink())
                return true;
    return false;
}

Stage stageOf(const Firm& firm)
{
    const auto core = peek(firm.database(), "SELECT count(*) FROM sqlite_master WHERE name = 'dokument'");
    if (!core && QFile::exists(firm.database()))
        return Stage::Unknown;
    if (!core || *core == 0)
        return anythingWritten(firm) ? Stage::FirstWrite : Stage::Nothing;
    // Rows are numbered by AUTOINCREMENT: the numbers handed out show what was committed.
    const auto firmRows = peek(firm.parentDatabase(), "SELECT count(*) FROM sqlite_sequence WHERE name = 'appins'");
    if (!firmRows)
        return QFile::exists(firm.parentDatabase()) ? Stage::Unknown : Stage::CoreTables;
    if (*firmRows == 0)
        return Stage::CoreTables;
    const auto complete =
        peek(firm.database(), "SELECT count(*) FROM sqlite_master WHERE name = 'zv_marks'") == 1
            ? peek(firm.database(), "SELECT count(*) FROM zv_marks WHERE name = 'setup.complete'")
            : std::optional<qint64>(0);
    if (!complete)
        return Stage::Unknown;
    return *complete ? Stage::Complete : Stage::FirmRecord;
}

// The process's state letter ('T' stopped, 'Z' ended); 0 when it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 0;
}

// Lets the program run in slices, stopped in between to look at its databases, and
// kills it at the first look that finds `target`. Returns the last stage seen.
Stage killAt(Firm& firm, Stage target, std::chrono::microseconds slice)
{
    Stage seen = Stage::Nothing;
    const Outcome out = run(firm, {}, [&](qint64 pid) {
        for (;;) {
            ::kill(pid_t(pid), SIGCONT);
            QThread::usleep(std::uint64_t(slice.count()));
            ::kill(pid_t(pid), SIGSTOP);
            char state = 0;
            for (int i = 0; i < 20000 && (state = processState(pid)) != 'T' && state != 'Z' && state != 0; ++i)
                QThread::usleep(50);
            if (state != 'T') {
                seen = stageOf(firm);
                return;  // ended
            }
            const Stage now = stageOf(firm);
            if (now != Stage::Unknown)
                seen = now;
            if (seen == target) {
                ::kill(pid_t(pid), SIGKILL);
                return;
            }
            if (now != Stage::Unknown && int(now) > int(target)) {
                ::kill(pid_t(pid), SIGCONT);
                return;
            }
        }
    });
    if (seen == target) {
        EXPECT_TRUE(out.crashed) << out.describe();
    }
    return seen;
}

TEST(InterruptedFirstStart, NextStartResumesTheSetUpWithOrWithoutTheDemoOption)
{
    struct Case {
        Stage killedAt;
        QStringList next;  // the arguments of the next start
    };
    // Cut short at its first write (before its database holds a table, perhaps before
    // it exists), the start leaves nothing from which the next one could tell that the
    // demo was asked for: that one is started with --demo again.
    const Case cases[] = {{Stage::FirstWrite, {QStringLiteral("--demo")}},
                          {Stage::CoreTables, {QStringLiteral("--demo")}},
                          {Stage::CoreTables, {}},
                          {Stage::FirmRecord, {QStringLiteral("--demo")}},
                          {Stage::FirmRecord, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("killed at ") + stageName(c.killedAt) + ", next start with " +
                     c.next.join(u' ').toStdString());
        std::chrono::microseconds slice(4000);
        std::optional<Firm> firm;
        Stage seen = Stage::Nothing;
        for (int attempt = 0; attempt < 10 && seen != c.killedAt; ++attempt) {
            firm.emplace();
            seen = killAt(*firm, c.killedAt, slice);
            slice = std::max(std::chrono::microseconds(100), slice / 2);
        }
        ASSERT_EQ(seen, c.killedAt) << "the program passed " << stageName(c.killedAt) << " unseen";
        if (QFile::exists(firm->database())) {  // the shell would make one
            EXPECT_EQ(sqliteShell(firm->database(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        }

        const Outcome next = run(*firm, {.arguments = c.next});
        EXPECT_EQ(next.exitCode, 0) << next.describe();
        EXPECT_TRUE(framed(next, kDemoCaption)) << next.describe();
        EXPECT_EQ(next.titles(), "") << next.describe();
        expectCompleteDemo(*firm);
    }
}

// Two first starts on one new folder at once: one sets it up, the other waits for it and
// finds the demo firm; neither asks or says anything.
TEST(InterruptedFirstStart, TwoFirstStartsAtOnceBothEndWithTheDemoFirmAndNoQuestion)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Firm firm;
        Outcome second;
        const Outcome first = run(firm, {}, [&](qint64) { second = run(firm, {}); });
        for (const Outcome* out : std::initializer_list<const Outcome*>{&first, &second}) {
            EXPECT_EQ(out->exitCode, 0) << out->describe();
            EXPECT_TRUE(framed(*out, kDemoCaption)) << out->describe();
            EXPECT_EQ(out->titles(), "") << out->describe();
        }
        expectCompleteDemo(firm);
        EXPECT_FALSE(QFile::exists(firm.file(QStringLiteral("zadaver-setup.lock"))));
    }
}

// ------------------------------------------------------------------------------------
// A start without a display whose messages no script answers (a scripted start with
// QT_QPA_PLATFORM=offscreen): what it says goes to standard error, once, a question
// takes its default answer, and the refused start ends with exit code 1.

void serverWorkstation(Firm& firm);
QByteArray fileBytes(const QString& path);

TEST(StartWithoutDisplay, WritesWhatItSaysToStandardErrorAndEnds)
{
    struct Case {
        const char* name;
        std::function<void(Firm&)> prepare;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"refused", [](Firm& f) { QDir().mkpath(kal(f)); }, 1, "na mestu datoteke je mapa"},
        {"asked, the default is No", [](Firm& f) { serverWorkstation(f); }, 1, "Ustvarim nove?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Firm firm;
        c.prepare(firm);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"ZV_MESSAGE_LOG", "ZV_MESSAGE_ANSWERS", "ZV_EXIT_WHEN_SHOWN"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), firm.logs);
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program(), {QStringLiteral("--data"), firm.data, QStringLiteral("--demo")});
        ASSERT_TRUE(process.waitForStarted(30000));
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the start did not end";
            continue;
        }
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << errors.toStdString();
        EXPECT_EQ(errors.count(QString::fromUtf8(c.says)), 1) << errors.toStdString();  // written once
        EXPECT_FALSE(QFile::exists(firm.database()));
    }
}

// ------------------------------------------------------------------------------------
// The server store, named in section "Store" of the data folder's zadaver.conf.

// Every file and folder below `folder` with its size and last change.
QStringList filesBelow(const QString& folder)
{
    QStringList out;
    for (const QFileInfo& i :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
        out.append(
            QStringLiteral("%1 %2 %3").arg(i.filePath()).arg(i.size()).arg(i.lastModified().toMSecsSinceEpoch()));
        if (i.isDir())
            out += filesBelow(i.filePath());
    }
    return out;
}

TEST(ServerStore, AServerThatCannotBeReachedIsNamedAndTheStartEndsTouchingNoFile)
{
    Firm firm;
    const QString socket = firm.root.file(QStringLiteral("no-server"));
    firm.write(QStringLiteral("zadaver.conf"),
               QStringLiteral("[Store]\r\nKind=postgresql\r\nConnection=host=%1 port=5999 dbname=nikjer user=prodaja "
                              "connect_timeout=5\r\n")
                   .arg(socket)
                   .toUtf8());
    const QStringList before = filesBelow(firm.parent);

    const Outcome out = run(firm, {});

    EXPECT_EQ(out.exitCode, 1) << out.describe();
    EXPECT_FALSE(out.frame) << out.describe();
    ASSERT_EQ(out.messages.size(), 1u) << out.describe();
    EXPECT_EQ(out.messages[0].title, QStringLiteral(" NAPAKA"));
    EXPECT_TRUE(out.said(QStringLiteral("Strežnika podatkovne baze ni mogoče doseči"))) << out.describe();
    EXPECT_TRUE(out.said(QStringLiteral("server %1:5999, database nikjer").arg(socket))) << out.describe();
    EXPECT_EQ(filesBelow(firm.parent), before);
}

TEST(ServerStore, APasswordInTheConfigurationIsRefusedAndNeverShown)
{
    Firm firm;
    firm.write(QStringLiteral("zadaver.conf"),
               "[Store]\r\nKind=postgresql\r\nConnection=host=streznik dbname=zadaver password=skrivnost\r\n");
    const QStringList before = filesBelow(firm.parent);

    const Outcome out = run(firm, {});

    EXPECT_EQ(out.exitCode, 1) << out.describe();
    EXPECT_TRUE(out.said(QStringLiteral("~/.pgpass"))) << out.describe();
    // Said in the words of the box it stands in.
    EXPECT_TRUE(out.said(QStringLiteral("v razdelku Store vsebuje geslo"))) << out.describe();
    EXPECT_FALSE(out.said(QStringLiteral("skrivnost"))) << out.describe();
    EXPECT_EQ(filesBelow(firm.parent), before);
}

// On the tests' throw-away server, whose user "zv_geslo" must give its password
// (scripts/pgtestserver.sh): a login refused for the password is named as that, with
// the user and where the password is read from (never the password), and the start
// ends touching no file.
TEST(ServerStore, AMissingOrWrongPasswordIsNamedWithWhereItIsRead)
{
    const QString connection = qEnvironmentVariable("ZV_TEST_PG_CONNECTION");
    if (connection.isEmpty())
        GTEST_SKIP() << "runs with the tests' server";
    const QString wrong = QStringLiteral("napacno-geslo");
    struct Case {
        const char* name;
        std::optional<QString> password;  // PGPASSWORD
        const char* headline;
        bool fromFile;  // the message names the password file (else PGPASSWORD)
    };
    const Case cases[] = {
        {"none", std::nullopt, " Strežnik podatkovne baze zahteva geslo, program pa ga ni našel:", true},
        {"a wrong one", wrong, " Strežnik podatkovne baze ni sprejel prijave z geslom:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Firm firm;
        firm.write(QStringLiteral("zadaver.conf"),
                   QStringLiteral("[Store]\r\nKind=postgresql\r\nConnection=%1\r\nRoot=%2\r\n")
                       .arg(QString(connection).replace(QStringLiteral("user=zadaver"), QStringLiteral("user=zv_geslo")),
                            firm.root.path())
                       .toUtf8());
        const QString passwordFile = firm.root.file(QStringLiteral("none.pgpass"));
        const QStringList before = filesBelow(firm.parent);

        const Outcome out = run(firm, {.environment = {{QStringLiteral("PGPASSWORD"), c.password},
                                                       {QStringLiteral("PGPASSFILE"), passwordFile}}});

        EXPECT_EQ(out.exitCode, 1) << out.describe();
        EXPECT_FALSE(out.frame) << out.describe();
        ASSERT_EQ(out.messages.size(), 1u) << out.describe();
        EXPECT_EQ(out.messages[0].title, QStringLiteral(" NAPAKA"));
        EXPECT_TRUE(out.messages[0].text.startsWith(QString::fromUtf8(c.headline))) << out.describe();
        EXPECT_TRUE(out.said(QStringLiteral("uporabnik"))) << out.describe();
        EXPECT_TRUE(out.said(QStringLiteral("zv_geslo"))) << out.describe();
        EXPECT_TRUE(out.said(QStringLiteral("PGPASSWORD"))) << out.describe();
        EXPECT_EQ(out.said(QStringLiteral("datoteke gesel ") + passwordFile), c.fromFile) << out.describe();
        EXPECT_FALSE(out.said(QStringLiteral("Preverite, ali strežnik teče"))) << out.describe();
        EXPECT_FALSE(out.said(wrong)) << out.describe();
        EXPECT_FALSE(out.output.contains(wrong)) << out.describe();
        EXPECT_EQ(filesBelow(firm.parent), before);
    }
}

// The schemas that starts on the tests' server made for a firm (its folder and those
// below it, named from its root), dropped when this goes, however the test ends.
struct FirmSchemasDropped {
    const Firm& firm;
    ~FirmSchemasDropped() { testsupport::dropServerSchemas(firm.parent, firm.root.path()); }
};

// On the tests' throw-away server (the suite's server pass): the first start sets the
// demo firm up on the server, the data folder keeps only its settings, and the next
// start finds the firm there.
TEST(ServerStore, FirstStartSetsUpTheDemoFirmOnTheServer)
{
    const QString connection = qEnvironmentVariable("ZV_TEST_PG_CONNECTION");
    if (connection.isEmpty())
        GTEST_SKIP() << "runs with the tests' server";
    Firm firm;
    // The station below joins the same schemas.
    const FirmSchemasDropped dropped{firm};
    firm.write(QStringLiteral("zadaver.conf"),
               QStringLiteral("[Store]\r\nKind=postgresql\r\nConnection=%1\r\nRoot=%2\r\n")
                   .arg(connection, firm.root.path())
                   .toUtf8());
    const Outcome first = run(firm, {});
    EXPECT_EQ(first.exitCode, 0) << first.describe();
    EXPECT_TRUE(framed(first, kDemoCaption)) << first.describe();
    EXPECT_EQ(first.titles(), "") << first.describe();
    EXPECT_FALSE(QFile::exists(firm.database()));
    EXPECT_FALSE(QFile::exists(firm.parentDatabase()));
    EXPECT_TRUE(QFile::exists(firm.file(QStringLiteral("KAL.INI"))));

    const Outcome second = run(firm, {.arguments = {}});
    EXPECT_EQ(second.exitCode, 0) << second.describe();
    EXPECT_TRUE(framed(second, kDemoCaption)) << second.describe();
    EXPECT_EQ(second.titles(), "") << second.describe();

    // Another workstation joins the firm from a folder of its own (the same folder below
    // its own root): it finds the firm on the server, and gets the demo's files of a
    // workstation, so that its start says nothing of the fiscal settings.
    Firm station;
    station.write(QStringLiteral("zadaver.conf"),
                  QStringLiteral("[Store]\r\nKind=postgresql\r\nConnection=%1\r\nRoot=%2\r\n")
                      .arg(connection, station.root.path())
                      .toUtf8());
    const Outcome joined = run(station, {.arguments = {}});
    EXPECT_EQ(joined.exitCode, 0) << joined.describe();
    EXPECT_TRUE(framed(joined, kDemoCaption)) << joined.describe();
    EXPECT_EQ(joined.titles(), "") << joined.describe();
    EXPECT_TRUE(QFile::exists(station.file(QStringLiteral("davcnaBlagajnaNastavitve.txt"))));
    EXPECT_TRUE(fileBytes(station.file(QStringLiteral("zadaver.conf"))).contains("FiscalConsole="));
}

// ------------------------------------------------------------------------------------
// A server workstation whose zadaver.conf is damaged or gone: the program never opens a
// new local firm in place of the server's without a word.

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder as starts on the server leave it: its settings name the data files here,
// and it holds no database of its own.
void serverWorkstation(Firm& firm)
{
    firm.write(QStringLiteral("KAL.INI"), ("[FILE]\r\nGlo:DOKUMENT=" + firm.data +
                                           "/dokument.tps\r\nGlo:ARTIKLI=" + firm.data + "/artikli.tps\r\n")
                                              .toUtf8());
}

// Section "Store" naming a server that is not there.
QByteArray serverConf(const Firm& firm, const char* lineEnd)
{
    return QStringLiteral(
               "[Store]%1Kind=postgresql%1Connection=host=%2 port=5999 dbname=nikjer user=prodaja "
               "connect_timeout=5%1")
        .arg(QString::fromLatin1(lineEnd), firm.root.file(QStringLiteral("no-server")))
        .toUtf8();
}

TEST(ServerWorkstation, ADamagedOrMissingStoreChoiceNeverOpensANewLocalFirm)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const Firm&)> conf;  // nullptr: no zadaver.conf
        std::vector<int> answers;
        const char* title;
        const char* says;  // part of the one message
        int exitCode;
        bool namesConf;  // the message names zadaver.conf
    };
    const Case cases[] = {
        {"a zero byte",
         [](const Firm& f) { return serverConf(f, "\r\n").replace("Kind", QByteArray("K\0ind", 5)); },
         {},
         " NAPAKA",
         "ničelne bajte",
         1,
         true},
        {"UTF-16",
         [](const Firm& f) {
             const QString text = QString::fromUtf8(serverConf(f, "\r\n"));
             return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
         },
         {},
         " NAPAKA",
         "UTF-16",
         1,
         true},
        {"a byte undefined in Windows-1250",
         [](const Firm& f) { return serverConf(f, "\r\n").replace("user=", "user=\x81"); },
         {},
         " NAPAKA",
         "ne v zapisu Windows-1250",
         1,
         true},
        {"control characters",
         [](const Firm& f) { return serverConf(f, "\r\n").replace("Kind", "\x1B[2JKind"); },
         {},
         " NAPAKA",
         "kontrolne znake",
         1,
         true},
        {"no section or key",
         [](const Firm&) { return QByteArray("Store: postgresql on streznik\r\n"); },
         {},
         " NAPAKA",
         "ni ne razdelka ne ključa",
         1,
         true},
        // Read as it is meant: the server is looked for (and is not there).
        {"CR-only line ends",
         [](const Firm& f) { return serverConf(f, "\r"); },
         {},
         " NAPAKA",
         "Strežnika podatkovne baze ni mogoče doseči",
         1,
         false},
        // The folder was used before and its data are not here: asked, "Ne" by default,
        // which refuses the start.
        {"deleted", nullptr, {}, " OPOZORILO", "Ustvarim nove?", 1, false},
        {"deleted, the answer is No", nullptr, {2}, " OPOZORILO", "Podatkov ni v mapi:", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Firm firm;
        serverWorkstation(firm);
        if (c.conf)
            firm.write(QStringLiteral("zadaver.conf"), c.conf(firm));
        const QByteArray settings = fileBytes(firm.file(QStringLiteral("KAL.INI")));

        const Outcome out = run(firm, {.answers = c.answers});

        EXPECT_EQ(out.exitCode, c.exitCode) << out.describe();
        EXPECT_FALSE(out.crashed);
        EXPECT_FALSE(out.frame) << out.describe();
        ASSERT_EQ(out.messages.size(), 1u) << out.describe();
        EXPECT_EQ(out.messages[0].title, QString::fromUtf8(c.title));
        EXPECT_TRUE(out.said(QString::fromUtf8(c.says))) << out.describe();
        if (c.namesConf) {
            EXPECT_TRUE(out.said(firm.file(QStringLiteral("zadaver.conf")))) << out.describe();
        }
        if (out.messages[0].title == QStringLiteral(" OPOZORILO")) {
            EXPECT_TRUE(out.said(firm.data)) << out.describe();
            EXPECT_EQ(out.messages[0].buttons, (QStringList{QStringLiteral("Da"), QStringLiteral("Ne")}));
        }
        // No local firm was made, and the settings are as they were.
        EXPECT_FALSE(QFile::exists(firm.database()));
        EXPECT_FALSE(QFile::exists(firm.parentDatabase()));
        EXPECT_EQ(fileBytes(firm.file(QStringLiteral("KAL.INI"))), settings);
    }
}

TEST(ServerWorkstation, DataMadeAnewOnlyWhenTheUserSaysSo)
{
    Firm firm;
    serverWorkstation(firm);
    const Outcome out = run(firm, {.answers = {1}});
    EXPECT_EQ(out.exitCode, 0) << out.describe();
    EXPECT_EQ(out.titles(), "[ OPOZORILO]") << out.describe();
    EXPECT_TRUE(framed(out, kDemoCaption)) << out.describe();
    EXPECT_EQ(sqliteShell(firm.database(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // A first start on a folder never used asks nothing.
    Firm fresh;
    const Outcome first = run(fresh, {});
    EXPECT_EQ(first.titles(), "") << first.describe();
    EXPECT_TRUE(framed(first, kDemoCaption)) << first.describe();
}

}  // namespace test_startup_blackbox
