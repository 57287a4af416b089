// The re-pricing of a note's lines after its total discount changed in the header form:
// IzborNacinPopust's answer, the price with VAT to the cent from the price after discount
// to the cent (reverse-charge VAT, shrinkage), a sum above 100 refused naming the line, a
// failure leaving every line as it was; and when the list asks at all.

#include <QPushButton>
#include <QRadioButton>

#include "actionfixture.h"
#include "delivery/notediscount.h"
#include "delivery/noteheaderform.h"
#include "delivery/notelist.h"
#include "shell/discountchoice.h"

namespace test_noterepricing {

using namespace actiontest;
using shell::DiscountCombination;

// Holds two notes with the same number 1, one of kind 31 and one of kind 37, both with a stored
// total discount of 5. The kind is part of a note's identity, so lines stored on one do not show
// up on the other.
class RepricingTest : public ActionTest {
protected:
    RepricingTest()
    {
        note({.number = 1});
        note({.kind = 37, .number = 1});
        setTotal("5");
        setTotal("5", 37);
    }
    // The stored total discount of note 1 of `kind`, as another window writes it.
    void setTotal(const char* total, int kind = 31)
    {
        // A data context of its own has its own record buffers, so this write does not move the
        // buffers of context_. The key fields go into a cleared record first, the fetch then loads
        // the whole note, and just the total is changed before the update.
        DataContext other(env_);
        FileAccess& f = *other.file(u"DOKUMENT");
        ASSERT_EQ(f.open(), Status::Ok);
        f.record().clear();
        noteId(1, kind).setInto(f.record());
        ASSERT_EQ(f.fetch(u"DOK:ENOTASTEVILKAKLJUC"), Status::Ok);
        f.record().setDecimal(u"POPUSTODSTOTEK", d(total));
        ASSERT_EQ(f.update(), Status::Ok);
        EXPECT_EQ(f.close(), Status::Ok);
    }
    // Re-prices note `id` after a line `l` was stored on it.
    delivery::RepricingResult reprice(const LineSpec& l, const char* total, DiscountCombination how, int kind = 31)
    {
        storeLine(noteId(1, kind), l);
        return delivery::repriceNoteLines(context_.data(), noteId(1, kind), d(total), how, kind == 37);
    }
};

TEST_F(RepricingTest, EveryLineIsWorkedOutAgainFromItsNewDiscount)
{
    struct Case {
        const char* name;
        LineSpec line;
        const char* total;
        DiscountCombination how;
        int kind;
        const char* discount;  // after
        const char* gross;     // PRODAJNACENAZDDV after
        const char* reverse;   // ZNESEKDDVOBR after
    };
    // Replace makes the total the line's discount, Add adds it: 5 and 10 give 15, so 10 becomes
    // 8.50 and 10.37 with 22 % VAT. The price after discount is rounded before VAT: 10.125 becomes
    // 10.13 and then 12.36, where the unrounded price would give 12.35. Reverse charge leaves the
    // price at 90 and puts the VAT of the whole line aside, 3 x 90 x 22 % = 59.4. For shrinkage
    // the new discount is stored, but the price stays 10, without discount or VAT.
    const Case cases[] = {
        {"5 to 0 replacing", {.price = "10", .discount = "5"}, "0", DiscountCombination::Replace, 31, "0", "12.2", "0"},
        {"5 to 0 adding", {.price = "10", .discount = "5"}, "0", DiscountCombination::Add, 31, "5", "11.59", "0"},
        {"5 to 10 adding", {.price = "10", .discount = "5"}, "10", DiscountCombination::Add, 31, "15", "10.37", "0"},
        // to the cent: 10.3333 less 7.5 % is 9.56, with 22 % VAT 11.66
        {"two places", {.price = "10.3333"}, "7.5", DiscountCombination::Replace, 31, "7.5", "11.66", "0"},
        {"cents of the price after discount",
         {.price = "10.125"},
         "0",
         DiscountCombination::Replace,
         31,
         "0",
         "12.36",
         "0"},
        {"reverse charge",
         {.quantity = "3", .price = "100", .rate = "0", .reverseRate = "22"},
         "10",
         DiscountCombination::Replace,
         31,
         "10",
         "90",
         "59.4"},
        {"shrinkage", {.price = "10", .discount = "5"}, "20", DiscountCombination::Replace, 37, "20", "10", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines left from the case before would be re-priced too and break the count of one line.
        // The first case has nothing to delete.
        if (&c != cases)
            runSql("DELETE FROM dokprome");
        const auto r = reprice(c.line, c.total, c.how, c.kind);
        EXPECT_TRUE(r.ok()) << r.text.toStdString();
        EXPECT_EQ(r.lines, 1);
        const auto lines = linesOf(noteId(1, c.kind));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].decimal(u"POPUSTIRABATI"), d(c.discount));
        EXPECT_EQ(lines[0].decimal(u"PRODAJNACENAZDDV"), d(c.gross));
        EXPECT_EQ(lines[0].decimal(u"ZNESEKDDVOBR"), d(c.reverse));
        // Price, quantity and cost stay.
        EXPECT_EQ(lines[0].decimal(u"PRODAJNACENABREZDDV"), d(c.line.price));
        EXPECT_EQ(lines[0].decimal(u"KOLICINA"), d(c.line.quantity));
        EXPECT_EQ(lines[0].decimal(u"NABAVNACENA"), d(c.line.cost));
    }
    // repriceNoteLines hands its texts back in the result and shows no message itself; that is
    // left to the caller.
    EXPECT_TRUE(messages_.shown().empty());
}

