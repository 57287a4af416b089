// The server store: how a data folder chooses it, how folders become schemas, a
// server that cannot be reached, two folders that never meet, the Slovenian order
// alike on both stores, and a server that goes away and comes back.

#include <functional>
#include <iostream>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>

#include "datafixture.h"
#include "platform/data/filemessages.h"
#include "platform/data/pgstore.h"
#include "platform/data/sqlitestore.h"
#include "platform/services/messages.h"
#include "support/cutproxy.h"
#include "support/ownserver.h"
#include "support/teststore.h"

namespace test_serverstore {

using namespace datatest;

TEST(ServerStoreSettings, SectionStoreChoosesTheStore)
{
    struct Case {
        const char* name;
        const char* conf;        // zadaver.conf; nullptr: none
        bool server;
        const char* fault;       // a part of the fault; nullptr: none
    };
    const Case cases[] = {
        {"no configuration", nullptr, false, nullptr},
        {"no section", "[Drives]\r\nC=/tmp\r\n", false, nullptr},
        {"sqlite named", "[Store]\r\nKind=sqlite\r\n", false, nullptr},
        {"postgresql", "[Store]\r\nKind=PostgreSQL\r\nConnection=host=db dbname=zadaver user=prodaja\r\n", true, nullptr},
        {"unknown kind", "[Store]\r\nKind=oracle\r\n", false, "oracle"},
        {"password in the connection",
         "[Store]\r\nKind=postgresql\r\nConnection=host=db dbname=zadaver password=skrivnost\r\n", false, "geslo"},
        {"unreadable connection", "[Store]\r\nKind=postgresql\r\nConnection=host=db dbname\r\n", false,
         "ni mogoče prebrati"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder;
        if (c.conf)
            folder.write(QStringLiteral("zadaver.conf"), c.conf);
        const StoreChoice choice = readStoreChoice(folder.path());
        EXPECT_EQ(choice.server.has_value(), c.server);
        if (c.fault) {
            EXPECT_TRUE(choice.fault.contains(QString::fromUtf8(c.fault))) << choice.fault.toStdString();
        } else {
            EXPECT_TRUE(choice.fault.isEmpty()) << choice.fault.toStdString();
        }
        if (choice.server) {
            EXPECT_FALSE(choice.fault.contains(QStringLiteral("skrivnost")));
        }
    }
}

TEST(ServerStoreSettings, TheRootIsTwoFoldersUpUnlessSet)
{
    testsupport::TempFolder folder;
    const QString data = folder.file(QStringLiteral("firma/2026"));
    folder.write(QStringLiteral("firma/2026/zadaver.conf"), "[Store]\r\nKind=postgresql\r\nConnection=dbname=z\r\n");
    auto choice = readStoreChoice(data);
    ASSERT_TRUE(choice.server);
    EXPECT_EQ(choice.server->root, QDir(folder.path()).absolutePath());
    EXPECT_EQ(serverSchemaName(choice.server->root, data), QStringLiteral("firma/2026"));
    EXPECT_EQ(serverSchemaName(choice.server->root, folder.file(QStringLiteral("firma"))), QStringLiteral("firma"));

    folder.write(QStringLiteral("firma/2026/zadaver.conf"),
                 "[Store]\r\nKind=postgresql\r\nConnection=dbname=z\r\nRoot=..\r\n");
    choice = readStoreChoice(data);
    ASSERT_TRUE(choice.server);
    EXPECT_EQ(choice.server->root, folder.file(QStringLiteral("firma")));
}

TEST(ServerStoreSettings, FoldersBecomeSchemaNamesThatFitAndNeverMeet)
{
    const QString root = QStringLiteral("/srv/zadaver");
    EXPECT_EQ(serverSchemaName(root, root), QStringLiteral("."));
    EXPECT_EQ(serverSchemaName(root, root + QStringLiteral("/Firma d.o.o./2026")), QStringLiteral("Firma d.o.o./2026"));
    EXPECT_EQ(serverSchemaName(root, QStringLiteral("/srv/zadaver2/firma")), QString());  // outside, not a prefix
    EXPECT_EQ(serverSchemaName(root, QStringLiteral("/srv")), QString());
    const QString longer = root + QStringLiteral("/") + QString(40, QChar(u'č')) + QStringLiteral("/2026");
    const QString other = root + QStringLiteral("/") + QString(40, QChar(u'č')) + QStringLiteral("/2025");
    const QString a = serverSchemaName(root, longer);
    const QString b = serverSchemaName(root, other);
    EXPECT_LE(a.toUtf8().size(), 63);
    EXPECT_LE(b.toUtf8().size(), 63);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, serverSchemaName(root, longer));  // the same on every station
    EXPECT_FALSE(serverSchemaName(root, root + QStringLiteral("/pg_catalog")).startsWith(QStringLiteral("pg_")));
}

TEST(ServerStoreConnection, AServerThatCannotBeReachedIsNamedWithTheReason)
{
    testsupport::TempFolder folder;  // no server listens here
    FileError error;
    const auto connection = openServerConnection(
        {QStringLiteral("host=%1 port=5999 dbname=nikjer user=nihce connect_timeout=5").arg(folder.path()),
         folder.path()},
        &error);
    EXPECT_EQ(connection, nullptr);
    EXPECT_TRUE(error.text.contains(QStringLiteral("server %1:5999, database nikjer").arg(folder.path())))
        << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QStringLiteral("No such file"))) << error.text.toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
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

