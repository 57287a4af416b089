// Records reserved by a program that ended without completing or cancelling them are
// removed, with their children, at the next start on the same station; the reservations
// of a program still running and records written since stay.

#include <QProcess>

#include "datafixture.h"
#include "platform/data/reservations.h"
#include "worker.h"

using namespace datatest;

namespace {

class ReservationTest : public DataTest {
protected:
    ReservationTest() { env_.setReservations(std::make_shared<ReservationRegister>(registers())); }

    QString registers() const { return folder_.file(QStringLiteral("station")); }

    // The program ends: its register is closed (its lock let go).
    void endProgram() { env_.setReservations(nullptr); }
    // The next program on this station starts.
    int nextStart()
    {
        env_.setReservations(std::make_shared<ReservationRegister>(registers()));
        return removeAbandonedReservations(context(3));
    }

    // A new document of kind `kind` primed in window `window`; its number.
    std::int64_t primeDoc(const char* kind, int window = 0)
    {
        FileAccess& doc = file(u"DOC", window);
        EXPECT_EQ(relations(u"DOC", window).open(), Status::Ok);
        doc.record().clear();
        doc.record().setText(u"KIND", QString::fromLatin1(kind));
        EXPECT_EQ(doc.prime(Priming::KeepBuffer), Status::Ok);
        return doc.record().integer(u"NO");
    }
    void addLine(const char* kind, std::int64_t no, int window = 0)
    {
        FileAccess& line = file(u"LINE", window);
        EXPECT_EQ(line.open(), Status::Ok);
        line.record().clear();
        line.record().setText(u"KIND", QString::fromLatin1(kind));
        line.record().setInteger(u"NO", no);
        EXPECT_EQ(line.prime(Priming::KeepBuffer), Status::Ok);
        EXPECT_EQ(line.insert(), Status::Ok);
    }

    // The kinds and numbers of the documents, and of the lines, that the files hold.
    QStringList docs() { return keysOf(u"DOC"); }
    QStringList lines() { return keysOf(u"LINE"); }
    QStringList keysOf(const char16_t* label)
    {
        FileAccess& f = file(label, 2);
        EXPECT_EQ(f.open(), Status::Ok);
        QStringList out;
        EXPECT_EQ(f.setToStart(), Status::Ok);
        while (f.next() == Status::Ok)
            out << f.record().text(u"KIND") + QString::number(f.record().integer(u"NO"));
        EXPECT_EQ(f.close(), Status::Ok);
        return out;
    }
};

TEST_F(ReservationTest, NextStartRemovesWhatAnEndedProgramLeftReservedWithItsChildren)
{
    const auto left = primeDoc("A");     // left reserved, with a line under it
    addLine("A", left);
    const auto completed = primeDoc("B");  // completed
    ASSERT_EQ(file(u"DOC").insert(), Status::Ok);
    const auto cancelled = primeDoc("C");  // cancelled
    ASSERT_EQ(relations(u"DOC").cancelReserved(), Status::Ok);
    const auto written = primeDoc("D", 1);  // left reserved, then written by another window
    FileAccess& other = file(u"DOC", 4);
    ASSERT_EQ(other.open(), Status::Ok);
    other.record().setText(u"KIND", QStringLiteral("D"));
    other.record().setInteger(u"NO", written);
    ASSERT_EQ(other.fetch(u"DOC:NOKEY"), Status::Ok);
    other.record().setText(u"NAME", QStringLiteral("izpolnil drugi"));
    ASSERT_EQ(other.update(), Status::Ok);
    ASSERT_EQ(cancelled, 1);

    EXPECT_EQ(docs(), (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("D1")}));
    // A program still running keeps its reservations.
    EXPECT_EQ(removeAbandonedReservations(context(3)), 0);
    EXPECT_EQ(docs().size(), 3);

    endProgram();
    EXPECT_EQ(nextStart(), 1);
    EXPECT_EQ(docs(), (QStringList{QStringLiteral("B%1").arg(completed), QStringLiteral("D%1").arg(written)}));
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(messages_.shown().empty());

    // Each register is settled once.
    endProgram();
    EXPECT_EQ(nextStart(), 0);
    EXPECT_EQ(docs().size(), 2);
}

TEST_F(ReservationTest, AKilledProgramsReservationGoesAtTheNextStart)
{
    ASSERT_EQ(relations(u"DOC").open(), Status::Ok);  // the database exists before it starts
    EXPECT_EQ(relations(u"DOC").close(), Status::Ok);
    const auto started = testsupport::startWorker(kWorkerVariable, QStringLiteral("reserve"), folder_.path(), {registers()});
    QProcess& worker = *started;
    ASSERT_TRUE(worker.waitForReadyRead(20000)) << worker.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(worker.readLine()).trimmed(), QStringLiteral("reserved 1"));

    // While it runs, its reservation is its own.
    EXPECT_EQ(nextStart(), 0);
    EXPECT_EQ(docs(), QStringList{QStringLiteral("R1")});

    worker.kill();
    ASSERT_TRUE(worker.waitForFinished(10000));
    EXPECT_EQ(nextStart(), 1);
    EXPECT_TRUE(docs().isEmpty());
    EXPECT_TRUE(lines().isEmpty());
    // Another station's record in progress looks the same in the file, but is not this
    // station's to remove.
    const auto theirs = primeDoc("S", 5);
    DataEnvironment otherStation(dictionary_, [this](const FileDef& d) { return resolve(d); });
    otherStation.setReservations(std::make_shared<ReservationRegister>(folder_.file(QStringLiteral("other"))));
    DataContext start(otherStation);
    EXPECT_EQ(removeAbandonedReservations(start), 0);
    EXPECT_EQ(docs(), QStringList{QStringLiteral("S%1").arg(theirs)});
}

}  // namespace