TEST_F(RepricingTest, ASumAbove100IsRefusedNamingTheLineAndAFailureChangesNothing)
{
    storeLine(noteId(1), {.position = 1, .price = "10", .discount = "5"});
    storeLine(noteId(1), {.position = 2, .price = "10", .discount = "95"});
    auto r = delivery::repriceNoteLines(context_.data(), noteId(1), d("10"), DiscountCombination::Add, false);
    EXPECT_EQ(r.outcome, delivery::RepricingResult::Outcome::Refused);
    EXPECT_EQ(r.refusedLine, 2);
    // The text names the line by its number together with the discount it has now, 95, not the
    // refused sum of 105.
    EXPECT_TRUE(r.text.contains(u"postavke 2 (95 %)")) << r.text.toStdString();
    auto lines = linesOf(noteId(1));
    EXPECT_EQ(lines[0].decimal(u"POPUSTIRABATI"), d("5"));
    EXPECT_EQ(lines[1].decimal(u"POPUSTIRABATI"), d("95"));

    // Exactly 100 is a free line.
    r = delivery::repriceNoteLines(context_.data(), noteId(1), d("5"), DiscountCombination::Add, false);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(linesOf(noteId(1))[1].decimal(u"PRODAJNACENAZDDV"), d("0"));

    runSql("CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN NEW.postavkadokumenta = 2 "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    r = delivery::repriceNoteLines(context_.data(), noteId(1), d("0"), DiscountCombination::Replace, false);
    EXPECT_EQ(r.outcome, delivery::RepricingResult::Outcome::Failed);
    // Only the start of the text is compared, because more may follow the fixed sentence.
    EXPECT_TRUE(r.text.startsWith(shell::discountspread::kWriteFailed));
    lines = linesOf(noteId(1));
    EXPECT_EQ(lines[0].decimal(u"POPUSTIRABATI"), d("10"));  // the first line rolled back too
    EXPECT_EQ(lines[1].decimal(u"POPUSTIRABATI"), d("100"));
}

TEST_F(RepricingTest, AnInvoicedNoteIsNotRepriced)
{
    storeLine(noteId(1), {.price = "10", .discount = "5"});
    // Set directly in the table after the line was stored. Replacing 5 with 0 would be a valid
    // discount, so the refusal can come from the invoiced mark alone, and repriceNoteLines has to
    // read it from the stored note.
    runSql("UPDATE dokument SET prenosnaracun = 1");
    const auto r = delivery::repriceNoteLines(context_.data(), noteId(1), d("0"), DiscountCombination::Replace, false);
    EXPECT_EQ(r.outcome, delivery::RepricingResult::Outcome::Refused);
    EXPECT_EQ(linesOf(noteId(1))[0].decimal(u"POPUSTIRABATI"), d("5"));
}

// --- after the header form ------------------------------------------------------------------------

class RepricingListTest : public RepricingTest {
protected:
    RepricingListTest()
    {
        storeLine(noteId(1), {.price = "10", .discount = "5"});
        // A header form that saves the note with total discount `total_`, having found 5.
        uninstall(delivery::notelist::kHeaderForm);
        // Stands in for the header form. It reports 5 as the earlier total on every call, whatever
        // is stored by then, so `total_` counts as a change exactly when it is not 5. The new
        // total is stored before `done` runs, as the caller continues from there. A View request
        // answers Cancelled even when `answer_` says Completed.
        shell::installWindowProcedure(delivery::notelist::kHeaderForm,
                                      [this](WindowContext& context, Request request, Continuation done) {
                                          ++formCalls_;
                                          context.values.insert(delivery::headerkey::PopustOdstotekPrej,
                                                                QStringLiteral("5"));
                                          setTotal(total_);
                                          if (done)
                                              done(request == Request::View ? Response::Cancelled : answer_);
                                      });
        list();
        list_->notes().end();
    }
    // Looks the open dialog up by its context and gives null when there is none. callHeaderForm
    // returns while the dialog is still open, so the tests click its buttons afterwards, and fetch
    // the pointer anew each time instead of keeping it over a close.
    shell::IzborNacinPopustDialog* dialog() { return shell::IzborNacinPopustDialog::openFor(listContext()); }

    int formCalls_ = 0;
    const char* total_ = "0";
    Response answer_ = Response::Completed;
};

TEST_F(RepricingListTest, TheChoiceIsAskedAfterASavedChangeOfTheTotalAndAnswersItsCaller)
{
    list_->callHeaderForm(Request::Change);
    ASSERT_EQ(formCalls_, 1);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->windowTitle(), u" DOLOČITEV UPOŠTEVANJA POPUSTA");
    EXPECT_TRUE(dialog()->replaceButton()->isChecked());  // "P" proposed
    // The click on the add button overrides the proposed replacing. With total 0 the sum is 5 + 0,
    // so the discount stays, but the price is still worked out anew: 10 less 5 % is 9.50, with VAT
    // 11.59.
    dialog()->addButton()->click();
    dialog()->okButton()->click();
    EXPECT_FALSE(dialog());
    // "D" with total 0: the line keeps 5, its price with VAT worked out again.
    EXPECT_EQ(linesOf(noteId(1))[0].decimal(u"POPUSTIRABATI"), d("5"));
    EXPECT_EQ(linesOf(noteId(1))[0].decimal(u"PRODAJNACENAZDDV"), d("11.59"));

    // Closed any other way: the choice shown.
    total_ = "10";
    list_->callHeaderForm(Request::Change);
    ASSERT_TRUE(dialog());
    dialog()->addButton()->click();
    // Rejecting the dialog does not drop the change, because the note is already saved with its
    // new total. The choice marked at that moment is applied: 5 + 10 = 15.
    dialog()->reject();
    EXPECT_EQ(linesOf(noteId(1))[0].decimal(u"POPUSTIRABATI"), d("15"));

    // Opened and closed at once: "P".
    total_ = "3";
    list_->callHeaderForm(Request::Change);
    ASSERT_TRUE(dialog());
    // No button is chosen first, so the proposed replacing applies and the 15 from the step before
    // becomes 3, not 18.
    dialog()->okButton()->click();
    EXPECT_EQ(linesOf(noteId(1))[0].decimal(u"POPUSTIRABATI"), d("3"));
}