// The tests' server asks the user "zv_geslo" for its password (scripts/pgtestserver.sh).
// A login that fails for the password says so, with the user and where the password was
// looked for, and never holds the password itself.
TEST(ServerStoreConnection, ALoginRefusedForThePasswordNamesTheUserAndWhereThePasswordIsRead)
{
    ZV_SERVER_STORE_ONLY();
    testsupport::TempFolder folder;
    const QString wrongFile = folder.file(QStringLiteral("wrong.pgpass"));
    const QString rightFile = folder.file(QStringLiteral("right.pgpass"));
    const QString missingFile = folder.file(QStringLiteral("none.pgpass"));
    folder.write(QStringLiteral("wrong.pgpass"), "*:*:*:zv_geslo:napacno-geslo\n");
    folder.write(QStringLiteral("right.pgpass"), "*:*:*:zv_geslo:geslo-za-teste\n");
    for (const QString& f : {wrongFile, rightFile})
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    const QString connection =
        QString(testsupport::testServerSettings().connection).replace(QStringLiteral("user=zadaver"), QStringLiteral("user=zv_geslo"));
    using Fault = ServerLogin::Fault;
    struct Case {
        const char* name;
        std::optional<QByteArray> environment;  // PGPASSWORD
        QString passfile;                       // PGPASSFILE
        QString inConnection;                   // passfile= of the connection
        Fault fault;
        bool fromEnvironment;
        QString looked;  // the password file named
    };
    const Case cases[] = {
        {"none anywhere", std::nullopt, missingFile, {}, Fault::Missing, false, missingFile},
        {"a wrong one in PGPASSWORD", QByteArray("napacno-geslo"), missingFile, {}, Fault::Refused, true, {}},
        {"a wrong one in the password file", std::nullopt, wrongFile, {}, Fault::Refused, false, wrongFile},
        {"a wrong one in the file the connection names", std::nullopt, missingFile, wrongFile, Fault::Refused, false,
         wrongFile},
        {"the right one", std::nullopt, rightFile, {}, Fault::None, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentVariable password("PGPASSWORD", c.environment);
        const EnvironmentVariable file("PGPASSFILE", c.passfile.toLocal8Bit());
        FileError error;
        ServerLogin login;
        const ServerStoreSettings settings{
            c.inConnection.isEmpty() ? connection : connection + QStringLiteral(" passfile=") + c.inConnection,
            QStringLiteral("/")};
        const auto opened = openServerConnection(settings, &error, &login);
        EXPECT_EQ(login.fault, c.fault);
        EXPECT_EQ(opened != nullptr, c.fault == Fault::None) << error.text.toStdString();
        if (c.fault == Fault::None)
            continue;
        EXPECT_EQ(error.code, AccessDenied);
        EXPECT_TRUE(error.text.contains(serverName(connection))) << error.text.toStdString();
        EXPECT_EQ(login.user, QStringLiteral("zv_geslo"));
        EXPECT_EQ(login.fromEnvironment, c.fromEnvironment);
        EXPECT_EQ(login.passwordFile, c.looked);
        for (const char* secret : {"napacno-geslo", "geslo-za-teste"})
            EXPECT_FALSE(error.text.contains(QString::fromLatin1(secret))) << error.text.toStdString();
    }
}

class ServerStoreTest : public DataTest {
protected:
    ~ServerStoreTest() override
    {
        for (const auto& folder : others_)
            testsupport::dropServerSchemas(folder->path());
    }
    // Another folder, whose schemas go with the test's.
    const testsupport::TempFolder& another()
    {
        return *others_.emplace_back(std::make_unique<testsupport::TempFolder>());
    }

    std::vector<std::unique_ptr<testsupport::TempFolder>> others_;
};

// Two firms' folders hold tables of the same name: each its own rows.
TEST_F(ServerStoreTest, TwoFoldersAreTwoSchemasThatNeverMeet)
{
    ZV_SERVER_STORE_ONLY();
    auto connection = openServerConnection(testsupport::testServerSettings());
    ASSERT_TRUE(connection);
    TableSpec spec;
    spec.name = QStringLiteral("partner");
    spec.version = 1;
    spec.columns = {{QStringLiteral("CODE"), ColumnKind::Integer}, {QStringLiteral("NAME"), ColumnKind::Text}};
    spec.indexes = {{QStringLiteral("partner_code"), {{0}}, true}};
    const testsupport::TempFolder& second = another();
    const auto a = connection->openTable(folder_.path(), spec);
    const auto b = connection->openTable(second.path(), spec);
    ASSERT_TRUE(a && b) << connection->lastError().text.toStdString();
    ASSERT_TRUE(connection->insert(a->handle, {std::int64_t{1}, QStringLiteral("Prva")}, nullptr));
    ASSERT_TRUE(connection->insert(b->handle, {std::int64_t{1}, QStringLiteral("Druga")}, nullptr));
    EXPECT_EQ(connection->count(a->handle), 1);
    EXPECT_EQ(connection->count(b->handle), 1);
    std::vector<Row> rows;
    ASSERT_TRUE(connection->seek(b->handle, {}, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<QString>(rows[0].values[1]), QStringLiteral("Druga"));
    const DatabaseLook look = connection->lookAt(second.path());
    EXPECT_EQ(look.state, DatabaseLook::State::Usable);
    EXPECT_EQ(look.tables, QStringList{QStringLiteral("partner")});
    EXPECT_TRUE(look.holdsRecords);
    testsupport::TempFolder empty;
    EXPECT_EQ(connection->lookAt(empty.path()).state, DatabaseLook::State::Missing);
    EXPECT_EQ(connection->tablesIn(empty.path()), QStringList());
}

// A name the server would cut is refused, not cut: two keys could meet otherwise.
TEST_F(ServerStoreTest, ANameLongerThanTheServerTakesIsRefused)
{
    ZV_SERVER_STORE_ONLY();
    auto connection = openServerConnection(testsupport::testServerSettings());
    ASSERT_TRUE(connection);
    TableSpec spec;
    spec.name = QStringLiteral("partner");
    spec.version = 1;
    spec.columns = {{QStringLiteral("CODE"), ColumnKind::Integer}};
    spec.indexes = {{QStringLiteral("partner__") + QString(60, QLatin1Char('k')), {{0}}, true}};
    EXPECT_FALSE(connection->openTable(folder_.path(), spec));
    EXPECT_EQ(connection->lastError().code, InvalidRecordDeclaration);
    EXPECT_TRUE(connection->lastError().text.contains(QStringLiteral("63 bytes")))
        << connection->lastError().text.toStdString();
}

// One transaction writes into two folders' schemas and commits or rolls back as one.
TEST_F(ServerStoreTest, OneTransactionSpansTheSchemasOfSeveralFolders)
{
    ZV_SERVER_STORE_ONLY();
    auto connection = openServerConnection(testsupport::testServerSettings());
    ASSERT_TRUE(connection);
    TableSpec spec;
    spec.name = QStringLiteral("firm");
    spec.version = 1;
    spec.columns = {{QStringLiteral("N"), ColumnKind::Integer}};
    const testsupport::TempFolder& second = another();
    const auto a = connection->openTable(folder_.path(), spec);
    const auto b = connection->openTable(second.path(), spec);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(connection->begin());
    ASSERT_TRUE(connection->insert(a->handle, {std::int64_t{1}}, nullptr));
    ASSERT_TRUE(connection->insert(b->handle, {std::int64_t{1}}, nullptr));
    connection->rollback();
    EXPECT_EQ(connection->count(a->handle), 0);
    EXPECT_EQ(connection->count(b->handle), 0);
    ASSERT_TRUE(connection->begin());
    ASSERT_TRUE(connection->insert(a->handle, {std::int64_t{1}}, nullptr));
    ASSERT_TRUE(connection->insert(b->handle, {std::int64_t{1}}, nullptr));
    ASSERT_TRUE(connection->commit());
    EXPECT_EQ(connection->count(a->handle), 1);
    EXPECT_EQ(connection->count(b->handle), 1);
}

// Names with č, š, ž, ć, đ, capitals and digits read in the same order, forward and
// backward, from the SQLite store and from the server store.
TEST_F(ServerStoreTest, SlovenianNamesReadInTheSameOrderOnBothStores)
{
    ZV_SERVER_STORE_ONLY();
    const std::vector<QString> names = {
        QStringLiteral("Čebela"), QStringLiteral("cesta"),  QStringLiteral("Ćevap"),  QStringLiteral("dan"),
        QStringLiteral("Đurđa"),  QStringLiteral("Dz"),     QStringLiteral("šola"),   QStringLiteral("Sova"),
        QStringLiteral("žaba"),   QStringLiteral("Zebra"),  QStringLiteral("z10"),    QStringLiteral("z9"),
        QStringLiteral("Ana"),    QStringLiteral("ana"),    QStringLiteral("1. maj"), QStringLiteral("čaj"),
        QStringLiteral("Cvet"),   QStringLiteral("ŽELVA"),  QStringLiteral(""),       QStringLiteral("Š"),
    };
    auto readAll = [&](StoreConnection& store, const QString& folder, bool backward, bool noCase) {
        TableSpec spec;
        spec.name = QStringLiteral("imena");
        spec.version = 1;
        spec.columns = {{QStringLiteral("NAME"), ColumnKind::Text}};
        spec.indexes = {{QStringLiteral("imena_name"), {{0, false, Collation::Slovenian}}, false},
                        {QStringLiteral("imena_nc"), {{0, true, Collation::SlovenianNoCase}}, false}};
        const auto t = store.openTable(folder, spec);
        EXPECT_TRUE(t) << store.lastError().text.toStdString();
        if (store.count(t->handle) == 0) {
            for (const QString& n : names)
                EXPECT_TRUE(store.insert(t->handle, {n}, nullptr));
        }
        SeekRequest r;
        r.index = noCase ? 1 : 0;
        r.backward = backward;
        r.limit = 100;
        std::vector<Row> rows;
        EXPECT_TRUE(store.seek(t->handle, r, rows));
        std::vector<QString> out;
        for (const Row& row : rows)
            out.push_back(std::get<QString>(row.values[0]));
        return out;
    };
    auto server = openServerConnection(testsupport::testServerSettings());
    auto local = openSqliteConnection();
    ASSERT_TRUE(server && local);
    for (bool backward : {false, true}) {
        for (bool noCase : {false, true}) {
            SCOPED_TRACE(testing::Message() << "backward " << backward << ", no case " << noCase);
            const auto onServer = readAll(*server, folder_.path(), backward, noCase);
            EXPECT_EQ(onServer, readAll(*local, folder_.path(), backward, noCase));
            EXPECT_EQ(onServer.size(), names.size());
        }
    }
}

// The server goes away while the program holds its connection: the next write fails
// with the layer's error and leaves nothing half-written, and so does every step while
// it stays away; once the server is back, the program goes on over a new connection.
TEST_F(ServerStoreTest, AServerThatWentAwayFailsTheWriteAndIsReachedAgain)
{
    ZV_SERVER_STORE_ONLY();
    // A server of its own: the suite's server serves the other tests meanwhile.
    testsupport::OwnServer server;
    const QString dir = server.folder();
    const ServerStoreSettings settings{server.connection(), QStringLiteral("/")};
    auto connection = openServerConnection(settings);
    ASSERT_TRUE(connection);
    TableSpec spec;
    spec.name = QStringLiteral("stock");
    spec.version = 1;
    spec.columns = {{QStringLiteral("N"), ColumnKind::Integer}};
    const auto t = connection->openTable(folder_.path(), spec);
    ASSERT_TRUE(t) << connection->lastError().text.toStdString();
    ASSERT_TRUE(connection->insert(t->handle, {std::int64_t{1}}, nullptr));

    server.halt();
    EXPECT_FALSE(connection->begin() && connection->insert(t->handle, {std::int64_t{2}}, nullptr) &&
                 connection->insert(t->handle, {std::int64_t{3}}, nullptr) && connection->commit());
    connection->rollback();
    EXPECT_EQ(connection->lastError().code, ConnectionLost);  // its own error, naming the server
    EXPECT_TRUE(connection->lastError().text.contains(QStringLiteral("server %1:5432").arg(dir)))
        << connection->lastError().text.toStdString();
    // While it stays away, every step says so: outside a transaction the store tries to
    // connect again, and fails with the same error, not as a fault of its own.
    const std::pair<const char*, std::function<bool()>> steps[] = {
        {"a read", [&] { return connection->count(t->handle).has_value(); }},
        {"a write", [&] { return connection->insert(t->handle, {std::int64_t{5}}, nullptr).has_value(); }},
        {"a transaction", [&] { return connection->begin(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(step());
        EXPECT_EQ(connection->lastError().code, ConnectionLost) << connection->lastError().text.toStdString();
        EXPECT_TRUE(connection->lastError().text.contains(QStringLiteral("server %1:5432").arg(dir)))
            << connection->lastError().text.toStdString();
    }

    server.resume();
    ASSERT_TRUE(connection->insert(t->handle, {std::int64_t{4}}, nullptr)) << connection->lastError().text.toStdString();
    EXPECT_EQ(connection->count(t->handle), 2);  // 1 and 4: nothing of the failed transaction
}

// The first value of a statement run as the tests' server's administrator, over a
// connection of its own (empty when it failed: the failure is reported).
std::string asAdministrator(const QString& connection, const std::string& sql)
{
    PGconn* conn = PQconnectdb(connection.toUtf8().constData());
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(conn);
    const std::string value = status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(conn);
    return value;
}

// The server ends the sessions of one program's connections (those of
// `application`), as an administrator or a restart does, and waits until they ended.
void endSessionsOf(const QString& application)
{
    EXPECT_EQ(asAdministrator(testsupport::testServerSettings().connection,
                              "SELECT bool_and(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity WHERE "
                              "application_name = '" +
                                  application.toStdString() + "'"),
              "t");
}

// The server ended the session while the connection stood idle (a restart, an
// administrator): the next step of any kind opens the connection again and is done,
// the first time. A transaction the end cuts fails and says so, and leaves nothing.
TEST_F(ServerStoreTest, AConnectionTheServerEndedWhileIdleIsOpenedAgainForTheNextStep)
{
    ZV_SERVER_STORE_ONLY();
    const QString application = QStringLiteral("zvtest-idle-%1").arg(QCoreApplication::applicationPid());
    const ServerStoreSettings settings{
        testsupport::testServerSettings().connection + QStringLiteral(" application_name=") + application,
        QStringLiteral("/")};
    auto connection = openServerConnection(settings);
    ASSERT_TRUE(connection);
    TableSpec spec;
    spec.name = QStringLiteral("stock");
    spec.version = 1;
    spec.columns = {{QStringLiteral("N"), ColumnKind::Integer}};
    const auto t = connection->openTable(folder_.path(), spec);
    ASSERT_TRUE(t) << connection->lastError().text.toStdString();
    ASSERT_TRUE(connection->insert(t->handle, {std::int64_t{1}}, nullptr));
    auto maintenance = openServerMaintenance(settings);
    ASSERT_EQ(maintenance->count(folder_.path(), QStringLiteral("stock")), 1);

    std::int64_t rows = 1;
    TableSpec other = spec;
    other.name = QStringLiteral("other");
    const std::pair<const char*, std::function<bool()>> steps[] = {
        {"a read", [&] { return connection->count(t->handle) == rows; }},
        {"a write", [&] { return connection->insert(t->handle, {std::int64_t{++rows}}, nullptr).has_value(); }},
        {"a transaction",
         [&] {
             return connection->begin() && connection->insert(t->handle, {std::int64_t{++rows}}, nullptr) &&
                    connection->commit();
         }},
        {"a consistent read",
         [&] {
             const bool read = connection->beginRead() && connection->count(t->handle) == rows;
             return connection->endRead() && read;
         }},
        {"a look at the folder", [&] { return connection->lookAt(folder_.path()).state == DatabaseLook::State::Usable; }},
        {"a table opened", [&] { return connection->openTable(folder_.path(), other).has_value(); }},
        {"the maintenance's count", [&] { return maintenance->count(folder_.path(), QStringLiteral("stock")) == rows; }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        endSessionsOf(application);
        EXPECT_TRUE(step()) << connection->lastError().text.toStdString() << maintenance->lastError().text.toStdString();
    }

    // Ended inside a transaction: its next step fails with the server named, so does
    // its end, and none of its rows stays; the step after it is done again.
    ASSERT_TRUE(connection->begin());
    ASSERT_TRUE(connection->insert(t->handle, {std::int64_t{100}}, nullptr));
    endSessionsOf(application);
    EXPECT_FALSE(connection->insert(t->handle, {std::int64_t{101}}, nullptr));
    EXPECT_EQ(connection->lastError().code, ConnectionLost) << connection->lastError().text.toStdString();
    EXPECT_TRUE(connection->lastError().text.contains(serverName(settings.connection)))
        << connection->lastError().text.toStdString();
    EXPECT_FALSE(connection->commit());
    connection->rollback();
    EXPECT_EQ(connection->count(t->handle), rows) << connection->lastError().text.toStdString();

    // So inside the maintenance's lock: what would follow is not done without it.
    ASSERT_TRUE(maintenance->lock(folder_.path())) << maintenance->lastError().text.toStdString();
    endSessionsOf(application);
    EXPECT_FALSE(maintenance->count(folder_.path(), QStringLiteral("stock")).has_value());
    EXPECT_EQ(maintenance->lastError().code, ConnectionLost) << maintenance->lastError().text.toStdString();
    EXPECT_FALSE(maintenance->unlock(folder_.path(), StoreMaintenance::Keep::Yes));
    EXPECT_EQ(maintenance->count(folder_.path(), QStringLiteral("stock")), rows)
        << maintenance->lastError().text.toStdString();
}

// The server restarted while the program stood idle: its first step is done.
TEST_F(ServerStoreTest, AfterTheServerRestartedTheFirstStepIsDone)
{
    ZV_SERVER_STORE_ONLY();
    testsupport::OwnServer server;
    const ServerStoreSettings settings{server.connection(), QStringLiteral("/")};
    auto connection = openServerConnection(settings);
    ASSERT_TRUE(connection);
    TableSpec spec;
    spec.name = QStringLiteral("stock");
    spec.version = 1;
    spec.columns = {{QStringLiteral("N"), ColumnKind::Integer}};
    const auto t = connection->openTable(folder_.path(), spec);
    ASSERT_TRUE(t) << connection->lastError().text.toStdString();
    ASSERT_TRUE(connection->insert(t->handle, {std::int64_t{1}}, nullptr));

    server.halt();
    server.resume();
    EXPECT_EQ(connection->count(t->handle), 1) << connection->lastError().text.toStdString();
}

// A connection the server refused is told by the server's own error code: a database
// that is not there is not a refused password, though the password was given and
// taken. The code and the place in the server's source stay out of the words.
TEST(ServerStoreConnection, ADatabaseThatIsNotThereIsToldFromARefusedLogin)
{
    ZV_SERVER_STORE_ONLY();
    testsupport::TempFolder folder;
    folder.write(QStringLiteral("right.pgpass"), "*:*:*:zv_geslo:geslo-za-teste\n");
    folder.write(QStringLiteral("wrong.pgpass"), "*:*:*:zv_geslo:napacno-geslo\n");
    for (const char* f : {"right.pgpass", "wrong.pgpass"})
        QFile::setPermissions(folder.file(QString::fromLatin1(f)), QFile::ReadOwner | QFile::WriteOwner);
    using Fault = ServerLogin::Fault;
    struct Case {
        const char* name;
        const char* user;
        const char* database;
        const char* passwordFile;
        Fault fault;
        bool passwordGiven;
        const char* says;  // libpq's words, as the server gave them
    };
    const Case cases[] = {
        {"no such database, the right password", "zv_geslo", "nikjer", "right.pgpass", Fault::NoDatabase, true,
         "database \"nikjer\" does not exist"},
        {"no such database, no password asked", "zadaver", "nikjer", "right.pgpass", Fault::NoDatabase, false,
         "database \"nikjer\" does not exist"},
        {"no such database, a wrong password", "zv_geslo", "nikjer", "wrong.pgpass", Fault::Refused, true,
         "password authentication failed"},
        {"no such user", "nihce", "zadaver", "right.pgpass", Fault::Refused, false, "role \"nihce\" does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentVariable password("PGPASSWORD", std::nullopt);
        const EnvironmentVariable file("PGPASSFILE", folder.file(QString::fromLatin1(c.passwordFile)).toLocal8Bit());
        const QString connection = QString(testsupport::testServerSettings().connection)
                                       .replace(QStringLiteral("user=zadaver"), QStringLiteral("user=") + c.user)
                                       .replace(QStringLiteral("dbname=zadaver"), QStringLiteral("dbname=") + c.database);
        FileError error;
        ServerLogin login;
        EXPECT_EQ(openServerConnection({connection, QStringLiteral("/")}, &error, &login), nullptr);
        EXPECT_EQ(login.fault, c.fault);
        EXPECT_EQ(login.passwordGiven, c.passwordGiven);
        EXPECT_EQ(login.user, QString::fromLatin1(c.user));
        EXPECT_EQ(login.database, QString::fromLatin1(c.database));
        EXPECT_EQ(error.code, c.fault == Fault::Refused ? AccessDenied : StoreFailure);
        EXPECT_TRUE(error.text.contains(serverName(connection))) << error.text.toStdString();
        EXPECT_TRUE(error.text.contains(QString::fromUtf8(c.says))) << error.text.toStdString();
        for (const char* inner : {"3D000", "28P01", "28000", "LOCATION", ".c:"})
            EXPECT_FALSE(error.text.contains(QString::fromLatin1(inner))) << error.text.toStdString();
    }
}

// A user of the server who lacks a right the program needs in the database: the look
// at a folder names the right, and the grant that gives it, before anything tries to
// use it. The grant named is the one that helps.
TEST_F(ServerStoreTest, TheLookNamesTheRightTheServersUserLacks)
{
    ZV_SERVER_STORE_ONLY();
    const QString administrator = testsupport::testServerSettings().connection;
    const QString role = QStringLiteral("zvtest_rights_%1").arg(QCoreApplication::applicationPid());
    asAdministrator(administrator, "CREATE ROLE " + role.toStdString() + " LOGIN");
    const auto dropRole = qScopeGuard([&] {
        asAdministrator(administrator, "DROP OWNED BY " + role.toStdString());
        asAdministrator(administrator, "DROP ROLE " + role.toStdString());
    });
    const QString asRole = QString(administrator).replace(QStringLiteral("user=zadaver"), QStringLiteral("user=") + role);
    const QString database = QString::fromUtf8(asAdministrator(administrator, "SELECT current_database()"));

    // The data folder's schema, made by the administrator; another folder has none yet.
    auto made = openServerConnection(testsupport::testServerSettings());
    ASSERT_TRUE(made);
    TableSpec spec;
    spec.name = QStringLiteral("stock");
    spec.version = 1;
    spec.columns = {{QStringLiteral("N"), ColumnKind::Integer}};
    ASSERT_TRUE(made->openTable(folder_.path(), spec));
    const QString newFolder = another().path();
    const QString schema = serverSchemaName(QStringLiteral("/"), folder_.path());

    auto connection = openServerConnection({asRole, QStringLiteral("/")});
    ASSERT_TRUE(connection);
    using State = DatabaseLook::State;
    struct Case {
        const char* name;
        QString folder;
        const char* privilege;  // nullptr: none lacks
        bool onSchema;
        std::string before;     // run by the administrator first
    };
    // Each look after the grant the one before named.
    const Case cases[] = {
        {"a folder made by another user", folder_.path(), "USAGE", true, {}},
        {"in it, not to make tables", folder_.path(), "CREATE", true, {}},
        {"its tables, to read and write them", folder_.path(), "SELECT, INSERT, UPDATE, DELETE", true, {}},
        {"its sequence, to number the rows' versions", folder_.path(), "USAGE", true, {}},
        {"every right", folder_.path(), nullptr, true,
         "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + storeformat::quoted(schema) + " TO " +
             role.toStdString()},
        {"a new folder", newFolder, "CREATE", false, {}},
        {"a new folder, the right given", newFolder, nullptr, false, {}},
    };
    QString grant;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!grant.isEmpty())
            asAdministrator(administrator, grant.toStdString());
        if (!c.before.empty())
            asAdministrator(administrator, c.before);
        const DatabaseLook look = connection->lookAt(c.folder);
        const std::optional<ServerRight> lacking = missingServerRight(*connection, c.folder);
        grant = lacking ? lacking->grant : QString();
        if (!c.privilege) {
            EXPECT_TRUE(look.usable()) << look.detail.toStdString();
            EXPECT_FALSE(lacking) << grant.toStdString();
            continue;
        }
        EXPECT_EQ(look.state, State::NoPermission) << look.detail.toStdString();
        ASSERT_TRUE(lacking) << connection->lastError().text.toStdString();
        const ServerRight& right = *lacking;
        EXPECT_EQ(right.user, role);
        EXPECT_EQ(right.privilege, QString::fromLatin1(c.privilege));
        EXPECT_EQ(right.database, database);
        EXPECT_EQ(right.schema, c.onSchema ? schema : QString());
        EXPECT_TRUE(grant.startsWith(QStringLiteral("GRANT %1 ON ").arg(QString::fromLatin1(c.privilege))))
            << grant.toStdString();
    }
    // Given every right, the role makes the new folder's schema.
    EXPECT_TRUE(connection->openTable(newFolder, spec)) << connection->lastError().text.toStdString();
}

}  // namespace test_serverstore

namespace test_serverstore {

// A table of an older structure, brought up to date on either store: a new column
// with its initial value, a new key in the Slovenian order over the rows already
// there, and a decimal whose places grow, converted exactly.
TEST_F(ServerStoreTest, AnOlderTableIsBroughtUpToDateOnEitherStore)
{
    TableSpec older;
    older.name = QStringLiteral("artikel");
    older.version = 1;
    older.columns = {{QStringLiteral("NAME"), ColumnKind::Text}, {QStringLiteral("PRICE"), ColumnKind::Integer, 2}};
    {
        auto store = env_.connect(nullptr);
        ASSERT_TRUE(store);
        const auto t = store->openTable(folder_.path(), older);
        ASSERT_TRUE(t) << store->lastError().text.toStdString();
        for (const char* name : {"žaga", "Čaj", "cesta", "Ananas"})
            ASSERT_TRUE(store->insert(t->handle, {QString::fromUtf8(name), std::int64_t{1250}}, nullptr));
    }
    TableSpec newer = older;
    newer.version = 2;
    newer.columns[1].places = 3;
    newer.columns.push_back({QStringLiteral("UNIT"), ColumnKind::Text, -1, QStringLiteral("kos")});
    newer.indexes = {{QStringLiteral("artikel_name"), {{0, false, Collation::SlovenianNoCase}}, false}};
    auto store = env_.connect(nullptr);
    ASSERT_TRUE(store);
    const auto t = store->openTable(folder_.path(), newer);
    ASSERT_TRUE(t) << store->lastError().text.toStdString();
    SeekRequest r;
    r.index = 0;
    r.limit = 10;
    std::vector<Row> rows;
    ASSERT_TRUE(store->seek(t->handle, r, rows));
    std::vector<QString> names;
    for (const Row& row : rows) {
        names.push_back(std::get<QString>(row.values[0]));
        EXPECT_EQ(std::get<std::int64_t>(row.values[1]), 12500);  // 12.50 at three places
        EXPECT_EQ(std::get<QString>(row.values[2]), QStringLiteral("kos"));
    }
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Ananas"), QStringLiteral("cesta"), QStringLiteral("Čaj"),
                                           QStringLiteral("žaga")}));
}

}  // namespace test_serverstore

namespace test_serverstore {

// The tests' server's Unix socket, for a proxy in front of it.
QString testServerSocket()
{
    const QRegularExpressionMatch host =
        QRegularExpression(QStringLiteral("host=(\\S+)")).match(testsupport::testServerSettings().connection);
    return host.captured(1) + QStringLiteral("/.s.PGSQL.5432");
}

// The tests' server's connection through `proxy`: over TCP, as across a network.
QString throughProxy(const testsupport::CutProxy& proxy)
{
    return QString(testsupport::testServerSettings().connection)
        .replace(QRegularExpression(QStringLiteral("host=\\S+ port=\\S+")), proxy.hostAndPort());
}

TableSpec stockTable()
{
    TableSpec spec;
    spec.name = QStringLiteral("stock");
    spec.version = 1;
    spec.columns = {{QStringLiteral("N"), ColumnKind::Integer}};
    return spec;
}

// A network cut during a save: the step is told as the lost connection (error 91)
// while the cut lasts, not when it ends; nothing of its transaction is written, also
// not once the network is back; and the connection is made again for the next step.
// The wait is bounded by the connection's connect timeout (2 s here: the program's own
// is 10 s): the server is asked for a connection of its own, and none comes.
TEST_F(ServerStoreTest, ANetworkCutDuringASaveIsToldAsTheLostConnectionWhileItLasts)
{
    ZV_SERVER_STORE_ONLY();
    auto direct = env_.connect(nullptr);
    ASSERT_TRUE(direct);
    const auto stock = direct->openTable(folder_.path(), stockTable());
    ASSERT_TRUE(stock) << direct->lastError().text.toStdString();
    const std::optional<std::int64_t> first = direct->insert(stock->handle, {std::int64_t{1}}, nullptr);
    ASSERT_TRUE(first);

    testsupport::CutProxy proxy(testServerSocket());
    ASSERT_NE(proxy.port(), 0);
    const ServerStoreSettings settings{throughProxy(proxy) + QStringLiteral(" connect_timeout=2"), QStringLiteral("/")};
    auto connection = openServerConnection(settings);
    ASSERT_TRUE(connection);
    const auto t = connection->openTable(folder_.path(), stockTable());
    ASSERT_TRUE(t) << connection->lastError().text.toStdString();
    struct Case {
        const char* name;
        std::function<bool()> beforeTheCut;  // inside the transaction
        std::function<bool()> afterIt;
    };
    const auto write = [&] { return connection->insert(t->handle, {std::int64_t{2}}, nullptr).has_value(); };
    const auto read = [&] { return connection->read(t->handle, *first).has_value(); };
    const auto commit = [&] { return connection->commit(); };
    const Case cases[] = {
        {"a write", write, write},
        {"a read", write, read},
        {"the commit", write, commit},
    };
    std::int64_t rows = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connection->begin()) << connection->lastError().text.toStdString();
        ASSERT_TRUE(c.beforeTheCut()) << connection->lastError().text.toStdString();
        proxy.cut(std::chrono::seconds(30));
        QElapsedTimer waited;
        waited.start();
        EXPECT_FALSE(c.afterIt());
        std::cout << "[ measured ] " << c.name << " cut off told after " << waited.elapsed() << " ms\n";
        EXPECT_TRUE(proxy.isCut());  // told during the cut
        EXPECT_EQ(connection->lastError().code, ConnectionLost) << connection->lastError().text.toStdString();
        EXPECT_TRUE(connection->lastError().text.contains(serverName(settings.connection)))
            << connection->lastError().text.toStdString();
        EXPECT_FALSE(connection->commit());
        connection->rollback();
        proxy.restore();
        // What was sent into the cut is not written once the network is back either.
        ASSERT_TRUE(connection->insert(t->handle, {std::int64_t{3}}, nullptr))
            << connection->lastError().text.toStdString();
        EXPECT_EQ(direct->count(stock->handle), ++rows);  // 1 and a 3 for each case: no 2
    }
}

}  // namespace test_serverstore

