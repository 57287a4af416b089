// Transactions of a context against a second station: what a rollback gives back
// to the file objects, versions that never come back, deletes that watch the record
// like updates do, and reading inside a transaction from the store itself.

#include "datafixture.h"

namespace test_transactions {

using namespace datatest;

class TransactionTest : public DataTest {
protected:
    // Opens HOLD in contexts 0 and 1.
    void SetUp() override
    {
        for (int ctx : {0, 1})
            ASSERT_EQ(file(u"HOLD", ctx).open(), Status::Ok);
    }

    void setHold(FileAccess& f, const char* sn, const char* note)
    {
        f.record().clear();
        f.record().setText(u"SN", QString::fromLatin1(sn));
        f.record().setText(u"NOTE", QString::fromLatin1(note));
    }

    // The NOTE of the record with serial number `sn`, read by a third station.
    QString noteOf(const char* sn)
    {
        FileAccess& f = file(u"HOLD", 2);
        EXPECT_EQ(f.open(), Status::Ok);
        f.record().setText(u"SN", QString::fromLatin1(sn));
        const QString note = f.fetch(u"HOLD:SNKEY", Report::Quiet) == Status::Ok ? f.record().text(u"NOTE")
                                                                                 : QStringLiteral("(none)");
        EXPECT_EQ(f.close(), Status::Ok);
        return note;
    }
};

// A record added in a transaction that rolls back is gone; another station's new
// record may take its row id. The first station's later writes must not reach it.
TEST_F(TransactionTest, ARolledBackInsertLeavesNoHoldOnTheRowThatTakesItsPlace)
{
    FileAccess& mine = file(u"HOLD", 0);
    FileAccess& theirs = file(u"HOLD", 1);
    {
        DataContext::Transaction tx(context(0));
        setHold(mine, "MINE", "mine");
        ASSERT_EQ(mine.insert(), Status::Ok);
        tx.rollback();
    }
    EXPECT_EQ(mine.rowId(), 0);
    setHold(theirs, "THEIRS", "theirs");
    ASSERT_EQ(theirs.insert(), Status::Ok);

    mine.record().setText(u"NOTE", QStringLiteral("overwritten"));
    EXPECT_NE(mine.update(OnChanged::KeepBuffer, Report::Quiet), Status::Ok);
    EXPECT_NE(mine.remove(Report::Quiet), Status::Ok);
    EXPECT_EQ(noteOf("THEIRS"), QStringLiteral("theirs"));
    EXPECT_EQ(theirs.records(), 1);
}

// Even a buffer saved inside the rolled-back transaction and put back later does
// not match the newcomer: a row id with a version is never handed out twice.
TEST_F(TransactionTest, RowIdAndVersionOfARolledBackWriteAreNeverHandedOutAgain)
{
    FileAccess& mine = file(u"HOLD", 0);
    FileAccess& theirs = file(u"HOLD", 1);
    std::optional<FileAccess::SavedBuffer> saved;
    {
        DataContext::Transaction tx(context(0));
        setHold(mine, "MINE", "mine");
        ASSERT_EQ(mine.insert(), Status::Ok);
        saved = mine.saveBuffer();
        tx.rollback();
    }
    setHold(theirs, "THEIRS", "theirs");
    ASSERT_EQ(theirs.insert(), Status::Ok);
    // SQLite hands the id out again (only the version tells the rows apart); the server
    // never does, so "my" row is simply gone there.
    const bool idCameBack = !testsupport::onServerStore();
    ASSERT_EQ(theirs.rowId() == saved->rowId, idCameBack);

    mine.restoreBuffer(*saved);
    const Status updated = mine.update(OnChanged::KeepBuffer, Report::Quiet);
    EXPECT_EQ(updated == Status::Changed, idCameBack);
    EXPECT_NE(updated, Status::Ok);
    mine.restoreBuffer(*saved);  // the refused update watches their version: back to mine
    const Status removed = mine.remove(Report::Quiet);
    EXPECT_EQ(removed == Status::Changed, idCameBack);
    EXPECT_NE(removed, Status::Ok);
    EXPECT_EQ(noteOf("THEIRS"), QStringLiteral("theirs"));
    EXPECT_EQ(noteOf("MINE"), QStringLiteral("(none)"));
}

// The same over a relation: deleting "my" document must not take another station's
// document and its lines along.
TEST_F(TransactionTest, ARolledBackDocumentDoesNotDeleteTheDocumentThatTookItsId)
{
    FileAccess& mine = file(u"DOC", 0);
    FileAccess& theirs = file(u"DOC", 1);
    FileAccess& theirLines = file(u"LINE", 1);
    ASSERT_EQ(relations(u"DOC", 0).open(), Status::Ok);
    ASSERT_EQ(relations(u"DOC", 1).open(), Status::Ok);
    {
        DataContext::Transaction tx(context(0));
        mine.record().clear();
        mine.record().setText(u"KIND", QStringLiteral("A"));
        mine.record().setText(u"STATUS", QStringLiteral("D"));
        ASSERT_EQ(mine.insert(), Status::Ok);
        tx.rollback();
    }
    theirs.record().clear();
    theirs.record().setText(u"KIND", QStringLiteral("A"));
    theirs.record().setText(u"STATUS", QStringLiteral("D"));
    ASSERT_EQ(theirs.insert(), Status::Ok);
    addRaw(theirLines, {{"KIND", QStringLiteral("A")}, {"NO", theirs.record().integer(u"NO")}, {"LINENO", std::int64_t{1}}});

    EXPECT_NE(relations(u"DOC", 0).remove(Confirm::No, OnDeleteFailure::Return), Status::Ok);
    EXPECT_EQ(theirs.records(), 1);
    EXPECT_EQ(theirLines.records(), 1);
}

// A reserved record written in a transaction that rolls back is still reserved (the
// reservation was committed before), so cancelling removes it.
TEST_F(TransactionTest, AReservationWrittenInARolledBackTransactionCanStillBeCancelled)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    doc.record().clear();
    doc.record().setText(u"KIND", QStringLiteral("A"));
    ASSERT_EQ(doc.prime(Priming::KeepBuffer), Status::Ok);
    ASSERT_TRUE(doc.isReserved());
    const std::int64_t reservedRow = doc.rowId();
    {
        DataContext::Transaction tx(context(0));
        doc.record().setText(u"NAME", QStringLiteral("typed"));
        ASSERT_EQ(doc.insert(), Status::Ok);
        EXPECT_FALSE(doc.isReserved());
        tx.rollback();
    }
    EXPECT_TRUE(doc.isReserved());
    EXPECT_EQ(doc.rowId(), reservedRow);
    EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("typed"));  // the buffer keeps the user's values
    ASSERT_EQ(doc.cancelReserved(), Status::Ok);
    EXPECT_EQ(doc.records(), 0);
}

