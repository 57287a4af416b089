// The delivery-note line's write apart from its form, called as a test calls it, without
// a window, inside a transaction as the form's write runs it: the line with its stock;
// a note closed or invoiced meanwhile writes nothing and leaves its refusal for after the
// transaction; a change refused because another station changed the line says so and
// leaves the line shown in the buffer.

#include "delivery/notelinewrite.h"
#include "lineformfixture.h"

namespace test_notelinewrite {

using namespace lineformtest;

class NoteLineWriteTest : public LineFormTest {
protected:
    // A line of `ean` × `quantity` at cost 10 on note 1 in the DOKPROME buffer.
    void lineInBuffer(const char* ean, const char* quantity)
    {
        Record& l = context_.data().file(u"DOKPROME")->record();
        l.clear();
        callFor(1).note.setInto(l);
        l.setInteger(u"POSTAVKADOKUMENTA", 1);
        l.setInteger(u"DATUMDOKUMENTA", 80000);
        l.setText(u"EAN", QString::fromUtf8(ean));
        l.setText(u"NAZIV", QStringLiteral("Izdelek"));
        l.setText(u"BLAGOALISTORITEV", QStringLiteral("B"));
        l.setDecimal(u"KOLICINA", D(quantity));
        l.setDecimal(u"NABAVNACENA", D("10"));
        l.setDecimal(u"PRODAJNACENABREZDDV", D("20"));
        l.setDecimal(u"PRODAJNACENAZDDV", D("24.4"));
    }

    // The write in one transaction: committed when it stands, else rolled back; nothing
    // of what it has to show is run.
    NoteLineWrite::Result write(stock::PostingRequest request)
    {
        DataContext& data = context_.data();
        stock::KnjizenjeZaloge posting(data);
        posting.holdMessages(true);
        EXPECT_TRUE(posting.open());
        DataContext::Transaction tx(data);
        EXPECT_TRUE(tx.ok());
        stock::PostingContext context = callFor(1).context.posting(nullptr);
        context.danes = 80010;
        NoteLineWrite::Result r = NoteLineWrite(data, posting).write(request, context);
        if (r.status == Status::Ok)
            EXPECT_TRUE(tx.commit());
        else
            tx.rollback();
        return r;
    }
};

TEST_F(NoteLineWriteTest, WritesTheLineWithItsStockOrRefusesAClosedOrInvoicedNoteAfterTheTransaction)
{
    const struct {
        const char* what;
        const char* sql;  // run before the write
        Status status;
        std::vector<QString> titles;  // shown once the transaction has ended
        Stock stock;
        std::size_t lines;
    } cases[] = {
        {"closed meanwhile", "UPDATE sfenote SET prometzakljucendodatuma = 80000 WHERE enota = 1", Status::Refused,
         {QStringLiteral("OBVESTILO")}, Stock{D("10"), D("100")}, 0},
        {"invoiced meanwhile", "UPDATE dokument SET prenosnaracun = 1 WHERE stevilkadokumenta = 1", Status::Refused,
         {QString()}, Stock{D("10"), D("100")}, 0},
        {"open note", "", Status::Ok, {}, Stock{D("7"), D("70")}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.sql)
            runSql(c.sql);
        lineInBuffer("A", "3");
        messages_.clear();
        const NoteLineWrite::Result r = write(stock::PostingRequest::Add);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.changedMeanwhile);
        EXPECT_TRUE(shown().empty());  // nothing shown while the transaction held the data
        (void)r.afterTransaction.run();
        EXPECT_EQ(titles(), c.titles);
        EXPECT_EQ(stockOf("A"), c.stock);
        EXPECT_EQ(linesOf().size(), c.lines);
        runSql("UPDATE dokument SET prenosnaracun = 0");
        runSql("UPDATE sfenote SET prometzakljucendodatuma = 0");
    }
}

TEST_F(NoteLineWriteTest, AChangeRefusedBecauseAnotherStationChangedTheLineSaysSo)
{
    addLine("A", "3");
    FileAccess& lines = *context_.data().file(u"DOKPROME");
    lines.record() = linesOf().front();
    ASSERT_EQ(lines.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet), Status::Ok);
    {  // another station changes the line's quantity
        DataContext other(env_);
        FileAccess& theirs = *other.file(u"DOKPROME");
        ASSERT_EQ(theirs.open(), Status::Ok);
        theirs.record() = linesOf().front();
        ASSERT_EQ(theirs.fetch(u"DOKPROME:ENOTASTEVILKAKLJUC", Report::Quiet), Status::Ok);
        theirs.record().setDecimal(u"KOLICINA", D("4"));
        ASSERT_EQ(theirs.update(platform::data::OnChanged::KeepBuffer, Report::Quiet), Status::Ok);
        (void)theirs.close(Report::Quiet);
    }
    lines.record().setDecimal(u"KOLICINA", D("5"));
    const NoteLineWrite::Result r = write(stock::PostingRequest::Change);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_TRUE(r.changedMeanwhile);
    EXPECT_EQ(lines.record().decimal(u"KOLICINA"), D("5"));  // what was shown
    EXPECT_EQ(linesOf().front().decimal(u"KOLICINA"), D("4"));
    EXPECT_EQ(stockOf("A"), (Stock{D("7"), D("70")}));  // only the first line's 3 taken
}

}  // namespace test_notelinewrite
