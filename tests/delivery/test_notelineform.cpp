// The delivery-note line form headless: lines added, changed and deleted with their
// stock, the note's totals and the buy-back register in one transaction; cancels that
// leave everything as it was; refusals that keep the form open and write nothing; a
// note invoiced or changed by another station meanwhile.

#include "lineformfixture.h"

namespace test_notelineform {

using namespace lineformtest;

// --- add, change, delete -----------------------------------------------------------------

struct Step {
    const char* what;
    Request request;
    std::vector<std::pair<const char*, Value>> entries;  // fields entered, in order
    Stock stock;                                          // product A in warehouse 1 afterwards
    int lines;
    const char* net;  // the note's net total
};

TEST_F(LineFormTest, AddChangeAndDeletePostStockAndTotals)
{
    // Product A starts at 10 pieces worth 100, so each piece takes 10 out of the stock value. The
    // net totals follow from 3 × 20 = 60, 5 × 20 = 100, 5 × 25 = 125 and 125 less 10 % = 112.5;
    // the VAT code changes the rate and not the net.
    const std::vector<Step> steps = {
        {"add 3 of A at 20", Request::Insert, {{"DOKPROME:EAN", txt("A")}, {"DOKPROME:KOLICINA", dec("3")}},
         {D("7"), D("70")}, 1, "60"},
        {"quantity 5", Request::Change, {{"DOKPROME:KOLICINA", dec("5")}}, {D("5"), D("50")}, 1, "100"},
        {"price 25", Request::Change, {{"DOKPROME:PRODAJNACENABREZDDV", dec("25")}}, {D("5"), D("50")}, 1, "125"},
        {"discount 10", Request::Change, {{"DOKPROME:POPUSTIRABATI", dec("10")}}, {D("5"), D("50")}, 1, "112.5"},
        {"VAT code 2", Request::Change, {{"DOKPROME:SIFRADDV", num(2)}}, {D("5"), D("50")}, 1, "112.5"},
        {"delete", Request::Delete, {}, {D("10"), D("100")}, 0, "0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        FormController* f = open(s.request, 1, 1);
        ASSERT_TRUE(f);
        // The entries are a vector of pairs and not a map because their order counts: the product
        // has to be chosen before its quantity is entered.
        for (const auto& [use, v] : s.entries)
            ASSERT_TRUE(enter(*f, use, v));
        f->focusOk();
        f->ok();
        EXPECT_EQ(answer_, Response::Completed);
        EXPECT_FALSE(anyFormOpen());
        EXPECT_EQ(stockOf("A"), s.stock);
        EXPECT_EQ(int(linesOf().size()), s.lines);
        EXPECT_EQ(netOf(), D(s.net));
    }
}

TEST_F(LineFormTest, StoredLineCarriesTheFormsValues)
{
    addLine("A", "3");
    const auto lines = linesOf();
    ASSERT_EQ(lines.size(), 1u);
    const Record& l = lines.front();
    EXPECT_EQ(l.integer(u"POSTAVKADOKUMENTA"), 1);
    EXPECT_EQ(l.integer(u"ENOTA"), 1);
    EXPECT_EQ(l.text(u"NAZIV").trimmed(), QStringLiteral("Izdelek A"));
    EXPECT_EQ(l.text(u"NAZIVEM").trimmed(), QStringLiteral("kos"));
    EXPECT_EQ(l.decimal(u"NABAVNACENA"), D("10"));  // the average 100 / 10
    EXPECT_EQ(l.decimal(u"PRODAJNACENABREZDDV"), D("20"));
    // 20 plus the 22 % rate of VAT code 1: 20 × 1.22 = 24.4.
    EXPECT_EQ(l.decimal(u"PRODAJNACENAZDDV"), D("24.4"));
    EXPECT_EQ(l.integer(u"SIFRADDV"), 1);
    EXPECT_EQ(l.decimal(u"STOPNJADDV"), D("22"));
    EXPECT_EQ(l.text(u"PROMETNAZALOGO"), QStringLiteral("-"));
    EXPECT_EQ(l.text(u"BLAGOALISTORITEV"), QStringLiteral("B"));
    EXPECT_EQ(l.integer(u"DATUMDOKUMENTA"), 80000);
}

TEST_F(LineFormTest, ServiceLineMovesNoStock)
{
    addLine("S", "2");
    ASSERT_EQ(linesOf().size(), 1u);
    // Counting the rows, and not reading a quantity, also rules out a stock record of zero created
    // for the service.
    EXPECT_EQ(count("SELECT count(*) FROM zaloga WHERE ean = 'S'"), 0);
}

TEST_F(LineFormTest, DeleteReturnsStockWhenItsRecordWasRemoved)
{
    addLine("A", "3");
    // The line took the stock to 7 pieces worth 70. With that record gone the delete has nothing
    // to add to, so it has to start a new one holding just the 3 pieces given back.
    runSql("DELETE FROM zaloga WHERE ean = 'A' AND enota = 1");
    FormController* f = open(Request::Delete, 1, 1);
    ASSERT_TRUE(f);
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_TRUE(linesOf().empty());
    EXPECT_EQ(stockOf("A"), (Stock{D("3"), D("30")}));  // given back at the line's cost price
}

// Two forms hold the same line at once. The first to save wins; the second is refused once, gets
// the stored line to look at, and then posts against that line and not against the one it read at
// opening.
TEST_F(LineFormTest, ChangeAfterAnotherStationChangedTheLinePostsOnlyItsOwnDifference)
{
    addLine("A", "3");
    FormController* f = open(Request::Change, 1, 1);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("5")));
    {  // another station changes the line to 4 with its stock
        // A window context of its own plays the other station, so this form works apart from the
        // one that is still open with 5 typed in.
        WindowContext other(env_, QStringLiteral("other"));
        FormController* g = open(Request::Change, 1, 1, &other);
        ASSERT_TRUE(g);
        ASSERT_TRUE(enter(*g, "DOKPROME:KOLICINA", dec("4")));
        g->focusOk();
        g->ok();
        ASSERT_EQ(answer_, Response::Completed);
        (void)other.data().file(u"DOKPROME")->close(Report::Quiet);
        // Takes the form just completed off the fixture's list while the context it was opened in
        // still exists; that context ends with this block.
        opened_.pop_back();
    }
    // The other station's change from 3 to 4 took one more piece, 7 - 1 = 6. The 5 typed in the
    // first form has posted nothing yet.
    EXPECT_EQ(stockOf("A"), (Stock{D("6"), D("60")}));
    // Clears earlier messages so that the count below covers the refused save alone.
    messages_.clear();
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());  // refused: the form shows the stored line
    EXPECT_EQ(titles().size(), 1u);
    EXPECT_EQ(f->file().record().decimal(u"KOLICINA"), D("4"));
    EXPECT_EQ(stockOf("A"), (Stock{D("6"), D("60")}));
    // The refusal replaced the typed 5 with the stored 4, so the quantity must be entered again
    // before saving. Had the form still counted from the 3 it first read, it would post 2 pieces
    // and leave 4 in stock, not 5.
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("5")));
    f->focusOk();
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(linesOf().front().decimal(u"KOLICINA"), D("5"));
    EXPECT_EQ(stockOf("A"), (Stock{D("5"), D("50")}));  // 4 -> 5: one more
}

