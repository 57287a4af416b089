// The return header form as the return lists call it: the dates against the delivery
// note, today, the monthly closing and the warehouse's closed period; a closed return
// opened for viewing only; the refused delete; the date and the discount carried into
// the lines in one transaction (the discount with the stock value of each line, the
// last purchase price kept), and the delivery-note search through the product list.

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/form.h"
#include "platform/ui/listview.h"
#include "purchasing/receiptheaderform.h"
#include "purchasing/receiptlineform.h"
#include "purchasing/returnlist.h"
#include "receiptfixture.h"
#include "shell/discountchoice.h"
#include "stock/stopprompt.h"
#include "support/lineformtest.h"

namespace test_returnheaderform {

using namespace receipttest;
using namespace platform::ui;
using platform::data::Record;
using purchasing::ReturnList;
using purchasing::ReturnListKind;

// Opens the return header form through the return list, edits its record, presses OK or cancels,
// and compares messages, focus and stored rows. The constructor installs the header and line forms
// and enters three returns of kind 13 with the stock of product G. The helpers open a list in a
// context of its own, highlight a return in it and call the form, while header(), lines() and
// stockOfG() read the tables afresh. Changing the discount continues in a second dialog after the
// form has closed. Lists, contexts and forms are kept in members, and the destructor abandons open
// forms before these go.
class ReturnHeaderFormTest : public ReceiptTest {
protected:
    // Order matters here: the end-program action is replaced by one that does nothing before a
    // form can call it, and each procedure name is freed before the form is installed under it.
    ReturnHeaderFormTest()
    {
        previousEnd_ = stock::setEndProgramAction([] {});
        // With '+' on the kind and negative quantities on the lines, a return takes goods out of
        // stock, and deleting its lines brings them back.
        runSql("UPDATE sfvrprom SET prometnazalogo = '+' WHERE vrstaprometa = 13");
        uninstall(purchasing::returnheader::kProcedure);
        purchasing::installReturnHeaderForm();
        uninstall(purchasing::returnline::kProcedure);
        purchasing::installReturnLineForm();
        add(u"ARTIKLI", {{u"EAN", QStringLiteral("G")},
                         {u"NAZIV", QStringLiteral("Izdelek G")},
                         {u"VRSTAIZDELKA", QStringLiteral("B")}});
        // The last purchase price of 5 differs from the lines' price of 2 on purpose: a posting
        // that wrote the line price over it would be seen at once.
        add(u"ZALOGA", {{u"ENOTA", std::int64_t{1}},
                        {u"EAN", QStringLiteral("G")},
                        {u"ZALOGA", D("1")},
                        {u"VREDNOSTZALOGE", D("22")},
                        {u"ZADNJANABCENA", D("5")}});
        // Returns of warehouse 1: 1 (closed period, a line), 2 (three lines of G, -5, -2
        // and -2 at 2, posted: stock 10 worth 40 less 9 worth 18), 3 (empty).
        receipt({.kind = 13, .number = 1, .date = kBefore});
        goodsLine(1, 1, "-1", "0");
        receipt({.kind = 13, .number = 2, .date = kAfter, .partner = 200, .deliveryNote = "D-15"});
        goodsLine(2, 1, "-5", "0");
        goodsLine(2, 2, "-2", "0");
        goodsLine(2, 3, "-2", "0");
        receipt({.kind = 13, .number = 3, .date = kAfter});
    }
    // Forms may lie on top of one another, so the topmost is abandoned until none is left in the
    // context. This happens while lists_ still holds the contexts, and the previous end-program
    // action is put back last.
    ~ReturnHeaderFormTest() override
    {
        for (const auto& o : lists_)
            while (FormController* f = FormController::topmost(*o.first))
                f->abandon();
        stock::setEndProgramAction(previousEnd_);
    }

