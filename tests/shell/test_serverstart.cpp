// The start on the server store when the server will not serve the data folder: the
// database named is not there, or the server's user lacks a right the program needs in
// it. Each is said once, in the start's own words, before anything is made.

#include "shell/startup.h"

#include "platform/data/pgstore.h"
#include "platform/data/pqlibrary.h"
#include "platform/services/messages.h"
#include "shell/globals.h"
#include "support/cutproxy.h"
#include "support/teststore.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace test_serverstart {

using platform::ScriptedMessageService;

// A firm's data folder "<firm>/data" whose zadaver.conf names the tests' server as
// `connection`, below a root of its own. The firm's name is this process's own: the
// schemas are named from the root down, and other server tests running at the same time
// make firms of their own on the same database.
struct ServerFirm {
    testsupport::TempFolder root;
    QString connection;
    QString firm;
    QString data = root.file(firm + QStringLiteral("/data"));

    // `rootSetting`: the Root its zadaver.conf names (empty: its own root).
    explicit ServerFirm(const QString& connection_, const QString& name = QStringLiteral("zacetek"),
                        const QString& rootSetting = {})
        : connection(connection_), firm(name + QString::number(QCoreApplication::applicationPid()))
    {
        QDir().mkpath(data);
        root.write(firm + QStringLiteral("/data/zadaver.conf"),
                   QStringLiteral("[Store]\r\nKind=postgresql\r\nConnection=%1\r\nRoot=%2\r\n")
                       .arg(connection, rootSetting.isEmpty() ? root.path() : rootSetting)
                       .toUtf8());
    }
    ~ServerFirm() { testsupport::dropServerSchemas(root.file(firm), root.path()); }
    ServerFirm(const ServerFirm&) = delete;
    ServerFirm& operator=(const ServerFirm&) = delete;
};

// The tests' server's connection as another user, to another database.
QString connectionAs(const QString& user, const QString& database = QStringLiteral("zadaver"))
{
    return QString(testsupport::testServerSettings().connection)
        .replace(QStringLiteral("user=zadaver"), QStringLiteral("user=") + user)
        .replace(QStringLiteral("dbname=zadaver"), QStringLiteral("dbname=") + database);
}