namespace test_serverstore {

// A workstation cut off inside its transaction holds the rows it locked only so long:
// the server ends the transaction once it stood idle for the program's limit. Meanwhile
// a workstation that waits for such a row is told, in the program's words, that
// another workstation holds it, and which one (its name as the program gives it to
// the server).
TEST_F(ServerStoreTest, AWorkstationCutOffInsideItsTransactionHoldsItsRowsOnlySoLong)
{
    ZV_SERVER_STORE_ONLY();
    auto other = env_.connect(nullptr);
    ASSERT_TRUE(other);
    const auto stock = other->openTable(folder_.path(), stockTable());
    ASSERT_TRUE(stock) << other->lastError().text.toStdString();
    const std::optional<std::int64_t> row = other->insert(stock->handle, {std::int64_t{1}}, nullptr);
    ASSERT_TRUE(row);

    testsupport::CutProxy proxy(testServerSocket());
    ASSERT_NE(proxy.port(), 0);
    auto holder = openServerConnection({throughProxy(proxy), QStringLiteral("/")});
    ASSERT_TRUE(holder);
    const auto t = holder->openTable(folder_.path(), stockTable());
    ASSERT_TRUE(t) << holder->lastError().text.toStdString();
    ASSERT_TRUE(holder->begin());
    ASSERT_TRUE(holder->read(t->handle, *row));  // to be written: locked
    QElapsedTimer held;
    held.start();
    proxy.cut(std::chrono::seconds(120));

    ASSERT_TRUE(other->begin());
    EXPECT_FALSE(other->read(stock->handle, *row));
    const FileError waited = other->lastError();
    other->rollback();
    EXPECT_EQ(waited.code, FileInUse) << waited.text.toStdString();
    EXPECT_EQ(recordHolderIn(waited.errorText()), QStringLiteral("zadaver@") + QSysInfo::machineHostName())
        << waited.text.toStdString();
    {
        platform::ScriptedMessageService messages;
        EXPECT_TRUE(showFileMessage(FileMessage::RetrievalError, {QStringLiteral("sfenote.tps"), waited.errorText(), {}, {}}));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].title, QStringLiteral(" OPOZORILO"));
        EXPECT_TRUE(messages.shown()[0].text.startsWith(
            QStringLiteral(" Zapis v datoteki sfenote.tps drži druga delovna postaja: zadaver@") +
            QSysInfo::machineHostName()))
            << messages.shown()[0].text.toStdString();
    }

    // While the cut lasts, the server ends the holder's transaction, and the row is written.
    bool written = false;
    while (!written && proxy.isCut()) {
        written = other->begin() && other->read(stock->handle, *row) &&
                  other->update(stock->handle, *row, std::nullopt, {std::int64_t{2}}, nullptr) == WriteResult::Done &&
                  other->commit();
        if (!written)
            other->rollback();
    }
    EXPECT_TRUE(written) << other->lastError().text.toStdString();
    std::cout << "[ measured ] a cut-off holder's row was written by another after " << held.elapsed() << " ms\n";
}