    // Writes the line straight into DOKPROME without posting it, so the caller must see that the
    // ZALOGA record fits. The date follows the return: number 1 lies in the closed period, the
    // others after it.
    void goodsLine(int number, int position, const char* quantity, const char* discount)
    {
        add(u"DOKPROME", {{u"VRSTAPRODAJE", QStringLiteral("V")},
                          {u"ENOTA", std::int64_t{1}},
                          {u"OZNAKADOKUMENTA", QStringLiteral("N")},
                          {u"VRSTAPROMETA", std::int64_t{13}},
                          {u"STEVILKADOKUMENTA", std::int64_t{number}},
                          {u"POSTAVKADOKUMENTA", std::int64_t{position}},
                          {u"EAN", QStringLiteral("G")},
                          {u"NAZIV", QStringLiteral("Izdelek G")},
                          {u"KOLICINA", D(quantity)},
                          {u"NABAVNACENA", D("2")},
                          {u"POPUSTIRABATI", D(discount)},
                          {u"PROMETNAZALOGO", QStringLiteral("+")},
                          {u"BLAGOALISTORITEV", QStringLiteral("B")},
                          {u"DATUMDOKUMENTA", std::int64_t{number == 1 ? kBefore : kAfter}}});
    }

    // Every call opens a new list in a new context. Both live on the heap, so the returned
    // reference stays valid when lists_ grows, and in each pair the list is destroyed before its
    // context.
    ReturnList& list()
    {
        auto context = std::make_unique<WindowContext>(env_, QStringLiteral("list"));
        context->values = listValues(13, 1);
        context->settings = platform::Settings(std::make_shared<platform::IniFile>(ini()));
        auto l = std::make_unique<ReturnList>(*context, ReturnListKind::Selection);
        EXPECT_TRUE(l->open());
        // A page of ten rows, shown from the end, keeps the few returns of these tests in view;
        // highlight() can find only rows that are shown.
        l->returns().setPageSize(10);
        l->returns().end();
        lists_.emplace_back(std::move(context), std::move(l));
        return *lists_.back().second;
    }
    // Finds the context by the address of the list, so it works just for lists made by list() and
    // throws for another.
    WindowContext& contextOf(ReturnList& l)
    {
        for (auto& [c, o] : lists_)
            if (o.get() == &l)
                return *c;
        throw std::logic_error("no such list");
    }
    // Turns a return number into its row among those shown. A failed ASSERT leaves this helper but
    // not the test that called it.
    static void highlight(ReturnList& l, int number)
    {
        const std::vector<int> shown = numbers(l.returns());
        const auto at = std::find(shown.begin(), shown.end(), number);
        ASSERT_NE(at, shown.end());
        l.returns().highlight(int(at - shown.begin()));
    }
    // Returns null when the list or the form refuses to open, which some tests expect. With number
    // 0 the highlight stays where it is, as for an insert.
    FormController* openForm(ReturnList& l, Request request, int number = 0)
    {
        if (number)
            highlight(l, number);
        l.callHeaderForm(request, [this](Response r) { answers_.push_back(r); });
        FormController* f = FormController::topmost(contextOf(l));
        if (f)
            held_.push_back(f->shared_from_this());  // a form closed by its OK stays readable
        return f;
    }
    // Reads the stored header by its full key, so a test sees what was saved and not what the
    // form's record holds.
    std::optional<Record> header(int number)
    {
        return storedRecord(u"DOKUMENT", u"DOK:ENOTASTEVILKAKLJUC", [&](Record& r) {
            r.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            r.setInteger(u"ENOTA", 1);
            r.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            r.setInteger(u"VRSTAPROMETA", 13);
            r.setInteger(u"STEVILKADOKUMENTA", number);
        });
    }
    // Five key fields are fixed and the line position is left open, which gives all lines of one
    // return.
    std::vector<Record> lines(int number)
    {
        return storedRange(u"DOKPROME", u"DOKPROME:ENOTASTEVILKAKLJUC", 5, [&](Record& l) {
            l.setText(u"VRSTAPRODAJE", QStringLiteral("V"));
            l.setInteger(u"ENOTA", 1);
            l.setText(u"OZNAKADOKUMENTA", QStringLiteral("N"));
            l.setInteger(u"VRSTAPROMETA", 13);
            l.setInteger(u"STEVILKADOKUMENTA", number);
        });
    }
    // Quantity, value and last purchase price, in this order; the vector is empty when G has no
    // record.
    std::vector<Decimal> stockOfG()
    {
        const auto z = storedRecord(u"ZALOGA", u"ZALOGA:ENOTAKLJUC", [](Record& r) {
            r.setInteger(u"ENOTA", 1);
            r.setText(u"EAN", QStringLiteral("G"));
        });
        if (!z)
            return {};
        return {z->decimal(u"ZALOGA"), z->decimal(u"VREDNOSTZALOGE"), z->decimal(u"ZADNJANABCENA")};
    }
    // The discount of return 2 changed to `percent` and saved; the choice answered.
    void changeDiscount(ReturnList& l, const char* percent, bool add)
    {
        // The form saves the new percentage and closes, and only then does the choice dialog
        // decide how the lines take it: added to their discount or in its place. A failed ASSERT
        // returns to the test, whose own checks then fail.
        FormController* f = openForm(l, Request::Change, 2);
        ASSERT_NE(f, nullptr);
        f->file().record().setDecimal(u"POPUSTODSTOTEK", D(percent));
        f->ok();
        ASSERT_FALSE(f->isOpen());
        shell::IzborNacinPopustDialog* choice = shell::IzborNacinPopustDialog::openFor(contextOf(l));
        ASSERT_NE(choice, nullptr);
        (add ? choice->addButton() : choice->replaceButton())->click();
        choice->okButton()->click();
    }

