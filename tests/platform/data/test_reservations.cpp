// Records reserved by a program that ended without completing or cancelling them are
// removed, with their children, at the next start on the same station; the reservations
// of a program still running and records written since stay.

#include <QProcess>

#include "datafixture.h"
#include "platform/data/reservations.h"
#include "worker.h"

namespace test_reservations {

using namespace datatest;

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

// A record reserved blank holds the blank name of a unique key: a second station's new
// record is not refused over it, but goes unreserved and is numbered when it is added.
// A real duplicate is refused naming the key.
TEST_F(ReservationTest, AReservationDoesNotTakeAUniqueValueAnotherRecordHolds)
{
    FileAccess& first = file(u"BANK", 0);
    FileAccess& second = file(u"BANK", 1);
    ASSERT_EQ(first.open(), Status::Ok);
    ASSERT_EQ(second.open(), Status::Ok);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(first.prime(), Status::Ok);
        EXPECT_TRUE(first.isReserved());
        ASSERT_EQ(second.prime(), Status::Ok);
        EXPECT_FALSE(second.isReserved());
        EXPECT_TRUE(messages_.shown().empty());
        second.record().setText(u"NAME", QStringLiteral("Druga %1").arg(round));
        ASSERT_EQ(second.insert(), Status::Ok);
        first.record().setText(u"NAME", QStringLiteral("Prva %1").arg(round));
        ASSERT_EQ(first.insert(), Status::Ok);
        EXPECT_NE(first.record().integer(u"CODE"), second.record().integer(u"CODE"));
    }
    EXPECT_EQ(first.records(), 4);
    EXPECT_TRUE(messages_.shown().empty());

    ASSERT_EQ(second.prime(), Status::Ok);
    second.record().setText(u"NAME", QStringLiteral("Prva 1"));
    EXPECT_EQ(second.insert(), Status::Refused);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(messages_.shown()[0].text.endsWith(QStringLiteral("for the key:  PO NAZIVU")))
        << messages_.shown()[0].text.toStdString();
    ASSERT_EQ(second.cancelReserved(), Status::Ok);
    EXPECT_EQ(first.records(), 4);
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

}  // namespace test_reservations
