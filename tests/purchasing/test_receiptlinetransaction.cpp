// The goods-receipt line form's completion as one transaction: a store that refuses any
// of its writes leaves nothing written, says why and keeps the form open; the product's
// prices rewritten by a confirmed calculation (read again, only its own fields) and
// logged after the rewrite; the buy-back register booked and taken back with the last
// line of its product; a receipt closed by another station while the form is open.

#include "receiptlinefixture.h"
#include "stock/stopprompt.h"

namespace test_receiptlinetransaction {

using namespace receipttest;

// Adds what the transaction tests share: a line form filled in up to its last step, the search for
// the calculation button, and a count of buy-back records. While a test runs, a request to end the
// program is only counted.
class ReceiptTransactionTest : public ReceiptLineTest {
protected:
    ReceiptTransactionTest()
    {
        // The action captures `this`, so it must not outlive the test object. The previous action
        // is kept and put back by the destructor; otherwise a later call would reach a destroyed
        // test.
        previousEnd_ = stock::setEndProgramAction([this] { ++ended_; });
    }
    ~ReceiptTransactionTest() override { stock::setEndProgramAction(previousEnd_); }

    // A new line of G (3 at 6) with the buy-back box ticked and a calculation confirmed
    // (wholesale 15, with VAT 18.30, margin 150), up to "V redu".
    FormController* prepared()
    {
        // The answer has to be set up before the button is pressed, because pressing it is what
        // asks for the calculation. The margin fits the line: 15 over 6 is 2.5, that is 150 %.
        confirmCalculation("15", "18.3", "150");
        FormController* f = open(Request::Insert);
        // EXPECT with an explicit return is used because GoogleTest's ASSERT macros return without
        // a value, which a function returning a pointer does not allow.
        EXPECT_TRUE(f);
        if (!f)
            return nullptr;
        EXPECT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
        EXPECT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
        EXPECT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("6")));
        EXPECT_TRUE(enter(*f, "LOC:BB", txt("1")));
        // The return date is 100 days after the receipt's day of 80000, so the two dates in the
        // buy-back record cannot be mixed up unnoticed.
        EXPECT_TRUE(enter(*f, "LOC:DATUMVRACILABB", num(80100)));
        f->press(calculationButton(*f));
        return f;
    }

    // Looks the button up by its caption, so the tests do not depend on the order of the buttons.
    // If none matches, the test is marked as failed and 0 is returned only to let it run on.
    static int calculationButton(const FormController& f)
    {
        for (int b = 0; b < int(f.declaration().buttons.size()); ++b)
            if (f.declaration().buttons[std::size_t(b)].caption == receiptline::kCalculationButton)
                return b;
        ADD_FAILURE() << "no calculation button";
        return 0;
    }

    // Counts the whole table, whatever the product or receipt, so a test has to begin without
    // buy-back records or remove its own.
    std::int64_t buyBackRecords() { return count("SELECT count(*) FROM artbb"); }

    std::function<void()> previousEnd_;
    int ended_ = 0;
};