    // Declared before held_, so it is destroyed after it: the forms kept alive there go first,
    // while their contexts still exist.
    std::vector<std::pair<std::unique_ptr<WindowContext>, std::unique_ptr<ReturnList>>> lists_;
    std::vector<std::shared_ptr<FormController>> held_;  // ends before the lists
    std::vector<Response> answers_;
    std::function<void()> previousEnd_;
};

// Each row enters a document date and a delivery-note date, presses OK and expects either a saved
// form without messages or one message and a form left open.
TEST_F(ReturnHeaderFormTest, DatesOnInsertAndChange)
{
    const QString closed = QStringLiteral("Promet do datuma 31.03.2026 je zaključen ");
    const QString wrong = purchasing::receiptheader::kDatesWrong;
    const QString monthly = purchasing::receiptheader::kMonthly;
    // Lies before the closed period's end on 31.03.2026 as well, yet the monthly message is
    // expected alone, so one refusal ends the checks.
    const platform::DayNumber inFebruary = platform::dayFromCivil(2026, 2, 20);
    // The saved rows rely on the real calendar: a date after today is refused, so kAfter + 1 must
    // not lie in the future when the test runs.
    const struct {
        Request request;
        int number;                    // the return changed; 0: a new one
        platform::DayNumber date;      // entered as the document date
        platform::DayNumber delivery;  // the delivery-note date
        std::vector<QString> shown;
        bool saved;
    } cases[] = {
        {Request::Insert, 0, kAfter, kAfter - 1, {}, true},
        {Request::Insert, 0, kBefore, kBefore, {closed}, false},  // into the closed period
        {Request::Insert, 0, inFebruary, inFebruary, {monthly}, false},
        {Request::Insert, 0, kAfter, kAfter + 1, {wrong}, false},             // before its delivery note
        {Request::Insert, 0, platform::today() + 1, kAfter, {wrong}, false},  // after today
        {Request::Change, 3, kAfter + 1, kAfter, {}, true},
        {Request::Change, 3, kBefore, kBefore - 1, {closed}, false},  // moved into the closed period
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.request) << " " << c.number << " " << c.date);
        // Messages pile up over the cases; without clearing, the comparison with c.shown would
        // include those of earlier rows.
        messages_.clear();
        ReturnList& l = list();
        FormController* f = openForm(l, c.request, c.number);
        ASSERT_NE(f, nullptr);
        Record& h = f->file().record();
        h.setInteger(u"PARTNER", 100);
        // Accepting the partner field runs the same step as leaving it after entry; writing the
        // record alone would skip that.
        ASSERT_TRUE(f->accept(f->fieldIndex(u"DOK:PARTNER")));
        h.setDay(u"DATUMDOBAVNICE", c.delivery);
        h.setDay(u"DATUMDOKUMENTA", c.date);
        f->ok();
        EXPECT_EQ(messageTexts(), c.shown);
        // The date warnings with the information icon.
        for (const platform::Message& m : messages_.shown())
            if (m.text == wrong || m.text == monthly) {
                EXPECT_EQ(m.icon, platform::MessageIcon::Information) << m.text.toStdString();
            }
        EXPECT_EQ(f->isOpen(), !c.saved);
        // A refused form is still open and is closed without saving, so that it does not lie over
        // the next case.
        if (f->isOpen())
            f->abandon();
    }
}