// Inside a transaction a read of some of a row's columns keeps the row from changing,
// but other workstations read it meanwhile: every posting into a warehouse reads the
// warehouse's closing date, and one posting does not wait for another's (nor for that
// of a workstation cut off inside one). A whole row, read to be written, stays one
// workstation's.
TEST_F(ServerStoreTest, ColumnsReadInsideATransactionAreReadByOthersMeanwhile)
{
    ZV_SERVER_STORE_ONLY();
    TableSpec spec = stockTable();
    spec.indexes = {{QStringLiteral("stock_n"), {{0, false, Collation::Binary}}, false}};
    auto first = env_.connect(nullptr);
    auto second = env_.connect(nullptr);
    ASSERT_TRUE(first && second);
    const auto t1 = first->openTable(folder_.path(), spec);
    const auto t2 = second->openTable(folder_.path(), spec);
    ASSERT_TRUE(t1 && t2);
    const std::optional<std::int64_t> row = first->insert(t1->handle, {std::int64_t{7}}, nullptr);
    ASSERT_TRUE(row);
    SeekRequest r;
    r.index = 0;
    r.fixed = 1;
    r.values = {std::int64_t{7}};
    r.columns = {0};
    std::vector<Row> rows;
    ASSERT_TRUE(first->begin());
    ASSERT_TRUE(first->seek(t1->handle, r, rows)) << first->lastError().text.toStdString();
    ASSERT_TRUE(second->begin());
    const std::pair<const char*, std::function<bool()>> reads[] = {
        {"a key's columns", [&] { return second->seek(t2->handle, r, rows) && rows.size() == 1; }},
        {"a row's columns", [&] { return second->readRowColumns(t2->handle, {*row}, {0}, rows) && rows.size() == 1; }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(read()) << second->lastError().text.toStdString();
    }
    EXPECT_FALSE(second->read(t2->handle, *row));
    EXPECT_EQ(second->lastError().code, FileInUse) << second->lastError().text.toStdString();
    second->rollback();
    first->rollback();
}

}  // namespace test_serverstore
