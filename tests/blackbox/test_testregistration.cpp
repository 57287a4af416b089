// How the tests are registered with CTest, read back from the build (ctest
// --show-only): a test that skips for want of what it needs shows as skipped, not as
// passed, and the tests of a start on the server run with the tests' server.

#include <map>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace test_testregistration {

// Every test CTest knows in the build, by name: its properties by name.
std::map<QString, QJsonObject> registeredTests()
{
    QProcess ctest;
    ctest.setWorkingDirectory(testsupport::binaryDir());
    ctest.start(QStringLiteral("ctest"), {QStringLiteral("--show-only=json-v1")});
    EXPECT_TRUE(ctest.waitForFinished(60000));
    std::map<QString, QJsonObject> out;
    const QJsonArray tests = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object().value(u"tests").toArray();
    for (const QJsonValue& test : tests) {
        QJsonObject properties;
        for (const QJsonValue& p : test.toObject().value(u"properties").toArray())
            properties.insert(p.toObject().value(u"name").toString(), p.toObject().value(u"value"));
        out[test.toObject().value(u"name").toString()] = properties;
    }
    return out;
}

// This program run on a gtest filter, without the tests' server: its exit code.
int runWithoutServer(const QString& filter)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZV_TEST_STORE", "ZV_TEST_PG_CONNECTION"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    EXPECT_TRUE(p.waitForFinished(120000)) << filter.toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

constexpr int kSkipped = 77;  // ZV_TEST_SKIP_RETURN_CODE (cmake/zv.cmake)

TEST(TestRegistration, ATestThatSkipsShowsAsSkippedInEveryTestProgram)
{
    const auto tests = registeredTests();
    ASSERT_TRUE(tests.count(QStringLiteral("blackbox/ServerStore"))) << tests.size();
    for (const auto& [name, properties] : tests) {
        if (name.startsWith(u"pgserver.") || name.endsWith(u"_NOT_BUILT"))
            continue;  // the server's start and stop; a program not built yet
        EXPECT_EQ(properties.value(u"SKIP_RETURN_CODE").toInt(), kSkipped) << name.toStdString();
    }

    // A test program ends with that code when a test skipped and none failed.
    const QString skips = QStringLiteral("ServerStore.FirstStartSetsUpTheDemoFirmOnTheServer");
    const QString passes = QStringLiteral("DataFolderPath.RefusedWhenWindows1250CannotWriteIt");
    EXPECT_EQ(runWithoutServer(skips), kSkipped);
    EXPECT_EQ(runWithoutServer(passes + u':' + skips), kSkipped);
    EXPECT_EQ(runWithoutServer(passes), 0);
}

TEST(TestRegistration, TheStartOnTheServerRunsWithTheTestsServer)
{
    const auto tests = registeredTests();
    for (const char* test : {"pg.ServerStore.FirstStartSetsUpTheDemoFirmOnTheServer",
                             "pg.ServerStore.AMissingOrWrongPasswordIsNamedWithWhereItIsRead"}) {
        SCOPED_TRACE(test);
        const auto found = tests.find(QString::fromLatin1(test));
        ASSERT_NE(found, tests.end());
        EXPECT_EQ(found->second.value(u"FIXTURES_REQUIRED").toArray(), QJsonArray{QStringLiteral("pgserver")});
        bool connection = false;
        for (const QJsonValue& v : found->second.value(u"ENVIRONMENT").toArray())
            connection = connection || v.toString().startsWith(u"ZV_TEST_PG_CONNECTION=host=");
        EXPECT_TRUE(connection);
    }
}

}  // namespace test_testregistration