// The standard text's "..." left without a choice: the focus stays on the button, the
// text shown as it was.
TEST_F(ReturnHeaderFormTest, ACancelledStandardTextPickLeavesTheFocusOnItsButton)
{
    add(u"SFOPOMBE", {{u"VRSTAPROMETA", std::int64_t{13}},
                      {u"SIFRAOPOMBE", std::int64_t{4}},
                      {u"VRSTICA1", QStringLiteral("Vračilo po pogodbi")}});
    ReturnList& l = list();
    FormController* f = openForm(l, Request::Change, 3);
    ASSERT_NE(f, nullptr);
    // Serves twice: as the field whose button is pressed, and as the place where the focus must be
    // afterwards.
    const int code = f->fieldIndex(u"DOK:SIFRABESEDILA");
    f->pressButton(code);
    platform::ui::ListController* picker = nullptr;
    // The picker's window may appear only after some events have run, so up to 50 rounds are
    // tried, stopping at the first match.
    for (int i = 0; i < 50 && !picker; ++i) {
        QApplication::processEvents();
        for (QWidget* top : QApplication::topLevelWidgets())
            for (platform::ui::ListView* v : top->findChildren<platform::ui::ListView*>())
                if (!v->controller().isClosed() && v->controller().declaration().procedure == u"BrowseSFOPOMBE")
                    picker = &v->controller();
        // findChildren looks at descendants and not at the widget itself, so a list view that is
        // the active window has to be checked separately.
        if (auto* v = qobject_cast<platform::ui::ListView*>(QApplication::activeWindow()))
            if (!picker && v->controller().declaration().procedure == u"BrowseSFOPOMBE")
                picker = &v->controller();
    }
    ASSERT_TRUE(picker);
    picker->close();  // left without a choice
    // Closing the picker may leave events waiting; they are run before the focus is looked at.
    QApplication::processEvents();
    ASSERT_TRUE(f->isOpen());
    EXPECT_EQ(f->focus(), code);
    // The field index alone would not tell the entry from its button; both belong to the same
    // field.
    EXPECT_TRUE(f->fieldButtonFocused());
    f->abandon();
}

// A delivery-note date two days after the document passes when its own field is accepted. The
// complaint comes at OK, from the check of the document date, and the focus goes there.
TEST_F(ReturnHeaderFormTest, TheDeliveryNoteDateIsHeldByTheDocumentDatesCheckOnly)
{
    ReturnList& l = list();
    const std::int64_t before = recordCount(u"DOKUMENT");
    FormController* f = openForm(l, Request::Insert, 0);
    ASSERT_NE(f, nullptr);
    Record& h = f->file().record();
    h.setInteger(u"PARTNER", 100);
    ASSERT_TRUE(f->accept(f->fieldIndex(u"DOK:PARTNER")));
    h.setDay(u"DATUMDOKUMENTA", kAfter);
    h.setDay(u"DATUMDOBAVNICE", kAfter + 2);  // after the document's own date
    messages_.clear();
    EXPECT_TRUE(f->accept(f->fieldIndex(u"DOK:DATUMDOBAVNICE")));
    EXPECT_TRUE(messageTexts().empty());
    f->ok();
    EXPECT_EQ(messageTexts(), std::vector{QString(purchasing::receiptheader::kDatesWrong)});
    ASSERT_TRUE(f->isOpen());
    EXPECT_EQ(f->focus(), f->fieldIndex(u"DOK:DATUMDOKUMENTA"));
    f->abandon();
    // An insert writes its record when the form opens, so abandoning has to remove it again.
    EXPECT_EQ(recordCount(u"DOKUMENT"), before);
}

