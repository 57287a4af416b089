// The parts a whole document's writing shares: its lines read in order, one
// transaction that keeps all or nothing, the windows' buffers given back, the average
// cost from figures as from a stock record, the posting context of the document.

#include "postingfixture.h"
#include "stock/documentwrite.h"
#include "stock/stockrules.h"

namespace test_documentwrite {

using namespace stocktest;

// Tests the shared parts directly, without posting a line: records are added as they are and the
// functions of documentwrite.h run on data_.
class DocumentWriteTest : public PostingTest {
protected:
    void addLine(int note, int position, const QString& ean)
    {
        // Only the key and the product are filled, enough to tell which line was read and in which
        // order.
        addRecord(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                                {u"ENOTA", std::int64_t{kUnit}},
                                {u"OZNAKADOKUMENTA", QStringLiteral("I")},
                                {u"VRSTAPROMETA", std::int64_t{kKind}},
                                {u"STEVILKADOKUMENTA", std::int64_t{note}},
                                {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                                {u"EAN", ean}});
    }
    static DocumentId note(int number) { return {QStringLiteral("V"), kUnit, QStringLiteral("I"), kKind, number}; }
    // The fixture's own note counts too, so a fresh test starts at 1.
    int headers() { return recordCount(u"DOKUMENT"); }
};

TEST_F(DocumentWriteTest, TheLinesOfOneDocumentInTheirOrder)
{
    addHeader(2);
    // The lines go in as 2, then another note's, then 1. Reading in order of entry would give kB
    // before kA, and reading past the document's end would bring in kService.
    addLine(kNote, 2, kB);
    addLine(2, 1, kService);
    addLine(kNote, 1, kA);
    std::optional<platform::data::FileError> error;
    const std::vector<Record> read = documentLines(lines(), u"DOKPROME:ENOTASTEVILKAKLJUC", note(kNote), &error);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].text(u"EAN"), kA);
    EXPECT_EQ(read[1].text(u"EAN"), kB);
    EXPECT_FALSE(error);
    // A document without lines gives an empty list.
    EXPECT_TRUE(documentLines(lines(), u"DOKPROME:ENOTASTEVILKAKLJUC", note(5)).empty());
}

TEST_F(DocumentWriteTest, OneTransactionKeepsAllOrNothing)
{
    ASSERT_EQ(data_.file(u"DOKUMENT")->open(), Status::Ok);
    // The pass that gives up comes first: if its header survived, the count after it would be 2
    // and not 1. The pass that keeps then adds the same note 9 and raises the count from 1 to 2.
    for (const bool keep : {false, true}) {
        const int before = headers();
        int failures = 0;
        const bool committed = writeInOneTransaction(
            data_,
            [&] {
                FileAccess& h = *data_.file(u"DOKUMENT");
                h.record().clear();
                note(9).setInto(h.record());
                h.record().setInteger(u"ID", 99);
                // The add stands before keep, so the record is already written when the function
                // returns false and there is something to undo.
                return h.add() == Status::Ok && keep;
            },
            [&](const platform::data::FileError&) { ++failures; });
        EXPECT_EQ(committed, keep);
        EXPECT_EQ(headers(), before + (keep ? 1 : 0)) << keep;
        // Returning false is the function's own choice and not a file error, so the error callback
        // stays unused in both passes.
        EXPECT_EQ(failures, 0);
    }
}

TEST_F(DocumentWriteTest, TheWindowsBuffersComeBack)
{
    FileAccess& h = *data_.file(u"DOKUMENT");
    ASSERT_EQ(h.open(), Status::Ok);
    h.record().clear();
    note(kNote).setInto(h.record());
    ASSERT_EQ(h.fetch(u"DOK:ENOTASTEVILKAKLJUC"), Status::Ok);
    fillLine(kA, D("3"));
    {
        // Lives in a block of its own because the buffers are given back when it is destroyed; the
        // checks must come after the closing brace.
        DocumentWriteFiles files(data_, DocumentWriteFiles::Keep::BuffersAndPositions);
        // A false result means that opening went well.
        ASSERT_FALSE(files.open());
        // Both buffers are wiped through files, so the values found afterwards can only come from
        // what it kept.
        files.headers().record().clear();
        files.lines().record().clear();
    }
    EXPECT_EQ(h.record().integer(u"PARTNER"), 7);
    EXPECT_EQ(line().text(u"EAN"), kA);
    EXPECT_EQ(line().decimal(u"KOLICINA"), D("3"));
    EXPECT_TRUE(h.isOpen());  // the window's own opening stays
}

TEST(AverageCost, FromFiguresAsFromAStockRecord)
{
    struct Case {
        const char *quantity, *value, *last;
        const char* expected;
    };
    // One case for each branch: 25 / 10 = 2.5; 10 / 3 is rounded to the six decimals asked for;
    // with quantity 0 the last price 4 is taken; -2 gives the last price 0 rather than -5; a value
    // of 0 gives the last price 1.25 rather than 0.
    const Case cases[] = {
        {"10", "25", "3", "2.5"}, {"3", "10", "1", "3.333333"}, {"0", "0", "4", "4"},
        {"-2", "10", "0", "0"},   {"5", "0", "1.25", "1.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(averageCost(D(c.quantity), D(c.value), D(c.last), 6), D(c.expected)) << c.quantity << " " << c.value;
}

TEST(PostingContextOf, TheDocumentsIdentityAndSign)
{
    // These values differ from the fixture's "V", 1, "I" and 31, and unit and kind differ from
    // each other, so swapped fields would be noticed.
    const PostingContext c =
        postingContextOf({QStringLiteral("M"), 3, QStringLiteral("N"), 11, 42}, QStringLiteral("+"), nullptr);
    EXPECT_EQ(c.vrstaProdaje, u"M");
    EXPECT_EQ(c.enota, 3);
    EXPECT_EQ(c.oznakaDokumenta, u"N");
    EXPECT_EQ(c.vrstaPrometa, 11);
    EXPECT_EQ(c.prometNaZalogo, u"+");
    // With nullptr as the last argument, goods stays false.
    EXPECT_FALSE(c.goods);
}

}  // namespace test_documentwrite