TEST_F(ReceiptTransactionTest, CompletedLineWritesAllOfItTogether)
{
    FormController* f = prepared();
    ASSERT_TRUE(f);
    f->focusOk();
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    // 10 + 3 pieces, 50 + 3 x 6 in value, and 6 as the last purchase price.
    EXPECT_EQ(stockOf("G"), S("13", "68", "6"));
    const auto p = productOf("G");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->decimal(u"CENABREZDDV"), D("15"));
    EXPECT_EQ(p->decimal(u"CENAZDDV"), D("18.3"));
    EXPECT_EQ(p->decimal(u"MARZANADEBELO"), D("150"));
    EXPECT_EQ(p->decimal(u"MARZADEALER"), D("5"));
    EXPECT_EQ(p->decimal(u"DEALERCENABREZDDV"), D("9"));
    EXPECT_EQ(p->decimal(u"MPCENABREZDDV"), D("11"));  // KalkulacijaVP "N": the retail pair stays
    // The purchase price before and after; the sale price the product had before the line,
    // as old and as new.
    EXPECT_EQ(logRows(), (std::vector<LogRow>{L("G", "3", "5", "6", "10", "10")}));
    // Reads back the records of unit 1 from the store, so the check does not rest on what the form
    // still holds in memory.
    const auto bb = storedRange(u"ARTBB", u"ARTBB:ARTIKELDATUMNABAVE", 1, [](Record& k) { k.setInteger(u"ENOTA", 1); });
    ASSERT_EQ(bb.size(), 1u);
    // The supplier, the delivery note and the purchase date were never typed into the form; they
    // come from the receipt.
    EXPECT_EQ(bb.front().integer(u"SIFRADOBAVITELJA"), 5);
    EXPECT_EQ(bb.front().text(u"STEVILKADOBAVNICE").trimmed(), QStringLiteral("DOB-7"));
    EXPECT_EQ(bb.front().integer(u"DATUMNABAVE"), 80000);
    EXPECT_EQ(bb.front().integer(u"DATUMVRACILA"), 80100);
    EXPECT_EQ(bb.front().decimal(u"KOLICINA"), D("3"));
    EXPECT_EQ(bb.front().decimal(u"NABAVNACENA"), D("6"));
    // The buy-back record carries the newly calculated 15, while the log row above still shows 10.
    // Each of the two takes its price from a different moment of the same save, so their order
    // matters.
    EXPECT_EQ(bb.front().decimal(u"PRODAJNACENABREZDDV"), D("15"));
    // The notice comes once the line stands.
    ASSERT_FALSE(shown().empty());
    // The last message is the one examined, since the notice must follow the writes and not
    // announce a price that might still be rolled back.
    EXPECT_EQ(shown().back().first, receiptline::kInfoTitle);
    EXPECT_TRUE(shown().back().second.startsWith(QStringLiteral(" Kalkulacijska cena ")));
    EXPECT_TRUE(shown().back().second.endsWith(QStringLiteral(" EUR z DDV| za izdelek G - Izdelek G bo upoštevana !")));
}

// Each trigger makes SQLite abort one kind of write within the save. Whichever write fails, the
// line, stock, product, log and buy-back register must all be as they were before OK, and the form
// must still hold the entries for another try.
TEST_F(ReceiptTransactionTest, AnyRefusedWriteLeavesNothingAndKeepsTheFormOpen)
{
    const struct {
        const char* what;
        const char* trigger;  // the store's refusal
        QString title;        // of the message that says why
    } cases[] = {
        {"stock record", "CREATE TRIGGER refuse BEFORE UPDATE ON zaloga BEGIN SELECT RAISE(ABORT, 'refused'); END",
         QStringLiteral(" OPLA ! - RESNA NAPAKA")},
        {"buy-back record", "CREATE TRIGGER refuse BEFORE INSERT ON artbb BEGIN SELECT RAISE(ABORT, 'refused'); END",
         receiptline::kWarningTitle},
        {"log record", "CREATE TRIGGER refuse BEFORE INSERT ON sprecen BEGIN SELECT RAISE(ABORT, 'refused'); END",
         QStringLiteral(" NAPAKA V DODAJANJU EVIDENCE SPREM. CEN")},
        {"product", "CREATE TRIGGER refuse BEFORE UPDATE ON artikli BEGIN SELECT RAISE(ABORT, 'refused'); END",
         receiptline::kSeriousTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormController* f = prepared();
        ASSERT_TRUE(f);
        // The trigger is created after the form is filled in, so that only the save meets it.
        runSql(c.trigger);
        messages_.clear();
        f->focusOk();
        f->ok();
        EXPECT_TRUE(f->isOpen());
        ASSERT_FALSE(shown().empty());
        // The first message must name the write that failed. Messages are cleared just before OK
        // so that none from filling in the form can stand in front.
        EXPECT_EQ(shown().front().first, c.title);
        EXPECT_TRUE(linesOf().empty());
        // Every table the save writes to is checked in each case, because a partial rollback would
        // show only in the tables written before the refused one.
        EXPECT_EQ(stockOf("G"), S("10", "50", "5"));
        EXPECT_EQ(productOf("G")->decimal(u"CENABREZDDV"), D("10"));
        EXPECT_TRUE(logRows().empty());
        EXPECT_EQ(buyBackRecords(), 0);
        // The form goes on: once the store takes it, the same line is written.
        runSql("DROP TRIGGER refuse");
        messages_.clear();
        // Nothing is typed again before the second OK. The failed attempt must not have used up
        // the line, and the stock must move once: 13 and not 16.
        f->focusOk();
        f->ok();
        EXPECT_EQ(answer_, Response::Completed);
        EXPECT_EQ(linesOf().size(), 1u);
        EXPECT_EQ(stockOf("G"), S("13", "68", "6"));
        EXPECT_EQ(buyBackRecords(), 1);
        // Undoes the successful save before the next case. The product is deleted and created anew
        // because its price is now 15, while the next case expects to find 10.
        runSql("DELETE FROM dokprome");
        runSql("DELETE FROM artbb");
        runSql("DELETE FROM sprecen");
        // Only the record of unit 1 is replaced, as receipt 1 posts to no other warehouse.
        runSql("DELETE FROM zaloga WHERE ean = 'G' AND enota = 1");
        stock("G", 1, "10", "50", "5");
        runSql("DELETE FROM artikli WHERE ean = 'G'");
        product("G", "B", 1);
    }
}

// A product already in the buy-back register gets no second record, but this is a warning and not
// a refusal. Unlike a write the store rejects, it does not undo the line, whose stock and price
// still stand.
TEST_F(ReceiptTransactionTest, SecondBuyBackLineWarnsAndIsSavedAll)
{
    addLine("G", "2", "5");
    FormController* f = open(Request::Change, 1, 1);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "LOC:BB", txt("1")));
    // Ticking the box on a change also books a record, with the new quantity of 4 and not the 2
    // the line had before.
    complete(*f, {{"DOKPROME:KOLICINA", dec("4")}});  // the first record of the product
    ASSERT_EQ(answer_, Response::Completed);
    ASSERT_EQ(buyBackRecords(), 1);
    messages_.clear();
    f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "LOC:BB", txt("1")));
    complete(*f, {{"DOKPROME:KOLICINA", dec("7")}, {"DOKPROME:NABAVNACENA", dec("5")}});
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(linesOf().size(), 2u);
    EXPECT_EQ(buyBackRecords(), 1);
    // The column holds thousandths, so 4 pieces are stored as 4000. The second line's 7 would be
    // 7000; finding 4000 shows the first record was neither replaced nor added to.
    EXPECT_EQ(count("SELECT count(*) FROM artbb WHERE kolicina = 4000"), 1);  // the first record stays
    const auto s = shown();
    // Two messages in this order: first that the product is already registered, then that its
    // record could not be added.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], (std::pair{receiptline::kWarningTitle, receiptline::kBuyBackDuplicate}));
    EXPECT_TRUE(s[1].second.startsWith(QStringLiteral(" Napaka pri dodajanju izdelka v evidenco BB ! Oznaka: ")));
}