// --- cancel ------------------------------------------------------------------------------

TEST_F(LineFormTest, CancelledNewLineLeavesEverythingAsBefore)
{
    addLine("A", "2");
    const Stock before = stockOf("A");
    const Decimal net = netOf();
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    // The new line has its number as soon as the form opens, before anything is saved. That is why
    // the cancel is checked for giving the number back.
    EXPECT_EQ(f->file().record().integer(u"POSTAVKADOKUMENTA"), 2);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("N")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    // Writes a serial number for the unsaved line straight into the table, as if it had been
    // recorded while the form was open. The cancel has to remove it along with the line.
    add(u"SNSTEV", {{u"VRSTAPRODAJE", txt("V")}, {u"OZNAKADOKUMENTA", txt("I")}, {u"VRSTAPROMETA", num(31)},
                    {u"STEVILKADOKUMENTA", num(1)}, {u"ENOTA", num(1)}, {u"EAN", txt("N")}, {u"SN", txt("SN-1")}});
    messages_.answer(2);  // "Do you want to save the changes?" No
    f->cancel();
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(stockOf("A"), before);
    EXPECT_EQ(stockOf("N"), (Stock{D("5"), D("50")}));
    EXPECT_EQ(netOf(), net);
    EXPECT_EQ(linesOf().size(), 1u);
    // Counts the whole table, so a row left behind under another note would be noticed too.
    EXPECT_EQ(count("SELECT count(*) FROM dokprome"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM snstev"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM artbb WHERE oznakadokumenta = 'I'"), 0);
    // The next line takes the same number.
    f = open(Request::Insert);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->file().record().integer(u"POSTAVKADOKUMENTA"), 2);
}

TEST_F(LineFormTest, CancelledChangeLeavesEverythingAsBefore)
{
    addLine("A", "2");
    FormController* f = open(Request::Change, 1, 1);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("7")));
    messages_.answer(2);
    f->cancel();
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_EQ(linesOf().front().decimal(u"KOLICINA"), D("2"));
    // The stock after the first 2 pieces. Had the cancelled 7 been posted, 5 more would be gone
    // and 3 would be left.
    EXPECT_EQ(stockOf("A"), (Stock{D("8"), D("80")}));
}

// --- refusals ------------------------------------------------------------------------------

