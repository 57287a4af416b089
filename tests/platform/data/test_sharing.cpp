// Several stations on one database: a database that cannot use the write-ahead log
// is refused with the reason, and writers queueing for the write lock each get it.

#include <QProcess>

#include <sqlite3.h>

#include "datafixture.h"
#include "worker.h"

namespace test_sharing {

using namespace datatest;

class SharingTest : public DataTest {};

TEST_F(SharingTest, ADatabaseThatCannotUseTheWriteAheadLogIsRefusedWithTheReason)
{
    ZV_SQLITE_STORE_ONLY();
    // Another program has the database in rollback-journal mode and holds it open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(testsupport::databaseIn(folder_.path()).toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=DELETE; CREATE TABLE other (x); INSERT INTO other VALUES (1); "
                           "BEGIN; SELECT * FROM other;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    FileAccess& hold = file(u"HOLD");
    EXPECT_EQ(hold.open(), Status::Fatal);
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("File Access Error")});
    const QString text = messages_.shown()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("write-ahead logging"))) << text.toStdString();
    // The cause that is known, and no other: the folder is a local one.
    EXPECT_TRUE(text.contains(QStringLiteral("Another program holds the database"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("network"))) << text.toStdString();

    // Once the other program lets go, the database is switched and used.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    messages_.clear();
    ASSERT_EQ(file(u"HOLD", 1).open(), Status::Ok);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(sqlRows(QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
}

// Sixteen processes each take stock a hundred times, each transaction holding the
// write lock for a moment: none waits in vain, and the stock is exact.
TEST_F(SharingTest, SixteenWritersQueueingForTheLockAllGetIt)
{
    constexpr int kWriters = 16, kTakes = 100;
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    addRaw(doc, {{"ID", std::int64_t{1}}, {"NO", std::int64_t{1}}, {"STATUS", QStringLiteral("D")},
                 {"AMOUNT", platform::Decimal(kWriters * kTakes)}});
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.push_back(
            testsupport::startWorker(kWorkerVariable, QStringLiteral("stock"), folder_.path(), {QString::number(kTakes)}));
    }
    for (auto& w : writers) {
        ASSERT_TRUE(w->waitForFinished(600000));
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    }
    ASSERT_EQ(doc.reget(), Status::Ok);
    EXPECT_EQ(doc.record().decimal(u"AMOUNT"), platform::Decimal(0));
}

}  // namespace test_sharing