TEST_F(ReceiptTransactionTest, BuyBackRecordGoesWithTheLastLineOfItsProduct)
{
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "LOC:BB", txt("1")));
    complete(*f, {{"DOKPROME:KOLICINA", dec("2")}, {"DOKPROME:NABAVNACENA", dec("5")}});
    ASSERT_EQ(answer_, Response::Completed);
    addLine("G", "1", "5");
    addLine("Z", "1", "4");
    ASSERT_EQ(buyBackRecords(), 1);
    const struct {
        std::int64_t line;
        std::int64_t left;
    } steps[] = {{1, 1}, {3, 1}, {2, 0}};  // G, then Z, then the last G
    for (const auto& s : steps) {
        f = open(Request::Delete, 1, s.line);
        ASSERT_TRUE(f);
        f->ok();
        ASSERT_EQ(answer_, Response::Completed) << s.line;
        EXPECT_EQ(buyBackRecords(), s.left) << s.line;
    }
}

// The log follows the purchase price only. A calculation that changes just the sale price, a
// cancelled form and a line the store refuses must leave no row, and a logged row shows the sale
// price from before the line.
TEST_F(ReceiptTransactionTest, LogRecords)
{
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<LogRow> log;
    } cases[] = {
        {"a calculation at the unchanged price",
         [this] {
             // The purchase price stays at G's last price of 5, so nothing is logged although the
             // sale price is rewritten from 10 to 12. The next case relies on that 12.
             confirmCalculation("12", "14.64", "140");
             FormController* f = started("G", "1", "5");
             ASSERT_TRUE(f);
             f->press(calculationButton(*f));
             f->ok();
         },
         {}},  // only a changed purchase price is logged
        {"a calculation at a new price",
         [this] {
             // The purchase price goes from 5 to 6, so one row is due. It must show 12 for both
             // sale prices even though the same save sets the product to 15.
             confirmCalculation("15", "18.3", "200");
             FormController* f = started("G", "1", "6");
             ASSERT_TRUE(f);
             f->press(calculationButton(*f));
             f->ok();
         },
         // The sale price the product had before the line (12, from the case above), old and new.
         {L("G", "1", "5", "6", "12", "12")}},
        {"a cancelled form",
         [this] {
             FormController* f = started("G", "1", "7");
             ASSERT_TRUE(f);
             messages_.answer(2);  // "Save Record": No
             f->cancel();
         },
         {}},
        {"a refused line write",
         [this] {
             FormController* f = started("G", "1", "7");
             ASSERT_TRUE(f);
             // Both inserting and updating a line are refused, so the case holds whichever of the
             // two the form uses to store it. The price of 7 differs from the last one of 6, so a
             // row would appear if the log survived the failed save.
             runSql("CREATE TRIGGER refuse_line BEFORE UPDATE ON dokprome BEGIN SELECT RAISE(ABORT, 'refused'); END");
             runSql("CREATE TRIGGER refuse_new BEFORE INSERT ON dokprome BEGIN SELECT RAISE(ABORT, 'refused'); END");
             f->ok();
             EXPECT_TRUE(f->isOpen());
             // The triggers are dropped inside the case, before the loop below abandons the form,
             // so that clearing up is not refused as well.
             runSql("DROP TRIGGER refuse_line");
             runSql("DROP TRIGGER refuse_new");
         },
         {}},
    };
    // Only the log is emptied between cases. Product prices and stock carry over, so the order of
    // the cases matters.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runSql("DELETE FROM sprecen");
        c.act();
        EXPECT_EQ(logRows(), c.log);
        // The refused case leaves its form open, and so would a failed ASSERT, which leaves only
        // the case's lambda. Closing here keeps one case from blocking the next.
        while (anyFormOpen())
            form().abandon();
    }
}

