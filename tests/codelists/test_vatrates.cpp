// VAT rates: the share of a rate, the form (share shown and saved with its rate, the
// share passed by the focus, the warning on both rates however OK is reached, the
// required code), the delete of a rate that products name, and the menu item that
// starts the list.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "codelists/entryprocedures.h"
#include "codelists/vatrates.h"
#include "codelisttest.h"
#include "platform/config/paths.h"
#include "platform/ui/formview.h"
#include "platform/ui/list.h"
#include "platform/ui/listview.h"
#include "shell/globals.h"
#include "shell/mainframe.h"
#include "support/frametest.h"

namespace test_vatrates {

using namespace platform::ui;
using namespace codelists;
using platform::Decimal;
using Texts = std::vector<QString>;
using Shown = std::vector<std::pair<QString, QString>>;

// For literals known to parse, since the result is dereferenced at once. They use a decimal point,
// while text typed into the form uses a comma.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// Compared whole with the message shown, so the leading space and the closing bar count too.
const QString kBothRates =
    QStringLiteral(" Vnesete lahko samo osnovno davčno stopnjo ali pa samo obrnjeno davčno stopnjo !|");

TEST(PreracunDDV, IsTheVatShareOfAGrossAmountToFourPlaces)
{
    // The share is rate * 100 / (100 + rate): 22 gives 2200 / 122 = 18.0328. At -100 the divisor
    // is 0 and the answer is 0. Below -100 both parts are negative, so the share is positive and
    // just over 100.
    const struct {
        const char* rate;
        const char* share;
    } cases[] = {
        {"22", "18.0328"},         // 18.03278...
        {"9.5", "8.6758"},         // 8.67579...
        {"0", "0"},
        {"8.5", "7.8341"},         // 7.83410... (half away from zero at the fifth place)
        {"99999.99", "99.9001"},   // the largest rate the field holds
        {"-99999.99", "100.1001"}, // and its most negative
        {"-100", "0"},             // no share
    };
    for (const auto& c : cases) {
        const Decimal share = PreracunDDV(dec(c.rate));
        EXPECT_EQ(share, dec(c.share)) << c.rate << " gives " << share.toString();
        EXPECT_LE(share.scale(), 4) << c.rate;
    }
}

// The fixture stores two ordinary rates and one reverse-charge rate, each with the share computed
// from its ordinary rate. The tests drive the form by field index, mostly without a window, and
// compare the messages shown and the stored columns, read in the order of codes.
class VatRatesTest : public testsupport::WindowTest {
protected:
    VatRatesTest()
    {
        addRate(1, "22", "0");
        addRate(2, "9.5", "0");
        // Its ordinary rate is 0, so its share is 0 as well. The gap between codes 2 and 5 matters
        // to the tests: the next new code is 6, not 3, and a picker asked for 3 lands on 5.
        addRate(5, "0", "22");
    }

    void addRate(int code, const char* rate, const char* reverse)
    {
        // The share is stored here because the table keeps it as a column of its own; a record
        // written without the form has to bring it along.
        add(u"SFDDV", {{u"SIFRADDV", std::int64_t{code}},
                       {u"STOPNJADDV", dec(rate)},
                       {u"STOPNJADDVOBR", dec(reverse)},
                       {u"PRERACUNANASTOPNJA", PreracunDDV(dec(rate))}});
    }

    // Read in key order, so a newly added rate with the highest code comes last and back() finds
    // it.
    Texts codes() { return stored(u"SFDDV", u"SFDDV:SIFRADDVKLJUC", u"SIFRADDV"); }

    FormController& insertForm()
    {
        list_ = openList(browseSFDDVList());
        list_->trigger(ListAction::Insert);
        return form();
    }

