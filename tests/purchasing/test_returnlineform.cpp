// The return line form UpdateDOKPROMEVracilo: the amount typed stored negated and posted
// by the return's "+" (goods only; the last purchase price only on a stock record the
// line creates), change and delete taking back what the line posted, the quantity
// warning against what a change adds, the completion as one transaction (a refused
// write leaves nothing, keeps the form open and a second "V redu" posts once), and a
// return closed meanwhile.

#include <algorithm>

#include "products/groupproducts.h"
#include "returnlinefixture.h"
#include "stock/serialforms.h"
#include "stock/serialhandover.h"
#include "stock/stopprompt.h"

namespace test_returnlineform {

using namespace receipttest;

// Running code that asks to end the program raises a counter here instead of calling the action
// that was set before, so the test process goes on to its next check.
class ReturnLineFormTest : public ReturnLineTest {
protected:
    ReturnLineFormTest()
    {
        // setEndProgramAction hands back the action it replaces. The lambda holds this, so it must
        // not stay installed after the fixture is gone.
        previousEnd_ = stock::setEndProgramAction([this] { ++ended_; });
    }
    // Putting the earlier action back in the destructor covers a test that stops early at an
    // ASSERT as well.
    ~ReturnLineFormTest() override { stock::setEndProgramAction(previousEnd_); }