TEST_F(ReceiptTransactionTest, CancelledCalculationLeavesLineAndProduct)
{
    // Answers at once with a cancel, as if the window had been closed without confirming.
    setCalculationRunner([](WindowContext&, CalculationWindow, const PurchaseCalcRequest&, CalculationAnswer done) {
        PurchaseCalcAnswer a;
        a.cancelled = true;
        done(a);
    });
    FormController* f = started("G", "1", "5");
    ASSERT_TRUE(f);
    f->press(calculationButton(*f));
    EXPECT_EQ(f->file().record().decimal(u"PRODAJNACENABREZDDV"), D("10"));
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(productOf("G")->decimal(u"CENABREZDDV"), D("10"));
    // No row is expected because the line's price of 5 is also the last purchase price.
    EXPECT_TRUE(logRows().empty());
}

// A confirmed calculation always sets the product's main sale price, here 15. With "D" that price
// is copied to the retail price as well. The margin goes to one place only: to the wholesale
// margin on receipt 1, to the retail margin on receipt 4, while the other keeps its value (120
// retail, 100 wholesale).
TEST_F(ReceiptTransactionTest, RetailPricesRewrittenOnlyWithTheSetting)
{
    const struct {
        std::int64_t receipt;
        const char* setting;  // KalkulacijaVP
        const char* retailPrice;
        const char* retailMargin;
        const char* wholesaleMargin;
    } cases[] = {
        {1, "N", "11", "120", "150"},
        {1, "D", "15", "120", "150"},
        {4, "D", "15", "150", "100"},  // a retail warehouse: the retail margin
    };
    for (const auto& c : cases) {
        shell::globals().KalkulacijaVP = QString::fromUtf8(c.setting);
        // Z is created afresh for each case, so that a price or margin left by the previous one
        // cannot pass for a value this one kept.
        runSql("DELETE FROM artikli WHERE ean = 'Z'");
        product("Z", "B", 2);
        // 15 with Z's 9.5 % VAT is 16.425, rounded to 16.43.
        confirmCalculation("15", "16.43", "150");
        FormController* f = open(Request::Insert, c.receipt);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("Z")));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
        ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("6")));
        f->press(calculationButton(*f));
        f->ok();
        ASSERT_EQ(answer_, Response::Completed);
        const auto p = productOf("Z");
        EXPECT_EQ(p->decimal(u"MPCENABREZDDV"), D(c.retailPrice)) << c.receipt << c.setting;
        EXPECT_EQ(p->decimal(u"MARZANADROBNO"), D(c.retailMargin)) << c.receipt << c.setting;
        EXPECT_EQ(p->decimal(u"MARZANADEBELO"), D(c.wholesaleMargin)) << c.receipt << c.setting;
        EXPECT_EQ(p->decimal(u"CENABREZDDV"), D("15"));
        EXPECT_EQ(p->text(u"KRATEKNAZIV").trimmed(), QStringLiteral("Izdelek Z"));  // other fields as they were
    }
}