    // The form's fields, found by name.
    struct Fields {
        int code, rate, share, reverse, account;
    };
    // Looked up by name, so a change in the order of the form's fields does not disturb the tests.
    // Indices taken from one form also serve the next form opened from the same list.
    static Fields fieldsOf(const FormController& form)
    {
        return {form.fieldIndex(u"SFDDV:SIFRADDV"), form.fieldIndex(u"SFDDV:STOPNJADDV"),
                form.fieldIndex(u"SFDDV:PRERACUNANASTOPNJA"), form.fieldIndex(u"SFDDV:STOPNJADDVOBR"),
                form.fieldIndex(u"SFDDV:VPLACILNIRACUN")};
    }

    // Held by the fixture because insertForm() returns only the form; a local list would be
    // destroyed on that return, while the form is still in use.
    std::unique_ptr<ListController> list_;
};

TEST_F(VatRatesTest, AcceptedRateShowsItsShareAndTheShareIsPassedByTheFocus)
{
    FormController& rate = insertForm();
    const Fields f = fieldsOf(rate);
    EXPECT_EQ(rate.text(f.code), QStringLiteral("6"));  // the next code
    // The 0 stands between two real rates to show that the share is worked out again each time:
    // 18,0328 % must give way to a blank before 8,6758 % appears.
    const struct {
        const char* typed;
        const char* share;
    } rates[] = {{"22,00", "18,0328 %"}, {"0", ""}, {"9,5", "8,6758 %"}};
    for (const auto& r : rates) {
        ASSERT_TRUE(rate.setText(f.rate, QString::fromUtf8(r.typed)));
        // setText() only types the value; accepting the field is what computes the share.
        ASSERT_TRUE(rate.accept(f.rate));
        EXPECT_EQ(rate.text(f.share), QString::fromUtf8(r.share)) << r.typed;
    }
    // The reverse-charge rate never changes the share.
    ASSERT_TRUE(rate.setText(f.reverse, QStringLiteral("0")));
    ASSERT_TRUE(rate.accept(f.reverse));
    EXPECT_EQ(rate.text(f.share), QStringLiteral("8,6758 %"));

    // The share cannot hold the focus, which goes on to the reverse-charge rate.
    rate.setFocus(f.share);
    EXPECT_EQ(rate.focus(), f.reverse);
    rate.ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    // The new rate has code 6, the highest, so it is the last one read.
    EXPECT_EQ(stored(u"SFDDV", u"SFDDV:SIFRADDVKLJUC", u"PRERACUNANASTOPNJA").back(), QStringLiteral("8.6758"));
    EXPECT_EQ(list_->cellText(list_->highlighted(), 2).trimmed(), QStringLiteral("8,6758 %"));
}

TEST_F(VatRatesTest, ChangingOnlyTheReverseRateKeepsTheShare)
{
    list_ = openList(browseSFDDVList());
    ASSERT_EQ(list_->cellText(0, 0).trimmed(), QStringLiteral("1"));
    list_->trigger(ListAction::Change);
    const Fields f = fieldsOf(form());
    ASSERT_TRUE(form().setText(f.reverse, QStringLiteral("0,5")));
    ASSERT_TRUE(form().accept(f.reverse));
    // The share still follows the ordinary 22, since 2200 / 122 = 18.0328; the 0,5 just accepted
    // plays no part in it.
    EXPECT_EQ(form().text(f.share), QStringLiteral("18,0328 %"));
    // Both rates now: nothing is written.
    messages_.clear();
    form().ok();
    EXPECT_EQ(shown(), (Shown{{QStringLiteral(" OPOZORILO"), kBothRates}}));
    // Typed but not accepted: ok() accepts the fields itself before it checks them, so the 0
    // already counts and the save goes through.
    ASSERT_TRUE(form().setText(f.reverse, QStringLiteral("0")));
    form().ok();
    EXPECT_EQ(context_.odzivOkna, Response::Completed);
    EXPECT_EQ(stored(u"SFDDV", u"SFDDV:SIFRADDVKLJUC", u"PRERACUNANASTOPNJA"),
              (Texts{"18.0328", "8.6758", "0.0000"}));
}

TEST_F(VatRatesTest, EmptyCodeIsRefusedWithTheCheckersMessage)
{
    FormController& rate = insertForm();
    const Fields f = fieldsOf(rate);
    // A new form comes with code 6 filled in, so it has to be emptied to reach the check.
    ASSERT_TRUE(rate.setText(f.code, QString()));
    ASSERT_TRUE(rate.setText(f.rate, QStringLiteral("5")));
    // The focus is moved away from the code first, so finding it there after ok() shows that the
    // refusal put it back.
    rate.setFocus(f.account);
    rate.ok();
    ASSERT_TRUE(rate.isOpen());
    EXPECT_EQ(shown(), (Shown{{QStringLiteral(" INFORMACIJA"), QStringLiteral("\"Šifra DDV\" podatek mora biti vnešen !")}}));
    EXPECT_EQ(rate.focus(), f.code);
    messages_.answer(2);  // "Save Record": No
    rate.cancel();
    EXPECT_EQ(codes(), (Texts{"1", "2", "5"}));
}

TEST_F(VatRatesTest, RatePutBackWithRecallIsSavedWithItsOwnShare)
{
    FormController& first = insertForm();
    const Fields f = fieldsOf(first);
    // Saving this first rate gives the second form a value to recall.
    ASSERT_TRUE(first.setText(f.rate, QStringLiteral("22")));
    ASSERT_TRUE(first.accept(f.rate));
    first.ok();
    ASSERT_FALSE(anyFormOpen());

    list_->trigger(ListAction::Insert);
    FormController& second = form();
    EXPECT_EQ(second.text(f.share), QString());
    ASSERT_TRUE(second.recall(f.rate));  // Ctrl+' in the rate: the field takes 22, nothing else runs
    EXPECT_EQ(second.text(f.rate), QStringLiteral("22,00 %"));
    second.ok();  // OK accepts every field
    EXPECT_FALSE(anyFormOpen());
    // The last two values are codes 6 and 7. Code 7 got its rate by recall alone, so its 18.0328
    // can only come from the accepting that OK does.
    EXPECT_EQ(stored(u"SFDDV", u"SFDDV:SIFRADDVKLJUC", u"PRERACUNANASTOPNJA"),
              (Texts{"18.0328", "8.6758", "0.0000", "18.0328", "18.0328"}));
}

TEST_F(VatRatesTest, BothRatesAreRefusedThroughTheButtonAndAnOkReachedByKey)
{
    // Headless, OK as a key that accepts the form directly would reach it.
    FormController& rate = insertForm();
    const Fields f = fieldsOf(rate);
    ASSERT_TRUE(rate.setText(f.rate, QStringLiteral("22")));
    ASSERT_TRUE(rate.setText(f.reverse, QStringLiteral("22")));
    // Moved off the two rates, so that the focus on the reverse rate afterwards is the work of the
    // refusal.
    rate.setFocus(f.account);
    rate.ok();
    ASSERT_TRUE(rate.isOpen());
    EXPECT_EQ(shown(), (Shown{{QStringLiteral(" OPOZORILO"), kBothRates}}));
    EXPECT_EQ(rate.focus(), f.reverse);
    messages_.answer(2);  // "Save Record": No
    rate.cancel();
    ASSERT_FALSE(anyFormOpen());
    EXPECT_EQ(codes(), (Texts{"1", "2", "5"}));

    // In its window, through the button.
    QWidget window;
    window.show();
    // With a window in the context the next form opens as a FormView inside it. The list itself
    // was opened without one and is used again as it is.
    context_.window = &window;
    messages_.clear();
    list_->trigger(ListAction::Insert);
    const auto views = window.findChildren<FormView*>();
    ASSERT_EQ(views.size(), 1);
    FormView* view = views.front();
    // The text is set in the widget and not in the controller, so the button press has to carry it
    // into the form before the rates are checked.
    qobject_cast<QLineEdit*>(view->fieldWidget(f.rate))->setText(QStringLiteral("22"));
    qobject_cast<QLineEdit*>(view->fieldWidget(f.reverse))->setText(QStringLiteral("22"));
    view->okButton()->click();
    ASSERT_TRUE(view->form().isOpen());
    EXPECT_EQ(shown(), (Shown{{QStringLiteral(" OPOZORILO"), kBothRates}}));
    EXPECT_EQ(view->form().focus(), f.reverse);
    // The refused press still accepted the ordinary rate, and its share stays on show while the
    // reverse rate is put right.
    EXPECT_EQ(view->form().text(f.share), QStringLiteral("18,0328 %"));
    qobject_cast<QLineEdit*>(view->fieldWidget(f.reverse))->setText(QStringLiteral("0"));
    view->okButton()->click();
    EXPECT_FALSE(anyFormOpen());
    EXPECT_EQ(stored(u"SFDDV", u"SFDDV:SIFRADDVKLJUC", u"STOPNJADDVOBR"), (Texts{"0.00", "0.00", "22.00", "0.00"}));
    // The window is local to this test and is destroyed before the fixture's context, which must
    // not keep a pointer to it. Queued events are then handled while the window still exists.
    context_.window = nullptr;
    QApplication::processEvents();
}

TEST_F(VatRatesTest, BothRatesAreToldWhenVReduReceivesTheFocusAndAPressThatFollowsIsNotToldAgain)
{
    FormController& rate = insertForm();
    const Fields f = fieldsOf(rate);
    // One form serves all the cases, each overwriting both rates. The warned case has to be last,
    // because the presses after the loop depend on the warning it leaves behind.
    const struct {
        const char* rate;
        const char* reverse;
        bool warned;
    } cases[] = {{"22,00", "0", false}, {"0", "22,00", false}, {"22,00", "22,00", true}};
    for (const auto& c : cases) {
        messages_.clear();
        ASSERT_TRUE(rate.setText(f.rate, QString::fromUtf8(c.rate)));
        ASSERT_TRUE(rate.setText(f.reverse, QString::fromUtf8(c.reverse)));
        rate.setFocus(f.account);
        // Giving OK the focus is enough to run the check; nothing is pressed here. With one rate
        // at 0 the focus stays on OK, with both set it goes back to the reverse rate.
        rate.focusOk();
        const Shown told = c.warned ? Shown{{QStringLiteral(" OPOZORILO"), kBothRates}} : Shown{};
        EXPECT_EQ(shown(), told) << c.rate;
        EXPECT_EQ(rate.focus(), c.warned ? f.reverse : FormController::kOkFocus) << c.rate;
    }
    // The press that the focus's warning stood for is refused untold; the next one tells.
    messages_.clear();
    rate.ok();
    ASSERT_TRUE(rate.isOpen());
    // The messages were cleared before this press, so an empty list means that the press itself
    // said nothing although it was refused.
    EXPECT_EQ(shown(), Shown{});
    EXPECT_EQ(rate.focus(), f.reverse);
    rate.ok();
    EXPECT_EQ(shown(), (Shown{{QStringLiteral(" OPOZORILO"), kBothRates}}));
    messages_.answer(2);  // "Save Record": No
    rate.cancel();
    EXPECT_FALSE(anyFormOpen());
}

TEST_F(VatRatesTest, RateThatAProductNamesIsNotDeleted)
{
    add(u"ARTIKLI", {{u"EAN", QStringLiteral("3830001")}, {u"KRATEKNAZIV", QStringLiteral("Moka")},
                     {u"DAVEK", std::int64_t{2}}});
    // Opened to select, so the same list can also hand a rate back at the end.
    list_ = openList(browseSFDDVList(), Request::Select);
    // Rows count from 0. Row 1 is code 2, which the product uses, so it is refused before any
    // question. That leaves the rows in place, and row 2 is still code 5, which is deleted after
    // the question.
    const struct {
        int row;
        Shown messages;
        Response answer;
        Texts left;
    } deletes[] = {
        {1, {{" OPOZORILO", "Davčne stopnje 2 ni mogoče brisati:|ima jo izdelek 3830001 Moka."}}, Response::Cancelled,
         {"1", "2", "5"}},
        {2, {{"Confirm Delete", "Are you sure you want to delete the highlighted record?"}}, Response::Completed,
         {"1", "2"}},
    };
    for (const auto& d : deletes) {
        EXPECT_EQ(codelisttest::deleteRow(*list_, d.row, messages_), d.answer) << d.row;
        EXPECT_EQ(shown(), d.messages) << d.row;
        EXPECT_EQ(codes(), d.left) << d.row;
    }
    // The product's buffer in the caller's context is not touched by the check.
    EXPECT_EQ(file(u"ARTIKLI").rowId(), 0);
    // Code 5 was the last row, so after its deletion the highlight is on code 2 and that record
    // goes to the caller.
    ASSERT_TRUE(list_->select());
    EXPECT_EQ(file(u"SFDDV").record().integer(u"SIFRADDV"), 2);
    EXPECT_EQ(file(u"SFDDV").record().decimal(u"STOPNJADDV"), dec("9.5"));
}

// To select, the list opens on the code the caller left in the buffer, or on the next
// code after it; past the last code it opens at its start.
TEST_F(VatRatesTest, ThePickerOpensOnTheCallersCodeOrTheNextOne)
{
    QWidget caller;
    // A context of its own, tied to the caller's window, so the picker opens as a view inside that
    // window and can be looked for there.
    WindowContext context(env_, QStringLiteral("caller"));
    context.window = &caller;
    caller.show();
    // Code 2 exists and is taken as it is. Code 3 is in the gap, so the next one is 5. Nothing
    // follows 9, so the list opens at its start, on code 1.
    const struct {
        int code;
        int on;
    } cases[] = {{2, 2}, {3, 5}, {9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The buffer is emptied first, so that the code is all the picker gets from it in each
        // case.
        context.data().file(u"SFDDV")->record().clear();
        context.data().file(u"SFDDV")->record().setInteger(u"SIFRADDV", c.code);
        BrowseSFDDV(context, Request::Select, {});
        ListController* picker = nullptr;
        // A view closed in an earlier case may still be a child of the caller, so closed ones are
        // passed over.
        for (ListView* view : caller.findChildren<ListView*>())
            if (!view->controller().isClosed())
                picker = &view->controller();
        ASSERT_NE(picker, nullptr);
        ASSERT_GE(picker->highlighted(), 0);
        EXPECT_EQ(picker->rowRecord(picker->highlighted()).integer(u"SIFRADDV"), c.on);
        picker->trigger(ListAction::Close);
        QApplication::processEvents();
        // The mark applies to one opening only; left in the context, it could affect the next list
        // opened from there.
        EXPECT_FALSE(context.values.contains(kPickerOpensOnCallersRecord));
    }
}

TEST_F(VatRatesTest, MenuItemDavcneStopnjeStartsTheList)
{
    // Done before the frame is built, so that the menu item has a procedure to start.
    installEntryProcedures();
    // Declared before the frame, which is given a reference to it, and so destroyed after it.
    shell::Globals globals;
    shell::MainFrame frame(testsupport::frameSetup(env_, globals, folder_.path()));
    QMdiSubWindow* child = testsupport::startFromFrame(frame, QStringLiteral("Davčne stopnje"));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->windowTitle(), QStringLiteral(" ŠIFRANT DAVČNIH STOPENJ"));
    auto* list = child->findChild<ListView*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->controller().rowCount(), 3);
    // From the menu the list is for upkeep; no caller waits for a chosen rate.
    EXPECT_FALSE(list->controller().selectMode());
    child->close();
    QApplication::processEvents();
}

}  // namespace test_vatrates
