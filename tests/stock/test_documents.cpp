// Whole documents: a deleted note returns its goods lines' stock with its lines,
// serial numbers and buy-back bookings; copies and cancelling notes post each line
// with its stock.

#include "postingfixture.h"

namespace test_documents {

using namespace stocktest;

// Posts lines through the line form first, then acts on the whole note: deleteDocument() takes the
// note that is current in the header buffer, while copyLines() is told source and target by
// DocumentId.
class DocumentTest : public PostingTest {
protected:
    // Quantity, value, last price. The tests give kA 10 pieces worth 100 with last price 8, so the
    // average of 10 and the last price cannot be mistaken for each other.
    static Figures F(const char* q, const char* v, const char* p) { return {D(q), D(v), D(p)}; }

    // Makes the note `number` current in the header buffer, as the header form has it.
    void currentHeader(int number)
    {
        FileAccess& h = *data_.file(u"DOKUMENT");
        h.record().clear();
        h.record().setText(u"VRSTAPRODAJE", QStringLiteral("V"));
        h.record().setInteger(u"ENOTA", kUnit);
        h.record().setText(u"OZNAKADOKUMENTA", QStringLiteral("I"));
        h.record().setInteger(u"VRSTAPROMETA", kKind);
        h.record().setInteger(u"STEVILKADOKUMENTA", number);
        // The fetch fills in the rest of the header from the key fields, including PRENOSNARACUN,
        // on which the refusal of an invoiced note depends.
        ASSERT_EQ(h.fetch(u"DOK:ENOTASTEVILKAKLJUC"), Status::Ok);
    }

    void add(const QString& ean, const char* quantity, int note = kNote)
    {
        // Cost and line number are left at zero; the posting works out both.
        fillLine(ean, D(quantity), {}, {}, 0, note);
        ASSERT_TRUE(posting_.post(PostingRequest::Add, PostingVariant::LineForm, context(QStringLiteral("-"))).ok());
    }

