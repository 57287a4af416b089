// The data-file layer: numbering, relations, watched records, validation,
// paging through keys, aliases, record buffers and structure versions.

#include <algorithm>
#include <random>
#include <string>

#include <QFile>

#include <sqlite3.h>

#include "datafixture.h"
#include "platform/data/filemessages.h"
#include "platform/data/sqlitestore.h"

namespace test_fileaccess {

using namespace datatest;
using platform::Decimal;

// Tests of the file objects, their relations and their stores: they write rows, drive reads,
// saves, deletes and opens, and compare the returned statuses, buffers, row counts and the
// messages that were shown. A file object carries one record buffer, so a test puts key values
// there, calls fetch, setRange or prime, and finds the result in the same buffer. A number passed
// to file() picks another context, which stands for a second window or station on the same data.
// The relation tests start from one document tree built in SetUp, and the paging tests compare
// what they read with an order sorted in memory. Steps that later ones depend on use ASSERT, so
// that a test stops there instead of reporting follow-on failures.
class FileAccessTest : public DataTest {};

// --- numbering -------------------------------------------------------------------

TEST_F(FileAccessTest, NumbersWithinLeadingComponentsAndOverTheWholeFile)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    // The rows go in with fixed numbers, so the highest ones are known beforehand: ID 43 over the
    // whole file, NO 7 within kind A with a gap from 3 to 6, and NO 50 within kind B.
    addRaw(doc, {{"ID", std::int64_t{40}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}}});
    addRaw(doc, {{"ID", std::int64_t{41}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{2}}});
    addRaw(doc, {{"ID", std::int64_t{42}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{7}}});
    addRaw(doc, {{"ID", std::int64_t{43}}, {"KIND", QStringLiteral("B")}, {"NO", std::int64_t{50}}});

    // The expected number is the highest within the kind plus one, not the first gap: A goes from
    // 7 to 8 and then 9, C has no record and starts at 1, B goes from 50 to 51. ID ignores the
    // kind and runs on from 43 as 44 to 47.
    struct Case {
        const char* kind;
        std::int64_t number;
        std::int64_t id;
    } cases[] = {{"A", 8, 44}, {"A", 9, 45}, {"C", 1, 46}, {"B", 51, 47}};
    for (const Case& c : cases) {
        doc.record().clear();
        // KIND has to be in the buffer before priming, because it selects the series NO is counted
        // in. KeepBuffer keeps it there while the numbers and initial values are filled in.
        doc.record().setText(u"DOC:KIND", QString::fromLatin1(c.kind));
        ASSERT_EQ(doc.prime(Priming::KeepBuffer), Status::Ok);
        EXPECT_EQ(doc.record().integer(u"NO"), c.number) << c.kind;
        EXPECT_EQ(doc.record().integer(u"ID"), c.id) << c.kind;
        EXPECT_EQ(doc.record().text(u"STATUS"), QStringLiteral("D"));  // initial value
        // The cases build on each other: the second A gets 9 because the record numbered 8 has
        // been stored by this insert.
        ASSERT_EQ(doc.insert(), Status::Ok);
    }
    // Four raw rows and four inserted ones. A prime followed by an insert counts as one record, so
    // no reservation is left beside the finished record.
    EXPECT_EQ(doc.records(), 8);
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(FileAccessTest, PrimingReservesTheNumberAndCancellingFreesItOnlyWhenHighest)
{
    FileAccess& line = file(u"LINE");
    FileAccess& other = file(u"LINE", 1);  // another window numbering the same document
    ASSERT_EQ(line.open(), Status::Ok);
    ASSERT_EQ(other.open(), Status::Ok);
    // Fixes the leading key parts to A/5, so that LINENO is the number being asked for, and
    // returns it. The check inside is an EXPECT because ASSERT macros return without a value and
    // do not compile in a function that returns one.
    auto primeLine = [](FileAccess& f) {
        f.record().clear();
        f.record().setText(u"KIND", QStringLiteral("A"));
        f.record().setInteger(u"NO", 5);
        EXPECT_EQ(f.prime(Priming::KeepBuffer), Status::Ok);
        return f.record().integer(u"LINENO");
    };
    EXPECT_EQ(primeLine(line), 1);
    EXPECT_TRUE(line.isReserved());
    EXPECT_EQ(primeLine(other), 2);  // the reservation is visible at once
    // Neither file object has inserted anything yet: the two reservations are already stored
    // records and are counted as such.
    EXPECT_EQ(line.records(), 2);

    ASSERT_EQ(line.cancelReserved(), Status::Ok);  // 1 is not the highest: stays free as a gap
    // Number 2 is still held by the other file object, so the highest plus one is 3, although 1
    // has just become free.
    EXPECT_EQ(primeLine(line), 3);
    ASSERT_EQ(line.cancelReserved(), Status::Ok);  // 3 was the highest: taken again
    EXPECT_EQ(primeLine(line), 3);
    line.record().setText(u"ITEM", QStringLiteral("3830000000001"));
    // LINENO 3 becomes a real record here. With the other window's reserved 2 that makes two
    // records, and a second row for 3 would show up in the count below.
    ASSERT_EQ(line.insert(), Status::Ok);  // writes over the reserved record
    EXPECT_FALSE(line.isReserved());
    EXPECT_EQ(line.records(), 2);

    // Another document number starts its own series. The buffer is cleared first so that the
    // LINENO 3 of the finished line is not carried into the new one.
    line.record().clear();
    line.record().setText(u"KIND", QStringLiteral("A"));
    line.record().setInteger(u"NO", 6);
    ASSERT_EQ(line.prime(Priming::KeepBuffer), Status::Ok);
    EXPECT_EQ(line.record().integer(u"LINENO"), 1);  // every document starts at 1
}

// The buffer is cleared before each insert, so CODE is empty when insert() is called and the
// number has to come from insert() itself. It is then read back from the buffer: 1, 2 and 3 on a
// file that starts empty.
TEST_F(FileAccessTest, InsertWithoutPrimingNumbersToo)
{
    FileAccess& partner = file(u"PARTNER");
    ASSERT_EQ(partner.open(), Status::Ok);
    for (int expected = 1; expected <= 3; ++expected) {
        partner.record().clear();
        partner.record().setText(u"NAME", QStringLiteral("P%1").arg(expected));
        ASSERT_EQ(partner.insert(), Status::Ok);
        EXPECT_EQ(partner.record().integer(u"PAR:CODE"), expected);
    }
}

// A fetch finds a whole key's first record and never the record next to a key that is
// missing, whatever the key's last part (a number, a text compared without case, a
// descending date).
TEST_F(FileAccessTest, FetchFindsTheWholeKeyAndNotItsNeighbour)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    // The rows leave gaps to search in: NO jumps from 2 to 7 within kind A, partner 5 has the
    // dates 300, 200 and 100, and two records share the name "Čas".
    struct Row {
        std::int64_t id;
        const char* kind;
        std::int64_t no, partner, date;
        const char* name;
    } rows[] = {{1, "A", 1, 5, 300, "Čas"}, {2, "A", 2, 5, 200, "cvet"}, {3, "A", 7, 5, 100, "Čas"},
                {4, "B", 50, 6, 300, "Žaba"}};
    for (const Row& r : rows)
        addRaw(doc, {{"ID", r.id}, {"KIND", QString::fromUtf8(r.kind)}, {"NO", r.no}, {"PARTNER", r.partner},
                     {"DATE", r.date}, {"NAME", QString::fromUtf8(r.name)}});
    // Misses are aimed between and behind stored keys. NO 3 lies between 2 and 7, NO 8 is past the
    // last A with B/50 as the next entry, and date 250 lies between 300 and 200. "čas" matches
    // records 1 and 3 and must give 1, while "Cas" and "Zaba" differ by a letter, not by case, and
    // find nothing.
    const struct {
        const char* key;
        const char* kind;
        std::int64_t no, partner, date;
        const char* name;
        std::int64_t found;  // the record's ID; 0: not found
    } cases[] = {
        {"DOC:NOKEY", "A", 2, 0, 0, "", 2},     {"DOC:NOKEY", "A", 3, 0, 0, "", 0},
        {"DOC:NOKEY", "A", 8, 0, 0, "", 0},     {"DOC:NOKEY", "B", 50, 0, 0, "", 4},
        {"DOC:NOKEY", "C", 1, 0, 0, "", 0},     {"DOC:NAMEKEY", "", 0, 0, 0, "čas", 1},
        {"DOC:NAMEKEY", "", 0, 0, 0, "Cas", 0}, {"DOC:NAMEKEY", "", 0, 0, 0, "Zaba", 0},
        {"DOC:PARTNERKEY", "", 0, 5, 200, "", 2}, {"DOC:PARTNERKEY", "", 0, 5, 250, "", 0},
    };
    for (const auto& c : cases) {
        // A successful fetch leaves a whole record in the buffer, so each case starts from an
        // empty one. All candidate fields are set, yet the named key's own parts decide: the
        // DOC:NOKEY cases find records with partner 5 or 6 while the buffer says 0.
        doc.record().clear();
        doc.record().setText(u"KIND", QString::fromUtf8(c.kind));
        doc.record().setInteger(u"NO", c.no);
        doc.record().setInteger(u"PARTNER", c.partner);
        doc.record().setInteger(u"DATE", c.date);
        doc.record().setText(u"NAME", QString::fromUtf8(c.name));
        const QString what = QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(c.key)).arg(c.no).arg(c.date).arg(
            QString::fromUtf8(c.name));
        EXPECT_EQ(doc.fetch(QString::fromLatin1(c.key)), c.found ? Status::Ok : Status::NotFound) << qPrintable(what);
        if (c.found) {
            EXPECT_EQ(doc.record().integer(u"ID"), c.found) << qPrintable(what);
        }
    }
}

// NO 2 carries flag 7, NO 1 and NO 3 carry flag 1, and no record has flag 5. The three cases are
// therefore a single match, several matches and no match.
TEST_F(FileAccessTest, FetchFirstWithFindsARecordByAFieldNoKeyLeadsBy)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    for (std::int64_t no = 1; no <= 3; ++no)
        addRaw(doc, {{"ID", no}, {"KIND", QStringLiteral("A")}, {"NO", no}, {"FLAG", std::int64_t{no == 2 ? 7 : 1}}});
    const struct {
        std::int64_t flag;
        Status status;
        std::int64_t no;
    } cases[] = {{7, Status::Ok, 2}, {1, Status::Ok, 1}, {5, Status::NotFound, 0}};
    for (const auto& c : cases) {
        doc.record().clear();
        doc.record().setInteger(u"FLAG", c.flag);
        EXPECT_EQ(doc.fetchFirstWith(u"DOC:FLAG"), c.status) << c.flag;
        if (c.status == Status::Ok) {
            EXPECT_EQ(doc.record().integer(u"FLAG"), c.flag);
            // Flag 7 is on one record, so its NO can be checked. Flag 1 is on two, and the test
            // leaves open which of them is returned.
            if (c.flag == 7) {
                EXPECT_EQ(doc.record().integer(u"NO"), c.no);
            }
        }
    }
    doc.record().clear();
    // A field name the file does not have is refused, which differs from NotFound: the search is
    // not carried out as one without a match.
    EXPECT_EQ(doc.fetchFirstWith(u"DOC:NOSUCHFIELD", Report::Quiet), Status::Refused);
}