    std::function<void()> previousEnd_;
    int ended_ = 0;
};

// What the change adds is typed less before, and the warning comes only when the stock is above
// zero and smaller than that. With 3 in stock, 5 returned before and 9 typed, 4 are added and 4 >
// 3 warns; typing 6 adds 1 and does not. Equal amounts, 5 against 5, pass without a warning.
TEST(ReturnQuantity, StoredNegatedAndWarnedWhenWhatTheChangeAddsExceedsTheStock)
{
    const struct {
        // The stock as it stands now, with the line's earlier amount already taken off it.
        const char* stock;
        const char* before;  // returned before by the line (positive)
        const char* typed;
        const char* stored;
        bool warned;
    } cases[] = {
        {"3", "0", "5", "-5", true},   {"10", "0", "5", "-5", false}, {"5", "0", "5", "-5", false},
        {"0", "0", "1", "-1", false},  {"-2", "0", "1", "-1", false},  // no stock: no warning
        {"3", "5", "6", "-6", false},   // the line lowered the stock already: 1 more of 3
        {"3", "5", "9", "-9", true},    // 4 more of 3
        {"-4", "5", "3", "-3", false},  // less returned: nothing added
        {"0", "0", "-5", "5", false},   // a negative amount raises stock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stock << " " << c.before << " " << c.typed);
        // The typed amount goes in with the operator's sign, and the check itself turns it round
        // for storing.
        const purchasing::QuantityCheck q = purchasing::checkReturnQuantity(D(c.typed), D(c.stock), D(c.before));
        EXPECT_EQ(q.quantity, D(c.stored));
        // An empty text is how the check says that there is nothing to warn about.
        EXPECT_EQ(!q.text.isEmpty(), c.warned);
        if (c.warned) {
            EXPECT_EQ(q.text, receiptline::kTransferQuantity);
        }
    }
}

// The three figures of S are quantity, value and last purchase price. From 10 pieces worth 50,
// returning 5 at 2 leaves 5 worth 50 - 10 = 40, and with 10 % discount 50 - 5 × 1,80 = 41. Product
// C has no stock record, so the line creates one at -5 pieces worth -10, and only there is the
// last purchase price taken from the line.
TEST_F(ReturnLineFormTest, EachLinePostsItsReturnedAmountByItsKindsSign)
{
    const struct {
        const char* ean;
        const char* typed;
        const char* price;
        const char* discount;
        const char* stored;
        Stock after;
    } cases[] = {
        {"G", "5", "2", "0", "-5", S("5", "40", "5")},    // the last purchase price stays
        {"G", "5", "2", "10", "-5", S("5", "41", "5")},   // at the net price 1,80
        {"G", "-5", "2", "0", "5", S("15", "60", "5")},   // typing -5 returns stock
        {"G", "5", "0", "0", "-5", S("5", "50", "5")},    // goods given back at no price
        {"C", "5", "2", "0", "-5", S("-5", "-10", "2")},  // a new record takes the net price
        {"S", "5", "2", "0", "-5", kNoStock},             // a service moves no stock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ean + std::string(" ") + c.typed);
        // The cases share one database, so lines and stock are both emptied first; a record left
        // for C would hide whether the line creates its own. Only G gets a stock record back.
        runSql("DELETE FROM dokprome");
        runSql("DELETE FROM zaloga");
        stock("G", 1, "10", "50", "5");
        returnLine(c.ean, c.typed, c.price, c.discount);
        const auto lines = returnLines();
        // An ASSERT, because the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].decimal(u"KOLICINA"), D(c.stored));
        // The mark is "+" in every case, also for the service that moves no stock and for the
        // negative amount that raises it.
        EXPECT_EQ(lines[0].text(u"PROMETNAZALOGO").trimmed(), u"+");
        EXPECT_EQ(stockOf(c.ean), c.after);
    }
}

TEST_F(ReturnLineFormTest, ChangeAndDeleteTakeBackWhatTheLinePosted)
{
    // 5 pieces at 2 take 10 off the value: 50 becomes 40.
    returnLine("G", "5", "2");
    ASSERT_EQ(stockOf("G"), S("5", "40", "5"));
    // Typing 8 over the 5 returned lowers the stock by 3 more.
    FormController* f = openReturn(Request::Change);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("8")));
    EXPECT_EQ(shown().size(), 0u);  // 3 more of 5 in stock
    f->focusOk();
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    // The new amount replaces the old one and is not added to it: -8, not -13. The stock follows
    // from the state before the line, 10 - 8 = 2 pieces worth 50 - 8 × 2 = 34.
    EXPECT_EQ(returnLines()[0].decimal(u"KOLICINA"), D("-8"));
    EXPECT_EQ(stockOf("G"), S("2", "34", "5"));
    // Leaving the quantity unchanged keeps its sign: "V redu" alone posts the same.
    f = openReturn(Request::Change);
    ASSERT_TRUE(f);
    f->focusOk();
    f->ok();
    // The form shows the returned amount as positive and stores it negated, so a save without
    // typing could flip -8 to 8; the line and its stock must both stay put.
    EXPECT_EQ(returnLines()[0].decimal(u"KOLICINA"), D("-8"));
    EXPECT_EQ(stockOf("G"), S("2", "34", "5"));
    // Deleting it gives back all of it.
    f = openReturn(Request::Delete);
    ASSERT_TRUE(f);
    f->ok();
    EXPECT_TRUE(returnLines().empty());
    // Quantity and value are back where they were before the first line, so the two changes in
    // between left no remainder.
    EXPECT_EQ(stockOf("G"), S("10", "50", "5"));
}

TEST_F(ReturnLineFormTest, TheWarningComesOnlyWhenTheStockCannotCoverWhatIsAdded)
{
    runSql("DELETE FROM zaloga");
    // Three pieces worth 15, fewer than the five returned below.
    stock("G", 1, "3", "15", "5");
    FormController* f = openReturn(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("5")));
    // Checked before the price is entered, so the warning belongs to leaving the quantity field
    // and not to the completion.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].second, receiptline::kTransferQuantity);
    ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("2")));
    f->focusOk();
    f->ok();  // a warning only: the line is saved
    ASSERT_EQ(answer_, Response::Completed);
    // The stock may go below zero: 3 - 5 = -2 pieces, worth 15 - 5 × 2 = 5.
    EXPECT_EQ(stockOf("G"), S("-2", "5", "5"));
}

