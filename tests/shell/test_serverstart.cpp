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
#include <QFile>
#include <QElapsedTimer>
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
    QString firm = QStringLiteral("zacetek%1").arg(QCoreApplication::applicationPid());
    QString data = root.file(firm + QStringLiteral("/data"));

    explicit ServerFirm(const QString& connection)
    {
        QDir().mkpath(data);
        root.write(firm + QStringLiteral("/data/zadaver.conf"),
                   QStringLiteral("[Store]\r\nKind=postgresql\r\nConnection=%1\r\nRoot=%2\r\n")
                       .arg(connection, root.path())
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

Refusal startOn(const ServerFirm& firm)
{
    ScriptedMessageService messages;
    shell::Globals g;
    Refusal out;
    {
        shell::ProgramRun run({firm.data, false}, g);
        out.opened = run.open();
    }
    out.shown = messages.shown();
    const auto server =
        platform::data::openServerConnection({testsupport::testServerSettings().connection, firm.root.path()});
    EXPECT_TRUE(server);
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
    const Refusal granted = startOn(firm);
    EXPECT_TRUE(granted.opened);
    EXPECT_TRUE(granted.madeADatabase);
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