    static DocumentId note(int number) { return {QStringLiteral("V"), kUnit, QStringLiteral("I"), kKind, number}; }
};

TEST_F(DocumentTest, DeletingANoteReturnsItsGoodsLinesStock)
{
    // The averages are 100 / 10 = 10 for kA and 60 / 20 = 3 for kB. The two kA lines take 5 + 1 =
    // 6 pieces worth 60 and leave 4 worth 40; the kB line takes 4 worth 12 and leaves 16 worth 48.
    setStock(kA, F("10", "100", "8"));
    setStock(kB, F("20", "60", "2"));
    // With this purchase open, the two kA lines below book one shared sale record, which makes two
    // ARTBB records before the delete and one after it.
    addRecord(u"ARTBB", {{u"OZNAKADOKUMENTA", QStringLiteral("N")}, {u"STEVILKADOKUMENTA", std::int64_t{9}},
                         {u"ENOTA", std::int64_t{kUnit}}, {u"DATUMNABAVE", std::int64_t{79000}}, {u"EAN", kA},
                         {u"KOLICINA", D("10")}});
    add(kA, "5");
    add(kB, "4");
    // No stock is set for the service, so the delete also has to get past a line that has none to
    // return.
    add(kService, "1");
    add(kA, "1");
    addRecord(u"SNSTEV", {{u"VRSTAPRODAJE", QStringLiteral("V")}, {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                          {u"VRSTAPROMETA", std::int64_t{kKind}}, {u"STEVILKADOKUMENTA", std::int64_t{kNote}},
                          {u"ENOTA", std::int64_t{kUnit}}, {u"EAN", kA}, {u"SN", QStringLiteral("SN1")}});
    ASSERT_EQ(stockOf(kA), F("4", "40", "8"));
    ASSERT_EQ(stockOf(kB), F("16", "48", "2"));
    ASSERT_EQ(recordCount(u"ARTBB"), 2);
    // The average moved meanwhile: the lines return what they took, not today's average.
    {
        DataContext other(env_);
        FileAccess& f = *other.file(u"ZALOGA");
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().setInteger(u"ENOTA", kUnit);
        f.record().setText(u"EAN", kA);
        ASSERT_EQ(f.fetch(u"ZALOGA:ENOTAKLJUC"), Status::Ok);
        // Only the value changes: 4 pieces are now worth 60, an average of 15. The 6 returned
        // pieces carry their cost of 10, so the value must end at 60 + 60 = 120; at today's
        // average it would be 150.
        f.record().setDecimal(u"VREDNOSTZALOGE", D("60"));
        ASSERT_EQ(f.update(), Status::Ok);
        ASSERT_EQ(f.close(), Status::Ok);
    }

    currentHeader(kNote);
    // Adding the kA lines showed buy-back messages; they are dropped so that the last check covers
    // the delete alone.
    messages_.clear();
    ASSERT_TRUE(posting_.deleteDocument(PostingVariant::LineForm, context(QStringLiteral("-"))).ok());
    EXPECT_EQ(stockOf(kA), F("10", "120", "8"));
    EXPECT_EQ(stockOf(kB), F("20", "60", "2"));
    EXPECT_TRUE(storedLines().empty());
    EXPECT_EQ(recordCount(u"SNSTEV"), 0);
    EXPECT_EQ(recordCount(u"ARTBB"), 1);  // the purchase stays
    EXPECT_EQ(recordCount(u"DOKUMENT"), 0);
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(DocumentTest, AnInvoicedNoteIsNotDeleted)
{
    setStock(kA, F("10", "100", "8"));
    add(kA, "5");
    addHeader(2, QStringLiteral("I"), 1);
    // Stored without posting, so the stock still shows only the 5 pieces taken by note 1. Had the
    // refused delete returned this line, kA would stand at 7 worth 70 and not at 5 worth 50.
    storeLine(kA, D("2"), D("10"), QStringLiteral("-"), {}, 1, 2);
    currentHeader(2);
    EXPECT_EQ(posting_.deleteDocument(PostingVariant::LineForm, context(QStringLiteral("-"))).outcome,
              PostingOutcome::Refused);
    EXPECT_EQ(storedLines(2).size(), 1u);
    EXPECT_EQ(stockOf(kA), F("5", "50", "8"));
}

TEST_F(DocumentTest, ACancellingNoteNegatesTheLinesInOrderAndRaisesTheStock)
{
    setStock(kA, F("10", "100", "8"));
    add(kA, "5");
    add(kA, "2");
    ASSERT_EQ(stockOf(kA), F("3", "30", "8"));
    addHeader(2);
    // The sign stays "-" and the quantities turn negative, so taking out -5 and -2 puts 7 pieces
    // back: 3 + 7 = 10, worth 30 + 70 = 100.
    const CopyResult r = posting_.copyLines(note(kNote), note(2), PostingVariant::CancellingNote, context(QStringLiteral("-")));
    EXPECT_EQ(r.posted, 2);
    EXPECT_TRUE(r.last.ok());
    const auto copied = storedLines(2);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].integer(u"POSTAVKADOKUMENTA"), 1);
    EXPECT_EQ(copied[0].decimal(u"KOLICINA"), D("-5"));
    EXPECT_EQ(copied[1].integer(u"POSTAVKADOKUMENTA"), 2);
    EXPECT_EQ(copied[1].decimal(u"KOLICINA"), D("-2"));
    EXPECT_EQ(stockOf(kA), F("10", "100", "8"));
}

TEST_F(DocumentTest, ACopyKeepsTheLineNumbersCostsAtTodaysAverageAndStopsAtALineThatFails)
{
    setStock(kA, F("10", "100", "8"));
    // Line numbers 3 and 5 leave gaps, so a copy that numbered its lines afresh would show up as 1
    // and 2. The costs of 11 and 12 differ from the average of 10 for the same reason.
    storeLine(kA, D("2"), D("11"), QStringLiteral("-"), {}, 3);
    storeLine(kA, D("1"), D("12"), QStringLiteral("-"), {}, 5);
    addHeader(2);
    CopyResult r = posting_.copyLines(note(kNote), note(2), PostingVariant::Copy, context(QStringLiteral("-")));
    EXPECT_EQ(r.posted, 2);
    auto copied = storedLines(2);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0].integer(u"POSTAVKADOKUMENTA"), 3);
    EXPECT_EQ(copied[1].integer(u"POSTAVKADOKUMENTA"), 5);
    // The copied lines leave at the average of the day (100 / 10), not at the source's
    // old cost, and carry it.
    EXPECT_EQ(copied[0].decimal(u"NABAVNACENA"), D("10"));
    EXPECT_EQ(copied[1].decimal(u"NABAVNACENA"), D("10"));
    // Three pieces at 10 leave 70; at the source's costs 2 x 11 + 12 = 34 would have gone out and
    // left 66.
    EXPECT_EQ(stockOf(kA), F("7", "70", "8"));

    // Copied again onto the same note: the first line clashes, nothing more is copied.
    r = posting_.copyLines(note(kNote), note(2), PostingVariant::Copy, context(QStringLiteral("-")));
    EXPECT_EQ(r.posted, 0);
    EXPECT_EQ(r.last.outcome, PostingOutcome::LineNotWritten);
    EXPECT_EQ(r.failedLine, 3);
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().text,
              QStringLiteral("Adding this record creates a duplicate entry for the key:  PO ENOTI, VP IN ŠTEVILKI DOKUMENTA"));
    EXPECT_EQ(storedLines(2).size(), 2u);
    // The stock movement of the line that was not written must not remain either; otherwise 5
    // pieces would be left instead of 7.
    EXPECT_EQ(stockOf(kA), F("7", "70", "8"));
}

}  // namespace test_documents