// Return 1 lies in the closed period: a change is refused before a form appears, while viewing
// works and ends with OK.
TEST_F(ReturnHeaderFormTest, AClosedReturnOpensForViewingOnlyAndNoHeaderIsDeleted)
{
    ReturnList& l = list();
    messages_.clear();
    EXPECT_EQ(openForm(l, Request::Change, 1), nullptr);
    EXPECT_EQ(messageTexts(), std::vector{purchasing::receiptheader::kClosed});
    FormController* view = openForm(l, Request::View, 1);
    ASSERT_NE(view, nullptr);
    view->ok();
    EXPECT_FALSE(view->isOpen());
    // One closed return and one open, empty return: deleting is refused for both with the same
    // message, so the refusal does not depend on the period or on lines.
    for (int number : {1, 3}) {
        messages_.clear();
        EXPECT_EQ(openForm(l, Request::Delete, number), nullptr);
        EXPECT_EQ(messageTexts(), std::vector{QStringLiteral("This form cannot be used to delete a record")});
        EXPECT_EQ(messages_.shown()[0].title, u"Invalid Request");
        EXPECT_TRUE(header(number));
    }
}

TEST_F(ReturnHeaderFormTest, ANewReturnTakesTheNextNumberAndACancelRemovesIt)
{
    const std::int64_t before = recordCount(u"DOKUMENT");
    ReturnList& l = list();
    FormController* f = openForm(l, Request::Insert);
    ASSERT_NE(f, nullptr);
    // The fixture holds returns 1 to 3, so the new one is 4. Its record is already stored while
    // the form is open, which reserves the number until the cancel removes it.
    EXPECT_EQ(f->file().record().integer(u"STEVILKADOKUMENTA"), 4);
    EXPECT_EQ(f->file().record().integer(u"VRSTAPROMETA"), 13);
    EXPECT_EQ(recordCount(u"DOKUMENT"), before + 1);
    f->cancel();
    EXPECT_EQ(recordCount(u"DOKUMENT"), before);
}

TEST_F(ReturnHeaderFormTest, TheDateReachesAllLinesOrNoneWhenOneRefuses)
{
    ReturnList& l = list();
    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN old.postavkadokumenta = 2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    FormController* f = openForm(l, Request::Change, 2);
    ASSERT_NE(f, nullptr);
    f->file().record().setDay(u"DATUMDOKUMENTA", kAfter + 4);
    f->ok();
    EXPECT_TRUE(f->isOpen());
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_EQ(messages_.shown().back().title, u" NE GRE VSE VEDNO GLADKO");
    // The message names the line that was refused, with its position and product; the bars stand
    // for line breaks in the message text.
    EXPECT_TRUE(messages_.shown().back().text.contains(QStringLiteral("|| Postavka: 2| Izdelek: G - Izdelek G")));
    EXPECT_EQ(header(2)->day(u"DATUMDOKUMENTA"), kAfter);
    for (const Record& r : lines(2))
        EXPECT_EQ(r.day(u"DATUMDOKUMENTA"), kAfter);
    runSql("DROP TRIGGER refuse");
    // The form has kept the entered date, so pressing OK again is enough once the trigger is gone.
    f->ok();
    EXPECT_FALSE(f->isOpen());
    for (const Record& r : lines(2))
        EXPECT_EQ(r.day(u"DATUMDOKUMENTA"), kAfter + 4);
}

