#pragma once
// A throw-away PostgreSQL server of a test's own (scripts/pgtestserver.sh, as
// ZV_TEST_PG_SCRIPT names it in the pass against the server store), for a test that
// makes its server go away and come back while the tests' server serves the others.
// AsTheTestStore: while it lives, the tests' store (testStoreFactory, dropServerSchemas)
// is this server, so that a fixture built after it sets its data up there. Outside
// that pass it starts nothing, and the test skips. Header only.

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include "support/teststore.h"
#include "support/testsupport.h"

namespace testsupport {

class OwnServer {
public:
    enum class Use : std::uint8_t { Alone, AsTheTestStore };

    explicit OwnServer(Use use = Use::Alone)
    {
        if (!onServerStore())
            return;
        // Run as root, the server's own user must pass through to its folder.
        QFile::setPermissions(
            place_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        command("start");
        if (use == Use::AsTheTestStore) {
            testStore_ = qgetenv("ZV_TEST_PG_CONNECTION");
            qputenv("ZV_TEST_PG_CONNECTION", connection().toUtf8());
        }
    }
    ~OwnServer()
    {
        if (!onServerStore())
            return;
        if (testStore_)
            qputenv("ZV_TEST_PG_CONNECTION", *testStore_);
        command("stop");
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    QString folder() const { return place_.file(QStringLiteral("server")); }
    QString connection() const { return QStringLiteral("host=%1 port=5432 user=zadaver dbname=zadaver").arg(folder()); }
    // Stops it, keeping its data: a server that went away.
    void halt() { command("halt"); }
    void resume() { command("resume"); }

private:
    void command(const char* what)
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {qEnvironmentVariable("ZV_TEST_PG_SCRIPT"), QString::fromLatin1(what), folder()});
        EXPECT_TRUE(p.waitForFinished(180000)) << what;
        EXPECT_EQ(p.exitCode(), 0) << what << ": " << p.readAllStandardError().toStdString();
    }

    TempFolder place_;
    std::optional<QByteArray> testStore_;
};

}  // namespace testsupport