// After a rolled-back insert the buffer still holds the new record, so the file is on
// no record: an update or a remove must not reach the record it was on before (nor,
// through the relations, that record's lines). Retrying the insert adds the record.
TEST_F(TransactionTest, ARolledBackInsertLeavesTheRecordBeforeItAlone)
{
    FileAccess& doc = file(u"DOC", 0);
    FileAccess& lines = file(u"LINE", 0);
    ASSERT_EQ(relations(u"DOC", 0).open(), Status::Ok);
    addRaw(doc, {{"ID", std::int64_t{1}},
                 {"KIND", QStringLiteral("A")},
                 {"NO", std::int64_t{1}},
                 {"STATUS", QStringLiteral("D")},
                 {"NAME", QStringLiteral("prvi")},
                 {"FLAG", std::int64_t{1}}});
    addRaw(lines, {{"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}}, {"LINENO", std::int64_t{1}}});
    enum class Begin { Fetched, Primed } begins[] = {Begin::Fetched, Begin::Primed};
    for (const Begin begin : begins) {
        SCOPED_TRACE(int(begin));
        doc.record().clear();
        doc.record().setInteger(u"ID", 1);
        ASSERT_EQ(doc.fetch(u"DOC:IDKEY"), Status::Ok);
        {
            DataContext::Transaction tx(context(0));
            doc.record().setText(u"KIND", QStringLiteral("B"));
            if (begin == Begin::Primed) {
                ASSERT_EQ(doc.prime(Priming::KeepBuffer), Status::Ok);  // reserved inside
            }
            doc.record().setText(u"NAME", QStringLiteral("novi"));
            ASSERT_EQ(doc.insert(), Status::Ok);
            tx.rollback();
        }
        EXPECT_EQ(doc.rowId(), 0);
        EXPECT_FALSE(doc.isReserved());
        EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("novi"));
        EXPECT_NE(doc.update(OnChanged::KeepBuffer, Report::Quiet), Status::Ok);
        EXPECT_NE(doc.remove(Report::Quiet), Status::Ok);
        messages_.clear();
        EXPECT_NE(relations(u"DOC", 0).remove(Confirm::No, OnDeleteFailure::Return), Status::Ok);
        ASSERT_EQ(doc.records(), 1);
        doc.record().clear();
        doc.record().setInteger(u"ID", 1);
        ASSERT_EQ(doc.fetch(u"DOC:IDKEY"), Status::Ok);
        EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("prvi"));
        EXPECT_EQ(lines.records(), 1);
    }
    // The buffer, kept, goes in as a new record.
    doc.record().setText(u"KIND", QStringLiteral("B"));
    doc.record().setText(u"NAME", QStringLiteral("novi"));
    ASSERT_EQ(doc.prime(Priming::KeepBuffer), Status::Ok);
    ASSERT_EQ(doc.insert(), Status::Ok);
    EXPECT_EQ(doc.records(), 2);
}

// Position, row id and version come back as they were before the transaction, when
// the buffer still holds the record it held then.
TEST_F(TransactionTest, ARollbackReturnsPositionRowAndVersion)
{
    FileAccess& hold = file(u"HOLD", 0);
    for (const char* sn : {"A", "B", "C"}) {
        setHold(hold, sn, "x");
        ASSERT_EQ(hold.add(), Status::Ok);
    }
    refuseDeletes("hold", "SN", "C");
    ASSERT_EQ(hold.setToStart(u"HOLD:SNKEY"), Status::Ok);
    ASSERT_EQ(hold.next(), Status::Ok);
    const auto before = hold.saveBuffer();
    {
        DataContext::Transaction tx(context(0));
        ASSERT_EQ(hold.next(), Status::Ok);  // B
        hold.record().setText(u"NOTE", QStringLiteral("changed"));
        ASSERT_EQ(hold.update(), Status::Ok);
        ASSERT_EQ(hold.next(), Status::Ok);  // C
        EXPECT_NE(hold.remove(Report::Quiet), Status::Ok);
        tx.rollback();
    }
    // The buffer holds C, read in the transaction: no current record, so nothing
    // written through the buffer can reach A.
    EXPECT_EQ(hold.rowId(), 0);
    EXPECT_EQ(hold.record().text(u"SN"), QStringLiteral("C"));
    EXPECT_NE(hold.update(OnChanged::KeepBuffer, Report::Quiet), Status::Ok);
    EXPECT_EQ(noteOf("A"), QStringLiteral("x"));
    EXPECT_EQ(noteOf("B"), QStringLiteral("x"));
    ASSERT_EQ(hold.next(), Status::Ok);
    EXPECT_EQ(hold.record().text(u"SN"), QStringLiteral("B"));
    // Watching A as it was read: a write goes through.
    hold.restoreBuffer(before);
    hold.record().setText(u"NOTE", QStringLiteral("later"));
    EXPECT_EQ(hold.update(), Status::Ok);
}

// A delete watches the record it read, as an update does.
TEST_F(TransactionTest, DeletingARecordChangedByAnotherStationIsRefused)
{
    FileAccess& mine = file(u"HOLD", 0);
    FileAccess& theirs = file(u"HOLD", 1);
    setHold(theirs, "X", "old");
    ASSERT_EQ(theirs.add(), Status::Ok);
    for (FileAccess* f : {&mine, &theirs}) {
        f->record().setText(u"SN", QStringLiteral("X"));
        ASSERT_EQ(f->fetch(u"HOLD:SNKEY"), Status::Ok);
    }
    theirs.record().setText(u"NOTE", QStringLiteral("theirs"));
    ASSERT_EQ(theirs.update(), Status::Ok);

    messages_.clear();
    EXPECT_EQ(mine.remove(), Status::Changed);
    EXPECT_EQ(mine.lastError().code, RecordChanged);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Record Was Not Updated")});
    EXPECT_EQ(noteOf("X"), QStringLiteral("theirs"));
    // Now watching their version: deleting again goes through.
    EXPECT_EQ(mine.remove(), Status::Ok);
    EXPECT_EQ(noteOf("X"), QStringLiteral("(none)"));
}

TEST_F(TransactionTest, DeletingThroughRelationsARecordChangedMeanwhileIsRefused)
{
    FileAccess& mine = file(u"DOC", 0);
    FileAccess& theirs = file(u"DOC", 1);
    ASSERT_EQ(relations(u"DOC", 0).open(), Status::Ok);
    ASSERT_EQ(theirs.open(), Status::Ok);
    addRaw(theirs, {{"ID", std::int64_t{1}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}},
                    {"STATUS", QStringLiteral("D")}, {"FLAG", std::int64_t{1}}});
    mine.record().setInteger(u"ID", 1);
    ASSERT_EQ(mine.fetch(u"DOC:IDKEY"), Status::Ok);
    theirs.record().setText(u"NAME", QStringLiteral("theirs"));
    ASSERT_EQ(theirs.update(), Status::Ok);

    EXPECT_EQ(relations(u"DOC", 0).remove(Confirm::No, OnDeleteFailure::Return), Status::Changed);
    EXPECT_EQ(theirs.records(), 1);
}