// RAISE(ABORT) undoes only the statement that fired the trigger. What the completion wrote before
// it goes away only if the whole transaction is rolled back, so the test looks at both the lines
// and the stock after each refusal.
TEST_F(ReturnLineFormTest, ARefusedWriteLeavesNothingAndASecondOkPostsOnce)
{
    const struct {
        const char* what;
        // Both triggers fire on UPDATE, not on INSERT. The stock case therefore needs the record
        // of G to exist already, and the line case relies on the completion updating the line's
        // own row.
        const char* trigger;
    } cases[] = {
        {"stock record", "CREATE TRIGGER refuse BEFORE UPDATE ON zaloga BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"line", "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome BEGIN SELECT RAISE(ABORT, 'refused'); END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormController* f = openReturn(Request::Insert);
        ASSERT_TRUE(f);
        ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
        ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("5")));
        ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("2")));
        // Set up only after the fields are entered, so that the refusal meets the completion and
        // nothing earlier.
        runSql(c.trigger);
        f->focusOk();
        f->ok();
        EXPECT_TRUE(f->isOpen());
        EXPECT_FALSE(shown().empty());
        EXPECT_TRUE(returnLines().empty());
        EXPECT_EQ(stockOf("G"), S("10", "50", "5"));
        // The typed line is still there; once the store takes it, it posts once.
        runSql("DROP TRIGGER refuse");
        f->focusOk();
        f->ok();
        ASSERT_EQ(answer_, Response::Completed);
        ASSERT_EQ(returnLines().size(), 1u);
        EXPECT_EQ(returnLines()[0].decimal(u"KOLICINA"), D("-5"));
        // Had the refused try left its posting behind, the second one would bring the stock to 0
        // pieces worth 30 instead of 5 worth 40.
        EXPECT_EQ(stockOf("G"), S("5", "40", "5"));
        // Back to 10 pieces worth 50 for the next case. The messages go too, or an old one would
        // satisfy the check that a refusal shows something.
        runSql("DELETE FROM dokprome");
        runSql("DELETE FROM zaloga");
        stock("G", 1, "10", "50", "5");
        messages_.clear();
    }
}

TEST_F(ReturnLineFormTest, AReturnClosedMeanwhileTakesNothingAndAClosedOneOpensForViewing)
{
    FormController* f = openReturn(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("5")));
    ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("2")));
    // Another station closes the warehouse up to the return's date.
    runSql("UPDATE sfenote SET prometzakljucendodatuma = 80000 WHERE enota = 1");
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    EXPECT_TRUE(returnLines().empty());
    EXPECT_EQ(stockOf("G"), S("10", "50", "5"));
    // The refused form is still open and has to be let go before another is opened.
    f->abandon();
    // Opened again for a moment, because the line to be changed below could not be saved in a
    // closed warehouse.
    runSql("UPDATE sfenote SET prometzakljucendodatuma = 0 WHERE enota = 1");
    returnLine("G", "1", "2");
    runSql("UPDATE sfenote SET prometzakljucendodatuma = 80000 WHERE enota = 1");
    messages_.clear();
    // A change is refused before any form appears, with a single message, while viewing the same
    // line stays possible.
    EXPECT_EQ(openReturn(Request::Change), nullptr);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].second, receiptline::kClosed);
    FormController* view = openReturn(Request::View);
    ASSERT_TRUE(view);
    view->cancel();
}