// --- relations ---------------------------------------------------------------------

class RelationTest : public DataTest {
protected:
    // Document A/1 with five lines, each with two serial numbers S<line>a and S<line>b.
    void SetUp() override
    {
        FileAccess& doc = file(u"DOC");
        FileAccess& line = file(u"LINE");
        FileAccess& serial = file(u"SERIAL");
        // LINE and SERIAL are filled below without an open of their own, because opening the
        // relations of DOC opens the related files with it.
        ASSERT_EQ(relations(u"DOC").open(), Status::Ok);
        // STATUS "D" and FLAG 1 are values that the validation rules of DOC accept, so the tests
        // can save this document after changing one other field.
        addRaw(doc, {{"ID", std::int64_t{1}}, {"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}},
                     {"STATUS", QStringLiteral("D")}, {"FLAG", std::int64_t{1}}});
        // The tree holds one document, five lines and ten serial numbers, S1a to S5b. Tests
        // further down rely on these counts and names, so a change here has to be carried into
        // them.
        for (int n = 1; n <= 5; ++n) {
            addRaw(line, {{"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}}, {"LINENO", std::int64_t{n}}});
            for (const char* s : {"a", "b"})
                addRaw(serial, {{"KIND", QStringLiteral("A")},
                                {"NO", std::int64_t{1}},
                                {"LINENO", std::int64_t{n}},
                                {"SN", QStringLiteral("S%1%2").arg(n).arg(QLatin1String(s))}});
        }
    }

    // Every row of a file as text, in the order of adding.
    QStringList dump(const char16_t* label)
    {
        // Reads through a context of its own, number 2, so that looking at the stored rows does
        // not move the position, replace the buffer or disturb the watched record of the file
        // objects under test. The file is opened and closed on each call.
        FileAccess& f = file(label, 2);
        EXPECT_EQ(f.open(), Status::Ok);
        QStringList rows;
        EXPECT_EQ(f.setToStart(), Status::Ok);
        while (f.next() == Status::Ok) {
            QStringList values;
            // Goes by slot instead of field name, so the elements of an array field are listed as
            // separate values. The tests count on KIND and NO being the first two slots of LINE
            // and SERIAL when they look for a row starting with "A|9|".
            for (int i = 0; i < int(f.record().layout().slotList().size()); ++i)
                values << platform::data::valueText(f.record().at(i));
            rows << values.join(u'|');
        }
        EXPECT_EQ(f.close(), Status::Ok);
        return rows;
    }

    // Puts the document into the buffer of the file object that relations(u"DOC") works on.
    // Callers can therefore ignore the returned reference and go straight on to an update or
    // remove through the relations. KIND and NO have to name an existing document.
    FileAccess& fetchDoc(const char* kind, int no)
    {
        FileAccess& doc = file(u"DOC");
        doc.record().setText(u"KIND", QString::fromLatin1(kind));
        doc.record().setInteger(u"NO", no);
        EXPECT_EQ(doc.fetch(u"DOC:NOKEY"), Status::Ok);
        return doc;
    }
};

TEST_F(RelationTest, UpdateCascadesThroughEveryLevel)
{
    FileAccess& doc = fetchDoc("A", 1);
    // NO is part of the link to the lines, and through them to the serial numbers. One change at
    // the top has to reach two levels down, turning A/1/3 into A/9/3 in LINE and in both of its
    // SERIAL records.
    doc.record().setInteger(u"NO", 9);
    ASSERT_EQ(relations(u"DOC").update(), Status::Ok);
    for (const QString& row : dump(u"LINE"))
        EXPECT_TRUE(row.startsWith(QStringLiteral("A|9|"))) << row.toStdString();
    const QStringList serials = dump(u"SERIAL");
    // The count shows that no serial number was lost on the way. It also keeps the loop below from
    // passing on an empty list without having compared anything.
    EXPECT_EQ(serials.size(), 10);
    for (const QString& row : serials)
        EXPECT_TRUE(row.startsWith(QStringLiteral("A|9|"))) << row.toStdString();
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(RelationTest, CascadeThatFailsHalfWayChangesNothing)
{
    // An orphan line A/2/3 stands in the way of the third line's new key.
    addRaw(file(u"LINE"), {{"KIND", QStringLiteral("A")}, {"NO", std::int64_t{2}}, {"LINENO", std::int64_t{3}}});
    // The rows are taken as text before the attempt and compared afterwards, so a change to any
    // field at any of the three levels would be noticed, not just a change in the number of rows.
    const QStringList docs = dump(u"DOC"), lines = dump(u"LINE"), serials = dump(u"SERIAL");

    FileAccess& doc = fetchDoc("A", 1);
    // Moving the document to A/2 would give its lines the keys A/2/1 to A/2/5. A/2/3 is taken, so
    // the whole update has to be given up, including the header and any line that has already
    // moved.
    doc.record().setInteger(u"NO", 2);
    EXPECT_EQ(relations(u"DOC").update(), Status::Refused);
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral("Record was not updated")});
    EXPECT_EQ(dump(u"DOC"), docs);
    EXPECT_EQ(dump(u"LINE"), lines);
    EXPECT_EQ(dump(u"SERIAL"), serials);

    // The same record can still be changed: the watch was not moved by the rolled-back write.
    doc.record().setInteger(u"NO", 3);
    // No line exists under A/3, so nothing stands in the way this time. The document is not
    // fetched again before this second attempt: the failed one must have left the file object able
    // to save.
    EXPECT_EQ(relations(u"DOC").update(), Status::Ok);
}

TEST_F(RelationTest, DeleteCascadesAndARestrictThreeLevelsDownUndoesIt)
{
    // The last line's serial is held: lines 1-4 and their serials are deleted before
    // the restrict is met, and the whole deletion must be undone.
    addRaw(file(u"HOLD"), {{"SN", QStringLiteral("S5b")}});
    const QStringList docs = dump(u"DOC"), lines = dump(u"LINE"), serials = dump(u"SERIAL");
    fetchDoc("A", 1);
    EXPECT_EQ(relations(u"DOC").remove(), Status::Refused);
    // The restrict is met three levels down but is reported once, not again by each level that the
    // refusal passes through on its way up.
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Referential Integrity Delete Error"));
    // The text names the resolved path of the referencing file, not its label, so the expected
    // value is built from the test's own folder.
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("This record is referenced from the file %1. This record cannot be deleted while these "
                             "references exist.")
                  .arg(folder_.file(QStringLiteral("hold.tps"))));
    EXPECT_EQ(dump(u"DOC"), docs);
    EXPECT_EQ(dump(u"LINE"), lines);
    EXPECT_EQ(dump(u"SERIAL"), serials);

    // Without the hold everything goes, in one step.
    FileAccess& hold = file(u"HOLD");
    // HOLD has a single record. Stepping to it puts it into the buffer, which is what the remove
    // below works on.
    EXPECT_EQ(hold.setToStart(), Status::Ok);
    ASSERT_EQ(hold.next(), Status::Ok);
    ASSERT_EQ(hold.remove(), Status::Ok);
    // The document is read afresh before the second deletion, so this attempt does not depend on
    // what the refused one left in the buffer.
    fetchDoc("A", 1);
    EXPECT_EQ(relations(u"DOC").remove(), Status::Ok);
    EXPECT_TRUE(dump(u"DOC").isEmpty());
    EXPECT_TRUE(dump(u"LINE").isEmpty());
    EXPECT_TRUE(dump(u"SERIAL").isEmpty());
}

TEST_F(RelationTest, RestrictRefusesDeletingAPartnerWithDocuments)
{
    FileAccess& partner = file(u"PARTNER");
    ASSERT_EQ(relations(u"PARTNER").open(), Status::Ok);
    // CODE is left out on purpose: insert() gives the number, and the document below takes it over
    // from the partner's buffer as its link.
    partner.record().setText(u"NAME", QStringLiteral("Kupec"));
    ASSERT_EQ(partner.insert(), Status::Ok);
    FileAccess& doc = fetchDoc("A", 1);
    doc.record().setInteger(u"PARTNER", partner.record().integer(u"CODE"));
    ASSERT_EQ(doc.update(), Status::Ok);

    // Answers are queued before the call that asks and refer to buttons by place: 2 is the second
    // button. With "No" the deletion ends at the question, so the restrict error must not be shown
    // after it.
    messages_.answer(2);  // "No" to the confirmation
    EXPECT_EQ(relations(u"PARTNER").remove(Confirm::Ask), Status::Refused);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Confirm Delete")});
    messages_.clear();
    // With "Yes" the deletion goes on to the relation check and is refused there. The order of the
    // two titles shows that the confirmation comes before the check, and both ways out return
    // Refused.
    messages_.answer(1);
    EXPECT_EQ(relations(u"PARTNER").remove(Confirm::Ask), Status::Refused);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("Confirm Delete"),
                                              QStringLiteral("Referential Integrity Delete Error")}));
    EXPECT_EQ(partner.records(), 1);
    // The partner must still be readable in the store after the refusals, not just present in the
    // buffer.
    EXPECT_EQ(partner.reget(), Status::Ok);

    // Changing the partner's code is carried into its documents.
    partner.record().setInteger(u"CODE", 77);
    // The same relation behaves differently by action: it restricts a delete but cascades an
    // update. Code 77 therefore has to arrive in the linked document.
    ASSERT_EQ(relations(u"PARTNER").update(), Status::Ok);
    // The cascade changed the stored document, while this file object may still hold the old code
    // in its buffer. Reading the record again before the comparison makes the check one of the
    // stored value.
    EXPECT_EQ(doc.reget(), Status::Ok);
    EXPECT_EQ(doc.record().integer(u"PARTNER"), 77);
}