TEST_F(ReceiptTransactionTest, TwoContextsEachWriteTheirOwnProductsCalculation)
{
    // A second context on the same environment has its own forms and file buffers but works on the
    // same store, like a second window.
    WindowContext other(env_, QStringLiteral("other"));
    // Leaves its form open with a confirmed calculation, so that after both calls two unsaved
    // calculations exist at once. The answer is set up anew in each call, just before that form's
    // button is pressed.
    const auto calculate = [this](WindowContext& ctx, const char* ean, const char* price) {
        confirmCalculation(price, price, "50");
        FormController* f = open(Request::Insert, 1, 1, &ctx);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt(ean)));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
        ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("3")));
        f->press(calculationButton(*f));
    };
    calculate(context_, "G", "21");
    calculate(other, "Z", "32");
    FormController* z = FormController::topmost(other);
    ASSERT_TRUE(z);
    // Z was calculated last but is saved first. If the two forms shared one place for the result,
    // G would be given 32 when its turn came, instead of 21.
    z->ok();
    FormController* g = FormController::topmost(context_);
    ASSERT_TRUE(g);
    g->ok();
    EXPECT_EQ(productOf("G")->decimal(u"CENABREZDDV"), D("21"));
    EXPECT_EQ(productOf("Z")->decimal(u"CENABREZDDV"), D("32"));
    EXPECT_EQ(linesOf().size(), 2u);
}

// The rate passed to the calculation must be read for the line's own product. The test first
// leaves another rate in the shared VAT buffer, so a form that used whatever stands there would
// pass on 9.5 instead of 22.
TEST_F(ReceiptTransactionTest, CalculationTakesTheProductsOwnVatRate)
{
    addLine("G", "1", "5");
    // The list showed a 9.5 % line last: its VAT record stands in the context's buffer.
    FileAccess& vat = file(u"SFDDV");
    // The file has to be open before a keyed fetch, and it stays open until the end of the test so
    // that its buffer keeps the 9.5 % record while the form works.
    ASSERT_EQ(vat.open(), Status::Ok);
    vat.record().clear();
    vat.record().setInteger(u"SIFRADDV", 2);
    ASSERT_EQ(vat.fetch(u"SFDDV:SIFRADDVKLJUC"), Status::Ok);
    confirmCalculation("12", "14.64", "140");
    FormController* f = open(Request::Change, 1, 1);
    ASSERT_TRUE(f);
    f->press(calculationButton(*f));
    // given_ collects what the form passed to the calculation; one press must give exactly one
    // request.
    ASSERT_EQ(given_.size(), 1u);
    const auto& [window, request] = given_.front();
    EXPECT_EQ(window, CalculationWindow::Wholesale);
    EXPECT_EQ(request.stopnjaDdv, D("22"));
    EXPECT_EQ(request.sifraDdv, 1);
    // Net purchase price and last purchase price are both 5, because the stored line was the
    // latest one to set the last price.
    EXPECT_EQ(request.netoNabavnaCena, D("5"));
    EXPECT_EQ(request.zadnjaNabCena, D("5"));
    EXPECT_EQ(request.marza, D("100"));
    EXPECT_EQ(request.ean.trimmed(), QStringLiteral("G"));
    f->ok();  // a change: the calculation is the line's product's
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(productOf("G")->decimal(u"CENABREZDDV"), D("12"));
    (void)vat.close(Report::Quiet);
}

TEST_F(ReceiptTransactionTest, ReceiptClosedByAnotherStationWhileTheFormIsOpen)
{
    FormController* f = started("G", "2", "6");
    ASSERT_TRUE(f);
    // Written directly to the store, past the open form. The form passed the check when it opened,
    // so the save has to read the closing date again.
    runSql("UPDATE sfenote SET prometzakljucendodatuma = 80000 WHERE enota = 1");
    messages_.clear();
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    // The same title and text as when opening is refused, but here the form stays open with its
    // entries.
    EXPECT_EQ(shown(), (std::vector<std::pair<QString, QString>>{{receiptline::kClosedTitle, receiptline::kClosed}}));
    EXPECT_TRUE(linesOf().empty());
    EXPECT_EQ(stockOf("G"), S("10", "50", "5"));
    EXPECT_TRUE(logRows().empty());
}

}  // namespace test_receiptlinetransaction