TEST_F(ReturnLineFormTest, SerialNumbersGetTheAmountsReturned)
{
    returnLine("N", "2", "1");  // another return line of the product: 2 returned
    std::optional<stock::SerialNumberLine> handed;
    // Stands in for the serial numbers' window: it keeps what it was handed and answers Cancelled
    // at once. The continuation may be empty, hence the check before calling it.
    const testsupport::Installed serials(stock::serialprocedure::BrowseSNSTEVenArtikel,
                                         [&handed](WindowContext& c, Request, Continuation done) {
                                             handed = stock::SerialNumberLine::take(c.values);
                                             if (done)
                                                 done(Response::Cancelled);
                                         });
    FormController* f = openReturn(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("N")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("3")));
    // The button is looked up by its caption, so the test does not depend on its place in the
    // declaration.
    for (int b = 0; b < int(f->declaration().buttons.size()); ++b)
        if (f->declaration().buttons[std::size_t(b)].caption == receiptline::kSerialButton)
            f->press(b);
    // Still empty if no button had that caption or the press opened nothing.
    ASSERT_TRUE(handed);
    // The amount is handed over as typed, positive; that it is a return is told by vracilo and the
    // kind of traffic.
    EXPECT_EQ(handed->kolicina, D("3"));
    EXPECT_TRUE(handed->vracilo);
    EXPECT_EQ(handed->vrstaPrometa, 13);
    // The serial numbers expected: this line's 3 and the other line's 2.
    EXPECT_EQ(stock::countSerialNumbers(context_.data(), *handed).expected, 5);
    // The count must take the other line's stored -2 as 2 returned: adding it with its sign would
    // give 1 instead of 5.
    f->cancel();
}

TEST_F(ReturnLineFormTest, TheReturnFormHasItsOwnPromptsAndRequiresItsTenFields)
{
    const FormDeclaration& d = updateDOKPROMEVraciloForm();
    // A field that is missing gives "(none)", so the comparison fails with a readable text.
    const auto prompt = [](const FormDeclaration& form, const char* use) {
        for (const FormField& f : form.fields)
            if (f.use == QString::fromUtf8(use))
                return f.prompt;
        return QStringLiteral("(none)");
    };
    const std::pair<const char*, const char*> prompts[] = {
        {"DOKPROME:ENOTA", "Skladišče:"},
        {"DOKPROME:STEVILKADOKUMENTA", "Štev. dok.:"},
        {"DOKPROME:POSTAVKADOKUMENTA", "Št.postav.:"},
        {"DOKPROME:PRODAJNACENABREZDDV", "Prod.cena brez DDV:"},
        {"DOKPROME:SIFRADDV", "Šifra DDV:"},
        {"GLO:TRENUTNANAROCENAZALOGA", "Naročena zaloga:"},
        {"DOKPROME:NABAVNACENA", "Nabavna cena izdelka:"},
        {"DOKPROME:POPUSTIRABATI", "Popusti - rabati:"},
        {"LOC:NETONABVREDNOST", "Neto nab. vrednost :"},
        {"LOC:NOVAMARZA", "Nova marža:"},
    };
    for (const auto& [use, text] : prompts)
        EXPECT_EQ(prompt(d, use), QString::fromUtf8(text)) << use;
    // Collected in the order of the declaration, so the comparison below fixes the number of
    // required fields, their wording and their order.
    QStringList required;
    for (const FormField& f : d.fields)
        if (f.required)
            required << f.requiredPrompt;
    EXPECT_EQ(required,
              (QStringList{"Skladišče", "Naziv", "Vrsta prometa", "Opis prometa", "Številka dokumenta",
                           "Zap.št.postavke", "Koda izdelka (EAN)", "Naziv izdelka", "Šifra DDV", "Količina"}));

    // The receipt's form keeps its own.
    const FormDeclaration& receipt = updateDOKPROMENabave1Form();
    EXPECT_EQ(prompt(receipt, "DOKPROME:NABAVNACENA"), QStringLiteral("Nabavna cena:"));
    EXPECT_EQ(
        std::count_if(receipt.fields.begin(), receipt.fields.end(), [](const FormField& f) { return f.required; }), 7);

    // The margin prompt names the warehouse type once the line's figures are worked out.
    FormController* f = openReturn(Request::Insert);
    ASSERT_TRUE(f);
    // Before a product is chosen the prompt is the general one; entering the product and its
    // quantity turns it into the one for the warehouse's type.
    EXPECT_EQ(f->state().value(QStringLiteral("LOC:NAPISMARZE")).toString(), QStringLiteral("Zadnja marža:"));
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
    EXPECT_EQ(f->state().value(QStringLiteral("LOC:NAPISMARZE")).toString(), QStringLiteral("Zadnja VP marža:"));
    f->cancel();
}