// A statement run as the tests' server's administrator.
void asAdministrator(const std::string& sql)
{
    const platform::data::PqLibrary& pq = *platform::data::pqLibrary();
    PGconn* conn = pq.PQconnectdb(testsupport::testServerSettings().connection.toUtf8().constData());
    PGresult* r = pq.PQexec(conn, sql.c_str());
    EXPECT_EQ(pq.PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << pq.PQerrorMessage(conn);
    pq.PQclear(r);
    pq.PQfinish(conn);
}

// An environment variable set (or removed) for a test's span.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
        : name_(name), before_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~EnvironmentVariable() { set(before_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> before_;
};

// The start's one message, and whether the start ended there and made nothing.
struct Refusal {
    std::vector<platform::Message> shown;
    bool opened = true;
    bool madeADatabase = true;
};

// How a start goes: with --demo, and the answers to its questions.
struct Start {
    bool demo = false;
    std::vector<int> answers;
};

Refusal startOn(const ServerFirm& firm, const Start& start = {})
{
    ScriptedMessageService messages;
    for (int answer : start.answers)
        messages.answer(answer);
    shell::Globals g;
    Refusal out;
    {
        shell::ProgramRun run({firm.data, start.demo}, g);
        out.opened = run.open();
    }
    out.shown = messages.shown();
    // The tests' own user, which sees every schema.
    const QString administrator =
        QString(firm.connection)
            .replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user=zadaver"));
    // A database that is not there holds nothing.
    const auto choice = platform::data::readStoreChoice(firm.data).server;
    const auto server = platform::data::openServerConnection({administrator, choice ? choice->root : firm.root.path()});
    out.madeADatabase = QFile::exists(firm.data + QStringLiteral("/zadaver.sqlite")) ||
                        (server && !server->tablesIn(firm.data).value_or(QStringList()).isEmpty());
    return out;
}

// A database that is not there is named as such, also for a user whose password the
// server asked for and took: not as a refused password.
TEST(ServerStart, ADatabaseThatIsNotThereIsNamedAsSuch)
{
    ZV_SERVER_STORE_ONLY();
    testsupport::TempFolder passwords;
    passwords.write(QStringLiteral("right.pgpass"), "*:*:*:zv_geslo:geslo-za-teste\n");
    QFile::setPermissions(passwords.file(QStringLiteral("right.pgpass")), QFile::ReadOwner | QFile::WriteOwner);
    const EnvironmentVariable password("PGPASSWORD", std::nullopt);
    const EnvironmentVariable file("PGPASSFILE", passwords.file(QStringLiteral("right.pgpass")).toLocal8Bit());
    for (const char* user : {"zv_geslo", "zadaver"}) {
        SCOPED_TRACE(user);
        const ServerFirm firm(connectionAs(QString::fromLatin1(user), QStringLiteral("nikjer")));

        const Refusal out = startOn(firm);

        EXPECT_FALSE(out.opened);
        EXPECT_FALSE(out.madeADatabase);
        ASSERT_EQ(out.shown.size(), 1u);
        EXPECT_EQ(out.shown[0].title, QStringLiteral(" NAPAKA"));
        const QString text = out.shown[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral(" Podatkovne baze nikjer na strežniku ni:|"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("uporabnika ") + QString::fromLatin1(user) +
                                  QStringLiteral(" sprejel")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(dbname)"))) << text.toStdString();
        // The reason is the server's words, without the English name of an error number.
        EXPECT_TRUE(text.contains(QStringLiteral("|| Razlog: server "))) << text.toStdString();
        for (const char* not_ : {"geslom", "geslo-za-teste", "3D000", "File System Error"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(not_))) << text.toStdString();
    }
}

// A user of the server who may not make the firm's schemas in the database: the start
// names the right and the grant that gives it, once, and makes nothing; given the
// right, the start goes on.
TEST(ServerStart, AUserWithoutTheRightToCreateIsToldWhichRightIsMissing)
{
    ZV_SERVER_STORE_ONLY();
    const std::string role = "zvtest_start_" + std::to_string(QCoreApplication::applicationPid());
    asAdministrator("CREATE ROLE " + role + " LOGIN");
    const auto dropRole = qScopeGuard([&] {
        asAdministrator("DROP OWNED BY " + role);
        asAdministrator("DROP ROLE " + role);
    });
    const ServerFirm firm(connectionAs(QString::fromStdString(role)));

    const Refusal out = startOn(firm);

    EXPECT_FALSE(out.opened);
    EXPECT_FALSE(out.madeADatabase);
    ASSERT_EQ(out.shown.size(), 1u);
    EXPECT_EQ(out.shown[0].title, QStringLiteral(" NAPAKA"));
    const QString text = out.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Podatkovne baze ni mogoče uporabiti:|"))) << text.toStdString();
    const QString grant = QStringLiteral("GRANT CREATE ON DATABASE zadaver TO ") + QString::fromStdString(role);
    EXPECT_TRUE(text.contains(QStringLiteral("uporabnik strežnika ") + QString::fromStdString(role) +
                              QStringLiteral(" nima pravice CREATE (ustvarjanja shem v bazi zadaver)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(grant)) << text.toStdString();
    for (const char* not_ : {"File Creation Error", ".tps", "ni dovoljenja za branje", "lastnik"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(not_))) << text.toStdString();

    asAdministrator(grant.toStdString());
    // As the firm's first start: not asked whether a new firm is meant among the other
    // tests' firms on the server.
    const Refusal granted = startOn(firm, {.demo = true});
    EXPECT_TRUE(granted.opened);
    EXPECT_TRUE(granted.madeADatabase);
}

// A database of the test's own on the tests' server, dropped when it goes: a server
// that holds no firm but those the test makes.
struct OwnDatabase {
    std::string name = "zvtest_firms_" + std::to_string(QCoreApplication::applicationPid());
    OwnDatabase() { asAdministrator("CREATE DATABASE " + name); }
    ~OwnDatabase() { asAdministrator("DROP DATABASE " + name + " WITH (FORCE)"); }
    OwnDatabase(const OwnDatabase&) = delete;
    OwnDatabase& operator=(const OwnDatabase&) = delete;
    QString connection() const { return connectionAs(QStringLiteral("zadaver"), QString::fromStdString(name)); }
};

const QString kNoFirmHere = QStringLiteral(" Podatkov te mape na strežniku ni:|");

// The shown message that begins with `start`; none when no message does.
std::optional<platform::Message> shownStarting(const Refusal& out, const QString& start)
{
    for (const platform::Message& m : out.shown)
        if (m.text.startsWith(start))
            return m;
    return std::nullopt;
}

// A workstation whose names do not lead to the firm on the server (another folder name,
// another Root) is not made a new, empty firm without a word once the server holds
// firms: it is told which schema was looked for and which are there, and a new firm is
// made only on "Da". The server's first firm and a demo are made as they were.
TEST(ServerStart, ANewFirmBesideOthersOnTheServerIsMadeOnlyWhenTheUserSaysSo)
{
    ZV_SERVER_STORE_ONLY();
    const OwnDatabase database;
    const ServerFirm first(database.connection(), QStringLiteral("prva"));
    const Refusal made = startOn(first);
    EXPECT_TRUE(made.opened);
    EXPECT_TRUE(made.madeADatabase);
    EXPECT_FALSE(shownStarting(made, kNoFirmHere));

    struct Case {
        const char* name;
        Start start;
        bool asked;
        bool made;
    };
    const Case cases[] = {
        {"no answer: the default", {}, true, false},
        {"Ne", {.answers = {2}}, true, false},
        {"a demo", {.demo = true}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first firm's folder names in another case.
        const ServerFirm station(database.connection(), QStringLiteral("Prva"));
        const QString looked = station.firm + QStringLiteral("/data");

        const Refusal out = startOn(station, c.start);

        const auto question = shownStarting(out, kNoFirmHere);
        EXPECT_EQ(bool(question), c.asked);
        EXPECT_EQ(out.opened, c.made);
        EXPECT_EQ(out.madeADatabase, c.made);
        if (!question)
            continue;
        EXPECT_EQ(out.shown.size(), 1u);
        EXPECT_EQ(question->title, QStringLiteral(" OPOZORILO"));
        EXPECT_EQ(question->defaultChoice(), 2);
        EXPECT_TRUE(question->text.contains(QStringLiteral("schema ") + looked + QStringLiteral("||")))
            << question->text.toStdString();
        EXPECT_TRUE(question->text.contains(first.firm + QStringLiteral("/data"))) << question->text.toStdString();
        EXPECT_TRUE(question->text.endsWith(QStringLiteral("Ustvarim novo firmo?"))) << question->text.toStdString();
        EXPECT_FALSE(QFile::exists(station.data + QStringLiteral("/zadaver-setup.lock")));
    }
    const ServerFirm station(database.connection(), QStringLiteral("druga"));
    const Refusal yes = startOn(station, {.answers = {1}});
    EXPECT_TRUE(shownStarting(yes, kNoFirmHere));
    EXPECT_TRUE(yes.opened);
    EXPECT_TRUE(yes.madeADatabase);
}

// A copy of a server workstation's data folder brings no data with it: the keys of
// section "FILE" it brought lead into the original's live data. It is asked, as a copied
// SQLite folder is, whether they should lead into its own; "Ne" keeps the original's,
// "Da" starts it with its own data.
TEST(ServerStart, ACopiedFolderIsAskedWhetherToOpenTheOriginalsData)
{
    ZV_SERVER_STORE_ONLY();
    const ServerFirm original(testsupport::testServerSettings().connection, QStringLiteral("izvirnik"));
    ASSERT_TRUE(startOn(original, {.demo = true}).opened);
    ASSERT_TRUE(QFile::exists(original.data + QStringLiteral("/KAL.INI")));
    // The copy beside the original, below the same root.
    ServerFirm copy(testsupport::testServerSettings().connection, QStringLiteral("kopija"));
    copy.data = original.root.file(copy.firm + QStringLiteral("/data"));
    const auto dropped =
        qScopeGuard([&] { testsupport::dropServerSchemas(original.root.file(copy.firm), original.root.path()); });
    for (const int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        QDir(original.root.file(copy.firm)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(copy.data));
        for (const QString& name : QDir(original.data).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(original.data + u'/' + name, copy.data + u'/' + name)) << name.toStdString();

        const Refusal out = startOn(copy, {.answers = {answer}});

        const auto question = shownStarting(
            out, QStringLiteral(" Nastavitve v razdelku FILE vodijo v podatke druge mape:|") + original.data);
        ASSERT_TRUE(question);
        EXPECT_EQ(question->title, QStringLiteral(" OPOZORILO"));
        EXPECT_EQ(question->defaultChoice(), 2);
        EXPECT_TRUE(
            question->text.contains(QStringLiteral("Z nastavitvami, kakršne so, program odpre podatke druge mape.")))
            << question->text.toStdString();
        EXPECT_TRUE(question->text.contains(QStringLiteral("schema ") + copy.firm + QStringLiteral("/data")))
            << question->text.toStdString();
        EXPECT_TRUE(out.opened);
        EXPECT_EQ(out.madeADatabase, answer == 1);
        EXPECT_FALSE(shownStarting(out, kNoFirmHere));  // "Da" asked for the new firm
    }
}

// A data folder outside the root its zadaver.conf names is said to be that, with the
// root, not as a server that cannot be reached.
TEST(ServerStart, AFolderOutsideTheRootIsNamedAsSuch)
{
    ZV_SERVER_STORE_ONLY();
    const testsupport::TempFolder elsewhere;
    const ServerFirm firm(testsupport::testServerSettings().connection, QStringLiteral("zunaj"), elsewhere.path());

    const Refusal out = startOn(firm);

    EXPECT_FALSE(out.opened);
    ASSERT_EQ(out.shown.size(), 1u);
    EXPECT_EQ(out.shown[0].title, QStringLiteral(" NAPAKA"));
    const QString text = out.shown[0].text;
    EXPECT_TRUE(
        text.startsWith(QStringLiteral(" Mapa s podatki leži zunaj korena podatkov na strežniku:|") + firm.data + u'|'))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Koren (Root) v razdelku Store datoteke zadaver.conf je mapa ") +
                              elsewhere.path()))
        << text.toStdString();
    for (const char* not_ : {"niso dosegljivi", "Preverite, ali strežnik", "outside", "lies"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(not_))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(firm.data + QStringLiteral("/zadaver.sqlite")));
}

// A user of the server with the rights on the firm's schemas but none on their tables
// is told which table and which grant gives the rights, as the schemas' rights are:
// not that a file cannot be read. Given what each message asks for, the start goes on.
TEST(ServerStart, AUserWithoutRightsOnTheTablesIsToldTheTableAndTheGrant)
{
    ZV_SERVER_STORE_ONLY();
    const std::string role = "zvtest_tables_" + std::to_string(QCoreApplication::applicationPid());
    asAdministrator("CREATE ROLE " + role + " LOGIN");
    const auto dropRole = qScopeGuard([&] {
        asAdministrator("DROP OWNED BY " + role);
        asAdministrator("DROP ROLE " + role);
    });
    const ServerFirm firm(testsupport::testServerSettings().connection, QStringLiteral("pravice"));
    ASSERT_TRUE(startOn(firm, {.demo = true}).opened);
    for (const QString& schema : {firm.firm, firm.firm + QStringLiteral("/data")})
        asAdministrator("GRANT USAGE, CREATE ON SCHEMA \"" + schema.toStdString() + "\" TO " + role);
    asAdministrator("GRANT CREATE ON DATABASE zadaver TO " + role);
    // Another workstation of the firm, as the user.
    const ServerFirm station(connectionAs(QString::fromStdString(role)), QStringLiteral("pravice"));

    const Refusal out = startOn(station);

    EXPECT_FALSE(out.opened);
    ASSERT_EQ(out.shown.size(), 1u);
    EXPECT_EQ(out.shown[0].title, QStringLiteral(" NAPAKA"));
    const QString text = out.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Podatkovne baze ni mogoče uporabiti:|"))) << text.toStdString();
    const QString schema = firm.firm + QStringLiteral("/data");
    EXPECT_TRUE(text.contains(QStringLiteral("uporabnik strežnika ") + QString::fromStdString(role) +
                              QStringLiteral(" nima pravic SELECT, INSERT, UPDATE, DELETE (branja in pisanja tabele ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" v shemi ") + schema + u')')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA \"") +
                              schema + QStringLiteral("\" TO ") + QString::fromStdString(role)))
        << text.toStdString();
    for (const char* not_ : {"ni dovoljenja za branje", "lastnik", ".tps", "Record Retrieval", "File Access"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(not_))) << text.toStdString();

    // The grants each refusal names, one after another (the firm's folder's tables, the
    // row versions' sequence), until the start goes on.
    Refusal next = out;
    for (int round = 0; round < 5 && !next.opened; ++round) {
        ASSERT_FALSE(next.shown.empty());
        const QString said = next.shown[0].text;
        const qsizetype at = said.indexOf(QStringLiteral("z ukazom GRANT "));
        ASSERT_GE(at, 0) << said.toStdString();
        const qsizetype end = said.indexOf(QStringLiteral("; nato"), at);
        asAdministrator(said.mid(at + 9, end - at - 9).toStdString());
        next = startOn(station);
    }
    EXPECT_TRUE(next.opened);
}

// A password file that others may read is passed by (the server's client reads only
// one of mode 0600 or less): the start says so, and how to mend it, not that no password
// was found; mended, the login is taken.
TEST(ServerStart, APasswordFileOthersMayReadIsToldAsPassedBy)
{
    ZV_SERVER_STORE_ONLY();
    testsupport::TempFolder passwords;
    const QString file = passwords.file(QStringLiteral("right.pgpass"));
    passwords.write(QStringLiteral("right.pgpass"), "*:*:*:zv_geslo:geslo-za-teste\n");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const EnvironmentVariable password("PGPASSWORD", std::nullopt);
    const EnvironmentVariable passfile("PGPASSFILE", file.toLocal8Bit());
    const ServerFirm firm(connectionAs(QStringLiteral("zv_geslo")));

    const Refusal out = startOn(firm);

    EXPECT_FALSE(out.opened);
    EXPECT_FALSE(out.madeADatabase);
    ASSERT_EQ(out.shown.size(), 1u);
    EXPECT_EQ(out.shown[0].title, QStringLiteral(" NAPAKA"));
    const QString text = out.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Strežnik podatkovne baze zahteva geslo, datoteko gesel pa program "
                                               "preskoči, ker jo lahko berejo tudi drugi:|")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("chmod 600 ") + file)) << text.toStdString();
    for (const char* not_ : {"ni našel", "geslo-za-teste", "Access Denied"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(not_))) << text.toStdString();

    // Mended, the login is taken (the user has no right to make the firm's schemas).
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const Refusal mended = startOn(firm);
    ASSERT_EQ(mended.shown.size(), 1u);
    EXPECT_TRUE(mended.shown[0].text.contains(QStringLiteral("nima pravice CREATE"))) << mended.shown[0].text.toStdString();
}

// A server that takes the connection and never answers (frozen, or cut off at the
// start), the settings naming no connect timeout: the start ends with the server named
// as not reached once the program's own connect timeout has passed, not never.
TEST(ServerStart, AServerThatNeverAnswersIsToldAfterTheConnectTimeout)
{
    ZV_SERVER_STORE_ONLY();
    const QString connection = testsupport::testServerSettings().connection;
    testsupport::CutProxy proxy(
        QRegularExpression(QStringLiteral("host=(\\S+)")).match(connection).captured(1) + QStringLiteral("/.s.PGSQL.5432"));
    ASSERT_NE(proxy.port(), 0);
    proxy.cut(std::chrono::seconds(90));
    const ServerFirm firm(QString(connection).replace(QRegularExpression(QStringLiteral("host=\\S+ port=\\S+")),
                                                       proxy.hostAndPort()));
    QElapsedTimer waited;
    waited.start();

    const Refusal out = startOn(firm);

    std::cout << "[ measured ] the start against a server that never answers ended after " << waited.elapsed()
              << " ms\n";
    EXPECT_TRUE(proxy.isCut());  // told while the server still kept silent
    EXPECT_FALSE(out.opened);
    EXPECT_FALSE(out.madeADatabase);
    ASSERT_EQ(out.shown.size(), 1u);
    const QString text = out.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(" Strežnika podatkovne baze ni mogoče doseči:|server 127.0.0.1:")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("timeout expired"))) << text.toStdString();
}


}  // namespace test_serverstart