// Follows the stock of G through a refused change, a replaced discount, a sum above 100 % and the
// deletion of all lines.
TEST_F(ReturnHeaderFormTest, TheDiscountStepPostsEachLinesValueAndALaterDeleteLeavesTheLinesValue)
{
    ReturnList& l = list();
    // A line refused: no line and no stock changes.
    runSql(
        "CREATE TRIGGER refuse BEFORE UPDATE ON dokprome WHEN old.postavkadokumenta = 2 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    changeDiscount(l, "10", false);
    for (const Record& r : lines(2))
        EXPECT_EQ(r.decimal(u"POPUSTIRABATI"), D("0"));
    EXPECT_EQ(stockOfG(), (std::vector<Decimal>{D("1"), D("22"), D("5")}));
    runSql("DROP TRIGGER refuse");
    // 10 % in place: each line's value rises by 10 % of 2 × its amount; the last price stays.
    changeDiscount(l, "20", false);
    for (const Record& r : lines(2))
        EXPECT_EQ(r.decimal(u"POPUSTIRABATI"), D("20"));
    // At 20 % a piece costs 1.6 instead of 2, so 0.4 less leaves the stock for each of the 5 + 2 +
    // 2 pieces: 22 + 3.6 = 25.6. The quantity does not move.
    EXPECT_EQ(stockOfG(), (std::vector<Decimal>{D("1"), D("25.6"), D("5")}));  // 22 + 9 × 0,4
    // Added to 20 %, 90 % would make 110 %: refused, naming the line.
    messages_.clear();
    changeDiscount(l, "90", true);
    // The lines keep 20 because the sum of 20 and 90 was refused as a whole; the value they stand
    // for in stock is needed again below.
    for (const Record& r : lines(2))
        EXPECT_EQ(r.decimal(u"POPUSTIRABATI"), D("20"));
    ASSERT_FALSE(messages_.shown().empty());
    EXPECT_TRUE(messages_.shown().back().text.contains(QStringLiteral("1")));
    // Deleting every line gives back exactly what the lines hold.
    highlight(l, 2);
    // Three rounds for three lines: home() goes to the first of those left, and OK in the form
    // opened for deletion removes it.
    for (int i = 0; i < 3; ++i) {
        l.lines().home();
        l.callLineForm(Request::Delete);
        FormController* f = FormController::topmost(contextOf(l));
        ASSERT_NE(f, nullptr);
        f->ok();
    }
    EXPECT_TRUE(lines(2).empty());
    // The 9 pieces come back at 1.6 each, the price after the discount: 25.6 + 14.4 = 40, and 1 +
    // 9 = 10. At the undiscounted price of 2 the value would end at 43.6.
    EXPECT_EQ(stockOfG(), (std::vector<Decimal>{D("10"), D("40"), D("5")}));  // 25,6 + 9 × 1,6
}

TEST_F(ReturnHeaderFormTest, TheSearchTakesTheCardsAnswerByValueAndNoAnswerChangesNothing)
{
    QVariantMap answer;
    QVariantMap given;
    const testsupport::Installed products(purchasing::returnheader::kProductList,
                                          [&](WindowContext& c, Request, Continuation done) {
                                              // Copied before the answer is inserted, so it holds
                                              // just what the form passed on.
                                              given = c.values;
                                              for (auto it = answer.begin(); it != answer.end(); ++it)
                                                  c.values.insert(it.key(), it.value());
                                              if (done)
                                                  done(Response::Cancelled);
                                          });
    ReturnList& l = list();
    FormController* f = openForm(l, Request::Change, 3);
    ASSERT_NE(f, nullptr);
    Record& h = f->file().record();
    h.setText(u"STEVILKADOBAVNICE", QStringLiteral("STARA"));
    // The search button is found by its caption, so the test does not depend on its place among
    // the form's buttons.
    const auto press = [f] {
        for (int b = 0; b < int(f->declaration().buttons.size()); ++b)
            if (f->declaration().buttons[std::size_t(b)].caption == u"Iskanje  [ F9]")
                f->press(b);
    };
    press();  // no answer
    // The form has to set this value to 1 before it calls the list; it is read from the copy taken
    // on entry.
    EXPECT_EQ(given.value(QStringLiteral("GLO:ZapriPoKartici")).toInt(), 1);
    // With an empty answer the number entered before stays, neither cleared nor overwritten.
    EXPECT_EQ(h.text(u"STEVILKADOBAVNICE").trimmed(), u"STARA");
    answer = {{QStringLiteral("GLO:DobavnicaZaVracilo"), QStringLiteral("D-99")},
              {QStringLiteral("GLO:DatumDobavniceZaVracilo"), qlonglong{kAfter - 3}}};
    press();
    EXPECT_EQ(h.text(u"STEVILKADOBAVNICE").trimmed(), u"D-99");
    EXPECT_EQ(h.day(u"DATUMDOBAVNICE"), kAfter - 3);
    EXPECT_EQ(f->focus(), f->fieldIndex(u"DOK:IZDAL"));
    // The answer is removed once it has been taken; left in the context, it could pass for the
    // answer of a later search that brought none.
    EXPECT_FALSE(f->context().values.contains(QStringLiteral("GLO:DobavnicaZaVracilo")));
    f->abandon();
}

}  // namespace test_returnheaderform