TEST_F(RelationTest, RestrictOnUpdateResetsTheLinkingFields)
{
    // A HOLD record that refers to S2a is what blocks the change of that serial number further
    // down.
    addRaw(file(u"HOLD"), {{"SN", QStringLiteral("S2a")}});
    FileAccess& serial = file(u"SERIAL");
    serial.record().setText(u"KIND", QStringLiteral("A"));
    serial.record().setInteger(u"NO", 1);
    serial.record().setInteger(u"LINENO", 2);
    serial.record().setText(u"SN", QStringLiteral("S2a"));
    ASSERT_EQ(serial.fetch(u"SER:LINEKEY"), Status::Ok);
    serial.record().setText(u"SN", QStringLiteral("X"));
    EXPECT_EQ(relations(u"SERIAL").update(), Status::Refused);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Referential Integrity Update Error")});
    // The refused value "X" must be gone from the buffer, so that a form showing this buffer
    // displays the valid number again. The reget that follows checks the stored record separately.
    EXPECT_EQ(serial.record().text(u"SN"), QStringLiteral("S2a"));
    ASSERT_EQ(serial.reget(), Status::Ok);
    EXPECT_EQ(serial.record().text(u"SN"), QStringLiteral("S2a"));
}

TEST_F(RelationTest, CancellingAReservedHeaderTakesItsLinesAlong)
{
    FileAccess& doc = file(u"DOC");
    doc.record().clear();
    doc.record().setText(u"KIND", QStringLiteral("B"));
    // The new header is only reserved and not inserted. It already has its number, which the line
    // below needs for its link.
    ASSERT_EQ(doc.prime(Priming::KeepBuffer), Status::Ok);
    FileAccess& line = file(u"LINE");
    line.record().clear();
    line.record().setText(u"KIND", QStringLiteral("B"));
    line.record().setInteger(u"NO", doc.record().integer(u"NO"));
    ASSERT_EQ(line.prime(Priming::KeepBuffer), Status::Ok);
    // The line is a finished record, not a reservation, so cancelling the header must delete it
    // through the relation. Otherwise it would stay behind without a document.
    ASSERT_EQ(line.insert(), Status::Ok);
    ASSERT_EQ(relations(u"DOC").cancelReserved(), Status::Ok);
    // Both counts are back to what SetUp made: the document A/1 and its five lines. The B document
    // and its line are gone.
    EXPECT_EQ(doc.records(), 1);
    EXPECT_EQ(line.records(), 5);
}

TEST_F(RelationTest, AFailedDeleteIsAskedAboutOrReturnedToTheCaller)
{
    // The store refuses to delete serial numbers: the cascade fails on its way down.
    refuseDeletes("serial");
    const QStringList lines = dump(u"LINE"), serials = dump(u"SERIAL");

    fetchDoc("A", 1);
    // With Return the failure is reported once and handed to the caller as Failed, without asking
    // whether to try again.
    EXPECT_EQ(relations(u"DOC").remove(Confirm::No, OnDeleteFailure::Return), Status::Failed);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Record was not deleted")});

    messages_.clear();
    // Without Return each failed attempt shows a notice and then a question. The four answers are
    // used up in that order: notice, "Yes" to try again, notice, "No" to give up. Giving up is
    // returned as Refused, not as Failed.
    for (int answer : {1, 1, 1, 2})  // the notices, "Yes" (once more), "No"
        messages_.answer(answer);
    EXPECT_EQ(relations(u"DOC").remove(), Status::Refused);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral("Record was not deleted"), QStringLiteral("Record Delete Error"),
                                              QStringLiteral("Record was not deleted"), QStringLiteral("Record Delete Error")}));
    // Both the automatic failure and the repeated attempts must have been rolled back: the
    // document, the lines and the serial numbers are all still there.
    EXPECT_EQ(dump(u"DOC").size(), 1);
    EXPECT_EQ(dump(u"LINE"), lines);
    EXPECT_EQ(dump(u"SERIAL"), serials);

    allowDeletes("serial");
    messages_.clear();
    // There is no new fetch before this call. After the failed deletions the document is still the
    // current record, so the same call succeeds once the store allows deletes again.
    EXPECT_EQ(relations(u"DOC").remove(Confirm::No, OnDeleteFailure::Return), Status::Ok);
    EXPECT_TRUE(dump(u"SERIAL").isEmpty());
    EXPECT_TRUE(messages_.shown().empty());
}

// --- watched records -----------------------------------------------------------------

TEST_F(FileAccessTest, SecondStationGetsTheChangedRecordMessage)
{
    // Both ways of handling a conflict return the same status and the same error. They differ in
    // the text shown and in whose NOTE is in the buffer afterwards.
    struct Case {
        OnChanged onChanged;
        const char* text;
        const char* bufferAfter;
    } cases[] = {
        {OnChanged::KeepBuffer, "This record was changed by another station.", "mine"},
        {OnChanged::ShowTheirs,
         "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or "
         "Ctrl+' to recall your changes.",
         "theirs"},
    };
    FileAccess& setup = file(u"HOLD", 2);
    ASSERT_EQ(setup.open(), Status::Ok);
    addRaw(setup, {{"SN", QStringLiteral("X")}, {"NOTE", QStringLiteral("original")}});
    for (const Case& c : cases) {
        messages_.clear();
        FileAccess& first = file(u"HOLD", 0);
        FileAccess& second = file(u"HOLD", 1);
        // Both stations read the record before either of them writes, so both watch the same
        // version. The first save makes the second station's version out of date.
        for (FileAccess* f : {&first, &second}) {
            ASSERT_EQ(f->open(), Status::Ok);
            f->record().setText(u"SN", QStringLiteral("X"));
            ASSERT_EQ(f->fetch(u"HOLD:SNKEY"), Status::Ok);
        }
        first.record().setText(u"NOTE", QStringLiteral("theirs"));
        ASSERT_EQ(first.update(), Status::Ok);
        second.record().setText(u"NOTE", QStringLiteral("mine"));
        // The save must not go through: "theirs" is already stored, and writing "mine" over it
        // would lose the other station's change without a word.
        EXPECT_EQ(second.update(c.onChanged), Status::Changed);
        EXPECT_EQ(second.lastError().code, RecordChanged);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Record Was Not Updated"));
        EXPECT_EQ(messages_.shown()[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(second.record().text(u"NOTE"), QString::fromLatin1(c.bufferAfter));
        // Watching the new version: a second save goes through.
        second.record().setText(u"NOTE", QStringLiteral("again"));
        EXPECT_EQ(second.update(), Status::Ok);
        ASSERT_EQ(first.reget(), Status::Ok);
        EXPECT_EQ(first.record().text(u"NOTE"), QStringLiteral("again"));
        // Closing both file objects lets the next case open and fetch them anew, with no watched
        // version carried over. The stored NOTE is then "again" instead of "original", which does
        // not matter because both stations write their own values first.
        EXPECT_EQ(first.close(), Status::Ok);
        EXPECT_EQ(second.close(), Status::Ok);
    }
}

// An update after a read writes the record as the buffer holds it, also where a field
// goes back to the value it was read with, a text key changes, or a write of the same
// value was rolled back; another station reads each write.
TEST_F(FileAccessTest, EveryUpdateLeavesTheRecordAsTheBufferHoldsIt)
{
    FileAccess& mine = file(u"LINE", 0);
    FileAccess& theirs = file(u"LINE", 1);
    ASSERT_EQ(mine.open(), Status::Ok);
    ASSERT_EQ(theirs.open(), Status::Ok);
    addRaw(mine, {{"KIND", QStringLiteral("F")}, {"NO", std::int64_t{1}}, {"LINENO", std::int64_t{1}},
                  {"ITEM", QStringLiteral("A")}, {"QTY", Decimal(1)}});
    // Reads the stored record as another station and through the key on ITEM, so it checks the key
    // entry as well as the fields. The fetch is quiet because a record that is not found is one of
    // the expected results.
    const auto stored = [&theirs](const char* item) {
        theirs.record().clear();
        theirs.record().setText(u"ITEM", QString::fromUtf8(item));
        if (theirs.fetch(u"LINE:ITEMKEY", Report::Quiet) != Status::Ok)
            return QStringLiteral("none");
        return theirs.record().text(u"ITEM") + u' ' + QString::fromStdString(theirs.record().decimal(u"QTY").toString());
    };
    mine.record().clear();
    mine.record().setText(u"KIND", QStringLiteral("F"));
    mine.record().setInteger(u"NO", 1);
    mine.record().setInteger(u"LINENO", 1);
    ASSERT_EQ(mine.fetch(u"LINE:DOCKEY"), Status::Ok);

    mine.record().setDecimal(u"QTY", Decimal(7));
    ASSERT_EQ(mine.update(), Status::Ok);
    EXPECT_EQ(stored("A"), u"A 7.000");
    // QTY goes 1, 7, 1. An update that compared the buffer with the values of the first fetch
    // would see no difference here and would leave 7 in the store, so the comparison has to follow
    // each write.
    mine.record().setDecimal(u"QTY", Decimal(1));
    ASSERT_EQ(mine.update(), Status::Ok);
    EXPECT_EQ(stored("A"), u"A 1.000") << "back to the value read";
    // The key value itself changes. The old text must stop finding the record and the new one must
    // find it, with the quantity untouched.
    mine.record().setText(u"ITEM", QStringLiteral("Č"));
    ASSERT_EQ(mine.update(), Status::Ok);
    EXPECT_EQ(stored("A"), u"none");
    EXPECT_EQ(stored("Č"), u"Č 1.000") << "a text key";
    {
        // The transaction is opened on context 0, the one `mine` belongs to, so the update inside
        // is part of it and the rollback takes it back.
        DataContext::Transaction tx(context(0));
        mine.record().setDecimal(u"QTY", Decimal(5));
        ASSERT_EQ(mine.update(), Status::Ok);
        tx.rollback();
    }
    EXPECT_EQ(stored("Č"), u"Č 1.000");
    // The buffer has held 5 since before the rollback, while the store is back at 1. The update
    // must write it all the same: treating 5 as already saved would leave the old quantity, and
    // treating the record as changed by others would refuse the save.
    mine.record().setDecimal(u"QTY", Decimal(5));
    ASSERT_EQ(mine.update(), Status::Ok);
    EXPECT_EQ(stored("Č"), u"Č 5.000") << "after a rolled-back write of the same value";
}

// A record deleted by another station and a new one added in its place: the
// watched record is gone, and writing it back must not land on the newcomer.
TEST_F(FileAccessTest, ARecordDeletedMeanwhileIsNotWrittenOverItsSuccessor)
{
    FileAccess& theirs = file(u"HOLD", 0);
    FileAccess& mine = file(u"HOLD", 1);
    ASSERT_EQ(theirs.open(), Status::Ok);
    ASSERT_EQ(mine.open(), Status::Ok);
    addRaw(theirs, {{"SN", QStringLiteral("X")}, {"NOTE", QStringLiteral("old")}});
    mine.record().setText(u"SN", QStringLiteral("X"));
    ASSERT_EQ(mine.fetch(u"HOLD:SNKEY"), Status::Ok);

    // No fetch is needed before this: the file object is still on the record it has just added.
    // `mine` keeps watching that record without knowing that it is gone.
    ASSERT_EQ(theirs.erase(), Status::Ok);
    addRaw(theirs, {{"SN", QStringLiteral("Y")}, {"NOTE", QStringLiteral("new")}});

    mine.record().setText(u"NOTE", QStringLiteral("mine"));
    // The test asks that the save fails, not with which status. If the store gives the freed row
    // id to the new record, the id alone cannot tell the two apart, so the watch has to notice the
    // difference.
    EXPECT_NE(mine.update(OnChanged::KeepBuffer, Report::Quiet), Status::Ok);
    // Reading the watched record again must fail too, instead of bringing the newcomer "Y" into
    // the buffer as if it were the same record.
    EXPECT_NE(mine.reget(Report::Quiet), Status::Ok);
    theirs.record().setText(u"SN", QStringLiteral("Y"));
    ASSERT_EQ(theirs.fetch(u"HOLD:SNKEY"), Status::Ok);
    EXPECT_EQ(theirs.record().text(u"NOTE"), QStringLiteral("new"));
    EXPECT_EQ(theirs.records(), 1);
}

// --- validation --------------------------------------------------------------------

TEST_F(FileAccessTest, ValidationRulesRefuseValuesOutsideTheList)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    // The values probe the edges of the rules: an empty and a blank STATUS fail, trailing blanks
    // as in "P  " are ignored, and "d" fails because case counts. FLAG accepts 0 and 1 but not 2.
    struct Case {
        const char* field;
        Value value;
        bool passes;
    } cases[] = {
        {"STATUS", QString(), false},          {"STATUS", QStringLiteral(" "), false},
        {"STATUS", QStringLiteral("D"), true}, {"STATUS", QStringLiteral("P  "), true},
        {"STATUS", QStringLiteral("d"), false}, {"FLAG", std::int64_t{1}, true},
        {"FLAG", std::int64_t{0}, true},       {"FLAG", std::int64_t{2}, false},
    };
    for (const Case& c : cases) {
        messages_.clear();
        doc.record().clear();
        // Both fields get accepted values first and then the one under test is overwritten, so
        // that a failure can come from that field alone.
        doc.record().setText(u"STATUS", QStringLiteral("N"));
        doc.record().setInteger(u"FLAG", 1);
        doc.record().set(QString::fromLatin1(c.field), c.value);
        EXPECT_EQ(doc.validateField(QString::fromLatin1(c.field)) == Status::Ok, c.passes) << c.field;
        // A refused value gives exactly one message and an accepted one gives none, so the
        // validation is not reported twice.
        EXPECT_EQ(messages_.shown().size(), c.passes ? 0u : 1u) << c.field;
    }

    // A refused insert shows the rule's description and list and keeps the buffer.
    messages_.clear();
    doc.record().clear();
    doc.record().setText(u"NAME", QStringLiteral("Prazen status"));
    doc.record().setInteger(u"FLAG", 1);
    // STATUS is left empty by clear(), and an insert without priming does not put the initial "D"
    // there. The rule therefore refuses the record before it is stored.
    EXPECT_EQ(doc.insert(), Status::Refused);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Value Error"));
    // The message lists the words shown to the user, not the letters the field stores, such as "D"
    // and "P".
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("The value of Zavezanec za plačilo DDV (DA/NE/PAVŠAL) must be in the list : "
                             "'Da','Ne','Pavšal'."));
    EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("Prazen status"));
    EXPECT_EQ(doc.records(), 0);
    // Quiet changes the reporting and not the verdict: the status is Refused again while the
    // message count stays at one.
    EXPECT_EQ(doc.validateRecord(Report::Quiet), Status::Refused);
    EXPECT_EQ(messages_.shown().size(), 1u);
}