namespace test_receiptlinetransaction {

using namespace receipttest;
using Group = PurchaseCalculation::Group;
using Field = PurchaseCalculation::Field;

// F10 with the real windows: each line form gets its own window's answer; a cancel after
// a confirmed calculation drops it.
TEST_F(ReceiptTransactionTest, CalculationWindowsAnswerTheirOwnLine)
{
    // Leaves the real calculation window open with the margin typed but not confirmed, so the
    // caller decides when and in which order the windows answer. The return type is written out
    // because `nullptr` and a form pointer would otherwise be deduced as two different types.
    const auto calculate = [this](WindowContext& ctx, std::int64_t receipt, const char* ean, Group group,
                                  const char* margin) -> FormController* {
        FormController* f = open(Request::Insert, receipt, 1, &ctx);
        EXPECT_TRUE(f);
        if (!f)
            return nullptr;
        EXPECT_TRUE(enter(*f, "DOKPROME:EAN", txt(ean)));
        EXPECT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
        EXPECT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("8")));
        f->press(calculationButton(*f));
        // The window is found through its context, which is how two of them can be open at the
        // same time.
        PurchaseCalcDialog* d = PurchaseCalcDialog::openFor(ctx);
        EXPECT_TRUE(d);
        if (!d)
            return f;
        EXPECT_EQ(d->kind(),
                  group == Group::NaDrobno ? PurchaseCalcDialog::Kind::Retail : PurchaseCalcDialog::Kind::Wholesale);
        // Enter, type and leave follow the steps a user takes in a field, in that order.
        d->calculation().enter(group, Field::NovaMarza);
        d->calculation().type(group, Field::NovaMarza, D(margin));
        d->calculation().leave(group, Field::NovaMarza);
        return f;
    };
    WindowContext other(env_, QStringLiteral("other"));
    FormController* wholesale = calculate(context_, 1, "G", Group::NaDebelo, "50");  // 8 x 1.5 = 12, 22 %: 14.64
    FormController* retail = calculate(other, 4, "C", Group::NaDrobno, "25");        // 8 x 1.25 = 10, 22 %: 12.2
    ASSERT_TRUE(wholesale && retail);
    // The window opened last is confirmed first, so an answer sent to the wrong form would show up
    // as swapped prices.
    PurchaseCalcDialog::openFor(other)->pressConfirm();
    PurchaseCalcDialog::openFor(context_)->pressConfirm();
    // Confirming already puts the price into the line on the form; the product is rewritten only
    // with the save below.
    EXPECT_EQ(wholesale->file().record().decimal(u"PRODAJNACENABREZDDV"), D("12"));
    EXPECT_EQ(state(*wholesale, "LOC:NOVAMARZA"), D("50"));
    EXPECT_EQ(retail->file().record().decimal(u"PRODAJNACENABREZDDV"), D("10"));
    // The saves run in the opposite order to the opening too, and each product must get only its
    // own prices.
    retail->ok();
    wholesale->ok();
    auto g = productOf("G");
    EXPECT_EQ(g->decimal(u"CENABREZDDV"), D("12"));
    EXPECT_EQ(g->decimal(u"CENAZDDV"), D("14.64"));
    EXPECT_EQ(g->decimal(u"MARZANADEBELO"), D("50"));
    auto c = productOf("C");
    EXPECT_EQ(c->decimal(u"CENABREZDDV"), D("10"));
    EXPECT_EQ(c->decimal(u"CENAZDDV"), D("12.2"));
    EXPECT_EQ(c->decimal(u"MARZANADROBNO"), D("25"));
    EXPECT_EQ(c->decimal(u"MARZANADEBELO"), D("100"));  // the retail window leaves the wholesale margin

    // A confirmed calculation, then a cancelled one: the product keeps its prices.
    FormController* f = calculate(context_, 1, "Z", Group::NaDebelo, "50");
    // This form starts with 8 x 1.5 = 12 worked out for Z. That is confirmed, the window is opened
    // again and cancelled, and the save must leave Z at 10. Going back to the first answer of 12
    // would be wrong.
    ASSERT_TRUE(f);
    PurchaseCalcDialog::openFor(context_)->pressConfirm();
    f->press(calculationButton(*f));
    PurchaseCalcDialog::openFor(context_)->pressCancel();
    f->ok();
    EXPECT_EQ(productOf("Z")->decimal(u"CENABREZDDV"), D("10"));
}

}  // namespace test_receiptlinetransaction