TEST_F(RepricingListTest, NothingIsAskedWithoutASavedChangeOfTheTotal)
{
    total_ = "5";  // unchanged
    list_->callHeaderForm(Request::Change);
    EXPECT_FALSE(dialog());
    total_ = "7";
    // The form still stores 7 here but answers Cancelled. The list therefore has to go by the
    // answer as well as by the difference between the totals.
    answer_ = Response::Cancelled;  // not saved
    list_->callHeaderForm(Request::Change);
    EXPECT_FALSE(dialog());
    answer_ = Response::Completed;
    list_->callHeaderForm(Request::View);
    EXPECT_FALSE(dialog());
    // All three calls reached the form, so the missing dialog is a decision of the list and not a
    // call that went nowhere.
    EXPECT_EQ(formCalls_, 3);
}

TEST_F(RepricingListTest, ANoteWithoutLinesIsAskedTooAndNothingIsRepriced)
{
    // The total changes from 5 to 7 with no line on the note. The question still comes, and
    // answering it must end quietly, with no error message for finding nothing to re-price.
    runSql("DELETE FROM dokprome");
    total_ = "7";
    list_->callHeaderForm(Request::Change);
    ASSERT_TRUE(dialog());
    dialog()->okButton()->click();
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(linesOf(noteId(1)).empty());
    EXPECT_TRUE(messages_.shown().empty());
}

}  // namespace test_noterepricing