// --- reading inside a transaction ---------------------------------------------------

class StockTest : public DataTest {
protected:
    // Three documents whose AMOUNT stands for the stock of a product.
    void SetUp() override
    {
        FileAccess& doc = file(u"DOC", 1);
        ASSERT_EQ(doc.open(), Status::Ok);
        for (int n = 1; n <= 3; ++n)
            addRaw(doc, {{"ID", std::int64_t{n}}, {"NO", std::int64_t{n}}, {"STATUS", QStringLiteral("D")},
                         {"AMOUNT", platform::Decimal(100)}});
        ASSERT_EQ(file(u"DOC", 0).open(), Status::Ok);
    }
};

// Rows read ahead before a transaction are not what the transaction works on: another
// station took 30 meanwhile, this one takes 5: 65 are left, not 95.
TEST_F(StockTest, RowsReadAheadAreNotReusedInsideATransaction)
{
    FileAccess& mine = file(u"DOC", 0);
    FileAccess& theirs = file(u"DOC", 1);
    ASSERT_EQ(mine.setToStart(u"DOC:NOKEY"), Status::Ok);
    ASSERT_EQ(mine.next(), Status::Ok);  // reads the following rows ahead

    theirs.record().setInteger(u"NO", 2);
    ASSERT_EQ(theirs.fetch(u"DOC:NOKEY"), Status::Ok);
    theirs.record().setDecimal(u"AMOUNT", theirs.record().decimal(u"AMOUNT") - platform::Decimal(30));
    ASSERT_EQ(theirs.update(), Status::Ok);
    theirs.record().setInteger(u"NO", 3);
    ASSERT_EQ(theirs.fetch(u"DOC:NOKEY"), Status::Ok);
    ASSERT_EQ(theirs.erase(), Status::Ok);
    addRaw(theirs, {{"ID", std::int64_t{4}}, {"NO", std::int64_t{4}}, {"AMOUNT", platform::Decimal(7)}});

    DataContext::Transaction tx(context(0));
    ASSERT_EQ(mine.next(), Status::Ok);
    ASSERT_EQ(mine.record().integer(u"NO"), 2);
    mine.record().setDecimal(u"AMOUNT", mine.record().decimal(u"AMOUNT") - platform::Decimal(5));
    ASSERT_EQ(mine.put(), Status::Ok);
    ASSERT_EQ(mine.next(), Status::Ok);  // the deleted one is not returned, the new one not skipped
    EXPECT_EQ(mine.record().integer(u"NO"), 4);
    EXPECT_EQ(mine.next(), Status::NotFound);
    ASSERT_TRUE(tx.commit());

    theirs.record().setInteger(u"NO", 2);
    ASSERT_EQ(theirs.fetch(u"DOC:NOKEY"), Status::Ok);
    EXPECT_EQ(theirs.record().decimal(u"AMOUNT"), platform::Decimal(65));
}

}  // namespace test_transactions