namespace test_receiptlinetransaction {

using namespace receipttest;

// A save must not overwrite a line that has changed in the store since it was read. The form shows
// the stored line instead and waits for a new entry, because the stock difference has to be worked
// out from the stored quantity.
TEST_F(ReceiptTransactionTest, ChangeAfterAnotherStationChangedTheLineShowsTheStoredLine)
{
    addLine("G", "2", "5");
    FormController* f = open(Request::Change, 1, 1);
    ASSERT_TRUE(f);
    // The form read the line as 2 and now holds 5, not yet saved.
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("5")));
    {  // another station changes the line to 4 with its stock
        WindowContext other(env_, QStringLiteral("other"));
        FormController* g = open(Request::Change, 1, 1, &other);
        ASSERT_TRUE(g);
        complete(*g, {{"DOKPROME:KOLICINA", dec("4")}});
        ASSERT_EQ(answer_, Response::Completed);
        (void)other.data().file(u"DOKPROME")->close(Report::Quiet);
        // The entry is taken off the fixture's list before `other` is destroyed at the end of this
        // block.
        opened_.pop_back();
    }
    // 10 + 2 from the first line, then 2 more from the other station: 14 pieces worth 70.
    EXPECT_EQ(stockOf("G"), S("14", "70", "5"));
    messages_.clear();
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(titles().size(), 1u);
    // The typed 5 is gone and the stored 4 is shown, with a single message and no movement of
    // stock.
    EXPECT_EQ(f->file().record().decimal(u"KOLICINA"), D("4"));
    EXPECT_EQ(stockOf("G"), S("14", "70", "5"));
    complete(*f, {{"DOKPROME:KOLICINA", dec("5")}});
    EXPECT_EQ(answer_, Response::Completed);
    // Reckoned from the outdated 2, the save would have added 3 and ended at 17.
    EXPECT_EQ(stockOf("G"), S("15", "75", "5"));  // 4 -> 5: one more
}

// The log record of a line whose product code is empty in the product buffer takes the
// line's code and name.
TEST_F(ReceiptLineTest, LogRecordOfALineWithoutAProductTakesTheLinesCode)
{
    // This test calls the log function directly, without a form. The record is copied from the
    // file's buffer to get its layout, then cleared and filled by hand.
    FileAccess& lines = file(u"DOKPROME");
    Record l = lines.record();
    l.clear();
    l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
    l.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
    l.setInteger(u"VRSTAPROMETA", 11);
    l.setInteger(u"STEVILKADOKUMENTA", 1);
    l.setInteger(u"ENOTA", 1);
    l.setText(u"EAN", QStringLiteral("X1"));
    l.setText(u"NAZIV", QStringLiteral("Brez izdelka"));
    l.setText(u"NAZIVEM", QStringLiteral("kos"));
    l.setDecimal(u"KOLICINA", D("2"));
    Record product = file(u"ARTIKLI").record();
    product.clear();
    // The same empty product serves as the one before and the one after, so neither can supply a
    // code or name and both must come from the line.
    products::LinePriceChange change = products::LinePriceChange::of(l, product, product);
    change.staraNabavnaCena = D("1");
    change.novaNabavnaCena = D("2");
    ASSERT_EQ(file(u"SPRECEN").open(), Status::Ok);  // as the form opens it: no file opens inside a transaction
    {
        // The log record is added inside a transaction, as in a save, and is kept only because
        // commit is called.
        DataContext::Transaction tx(context_.data());
        ASSERT_TRUE(tx.ok());
        const products::PriceLogEntry entry = products::ZapisSpremembeCen(context_.data(), change, 80000, 100);
        ASSERT_TRUE(entry.added()) << entry.error.text.toStdString();
        ASSERT_TRUE(tx.commit());
    }
    (void)file(u"SPRECEN").close(Report::Quiet);
    const auto rows = readFile(u"SPRECEN", [](FileAccess& f) {
        std::vector<Record> out;
        EXPECT_EQ(f.setToStart(u"SPRECEN:ARTIKELKLJUC"), Status::Ok);
        // Reads quietly, since running past the last record is how the loop is meant to end.
        while (f.next(Report::Quiet) == Status::Ok)
            out.push_back(f.record());
        return out;
    });
    ASSERT_EQ(rows.size(), 1u);
    const Record& r = rows.front();
    EXPECT_EQ(r.text(u"EAN").trimmed(), QStringLiteral("X1"));
    EXPECT_EQ(r.text(u"NAZIV").trimmed(), QStringLiteral("Brez izdelka"));
    EXPECT_EQ(r.text(u"VRSTAPRODAJE").trimmed(), QStringLiteral("V"));
    EXPECT_EQ(r.text(u"OZNAKADOKUMENTA").trimmed(), QStringLiteral("N"));
    EXPECT_EQ(r.integer(u"VRSTAPROMETA"), 11);
    EXPECT_EQ(r.integer(u"STEVILKADOKUMENTA"), 1);
    EXPECT_EQ(r.text(u"NAZIVEM").trimmed(), QStringLiteral("kos"));
    EXPECT_EQ(r.decimal(u"KOLICINA"), D("2"));
    EXPECT_EQ(r.decimal(u"STARANABAVNACENA"), D("1"));
    EXPECT_EQ(r.decimal(u"NOVANABAVNACENA"), D("2"));
    // The discount was never set on the cleared line, so the log shows zero.
    EXPECT_EQ(r.decimal(u"POPUSTIRABATI"), D("0"));
    // The day and the time are the last two arguments given to the log function, not taken from
    // the clock.
    EXPECT_EQ(r.integer(u"DATUMSPREMEMBE"), 80000);
    EXPECT_EQ(r.integer(u"URAZAPISA"), 100);
}

}  // namespace test_receiptlinetransaction