TEST_F(LineFormTest, RefusedStockWriteKeepsTheFormOpenAndWritesNothing)
{
    // In SQLite RAISE(ABORT) undoes only the statement that failed and leaves the transaction
    // open, so whatever the save wrote before it must be rolled back by the save itself. The
    // trigger fires on UPDATE only, which fits product A because it already has a stock record.
    runSql("CREATE TRIGGER refuse_stock BEFORE UPDATE ON zaloga BEGIN SELECT RAISE(ABORT, 'refused'); END");
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    messages_.clear();
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    // No answer at all differs from Cancelled: the caller has not been called back, because the
    // form is still waiting for the user.
    EXPECT_EQ(answer_, Response::None);
    EXPECT_EQ(titles(), (std::vector<QString>{QStringLiteral(" OPLA ! - RESNA NAPAKA")}));
    EXPECT_TRUE(linesOf().empty());
    EXPECT_EQ(stockOf("A"), (Stock{D("10"), D("100")}));
    EXPECT_EQ(f->file().record().text(u"EAN").trimmed(), QStringLiteral("A"));  // what the user entered
    runSql("DROP TRIGGER refuse_stock");
    // Saves again without entering anything anew. The stock of 7 shows that the 3 pieces were
    // posted once and that the refused attempt left no trace.
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(stockOf("A"), (Stock{D("7"), D("70")}));
}

TEST_F(LineFormTest, RefusedBuyBackKeepsTheFormOpenAndWritesNothing)
{
    // The failure now comes from the buy-back register and not from the stock, so the checks below
    // show that a refusal there takes back the line and the stock as well.
    runSql("CREATE TRIGGER refuse_bb BEFORE INSERT ON artbb BEGIN SELECT RAISE(ABORT, 'refused'); END");
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("BB")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    messages_.clear();
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown().front().first, QStringLiteral(" OPOZORILO"));
    // Only the start of the text is compared; what follows the last label is left open.
    EXPECT_TRUE(shown().front().second.startsWith(QStringLiteral(" Napaka pri ažuriranju evidence BB ! || Oznaka : ")));
    EXPECT_TRUE(linesOf().empty());
    EXPECT_EQ(stockOf("BB"), (Stock{D("20"), D("200")}));
    runSql("DROP TRIGGER refuse_bb");
    messages_.clear();
    f->ok();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{
                           {QStringLiteral(" OBVESTILO"), QStringLiteral(" BuyBack sistem: RAZKNJIŽENA KOLIČINA 2.000 kos")}}));
    EXPECT_EQ(count("SELECT count(*) FROM artbb WHERE oznakadokumenta = 'I'"), 1);
}

TEST_F(LineFormTest, InvoicedNoteRefusesAtOpeningEvenForView)
{
    addLine("A", "2");
    runSql("UPDATE dokument SET prenosnaracun = 1 WHERE stevilkadokumenta = 1");
    // Inserting, changing and viewing share one check at opening. The form is not created, yet the
    // caller still gets the answer Cancelled and can go on.
    for (Request r : {Request::Insert, Request::Change, Request::View}) {
        messages_.clear();
        EXPECT_FALSE(open(r, 1, 1));
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{QString(), lineform::kInvoiced}}));
    }
    EXPECT_EQ(count("SELECT count(*) FROM dokprome"), 1);
}

TEST_F(LineFormTest, NoteInvoicedOrClosedMeanwhileRefusesTheCompletion)
{
    struct Case {
        const char* what;
        const char* sql;
        QString title;
    };
    // The closing date 80000 is the same as the document date that lines of note 1 carry, so the
    // case also shows that a closing date covers its own day.
    const Case cases[] = {
        {"invoiced", "UPDATE dokument SET prenosnaracun = 1 WHERE stevilkadokumenta = 1", QString()},
        {"closed", "UPDATE sfenote SET prometzakljucendodatuma = 80000 WHERE enota = 1", QStringLiteral("OBVESTILO")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormController* f = open(Request::Insert);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("A")));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
        // The note changes only after the form has opened and the entries are made, so the check
        // at opening can't catch it and the one on completion has to.
        runSql(c.sql);
        messages_.clear();
        f->focusOk();
        f->ok();
        EXPECT_TRUE(f->isOpen());
        EXPECT_EQ(titles(), std::vector<QString>{c.title});
        EXPECT_TRUE(linesOf().empty());
        EXPECT_EQ(stockOf("A"), (Stock{D("10"), D("100")}));
        f->abandon();
        // Both marks are reset whichever case ran. If the invoiced mark stayed, the next case
        // would be refused at opening and never reach its completion.
        runSql("UPDATE dokument SET prenosnaracun = 0");
        runSql("UPDATE sfenote SET prometzakljucendodatuma = 0");
    }
}

}  // namespace test_notelineform