TEST_F(ReturnLineFormTest, AWarehouseWithoutANameIsRefusedByName)
{
    // The name comes from the warehouse's record and is not typed, but it is a required field of
    // the form. The form still opens, and the refusal comes at "V redu".
    runSql("UPDATE sfenote SET naziv = '' WHERE enota = 1");
    FormController* f = openReturn(Request::Insert);
    ASSERT_TRUE(f);
    ASSERT_TRUE(enter(*f, "DOKPROME:EAN", txt("G")));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("1")));
    ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("2")));
    // Drops whatever the entries above may have shown, so that the last message is the
    // completion's own.
    messages_.clear();
    f->focusOk();
    f->ok();
    EXPECT_TRUE(f->isOpen());
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown().back().second, QStringLiteral("\"Naziv\" podatek mora biti vnešen !"));
    EXPECT_TRUE(returnLines().empty());
    f->cancel();
}

TEST_F(ReturnLineFormTest, AProductPickedByGroupTakesTheNewLine)
{
    QString answerCode;
    Installed picker(returnline::kGroupPicker, [&](WindowContext& ctx, Request, Continuation done) {
        if (answerCode.isEmpty())
            return done(Response::Cancelled);
        ctx.values[products::kChosenCode] = answerCode;
        done(Response::Completed);
    });
    FormController* f = openReturn(Request::Insert);
    ASSERT_TRUE(f);
    int group = -1;
    for (int b = 0; b < int(f->declaration().buttons.size()); ++b)
        if (f->declaration().buttons[std::size_t(b)].caption == returnline::kGroupButton)
            group = b;
    // Guards the index, which stays -1 when no button has the caption.
    ASSERT_GE(group, 0);
    EXPECT_EQ(f->declaration().buttons[std::size_t(group)].key, Qt::Key_F9);
    ASSERT_TRUE(f->isButtonEnabled(group));

    f->press(group);  // cancelled: nothing taken
    EXPECT_EQ(f->file().record().text(u"EAN").trimmed(), QString());

    answerCode = QStringLiteral("G");
    f->press(group);
    EXPECT_EQ(f->file().record().text(u"EAN").trimmed(), QStringLiteral("G"));
    // Picking fills in what belongs to the product as well: VAT code 1 with its 22 %, the selling
    // price of 10 and the 10 pieces in stock. The focus then moves on to the quantity.
    EXPECT_EQ(f->file().record().integer(u"SIFRADDV"), 1);
    EXPECT_EQ(f->file().record().decimal(u"STOPNJADDV"), D("22"));
    EXPECT_EQ(f->file().record().decimal(u"PRODAJNACENABREZDDV"), D("10"));
    EXPECT_EQ(state(*f, "GLO:TRENUTNAZALOGAIZDELKA"), D("10"));
    EXPECT_EQ(f->focus(), at(*f, "DOKPROME:KOLICINA"));
    ASSERT_TRUE(enter(*f, "DOKPROME:KOLICINA", dec("2")));
    ASSERT_TRUE(enter(*f, "DOKPROME:NABAVNACENA", dec("5")));
    f->focusOk();
    f->ok();
    ASSERT_EQ(answer_, Response::Completed);
    ASSERT_EQ(returnLines().size(), 1u);
    EXPECT_EQ(returnLines()[0].text(u"NAZIV").trimmed(), QStringLiteral("Izdelek G"));

    // A saved line keeps its product: no pick on a change.
    f = openReturn(Request::Change);
    ASSERT_TRUE(f);
    // The index found on the first form holds here too, since both forms come from the same
    // declaration.
    EXPECT_FALSE(f->isButtonEnabled(group));
    f->cancel();
}

}  // namespace test_returnlineform