namespace test_receiptlinetransaction {

using namespace receipttest;

// Prices worked out for one product are never written into another.
TEST_F(ReceiptTransactionTest, CalculationOfAnotherProductRewritesNothing)
{
    // The calculation is confirmed for G, then the code on the same form is changed to Z. The
    // result stays tied to the product it was worked out for, so the save writes it to neither
    // product.
    confirmCalculation("15", "18.3", "150");
    FormController* f = started("G", "1", "6");
    ASSERT_TRUE(f);
    f->press(calculationButton(*f));
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("Z")));  // another product after the calculation
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
    messages_.clear();
    f->focusOk();
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    EXPECT_EQ(productOf("G")->decimal(u"CENABREZDDV"), D("10"));
    EXPECT_EQ(productOf("Z")->decimal(u"CENABREZDDV"), D("10"));
    // The single message is the warning. The notice that a calculated price will be used must not
    // appear, and the mismatch does not stop the line from being saved.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown().front().first, receiptline::kWarningTitle);
    EXPECT_TRUE(shown().front().second.startsWith(QStringLiteral(" Napaka pri ažuriranju izdelka z novo ceno !")));
    EXPECT_EQ(linesOf().front().text(u"EAN").trimmed(), QStringLiteral("Z"));  // the line is saved
}

TEST_F(ReceiptLineTest, DeleteOfALineWhoseStockRecordWentStartsFromZero)
{
    addLine("C", "5", "1");
    // Adding the line created a stock record of 5 pieces worth 5. With it removed, the delete has
    // nothing to subtract from.
    runSql("DELETE FROM zaloga WHERE ean = 'C'");
    FormController* f = open(Request::Delete, 1, 1);
    ASSERT_TRUE(f);
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    // From zero, taking back 5 at 1 gives -5 pieces worth -5. The record is created again with a
    // negative quantity instead of the delete being refused, and its last price is that of the
    // deleted line.
    EXPECT_EQ(stockOf("C"), S("-5", "-5", "1"));
}

TEST_F(ReceiptLineTest, RecallTakesTheValueOfTheLineSavedLast)
{
    // The four values all differ from what a new line starts with, so each one found below must
    // come from the recall.
    addLine("G", "3", "6", "2");
    FormController* f = open(Request::Insert);
    ASSERT_TRUE(f);
    for (const char* use : {"DOKPROME:EAN", "DOKPROME:KOLICINA", "DOKPROME:NABAVNACENA", "DOKPROME:POPUSTIRABATI"})
        EXPECT_TRUE(f->recall(f->fieldIndex(use))) << use;
    // This field belongs to the product file and not to the line, so there is no earlier value to
    // take and recall returns false.
    EXPECT_FALSE(f->recall(f->fieldIndex("ARTIKLI:STALNACENASIT")));
    const Record& l = f->file().record();
    EXPECT_EQ(l.text(u"EAN").trimmed(), QStringLiteral("G"));
    EXPECT_EQ(l.decimal(u"KOLICINA"), D("3"));
    EXPECT_EQ(l.decimal(u"NABAVNACENA"), D("6"));
    EXPECT_EQ(l.decimal(u"POPUSTIRABATI"), D("2"));
}

}  // namespace test_receiptlinetransaction
