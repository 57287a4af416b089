// Several processes on one database, and a process killed inside a transaction.

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "datafixture.h"
#include "platform/core/text.h"
#include "worker.h"

namespace test_reliability {

using namespace datatest;

class ReliabilityTest : public DataTest {
protected:
    std::unique_ptr<QProcess> startWorker(const QString& work, const QStringList& arguments)
    {
        return testsupport::startWorker(kWorkerVariable, work, folder_.path(), arguments);
    }

    // SQLite's own check of the database file (tables against their indexes), on a
    // plain connection: the indexes need nothing of the program's own.
    QString integrity() const { return sqlRows(QStringLiteral("PRAGMA integrity_check")).join(QString()); }
};

// Four processes on SQLite, eight stations on the server, each adding a thousand
// numbered documents of five lines.
TEST_F(ReliabilityTest, SeveralProcessesNumberDocumentsWithoutCollisions)
{
    const int kProcesses = testsupport::onServerStore() ? 8 : 4;
    constexpr int kDocuments = 1000;
    ASSERT_EQ(relations(u"DOC").open(), Status::Ok);  // the database exists before they start
    EXPECT_EQ(relations(u"DOC").close(), Status::Ok);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kProcesses; ++i)
        workers.push_back(startWorker(QStringLiteral("documents"), {QString::number(kDocuments)}));
    for (auto& w : workers) {
        ASSERT_TRUE(w->waitForFinished(600000));
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    }

    FileAccess& doc = file(u"DOC");
    FileAccess& line = file(u"LINE");
    ASSERT_EQ(doc.open(), Status::Ok);
    ASSERT_EQ(line.open(), Status::Ok);
    EXPECT_EQ(doc.records(), kProcesses * kDocuments);
    EXPECT_EQ(line.records(), kProcesses * kDocuments * 5);
    // Numbers 1..4000 (1..8000) each once, identifiers too, and lines 1..5 under every document.
    for (const char16_t* key : {u"DOC:NOKEY", u"DOC:IDKEY"}) {
        ASSERT_EQ(doc.setToStart(key), Status::Ok);
        std::int64_t expected = 0;
        while (doc.next() == Status::Ok)
            ASSERT_EQ(doc.record().integer(key == std::u16string_view(u"DOC:NOKEY") ? u"NO" : u"ID"), ++expected);
        EXPECT_EQ(expected, kProcesses * kDocuments);
    }
    ASSERT_EQ(line.setToStart(u"LINE:DOCKEY"), Status::Ok);
    for (std::int64_t n = 1; n <= kProcesses * kDocuments; ++n)
        for (std::int64_t l = 1; l <= 5; ++l) {
            ASSERT_EQ(line.next(), Status::Ok);
            ASSERT_EQ(line.record().integer(u"NO"), n);
            ASSERT_EQ(line.record().integer(u"LINENO"), l);
        }
    if (!testsupport::onServerStore()) {
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
    }
}

TEST_F(ReliabilityTest, AProcessKilledInsideACascadeLeavesTheDatabaseAsBefore)
{
    constexpr int kLines = 1000;
    {
        FileAccess& doc = file(u"DOC");
        FileAccess& line = file(u"LINE");
        ASSERT_EQ(relations(u"DOC").open(), Status::Ok);
        addRaw(doc, {{"ID", std::int64_t{1}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}},
                     {"STATUS", QStringLiteral("D")}, {"FLAG", std::int64_t{1}}});
        DataContext::Transaction tx(context());
        for (int n = 1; n <= kLines; ++n)
            addRaw(line, {{"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}}, {"LINENO", std::int64_t{n}}});
        ASSERT_TRUE(tx.commit());
        EXPECT_EQ(relations(u"DOC").close(), Status::Ok);
    }

    // Each renumbering flips the document (and its lines) between 1 and 2. The worker
    // is killed a third of the way into its fourth renumbering.
    bool killedInside = false;
    for (int attempt = 0; attempt < 5 && !killedInside; ++attempt) {
        auto worker = startWorker(QStringLiteral("cascade"), {});
        QElapsedTimer clock;
        qint64 begun = 0, took = 0;
        int completed = 0;
        while (worker->state() == QProcess::Running) {
            if (!worker->canReadLine() && !worker->waitForReadyRead(10000))
                break;
            const QString said = QString::fromUtf8(worker->readLine()).trimmed();
            if (said.startsWith(u"begin")) {
                begun = clock.isValid() ? clock.elapsed() : (clock.start(), 0);
                if (said == u"begin 4") {
                    QThread::usleep(std::uint64_t(std::max<qint64>(took, 3)) * 1000 / 3);
                    worker->kill();
                    break;
                }
            } else if (said.startsWith(u"done")) {
                completed = said.mid(5).toInt();
                took = clock.elapsed() - begun;
            }
        }
        ASSERT_TRUE(worker->waitForFinished(10000));
        ASSERT_EQ(worker->exitStatus(), QProcess::CrashExit) << worker->readAllStandardError().toStdString();
        const QByteArray rest = worker->readAllStandardOutput();
        if (rest.contains("done 4"))  // killed after the commit: try again
            continue;
        ASSERT_EQ(completed, 3);

        DataContext fresh(env_);
        FileAccess& doc = *fresh.file(u"DOC");
        FileAccess& line = *fresh.file(u"LINE");
        ASSERT_EQ(doc.open(), Status::Ok);
        ASSERT_EQ(line.open(), Status::Ok);
        const std::int64_t before = completed % 2 ? 2 : 1;
        EXPECT_EQ(doc.setToStart(), Status::Ok);
        ASSERT_EQ(doc.next(), Status::Ok);
        const std::int64_t shown = doc.record().integer(u"NO");
        EXPECT_EQ(line.records(), kLines);
        line.record().setText(u"KIND", QStringLiteral("A"));
        line.record().setInteger(u"NO", shown);
        ASSERT_EQ(line.setRange(u"LINE:DOCKEY", 2), Status::Ok);
        int found = 0;
        while (line.next() == Status::Ok)
            ++found;
        // Whole either way: the document and every line under one number.
        EXPECT_EQ(found, kLines);
        if (!testsupport::onServerStore()) {
            EXPECT_EQ(integrity(), QStringLiteral("ok"));
        }
        // Killed after its commit but before it said so: the fourth stands whole; try again.
        if (shown == 3 - before)
            continue;
        EXPECT_EQ(shown, before);
        killedInside = true;
    }
    EXPECT_TRUE(killedInside);
}

}  // namespace test_reliability