TEST_F(FileAccessTest, DuplicateKeyNamesTheKey)
{
    FileAccess& line = file(u"LINE");
    ASSERT_EQ(line.open(), Status::Ok);
    addRaw(line, {{"KIND", QStringLiteral("A")}, {"NO", std::int64_t{1}}, {"LINENO", std::int64_t{1}}});
    FileAccess& partner = file(u"PARTNER");
    ASSERT_EQ(partner.open(), Status::Ok);
    addRaw(partner, {{"CODE", std::int64_t{5}}});
    // This record, added last, is the current one. The update below therefore tries to turn code 6
    // into 5, which the first partner already has.
    addRaw(partner, {{"CODE", std::int64_t{6}}});
    // An update onto another record's key.
    partner.record().setInteger(u"CODE", 5);
    EXPECT_EQ(partner.update(), Status::Refused);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Duplicate Key Error"));
    // The key is named by its description and not by its label, since the text is meant for the
    // user.
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("Adding this record creates a duplicate entry for the key:  PO ŠIFRI"));
    EXPECT_EQ(partner.lastError().code, DuplicateKey);
}

// --- reading -------------------------------------------------------------------------

class PagingTest : public DataTest {
protected:
    // One row as the test remembers it: the two key values and the row id it was stored under. The
    // id identifies the row where several have the same key values.
    struct Event {
        std::int64_t grp, day, id;
    };
    void SetUp() override
    {
        FileAccess& ev = file(u"EVENT");
        ASSERT_EQ(ev.open(), Status::Ok);
        // A fixed seed makes the generator give the same sequence on each run, so a failure can be
        // repeated. 300 rows over 4 groups and 40 days have at most 160 different keys, so equal
        // keys are certain.
        std::mt19937 random(7);
        for (int i = 0; i < 300; ++i) {
            const std::int64_t grp = random() % 4, day = random() % 40;  // many equal keys
            addRaw(ev, {{"GRP", grp}, {"DAY", day}});
            events_.push_back({grp, day, ev.rowId()});
        }
        // Key order: group ascending, day descending, then order of adding.
        std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
            return std::tie(a.grp, b.day, a.id) < std::tie(b.grp, a.day, b.id);
        });
    }
    std::vector<Event> events_;
};

TEST_F(PagingTest, NextAndPreviousFollowADescendingKeyWithinARange)
{
    FileAccess& ev = file(u"EVENT");
    for (std::int64_t grp = 0; grp < 4; ++grp) {
        std::vector<Event> expected;
        std::copy_if(events_.begin(), events_.end(), std::back_inserter(expected),
                     [&](const Event& e) { return e.grp == grp; });
        ev.record().setInteger(u"GRP", grp);
        // The 1 says how many leading key parts are fixed. The range takes GRP from the buffer and
        // leaves DAY free, so it has to be set after the group has been put there.
        ASSERT_EQ(ev.setRange(u"EV:GRPDAYKEY", 1), Status::Ok);
        std::vector<std::int64_t> forward;
        while (ev.next() == Status::Ok)
            forward.push_back(ev.rowId());
        ASSERT_EQ(forward.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(forward[i], expected[i].id) << "group " << grp << " at " << i;

        // From the end of the range backwards, turning round in the middle.
        ev.record().setInteger(u"GRP", grp);
        // Setting the range again drops the position reached at its end. A first step with
        // previous() then starts from the last record of the range and walks to its first.
        ASSERT_EQ(ev.setRange(u"EV:GRPDAYKEY", 1), Status::Ok);
        std::vector<std::int64_t> backward;
        while (ev.previous() == Status::Ok)
            backward.push_back(ev.rowId());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward);

        ev.record().setInteger(u"GRP", grp);
        ASSERT_EQ(ev.setRange(u"EV:GRPDAYKEY", 1), Status::Ok);
        // The loop takes one step more than `middle`, so the file stands on expected[middle]. With
        // 75 rows, middle is 37 and 38 steps are taken. Turning round must give row 36 and then 37
        // again, neither skipping a row nor repeating the current one.
        const std::size_t middle = expected.size() / 2;
        for (std::size_t i = 0; i <= middle; ++i)
            ASSERT_EQ(ev.next(), Status::Ok);
        ASSERT_EQ(ev.previous(), Status::Ok);
        EXPECT_EQ(ev.rowId(), expected[middle - 1].id);
        ASSERT_EQ(ev.next(), Status::Ok);
        EXPECT_EQ(ev.rowId(), expected[middle].id);
    }
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(PagingTest, SetPositionStartsAtTheBuffersValues)
{
    FileAccess& ev = file(u"EVENT");
    ev.record().setInteger(u"GRP", 2);
    ev.record().setInteger(u"DAY", 20);
    ASSERT_EQ(ev.setPosition(u"EV:GRPDAYKEY"), Status::Ok);
    ASSERT_EQ(ev.next(), Status::Ok);
    // Days run downwards in the key, so "at or after group 2, day 20" means a day of 20 or less in
    // that group, or a higher group. Among several rows with exactly these values, next() must
    // give the first.
    const auto first = std::find_if(events_.begin(), events_.end(),
                                    [](const Event& e) { return e.grp > 2 || (e.grp == 2 && e.day <= 20); });
    EXPECT_EQ(ev.rowId(), first->id);

    // The step before has replaced the buffer with the record it read, so the starting values have
    // to be set again.
    ev.record().setInteger(u"GRP", 2);
    ev.record().setInteger(u"DAY", 20);
    ASSERT_EQ(ev.setPosition(u"EV:GRPDAYKEY"), Status::Ok);
    ASSERT_EQ(ev.previous(), Status::Ok);
    // Backwards the condition is mirrored: a day of 20 or more in group 2, or a lower group. Rows
    // equal to the starting values belong to both directions, and previous() must give the last of
    // them.
    const auto last = std::find_if(events_.rbegin(), events_.rend(),
                                   [](const Event& e) { return e.grp < 2 || (e.grp == 2 && e.day >= 20); });
    EXPECT_EQ(ev.rowId(), last->id);

    // Before the start and after the end: no record and no message.
    ev.record().setInteger(u"GRP", 0);
    // The stored days go up to 39 and sort downwards, so day 1000 in group 0 lies before the first
    // record and there is nothing to step back to.
    ev.record().setInteger(u"DAY", 1000);
    ASSERT_EQ(ev.setPosition(u"EV:GRPDAYKEY"), Status::Ok);
    EXPECT_EQ(ev.previous(), Status::NotFound);
    ASSERT_EQ(ev.setToStart(u"EV:GRPDAYKEY"), Status::Ok);
    // After setToStart the first step decides the end to begin at: previous() gives the last
    // record of the key, and next() from there finds nothing.
    ASSERT_EQ(ev.previous(), Status::Ok);
    EXPECT_EQ(ev.rowId(), events_.back().id);
    EXPECT_EQ(ev.next(), Status::NotFound);
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(PagingTest, ARestoredPositionReadsOnWhateverItsReadAhead)
{
    FileAccess& ev = file(u"EVENT");
    ASSERT_EQ(ev.setToStart(u"EV:GRPDAYKEY"), Status::Ok);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(ev.next(), Status::Ok);
    // The file stands on events_[9] when the position is saved. The same saved position is
    // restored eight times below, so restoring must not use it up.
    const FileAccess::SavedPosition tenth = ev.savePosition();
    // The sizes cover no read-ahead, a single row, fewer rows than the eight that are read, and
    // more than the 300 the file holds.
    for (const int readAhead : {0, 1, 3, 1000}) {
        for (const bool backward : {false, true}) {
            ev.restorePosition(tenth, readAhead);
            std::vector<std::int64_t> read;
            for (int i = 0; i < 8; ++i) {
                ASSERT_EQ(backward ? ev.previous() : ev.next(), Status::Ok);
                read.push_back(ev.rowId());
            }
            // Starting from index 9, the forward steps read 10 to 17 and the backward steps 8 down
            // to 1. The record at the saved position itself must not come again in either
            // direction.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(read[std::size_t(i)], events_[std::size_t(backward ? 8 - i : 10 + i)].id)
                    << "read ahead " << readAhead << (backward ? " backwards" : " forwards") << " at " << i;
        }
    }
}

// Long walks through a key: stepping on reads ahead in ever larger batches, and each
// batch goes on exactly where the one before ended, whichever way the key's parts run.
class LongWalkTest : public DataTest {
protected:
    // The row ids of `label` in the order of `key`, from `sortKey` of each added row.
    template <class SortKey>
    std::vector<std::int64_t> walkOrder(std::vector<std::pair<SortKey, std::int64_t>> rows)
    {
        // Pairs compare by their first member and then by the second, so rows with equal sort keys
        // end up in the order of their row ids.
        std::sort(rows.begin(), rows.end());
        std::vector<std::int64_t> ids;
        for (const auto& row : rows)
            ids.push_back(row.second);
        return ids;
    }

    // Compares a full walk in both directions with the expected ids and then turns round twice
    // inside the key. `expected` must have at least 80 entries for the last loop to stay within
    // it. An ASSERT that fails here leaves walk() and not the calling test.
    void walk(FileAccess& f, const char16_t* key, const std::vector<std::int64_t>& expected)
    {
        const QStringView k(key);
        // Reads until a step returns anything but Ok. An error therefore ends the walk too, and
        // shows as a list that is too short or as a message in the final check.
        auto readAll = [&](bool backward) {
            std::vector<std::int64_t> read;
            while ((backward ? f.previous() : f.next()) == Status::Ok)
                read.push_back(f.rowId());
            return read;
        };
        ASSERT_EQ(f.setToStart(k), Status::Ok);
        EXPECT_EQ(readAll(false), expected) << "forwards";
        ASSERT_EQ(f.setToStart(k), Status::Ok);
        EXPECT_EQ(readAll(true), std::vector<std::int64_t>(expected.rbegin(), expected.rend())) << "backwards";

        // Turning round deep in a large batch, and once more.
        const int out = int(expected.size()) - 20, back = out - 40;
        ASSERT_EQ(f.setToStart(k), Status::Ok);
        for (int i = 0; i < out; ++i)
            ASSERT_EQ(f.next(), Status::Ok);
        for (int i = out - 2; i >= out - 1 - back; --i) {
            ASSERT_EQ(f.previous(), Status::Ok);
            ASSERT_EQ(f.rowId(), expected[std::size_t(i)]) << "back at " << i;
        }
        for (int i = out - back; i < out - back + 40; ++i) {
            ASSERT_EQ(f.next(), Status::Ok);
            ASSERT_EQ(f.rowId(), expected[std::size_t(i)]) << "on again at " << i;
        }
        EXPECT_TRUE(messages_.shown().empty());
    }
};

TEST_F(LongWalkTest, EveryBatchGoesOnWhereTheLastEnded)
{
    std::mt19937 random(11);
    // A key of ascending parts with many equal values (its rows then in the order of adding).
    FileAccess& serial = file(u"SERIAL");
    ASSERT_EQ(serial.open(), Status::Ok);
    // Each row is remembered as its key values in key order with its row id. The tuple compares
    // its parts from left to right, as the key does.
    std::vector<std::pair<std::tuple<QString, std::int64_t, std::int64_t, QString>, std::int64_t>> serials;
    {
        // All rows go in under one transaction, which spares a commit for each of the 700 inserts.
        // It is committed before the walk begins.
        DataContext::Transaction tx(context());
        for (int i = 0; i < 700; ++i) {
            // Two kinds, four numbers, three lines and two serial numbers make 48 possible keys
            // for 700 rows, about 15 rows to a key, so runs of equal keys are long enough to span
            // the end of a batch. Each value is drawn in its own initializer, which fixes the
            // order of the draws.
            const QString kind = QStringLiteral("AB").mid(int(random() % 2), 1);
            const std::int64_t no = random() % 4 + 1, line = random() % 3 + 1;
            const QString sn = QStringLiteral("S%1").arg(random() % 2);
            addRaw(serial, {{"KIND", kind}, {"NO", no}, {"LINENO", line}, {"SN", sn}});
            serials.push_back({{kind, no, line, sn}, serial.rowId()});
        }
        ASSERT_TRUE(tx.commit());
    }
    walk(serial, u"SER:LINEKEY", walkOrder(serials));

    // A key whose second part is descending.
    FileAccess& ev = file(u"EVENT");
    ASSERT_EQ(ev.open(), Status::Ok);
    std::vector<std::pair<std::tuple<std::int64_t, std::int64_t>, std::int64_t>> events;
    {
        DataContext::Transaction tx(context());
        for (int i = 0; i < 600; ++i) {
            const std::int64_t grp = random() % 3, day = random() % 50;
            addRaw(ev, {{"GRP", grp}, {"DAY", day}});
            // The day is stored negated in the sort key, so an ascending sort gives descending
            // days: -40 comes before -10. The record itself keeps the positive day.
            events.push_back({{grp, -day}, ev.rowId()});
        }
        ASSERT_TRUE(tx.commit());
    }
    walk(ev, u"EV:GRPDAYKEY", walkOrder(events));
}

// Rows read ahead together share a text that repeats; one that differs only slightly
// (a letter beyond ASCII, a shorter or longer text) keeps its own.
TEST_F(FileAccessTest, TextsOfRowsReadTogetherReadBackExactly)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    // Neighbouring names are equal or nearly so: a repeat, another last letter, one letter less,
    // one more, an empty text, and pairs that differ in case alone. Text shared too freely between
    // rows would give one of them its neighbour's name.
    const QStringList names = {QStringLiteral("Čas"), QStringLiteral("Čas"), QStringLiteral("Čaš"),
                               QStringLiteral("Ča"),  QStringLiteral("Časa"), QString(),
                               QStringLiteral("x"),   QStringLiteral("x"),   QStringLiteral("X"),
                               QStringLiteral("žaba"), QStringLiteral("Žaba"), QStringLiteral("Žaba")};
    // ID follows the place in the list, so reading by the ID key must give the names back in the
    // order in which they are written above.
    for (int i = 0; i < int(names.size()); ++i)
        addRaw(doc, {{"ID", std::int64_t{i + 1}}, {"NO", std::int64_t{i + 1}}, {"NAME", names[i]}});
    ASSERT_EQ(doc.setToStart(u"DOC:IDKEY"), Status::Ok);
    QStringList read;
    while (doc.next() == Status::Ok)
        read.push_back(doc.record().text(u"NAME"));
    EXPECT_EQ(read, names);
}

// Records read by their row ids at once come in the order asked for, a row asked twice
// twice, a deleted or never given id passed over; the buffer and the position stay. One
// field of them read alone comes the same way, a gone row in its place without a value.
TEST_F(FileAccessTest, RowsReadByIdComeInTheOrderAskedAndPassOverDeletedOnes)
{
    FileAccess& doc = file(u"DOC");
    FileAccess& alias = file(u"ADOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    ASSERT_EQ(alias.open(), Status::Ok);
    std::vector<std::int64_t> ids;
    for (int n = 1; n <= 80; ++n) {  // more than one statement's worth
        addRaw(doc, {{"ID", std::int64_t{n}}, {"NO", std::int64_t{n}}, {"NAME", QStringLiteral("D%1").arg(n)}});
        // ids[n - 1] is the row id of record number n. The cases below name records by number and
        // are translated through this list.
        ids.push_back(doc.rowId());
    }
    // The deletion goes through the alias, which has its own buffer and position on the same
    // records, so `doc` is not moved by it.
    alias.record().setInteger(u"NO", 7);
    ASSERT_EQ(alias.fetch(u"ADOC:NOKEY"), Status::Ok);
    ASSERT_EQ(alias.erase(), Status::Ok);
    ASSERT_EQ(doc.setToStart(u"DOC:NOKEY"), Status::Ok);
    ASSERT_EQ(doc.next(), Status::Ok);

    struct Case {
        const char* what;
        std::vector<int> asked;     // numbers of the records, 0: an id never given
        std::vector<int> expected;  // numbers read, in order
    };
    // Asks for 70 records from number 75 down to 6. Number 7 has been deleted, so 69 are expected
    // and the order has to stay descending across the gap.
    std::vector<int> many(70), manyRead;
    for (int i = 0; i < 70; ++i) {
        many[std::size_t(i)] = 75 - i;
        if (75 - i != 7)
            manyRead.push_back(75 - i);
    }
    const Case cases[] = {
        {"none", {}, {}},
        {"out of the file's order", {9, 3, 12, 1}, {9, 3, 12, 1}},
        {"a deleted one among them", {6, 7, 8}, {6, 8}},
        {"only deleted or unknown ones", {7, 0}, {}},
        {"one twice", {5, 2, 5}, {5, 2, 5}},
        {"more than a statement holds", many, manyRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int64_t> asked;
        // Number 0 stands for an id well above the highest one given, which no record has.
        for (const int n : c.asked)
            asked.push_back(n == 0 ? ids.back() + 1000 : ids[std::size_t(n - 1)]);
        std::vector<FileAccess::SavedBuffer> read;
        ASSERT_EQ(doc.getRows(asked, read), Status::Ok);
        std::vector<int> numbers;
        for (const FileAccess::SavedBuffer& r : read) {
            numbers.push_back(int(r.record.integer(u"NO")));
            // The row id, the number and the name are checked against each other, so fields of one
            // record cannot have been put into another when the rows were arranged in the order
            // asked for.
            EXPECT_EQ(r.rowId, ids[std::size_t(numbers.back() - 1)]);
            EXPECT_EQ(r.record.text(u"NAME"), QStringLiteral("D%1").arg(numbers.back()));
            EXPECT_NE(r.version, 0);
        }
        EXPECT_EQ(numbers, c.expected);
        struct Field {
            const char16_t* name;
            // A plain function pointer is enough because the lambdas below capture nothing. It
            // gives the value that the field has in record `number`.
            Value (*of)(int number);
        };
        const Field fields[] = {{u"NAME", [](int n) { return Value(QStringLiteral("D%1").arg(n)); }},
                                {u"NO", [](int n) { return Value(std::int64_t{n}); }}};
        for (const Field& field : fields) {
            std::vector<std::optional<Value>> values;
            ASSERT_EQ(doc.getFieldOfRows(asked, doc.record().slotOf(field.name), values), Status::Ok);
            std::vector<std::optional<Value>> expectedValues;
            // This list keeps one entry for each id asked for, unlike getRows, which leaves gone
            // rows out. For {6, 7, 8} the names are D6, no value, D8, so callers can match values
            // to ids by place.
            for (const int n : c.asked)
                expectedValues.push_back(n == 0 || n == 7 ? std::nullopt : std::optional(field.of(n)));
            EXPECT_EQ(values, expectedValues);
        }
        EXPECT_EQ(doc.record().integer(u"NO"), 1);  // still on the record it stepped to
    }
    // After all these reads by id, the next step still goes from record 1 to record 2.
    ASSERT_EQ(doc.next(), Status::Ok);
    EXPECT_EQ(doc.record().integer(u"NO"), 2);
}

TEST_F(FileAccessTest, RowsReadAheadAreDroppedAfterAWriteInTheContext)
{
    FileAccess& doc = file(u"DOC");
    FileAccess& alias = file(u"ADOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    ASSERT_EQ(alias.open(), Status::Ok);
    for (int n = 1; n <= 5; ++n)
        addRaw(doc, {{"ID", std::int64_t{n}}, {"NO", std::int64_t{n}}});
    ASSERT_EQ(doc.setToStart(u"DOC:NOKEY"), Status::Ok);
    ASSERT_EQ(doc.next(), Status::Ok);  // reads the following ones ahead
    alias.record().setInteger(u"NO", 2);
    ASSERT_EQ(alias.fetch(u"ADOC:NOKEY"), Status::Ok);
    // The alias and `doc` belong to the same context. Deleting number 2 through one must drop the
    // rows the other has read ahead, or the next step would deliver a record that no longer
    // exists.
    ASSERT_EQ(alias.erase(), Status::Ok);
    ASSERT_EQ(doc.next(), Status::Ok);
    EXPECT_EQ(doc.record().integer(u"NO"), 3);
}

// Inside a transaction as well: its steps may read ahead where no other station can
// write until it ends, and each write of its own drops what they read, so the steps
// that follow see the row it changed, the row it deleted gone and the row it added.
TEST_F(FileAccessTest, StepsInsideATransactionSeeItsOwnWrites)
{
    FileAccess& doc = file(u"DOC");
    FileAccess& alias = file(u"ADOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    ASSERT_EQ(alias.open(), Status::Ok);
    // The numbers go up by ten to leave room for a record that is added between two others further
    // down.
    for (int n = 1; n <= 6; ++n)
        addRaw(doc, {{"ID", std::int64_t{n}}, {"NO", std::int64_t{n * 10}}, {"NAME", QStringLiteral("stored")}});
    DataContext::Transaction tx(context());
    ASSERT_EQ(doc.setToStart(u"DOC:NOKEY"), Status::Ok);
    ASSERT_EQ(doc.next(), Status::Ok);
    alias.record().setInteger(u"NO", 20);
    ASSERT_EQ(alias.fetch(u"ADOC:NOKEY"), Status::Ok);
    alias.record().setText(u"NAME", QStringLiteral("changed"));
    // The alias changes 20 and then deletes 30 while `doc` stands on 10, so both writes concern
    // rows that `doc` may already have read ahead.
    ASSERT_EQ(alias.put(), Status::Ok);
    alias.record().setInteger(u"NO", 30);
    ASSERT_EQ(alias.fetch(u"ADOC:NOKEY"), Status::Ok);
    ASSERT_EQ(alias.erase(), Status::Ok);
    ASSERT_EQ(doc.next(), Status::Ok);
    EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("changed"));
    // 35 is added while `doc` stands on 20. The walk must therefore go on with 35, 40, 50 and 60:
    // the new record in its place, and the deleted 30 left out.
    addRaw(alias, {{"ID", std::int64_t{7}}, {"NO", std::int64_t{35}}, {"NAME", QStringLiteral("added")}});
    QStringList rest;
    while (doc.next() == Status::Ok)
        rest << QString::number(doc.record().integer(u"NO")) + u' ' + doc.record().text(u"NAME");
    EXPECT_EQ(rest, (QStringList{QStringLiteral("35 added"), QStringLiteral("40 stored"), QStringLiteral("50 stored"),
                                 QStringLiteral("60 stored")}));
    ASSERT_TRUE(tx.commit());
}

// Stepping past the last record of a range says so from the rows read ahead when they
// came back fewer than asked for; the step after that asks the store again and finds
// what another station added meanwhile.
TEST_F(FileAccessTest, TheStepAfterTheEndOfARangeLooksAgain)
{
    FileAccess& doc = file(u"DOC");
    FileAccess& theirs = file(u"DOC", 1);
    ASSERT_EQ(doc.open(), Status::Ok);
    ASSERT_EQ(theirs.open(), Status::Ok);
    for (int n = 1; n <= 3; ++n)
        addRaw(doc, {{"ID", std::int64_t{n}}, {"NO", std::int64_t{n * 10}}});
    ASSERT_EQ(doc.setToStart(u"DOC:NOKEY"), Status::Ok);
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(doc.next(), Status::Ok);
    // Running past the end does not close the walk: the position stays behind number 30, and the
    // next step continues from there.
    EXPECT_EQ(doc.next(), Status::NotFound);
    addRaw(theirs, {{"ID", std::int64_t{4}}, {"NO", std::int64_t{40}}});
    // Number 40 was added by another context after the end had been reported. Finding it here
    // shows that the end is not remembered as final.
    ASSERT_EQ(doc.next(), Status::Ok);
    EXPECT_EQ(doc.record().integer(u"NO"), 40);
    EXPECT_EQ(doc.next(), Status::NotFound);
}

TEST_F(FileAccessTest, TextKeysFollowTheSlovenianAlphabet)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    // The names mix upper and lower case with Č, Š and Ž. An order by character codes would put
    // "Čas" after "sonce", whereas the alphabet places Č right after C.
    const QStringList names = {QStringLiteral("Žaba"), QStringLiteral("cvet"), QStringLiteral("Čas"),
                               QStringLiteral("Cesta"), QStringLiteral("šola"), QStringLiteral("sonce")};
    int id = 0;
    // Braced lists are evaluated from left to right, so `id` is already raised when NO takes it
    // and both fields get the same number.
    for (const QString& n : names)
        addRaw(doc, {{"ID", std::int64_t{++id}}, {"NO", std::int64_t{id}}, {"NAME", n}});
    ASSERT_EQ(doc.setToStart(u"DOC:NAMEKEY"), Status::Ok);
    QStringList order;
    while (doc.next() == Status::Ok)
        order << doc.record().text(u"NAME");
    EXPECT_EQ(order, (QStringList{QStringLiteral("Cesta"), QStringLiteral("cvet"), QStringLiteral("Čas"),
                                  QStringLiteral("sonce"), QStringLiteral("šola"), QStringLiteral("Žaba")}));
    // Without regard to case.
    doc.record().setText(u"NAME", QStringLiteral("ČAS"));
    ASSERT_EQ(doc.fetch(u"DOC:NAMEKEY"), Status::Ok);
    // The search text was in capitals. The buffer must hold the stored spelling afterwards,
    // because the fetch replaces what was typed.
    EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("Čas"));
}

// --- aliases -------------------------------------------------------------------------

TEST_F(FileAccessTest, AliasPrimesWithTheMainFilesValuesAndNumbers)
{
    FileAccess& doc = file(u"DOC");
    FileAccess& alias = file(u"ADOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    ASSERT_EQ(alias.open(), Status::Ok);
    addRaw(doc, {{"ID", std::int64_t{10}}, {"KIND", QStringLiteral("I")}, {"NO", std::int64_t{4}},
                 {"NAME", QStringLiteral("glavni")}});

    alias.record().clear();
    alias.record().setText(u"ADOC:KIND", QStringLiteral("I"));
    ASSERT_EQ(alias.prime(Priming::KeepBuffer), Status::Ok);
    EXPECT_EQ(alias.record().integer(u"ADOC:NO"), 5);
    EXPECT_EQ(alias.record().integer(u"ADOC:ID"), 11);
    EXPECT_EQ(alias.record().text(u"ADOC:STATUS"), QStringLiteral("D"));
    EXPECT_EQ(alias.record().integer(u"ADOC:FLAG"), 1);
    EXPECT_FALSE(alias.record().has(u"DOC:NO"));  // its own prefix only
    alias.record().setText(u"NAME", QStringLiteral("drugi"));
    alias.record().setText(u"STATUS", QString());
    EXPECT_EQ(alias.insert(), Status::Refused);  // the main file's rules
    alias.record().setText(u"STATUS", QStringLiteral("N"));
    ASSERT_EQ(alias.insert(), Status::Ok);

    // A second buffer: the main file's buffer is untouched, and sees the record.
    EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("glavni"));
    doc.record().setText(u"KIND", QStringLiteral("I"));
    doc.record().setInteger(u"NO", 5);
    ASSERT_EQ(doc.fetch(u"DOC:NOKEY"), Status::Ok);
    EXPECT_EQ(doc.record().text(u"NAME"), QStringLiteral("drugi"));
    // The refused insert and the successful one concern the same primed record, so together they
    // add one record to the first.
    EXPECT_EQ(alias.records(), 2);
}

// --- record buffers, files and structure ----------------------------------------------

// Names as code writes them: any case, an array's element, a name with a letter
// outside ASCII; near misses are unknown. Many fields, so that names share places
// in the layout's name table.
TEST(FieldNames, AreFoundInAnyCaseAndNearMissesAreNot)
{
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back("F" + std::to_string(i));
    FileDef def;
    def.label = "NAMES";
    def.prefix = "NAM";
    // Slots are given in the order of the fields, one for each array element: PARTNER is 0, MONTH
    // takes 1 to 3, the next two are 4 and 5. F0 to F299 then fill 6 to 305.
    def.fields = {text("PARTNER", 5), dec("MONTH", 9, 2, 3), u16("SIFRADAVČNEGAURADA"), text("A_B", 1)};
    for (const std::string& name : many)
        def.fields.push_back(u8(name));
    const FileLayout layout(def);
    ASSERT_TRUE(layout.problems().isEmpty()) << layout.problems().join(u',').toStdString();
    // -1 means unknown. An array name without an index is its first element, an index of 4 is past
    // the end, C does not match Č, and a trailing blank counts as a different name. The prefixed
    // form is unknown here because the layout holds bare names.
    struct Case {
        const char16_t* name;
        int slot;
    } cases[] = {
        {u"PARTNER", 0},   {u"partner", 0},  {u"PaRtNeR", 0},   {u"MONTH", 1},     {u"month[1]", 1},
        {u"MONTH[2]", 2},  {u"Month[3]", 3}, {u"MONTH[4]", -1}, {u"MONTH_2", -1},  {u"SIFRADAVČNEGAURADA", 4},
        {u"sifradavčnegaurada", 4},          {u"SIFRADAVCNEGAURADA", -1},          {u"a_b", 5},
        {u"PARTNE", -1},   {u"PARTNERS", -1}, {u"", -1},        {u"PARTNER ", -1}, {u"NAM:PARTNER", -1},
        {u"f0", 6},        {u"F299", 305},   {u"f300", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.slotOf(QStringView(c.name)), c.slot) << QString::fromUtf16(c.name).toStdString();
    // Each of the 300 names has to be found at its own slot, which would fail if names that share
    // a place in the table were confused with one another.
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(layout.slotOf(QString::fromStdString(many[std::size_t(i)]).toLower()), 6 + i) << i;
    EXPECT_EQ(layout.slotOf(u"MONTH", 2), 2);
    // The record adds the prefix that the layout does not know: its own is accepted in any case,
    // and the same field under another file's prefix is not found.
    Record record(std::make_shared<const FileLayout>(def), QStringLiteral("NAM"));
    EXPECT_EQ(record.slotOf(u"nam:partner"), 0);
    EXPECT_EQ(record.slotOf(u"DOC:PARTNER"), -1);
}

TEST_F(FileAccessTest, BufferValuesTakeTheirFieldsTypes)
{
    FileAccess& doc = file(u"DOC");
    ASSERT_EQ(doc.open(), Status::Ok);
    Record& r = doc.record();
    // The cut after 20 characters falls right behind the blank that follows "štiri". That blank is
    // dropped as trailing, which leaves 19 characters, while the two leading blanks are kept.
    r.setText(u"NAME", QStringLiteral("  ena dva tri štiri pet šest   "));
    EXPECT_EQ(r.text(u"NAME"), QStringLiteral("  ena dva tri štiri"));  // cut to 20
    r.setText(u"AMOUNT", QStringLiteral("12.345"));
    EXPECT_EQ(r.decimal(u"DOC:AMOUNT"), Decimal::fromScaled(1235, 2));  // rounded half away from zero
    // The value is -0.005 and the field has two decimals. Rounding away from zero gives -0.01,
    // where rounding upwards would give 0.
    r.setDecimal(u"AMOUNT", Decimal::fromScaled(-5, 3));
    EXPECT_EQ(r.decimal(u"AMOUNT"), Decimal::fromScaled(-1, 2));
    r.setInteger(u"FLAG", 65537);
    // Cut to 16 bits, 65537 would become 1, a valid flag, and a wrong value would be stored
    // unnoticed.
    EXPECT_EQ(r.integer(u"FLAG"), 65537);  // kept, not cut to the u16: a write refuses it
    // An unknown name: test_recordnames.cpp.

    FileAccess& ev = file(u"EVENT");
    ASSERT_EQ(ev.open(), Status::Ok);
    ev.record().setDecimal(u"MONTH[2]", Decimal::fromScaled(2500, 3));
    ev.record().setDecimal(u"EV:MONTH[3]", Decimal(-7));
    ASSERT_EQ(ev.add(), Status::Ok);
    // Emptying the buffer first makes sure that the values compared below come from the store.
    // reget() still works because the file object knows its current row apart from the buffer.
    ev.record().clear();
    ASSERT_EQ(ev.reget(), Status::Ok);
    EXPECT_EQ(ev.record().decimal(u"MONTH[1]"), Decimal());
    // 2.500 was written and is compared with 2.5: decimals are equal by value, however many places
    // they were given with.
    EXPECT_EQ(ev.record().decimal(u"MONTH[2]"), Decimal::fromScaled(25, 1));
    EXPECT_EQ(ev.record().decimal(u"MONTH[3]"), Decimal(-7));
    EXPECT_FALSE(ev.record().has(u"MONTH[4]"));

    // Decimals of more than 18 digits are kept exactly too.
    FileAccess& work = file(u"WORK");
    ASSERT_EQ(work.open(), Status::Ok);
    // The number has 25 digits before the point and 6 after it, more than a 64-bit integer or a
    // double can hold exactly, so it has to be stored some other way to come back unchanged.
    const Decimal big = *Decimal::parse("-1234567890123456789012345.123456");
    work.record().setDecimal(u"BIG", big);
    ASSERT_EQ(work.add(), Status::Ok);
    work.record().clear();
    ASSERT_EQ(work.reget(), Status::Ok);
    EXPECT_EQ(work.record().decimal(u"BIG"), big);
}

TEST_F(FileAccessTest, FilesOfAFolderShareOneDatabaseAndWorkFilesStayPrivate)
{
    ZV_SQLITE_STORE_ONLY();
    ASSERT_EQ(relations(u"PARTNER").open(), Status::Ok);  // opens the whole group
    for (const char16_t* label : {u"PARTNER", u"DOC", u"LINE", u"SERIAL", u"HOLD"})
        EXPECT_TRUE(file(label).isOpen()) << QString::fromUtf16(label).toStdString();
    // EVENT has no relation to this group, so opening the group leaves it closed.
    EXPECT_FALSE(file(u"EVENT").isOpen());
    ASSERT_EQ(file(u"WORK").open(), Status::Ok);
    // One database file holds all the related files. The pattern would also show a database for
    // WORK in this folder, but that one is in the context's private folder, under the same file
    // name.
    EXPECT_EQ(QDir(folder_.path()).entryList({QStringLiteral("*.sqlite")}),
              QStringList{QString::fromLatin1(kDatabaseFileName)});
    EXPECT_TRUE(QFile::exists(QDir(context().privateFolder()).filePath(QString::fromLatin1(kDatabaseFileName))));
    EXPECT_EQ(relations(u"PARTNER").close(), Status::Ok);
    EXPECT_FALSE(file(u"DOC").isOpen());
}

// The N values of the work file as `context` sees them, in record order.
std::vector<std::int64_t> workRows(DataContext& context)
{
    // Takes the context as a parameter because the callers also pass contexts they made
    // themselves. The file may be open already, and opening it once more is expected to give Ok.
    FileAccess& work = *context.file(u"WORK");
    EXPECT_EQ(work.open(), Status::Ok);
    std::vector<std::int64_t> rows;
    EXPECT_EQ(work.setToStart(), Status::Ok);
    while (work.next() == Status::Ok)
        rows.push_back(work.record().integer(u"N"));
    return rows;
}

TEST_F(FileAccessTest, WorkFilesBelongToTheirScope)
{
    // Two windows fill the same work file at once; a worker joins the first.
    DataContext& first = context(0);
    DataContext& second = context(1);
    // Passing the first context's scope makes the worker share its private folder and with it the
    // work files. A context made without a scope gets one of its own.
    DataContext worker(env_, first.workScope());
    EXPECT_NE(first.workScope(), second.workScope());
    EXPECT_EQ(first.privateFolder(), worker.privateFolder());
    EXPECT_NE(first.privateFolder(), second.privateFolder());

    // The fills alternate between the scopes: two rows from the first window, one from the second,
    // then one from the worker. Both members of the first scope must see 1, 2 and 3, and the
    // second window just its 10.
    struct Fill {
        DataContext* context;
        std::vector<std::int64_t> rows;
    } fills[] = {{&first, {1, 2}}, {&second, {10}}, {&worker, {3}}};
    for (const Fill& fill : fills) {
        FileAccess& work = *fill.context->file(u"WORK");
        ASSERT_EQ(work.open(), Status::Ok);
        for (std::int64_t n : fill.rows)
            addRaw(work, {{"N", n}});
    }
    EXPECT_EQ(workRows(first), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(workRows(worker), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(workRows(second), std::vector<std::int64_t>{10});

    // Emptying one scope's work file leaves the other's rows alone.
    ASSERT_EQ(second.file(u"WORK")->emptyFile(), Status::Ok);
    EXPECT_TRUE(workRows(second).empty());
    EXPECT_EQ(workRows(first), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(FileAccessTest, PrivateFolderGoesWithTheScopesLastContext)
{
    // The contexts are held by pointers so that the test decides when each of them ends, and in
    // which order.
    auto window = std::make_unique<DataContext>(env_);
    FileAccess& work = *window->file(u"WORK");
    ASSERT_EQ(work.open(), Status::Ok);
    addRaw(work, {{"N", std::int64_t{7}}});
    const QString folder = window->privateFolder();
    ASSERT_FALSE(folder.isEmpty());

    // A worker outlives the window that started it: the rows stay until it ends.
    auto worker = std::make_unique<DataContext>(env_, window->workScope());
    window.reset();
    EXPECT_TRUE(QDir(folder).exists());
    // The worker opens the file for the first time here, after the window has gone, and still
    // finds the row the window wrote.
    EXPECT_EQ(workRows(*worker), std::vector<std::int64_t>{7});
    worker.reset();
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(FileAccessTest, UnusableFilesAreReported)
{
    FileAccess& doc = file(u"DOC");
    // The file object exists but has not been opened, so the step is refused as Fatal and the
    // message names the path the file would have.
    EXPECT_EQ(doc.next(), Status::Fatal);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("File Usage Error"));
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("Attempt to use file (%1) before it was opened").arg(folder_.file(QStringLiteral("doc.tps"))));
}

class MissingFolderTest : public DataTest {
protected:
    // Leads each file into a folder that is not created, so that opening has to create the file
    // and fails at it. The name is passed with its length because a string view need not end with
    // a zero.
    QString resolve(const FileDef& d) const override
    {
        return folder_.file(QStringLiteral("nowhere/") + QString::fromLatin1(d.defaultName.data(), d.defaultName.size()));
    }
};

TEST_F(MissingFolderTest, AFileThatCannotBeCreatedGivesTheCreationError)
{
    EXPECT_EQ(file(u"HOLD").open(), Status::Fatal);
    // file() gives the same object on each call, so the error of the failed open can still be
    // asked for here.
    EXPECT_EQ(file(u"HOLD").lastError().code, PathNotFound);
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("File Creation Error"));
    EXPECT_TRUE(messages_.shown()[0].text.startsWith(QStringLiteral("Error: (Path Not Found")));
}

// A newer structure of HOLD: one more field with an initial value and one more key.
FileDef holdVersion2()
{
    // The place in the list matters: entry 5 is HOLD, so reordering the test files would upgrade a
    // different one. The new field goes at the end, which leaves the slots of the existing fields
    // as they were.
    FileDef hold = testFiles()[5];
    hold.version = 2;
    hold.fields.push_back(text("STATE", 1));
    hold.keys.push_back(key("HOLD:STATEKEY", " PO STANJU", Kind::Duplicates, {{"STATE"}, {"SN"}}));
    hold.initials = {constant("STATE", "A")};
    return hold;
}

TEST_F(FileAccessTest, OpeningAnOlderStructureBringsItUpToDate)
{
    ZV_SQLITE_STORE_ONLY();  // the older table is made with SQLite's own SQL
    FileAccess& hold = file(u"HOLD");
    ASSERT_EQ(hold.open(), Status::Ok);
    addRaw(hold, {{"SN", QStringLiteral("B")}});
    addRaw(hold, {{"SN", QStringLiteral("A")}});
    // The older program lets go of the file before the newer one opens it and changes the table.
    EXPECT_EQ(hold.close(), Status::Ok);

    const FileDef newer = holdVersion2();
    Dictionary dictionary;
    dictionary.add(newer);
    // The second environment uses the same name resolution, so its HOLD is the same table,
    // described by the newer structure.
    DataEnvironment env(dictionary, [this](const FileDef& d) { return resolve(d); });
    DataContext context(env);
    FileAccess& upgraded = *context.file(u"HOLD");
    ASSERT_EQ(upgraded.open(), Status::Ok);
    // No program has written STATE so far. Finding both records under "A" shows that the upgrade
    // gave existing rows the initial value and filled the new key.
    upgraded.record().setText(u"STATE", QStringLiteral("A"));
    ASSERT_EQ(upgraded.setRange(u"HOLD:STATEKEY", 1), Status::Ok);
    QStringList found;
    while (upgraded.next() == Status::Ok)
        found << upgraded.record().text(u"SN") + upgraded.record().text(u"STATE");
    // The records were added as B and then A. The new key orders by STATE and then SN, so A comes
    // first.
    EXPECT_EQ(found, (QStringList{QStringLiteral("AA"), QStringLiteral("BA")}));
    EXPECT_TRUE(messages_.shown().empty());

    // The older program still reads the file (it ignores the added field).
    ASSERT_EQ(hold.open(), Status::Ok);
    EXPECT_EQ(hold.records(), 2);
}

// Two files whose records differ never share a table, whatever their names resolve to.
TEST(TableSharing, FilesWhoseRecordsDifferAreRefusedOneTable)
{
    const auto def = [](std::string_view label, std::vector<FieldDef> fields, std::string_view keyName) {
        FileDef d;
        d.label = d.prefix = label;
        d.version = 1;
        d.fields = std::move(fields);
        d.keys = {key(keyName, " PO ŠIFRI", Kind::Unique, {{"CODE"}})};
        return d;
    };
    // A and ACOPY get this same list of fields and may share a table. B has a sum in place of the
    // name and may not.
    const std::vector<FieldDef> partner{u32("CODE"), text("NAME", 30)};
    struct Case {
        const char* name;
        std::map<std::string_view, QString> names;  // by label
        std::string_view intruder;                  // the file that must never share A's table
        // Without a declaration both A and B are refused, although A is opened first. The decision
        // therefore rests on the names the files resolve to and not on the order of opening.
        // "A.TPS" counts as "a.tps".
        std::vector<Status> opened;                 // A, ACOPY, B
    } cases[] = {
        {"each its own", {{"A", "a.tps"}, {"ACOPY", "c.tps"}, {"B", "b.tps"}}, {}, {Status::Ok, Status::Ok, Status::Ok}},
        {"same record, one table", {{"A", "a.tps"}, {"ACOPY", "a.tps"}, {"B", "b.tps"}}, {}, {Status::Ok, Status::Ok, Status::Ok}},
        {"same table name, other folder", {{"A", "a.tps"}, {"ACOPY", "c.tps"}, {"B", "sub/a.tps"}}, {},
         {Status::Ok, Status::Ok, Status::Ok}},
        {"different records, one table", {{"A", "a.tps"}, {"ACOPY", "c.tps"}, {"B", "A.TPS"}}, {},
         {Status::Fatal, Status::Ok, Status::Fatal}},
        {"the declared intruder gives way", {{"A", "a.tps"}, {"ACOPY", "c.tps"}, {"B", "a.tps"}}, "A",
         {Status::Ok, Status::Ok, Status::Fatal}},
    };
    for (const Case& c : cases) {
        std::vector<FileDef> defs{def("A", partner, "A:CODEKEY"), def("ACOPY", partner, "ACOPY:CODEKEY"),
                                  def("B", {u32("CODE"), dec("SUM", 11, 2)}, "B:CODEKEY")};
        // Only B carries the declaration. When it names A, A opens normally and B alone is
        // refused; an empty name leaves B without one.
        defs[2].mustNotShareTableWith = c.intruder;
        const Dictionary dictionary(defs);
        testsupport::TempFolder folder;
        // One case places its file in this folder, which has to exist before the file can be
        // created there.
        QDir(folder.path()).mkdir(QStringLiteral("sub"));
        DataEnvironment env(dictionary, [&](const FileDef& d) { return folder.file(c.names.at(d.label)); });
        DataContext context(env);
        platform::ScriptedMessageService messages;
        std::vector<Status> opened;
        for (const char16_t* label : {u"A", u"ACOPY", u"B"})
            opened.push_back(context.file(QStringView(label))->open());
        EXPECT_EQ(opened, c.opened) << c.name;
        for (const auto& m : messages.shown())
            EXPECT_EQ(m.title, QStringLiteral("File Access Error")) << c.name;
    }
}

TEST_F(FileAccessTest, DictionaryNamesWhatDoesNotFit)
{
    // The full set of test files has no problems, so whatever is reported below comes from the
    // changes made here.
    EXPECT_EQ(dictionary_.problems(), QStringList());
    FileDef broken = testFiles()[3];
    broken.keys.push_back(key("LINE:BAD", "", Kind::Duplicates, {{"NOSUCH"}}));
    // Kept as text, such a value would order "10" before "9.5".
    broken.fields.push_back(dec("TOTAL", 21, 6));
    // TOTAL has 21 digits, more than the 18 a key component may have. The field alone is accepted,
    // and it is its use in a key that is reported.
    broken.keys.push_back(key("LINE:TOTALKEY", "", Kind::Duplicates, {{"TOTAL"}}));
    // The link pairs ITEM with SN, but SER:LINEKEY begins with KIND. A link has to follow the
    // key's components from the first one on, or the related records could not be found through
    // that key.
    broken.relations = {relation("SERIAL", "SER:LINEKEY", Mode::Cascade, Mode::Cascade, {{"ITEM", "SN"}})};
    Dictionary dictionary;
    dictionary.add(broken);
    // SERIAL is added without HOLD, the file its own relation points to, which gives the last of
    // the four expected problems.
    dictionary.add(testFiles()[4]);
    EXPECT_EQ(dictionary.problems(),
              (QStringList{QStringLiteral("LINE: LINE:BAD: unknown key component NOSUCH"),
                           QStringLiteral("LINE: LINE:TOTALKEY: component TOTAL has more than 18 digits"),
                           QStringLiteral("LINE: link field SN is not component 1 of SER:LINEKEY"),
                           QStringLiteral("SERIAL: relation to unknown file HOLD")}));
}

TEST(FileMessages, PlaceholdersAreFilledOnce)
{
    // The file name itself contains the text of a placeholder. It must come out as it went in:
    // filling the result a second time would put the error text into the name.
    EXPECT_EQ(fileMessageText(FileMessage::TransactionCancelled, {QStringLiteral("a%ErrorText"), QStringLiteral("File In Use (52)"), {}, {}}),
              QStringLiteral("Error: (File In Use (52)) attempting to frame the transaction on a%ErrorText."));
    EXPECT_EQ(fileMessageTitle(FileMessage::AutoIncrementError), QStringLiteral("Auto Increment Error"));
}

// A file message whose error is the lost connection to the database server (error 91)
// is shown as that, in the program's words, whichever step met it: the step's own
// message would blame its file ("Transaction cancelled ... dokprome.tps").
TEST(FileMessages, ALostConnectionIsNamedInsteadOfTheStepsMessage)
{
    const FileError lost = makeFileError(ConnectionLost, QStringLiteral("server /tmp/pg:5432, database zadaver (no "
                                                                        "connection to the server)"));
    struct Case {
        FileMessage message;
        QString errorText;
        bool lostConnection;
    };
    // The error reaches the message as text, so the lost connection has to be recognised from that
    // text. Four different steps must give the same notice, while a file in use and a mere "(91)"
    // in another error's details keep the step's own message.
    const Case cases[] = {
        {FileMessage::TransactionCancelled, lost.errorText(), true},
        {FileMessage::UpdateError, lost.errorText(), true},
        {FileMessage::RetrievalError, lost.errorText(), true},
        {FileMessage::InsertError, lost.errorText(), true},
        {FileMessage::TransactionCancelled, makeFileError(FileInUse).errorText(), false},
        // Another error whose text only mentions the number is not taken for it.
        {FileMessage::UpdateError, makeFileError(StoreFailure, QStringLiteral("code (91)")).errorText(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fileMessageTitle(c.message).toStdString() + " " + c.errorText.toStdString());
        platform::ScriptedMessageService messages;
        EXPECT_TRUE(showFileMessage(c.message, {QStringLiteral("dokprome.tps"), c.errorText, {}, {}}));
        ASSERT_EQ(messages.shown().size(), 1u);
        const platform::Message shown = messages.shown()[0];
        // For other errors it is enough that the title is still the one that belongs to the step.
        if (!c.lostConnection) {
            EXPECT_EQ(shown.title, fileMessageTitle(c.message));
            continue;
        }
        EXPECT_EQ(shown.title, QStringLiteral(" OPOZORILO"));
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral(" Povezava s strežnikom podatkovne baze je prekinjena !")))
            << shown.text.toStdString();
        EXPECT_TRUE(shown.text.contains(QStringLiteral("Strežnik: server /tmp/pg:5432, database zadaver")));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("Oznaka napake: 91")));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("ko spet teče, delo ponovite")));
        // The file was only where the failure happened to show, so its name must not appear in a
        // message about the connection.
        EXPECT_FALSE(shown.text.contains(QStringLiteral("dokprome.tps")));
    }

    // Its question is asked in the same words, and answered.
    for (const int answer : {1, 2}) {
        platform::ScriptedMessageService messages;
        messages.answer(answer);
        // The first button, "Da", returns true and asks the caller to try again; the second, "Ne",
        // returns false. The question keeps its meaning although its words are replaced.
        EXPECT_EQ(showFileMessage(FileMessage::AutoIncrementError, {QStringLiteral("dokprome.tps"), lost.errorText(), {}, {}}),
                  answer == 1);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("Oznaka napake: 91")));
        EXPECT_TRUE(messages.shown()[0].text.endsWith(QStringLiteral("Poskusim znova?")));
        EXPECT_EQ(messages.shown()[0].buttons, (QStringList{QStringLiteral("Da"), QStringLiteral("Ne")}));
    }
}

}  // namespace test_fileaccess
