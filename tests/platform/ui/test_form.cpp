// The form controller, driven headless: opening by request, OK with the required
// fields, field checks and the writing messages, cancel with "Save Record", the
// recall copy and forms open in several contexts.

#include "formfixture.h"

#include <algorithm>

#include "platform/ui/form.h"
#include "support/ownserver.h"

namespace formtest {
namespace test_form {

using platform::ui::entryField;
using platform::ui::radioField;
using platform::ui::FormController;
using platform::ui::FormDeclaration;
using platform::ui::Request;
using platform::ui::Response;

// Drives form controllers through opening, editing, OK and cancel, and checks what the user is
// told, what the caller is answered and what the store holds afterwards. A test reads or primes a
// unit in a context's buffer, opens a form there with a request, edits fields and ends the form.
// Answers to messages are queued before the call that asks, in the order the questions come. The
// fixture's declaration is shared by the forms of a test, so a hook or setting changed there stays
// in force for those opened later.
const QString kChanged = QStringLiteral(
    "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or "
    "Ctrl+' to recall your changes.");

// Holds one declaration of a unit form with two required fields and a radio field, and the helpers
// that open it. Contexts 0 and 1 stand for two stations working on the same store, each with its
// own buffer, request and response.
class FormControllerTest : public FormTest {
protected:
    FormControllerTest()
    {
        // The recall copy lives as long as the program: each test has a form of its own.
        decl_.procedure = QStringLiteral("UpdateUNIT.") +
                          QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        decl_.file = QStringLiteral("UNIT");
        decl_.title = QStringLiteral(" AŽURIRANJE ENOT");
        // The order matters: after a refused save or a cancel taken back the tests expect the
        // focus on the first field, UNIT:NO, and a field that is passed by hands the focus to the
        // next one, UNIT:NAME.
        decl_.fields = {
            entryField("UNIT:NO", "Skladišče:", "@n3B").asRequired("Skladišče", "UNIT:No").withRecall(),
            entryField("UNIT:NAME", "Naziv:", "@s30").asRequired("Naziv", "UNIT:Name").withRecall(),
            radioField("UNIT:TYPE", " Tip ", {{"Maloprodajno", "M"}, {"Veleprodajno", "V"}}).withRecall(),
        };
        // Unit 1 is the record most tests change. The stock row below refers to it, which is why
        // deleting unit 1 is refused and why a new number for it has to be carried over to the
        // stock.
        add(u"UNIT", {{u"NO", std::int64_t{1}}, {u"NAME", QStringLiteral("Centrala")}, {u"TYPE", QStringLiteral("V")}});
        add(u"STOCK", {{u"UNIT", std::int64_t{1}}, {u"ITEM", QStringLiteral("A")}});
    }

    // Opens the form in a context as a list calls it; the response lands in `answers_`.
    std::shared_ptr<FormController> openWith(Request request, int ctx = 0)
    {
        // The request goes into the context before open(), which takes it from there and sets it
        // back to None. A refused request or a deletion without a window is answered inside
        // open(), so the returned form may already be closed.
        auto form = std::make_shared<FormController>(decl_, context(ctx));
        context(ctx).zahtevaOkna = request;
        form->open([this, ctx](Response r) { answers_.emplace_back(ctx, r); });
        return form;
    }

    // A primed new unit in the buffer (the list's part of an insert).
    void primeUnit(int ctx = 0)
    {
        // The file stays open in its context, so a second call in one test must not open it again.
        // A failed ASSERT leaves this helper but not the test that called it.
        FileAccess& f = file(u"UNIT", ctx);
        if (!f.isOpen()) {
            ASSERT_EQ(f.open(), Status::Ok);
        }
        ASSERT_EQ(f.prime(), Status::Ok);
    }

    // A field of the declaration, by its name.
    platform::ui::FormField& declared(QStringView use)
    {
        // The result refers into decl_.fields, so a change through it reaches the declaration
        // itself. It must not be kept across an assignment or an addition to the list.
        const auto it = std::find_if(decl_.fields.begin(), decl_.fields.end(),
                                     [use](const platform::ui::FormField& f) { return f.use == use; });
        EXPECT_NE(it, decl_.fields.end()) << use.toString().toStdString();
        return *it;
    }

    // Must outlive the forms opened on it: a change made here while a form is open can still show
    // in it, as the test of the shared recall copy expects.
    FormDeclaration decl_;
    // One entry for each response, as context number and answer, in the order the forms ended. An
    // open form has no entry yet.
    std::vector<std::pair<int, Response>> answers_;
};

TEST_F(FormControllerTest, OpeningTakesTheRequestAndShowsItsMode)
{
    const struct {
        Request request;
        const char* mode;
    } cases[] = {{Request::Insert, "Dodajanje zapisa"}, {Request::Change, "Spreminjanje zapisa"},
                 {Request::View, "Vpogled podatkov"}};
    for (const auto& c : cases) {
        if (c.request == Request::Insert)
            primeUnit();
        else
            readUnit(1);
        // A response left over from an earlier window is put in first, so that finding None after
        // opening proves the form cleared it.
        context().odzivOkna = Response::Completed;
        auto form = openWith(c.request);
        EXPECT_TRUE(form->isOpen());
        EXPECT_EQ(form->request(), c.request);
        EXPECT_EQ(context().zahtevaOkna, Request::None);
        EXPECT_EQ(context().odzivOkna, Response::None);
        EXPECT_EQ(form->modeText(), QString::fromUtf8(c.mode));
        EXPECT_EQ(form->windowTitle(), decl_.title);
        // Nothing was edited, so no answer is queued and cancel is expected to close the form
        // directly.
        form->cancel();
        EXPECT_FALSE(form->isOpen());
    }
    // With the mode placed in the title, the mode text replaces the declared title. Both settings
    // stay in the declaration, so the caption set further down builds on the changed text "Pregled
    // zapisa".
    decl_.modePlace = platform::ui::ModePlace::Title;
    decl_.modes.view = QStringLiteral("Pregled zapisa");
    readUnit(1);
    auto form = openWith(Request::View);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pregled zapisa"));
    form->cancel();
    // A caption that names the record shown takes the place of both.
    decl_.caption = [](const platform::ui::FormController& f) { return f.modeText() + QStringLiteral(" (1)"); };
    readUnit(1);
    form = openWith(Request::View);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pregled zapisa (1)"));
}

TEST_F(FormControllerTest, CancelledInsertLeavesNoRecordAndTheNumberIsTakenAgain)
{
    primeUnit();
    auto form = openWith(Request::Insert);
    // The fixture stored unit 1, so priming takes the next number, 2, before the user has typed
    // anything.
    EXPECT_EQ(form->text(form->fieldIndex(u"UNIT:NO")), QStringLiteral("2"));
    EXPECT_EQ(form->text(form->fieldIndex(u"UNIT:TYPE")), QStringLiteral("M"));  // the file's initial value
    ASSERT_TRUE(form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Skladišče 2")));
    messages_.answer(2);  // "Save Record": No
    form->cancel();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Save Record")});
    EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].second, Response::Cancelled);
    EXPECT_EQ(context().odzivOkna, Response::Cancelled);

    // Priming again must give 2. A reserved record left behind by the cancelled form would push
    // the number on to 3.
    primeUnit();
    EXPECT_EQ(file(u"UNIT").record().integer(u"NO"), 2);
}

// Each answer to the question is tried on a changed name: Yes saves and closes, No drops the
// change and closes, Cancel saves nothing and returns to the form. The stored name tells the first
// two apart, as the form closes in both.
TEST_F(FormControllerTest, SaveRecordOnCancel)
{
    const struct {
        int answer;  // Yes, No, Cancel
        bool open;
        const char* stored;
    } cases[] = {{1, false, "Novo ime"}, {2, false, "Centrala"}, {3, true, "Centrala"}};
    for (const auto& c : cases) {
        messages_.clear();
        readUnit(1);
        auto form = openWith(Request::Change);
        form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Novo ime"));
        // The focus is moved to the last field before cancelling, so that finding it on UNIT:NO
        // later shows that the form moved it back.
        form->setFocus(form->fieldIndex(u"UNIT:TYPE"));
        messages_.answer(c.answer);
        form->cancel();
        ASSERT_EQ(messages_.shown().size(), 1u) << c.answer;
        const platform::Message m = messages_.shown()[0];
        EXPECT_EQ(m.title, QStringLiteral("Save Record"));
        EXPECT_EQ(m.text, QStringLiteral("Do you want to save the changes to this record?"));
        EXPECT_EQ(m.buttons, (QStringList{"Yes", "No", "Cancel"}));
        EXPECT_EQ(m.defaultButton, 3);
        EXPECT_EQ(form->isOpen(), c.open);
        EXPECT_EQ(storedNames()[0], QString::fromUtf8(c.stored));
        if (c.open) {
            EXPECT_EQ(form->focus(), form->fieldIndex(u"UNIT:NO"));  // back on the first field
            // Writing the stored value back makes the record equal to what was read. The form
            // compares values here and does not remember that an edit once took place, so the
            // second cancel adds no message to the one already shown.
            form->setValue(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Centrala"));
            form->cancel();  // nothing changed any more: no question
            EXPECT_EQ(messages_.shown().size(), 1u);
            EXPECT_FALSE(form->isOpen());
        } else {
            EXPECT_EQ(answers_.back().second, c.answer == 1 ? Response::Completed : Response::Cancelled);
        }
        // Only Yes has changed the store. Without this step the later cases would start from "Novo
        // ime" and their edit would change nothing.
        if (c.answer == 1) {  // put the name back for the next case
            readUnit(1);
            file(u"UNIT").record().setText(u"NAME", QStringLiteral("Centrala"));
            ASSERT_EQ(file(u"UNIT").update(), Status::Ok);
        }
    }
}

TEST_F(FormControllerTest, EmptyRequiredFieldStopsOkWithItsMessageAndFocus)
{
    const struct {
        const char16_t* field;
        const char* text;
    } cases[] = {{u"UNIT:NO", "\"Skladišče\" podatek mora biti vnešen !"},
                 {u"UNIT:NAME", "\"Naziv\" podatek mora biti vnešen !"}};
    for (const auto& c : cases) {
        messages_.clear();
        readUnit(1);
        auto form = openWith(Request::Change);
        form->setText(form->fieldIndex(c.field), QString());  // a code of 0 counts as empty
        // UNIT:TYPE is neither of the fields under test, so in both cases the focus has to be
        // moved by the refusal to end up on the right one.
        form->setFocus(form->fieldIndex(u"UNIT:TYPE"));
        form->ok();
        EXPECT_TRUE(form->isOpen());
        EXPECT_EQ(form->focus(), form->fieldIndex(c.field));
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral(" INFORMACIJA"));
        EXPECT_EQ(messages_.shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
        // The recall copy belongs to the procedure name, and that name holds the name of the test,
        // so a copy found here could come from no other test.
        EXPECT_FALSE(form->hasRecallCopy());  // OK never reached the writing step
        // The emptied field still counts as a change, so cancel asks "Save Record" and needs the
        // answer No to close.
        messages_.answer(2);
        form->cancel();
    }
}

// A refusal puts the focus on the field it names and leaves it there: the field's
// selection step, which proposes a value and sends the focus on, does not run behind
// the refusal (a required field found empty, a field's check that vetoed); a check that
// puts the focus on the field its refusal names itself keeps it there.
TEST_F(FormControllerTest, ARefusalPutsTheFocusOnItsFieldWithoutSelectingIt)
{
    // Counts how often the selection step runs. It is declared before the forms that reach it by
    // reference, so it is still there when they go.
    int selected = 0;
    decl_.fieldSelected = proposingNameStep(selected, u"UNIT:TYPE");
    // Refuses two names in two ways. "Napačno" just returns false, and the form puts the focus on
    // the checked field; "Tip" first names UNIT:TYPE by focusRefused and then returns false, and
    // the form must not move the focus back to UNIT:NAME. Any other name passes.
    declared(u"UNIT:NAME").check = [](FormController& form) {
        const QString name = form.file().record().text(u"NAME").trimmed();
        if (name == u"Tip")
            form.focusRefused(form.fieldIndex(u"UNIT:TYPE"));
        return name != u"Napačno" && name != u"Tip";
    };
    const struct {
        const char* name;
        const char16_t* focus;
        const char* why;
    } cases[] = {{"", u"UNIT:NAME", "the required field is empty"},
                 {"Napačno", u"UNIT:NAME", "the field's check refuses it"},
                 {"Tip", u"UNIT:TYPE", "the check names another field"}};
    for (const auto& c : cases) {
        readUnit(1);
        auto form = openWith(Request::Change);
        const int name = form->fieldIndex(u"UNIT:NAME");
        form->setText(name, QString::fromUtf8(c.name));
        form->setFocus(form->fieldIndex(u"UNIT:NO"));
        // The focus moves of the preparation may have run the selection step, so the count starts
        // again right before OK.
        selected = 0;
        form->ok();
        EXPECT_TRUE(form->isOpen()) << c.why;
        EXPECT_EQ(form->focus(), form->fieldIndex(c.focus)) << c.why;
        EXPECT_EQ(selected, 0) << c.why;
        // A selection step that ran behind the refusal would have proposed a name of its own, so
        // the unchanged text confirms what the counter says.
        EXPECT_EQ(form->text(name), QString::fromUtf8(c.name)) << c.why;
        // In the first two cases the focus is already on this field, yet the step has not run for
        // it. Moving there again must therefore still select it and bring the count from 0 to 1.
        form->setFocus(name);  // the user's own move selects it
        EXPECT_EQ(selected, 1) << c.why;
        messages_.answer(2);
        form->cancel();
    }
}

// A field the focus passes by sends it on to the next field that can hold it, however
// it comes: moved there, or refused there as empty.
TEST_F(FormControllerTest, AFieldTheFocusPassesByCannotHoldIt)
{
    // Set before the form opens. UNIT:NO is the first field, so the next one able to hold the
    // focus is UNIT:NAME.
    declared(u"UNIT:NO").passedBy = true;
    readUnit(1);
    auto form = openWith(Request::Change);
    const int no = form->fieldIndex(u"UNIT:NO");
    // Starting from UNIT:TYPE makes the arrival on UNIT:NAME a real move; without it the focus
    // could have been there from the start.
    form->setFocus(form->fieldIndex(u"UNIT:TYPE"));
    form->setFocus(no);
    EXPECT_EQ(form->focus(), form->fieldIndex(u"UNIT:NAME"));
    form->setText(no, QString());
    form->setFocus(form->fieldIndex(u"UNIT:TYPE"));
    form->ok();
    EXPECT_TRUE(form->isOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    // The message names the empty field itself, although the focus has to settle on its neighbour.
    EXPECT_EQ(messages_.shown()[0].text, QStringLiteral("\"Skladišče\" podatek mora biti vnešen !"));
    EXPECT_EQ(form->focus(), form->fieldIndex(u"UNIT:NAME"));
    messages_.answer(2);
    form->cancel();
}

TEST_F(FormControllerTest, FieldCheckVetoesOk)
{
    // The final count of 2 stands for the two presses of OK. Typing into the field and moving the
    // focus away must not run the check, or the count would be higher.
    int checked = 0;
    declared(u"UNIT:NAME").check = [&](FormController& form) {
        ++checked;
        return !form.text(form.fieldIndex(u"UNIT:NAME")).startsWith(u'X');
    };
    readUnit(1);
    auto form = openWith(Request::Change);
    form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Xyz"));
    form->setFocus(form->fieldIndex(u"UNIT:NO"));
    form->ok();
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(form->focus(), form->fieldIndex(u"UNIT:NAME"));
    EXPECT_EQ(storedNames()[0], QStringLiteral("Centrala"));
    form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Zahod"));
    form->ok();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(storedNames()[0], QStringLiteral("Zahod"));
}

// One form goes through two failed saves and a good one. It has to keep the primed record through
// both errors, so that the last OK can still insert it.
TEST_F(FormControllerTest, InsertWritesTheReservedRecordOrStaysOpenOnAnError)
{
    primeUnit();
    auto form = openWith(Request::Insert);
    form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Centrala"));  // the name key is unique
    // Moving the focus off the first field lets the test see that the failed insert brings it back
    // there.
    form->setFocus(form->fieldIndex(u"UNIT:TYPE"));
    form->ok();
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(form->focus(), form->fieldIndex(u"UNIT:NO"));
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Duplicate Key Error"));
    EXPECT_EQ(messages_.shown()[0].text,
              QStringLiteral("Adding this record creates a duplicate entry for the key:  PO NAZIVU"));

    // The form itself accepts this value, and the refusal comes from the file when it is written.
    // The name is replaced in the same step, so that the duplicate key cannot be reported again in
    // its place.
    form->setValue(form->fieldIndex(u"UNIT:TYPE"), QStringLiteral("X"));  // refused by the file's rule
    form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Zahod"));
    form->ok();
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(titles().back(), QStringLiteral("Value Error"));

    form->setValue(form->fieldIndex(u"UNIT:TYPE"), QStringLiteral("V"));
    form->ok();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(answers_.back().second, Response::Completed);
    EXPECT_EQ(storedNames(), (std::vector<QString>{QStringLiteral("Centrala"), QStringLiteral("Zahod")}));
}

// An edit in view mode goes nowhere: OK closes without a question, answers Cancelled, as nothing
// was written, and makes no recall copy, which belongs to the writing step.
TEST_F(FormControllerTest, ViewModeSavesNothing)
{
    readUnit(1);
    auto form = openWith(Request::View);
    form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Drugo"));
    form->ok();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(answers_.back().second, Response::Cancelled);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_FALSE(form->hasRecallCopy());
    EXPECT_EQ(storedNames()[0], QStringLiteral("Centrala"));
}

// Without a window of its own the deletion is asked, carried out and answered while the form is
// being opened. The rows build on each other: unit 2 survives the No of the first row, unit 1 is
// held by its stock row, and the last row deletes unit 2, so the units left are 2, 2 and 1.
TEST_F(FormControllerTest, DeleteAsksAndDeletesThroughTheRelations)
{
    add(u"UNIT", {{u"NO", std::int64_t{2}}, {u"NAME", QStringLiteral("Prazna")}, {u"TYPE", QStringLiteral("M")}});
    const struct {
        int no;
        int answer;
        Response response;
        std::vector<const char*> titles;
        int left;
    } cases[] = {
        {2, 2, Response::Cancelled, {"Confirm Delete"}, 2},
        {1, 1, Response::Cancelled, {"Confirm Delete", "Referential Integrity Delete Error"}, 2},  // stock refers to it
        {2, 1, Response::Completed, {"Confirm Delete"}, 1},
    };
    for (const auto& c : cases) {
        messages_.clear();
        readUnit(c.no);
        // The answer has to be waiting before the form is opened, as the question comes up inside
        // that call.
        messages_.answer(c.answer);
        auto form = openWith(Request::Delete);
        EXPECT_FALSE(form->isOpen());  // no window
        EXPECT_EQ(answers_.back().second, c.response);
        std::vector<QString> expected;
        for (const char* t : c.titles)
            expected.push_back(QString::fromUtf8(t));
        EXPECT_EQ(titles(), expected);
        const platform::Message ask = messages_.shown()[0];
        EXPECT_EQ(ask.text, QStringLiteral("Are you sure you want to delete the highlighted record?"));
        EXPECT_EQ(ask.buttons, (QStringList{"Yes", "No"}));
        // The first button, Yes, is the default here, whereas the questions about saving and about
        // failed writes in the other tests default to the third, Cancel.
        EXPECT_EQ(ask.defaultButton, 1);
        EXPECT_EQ(int(storedNames().size()), c.left);
    }
}

// When the form is shown for a deletion, pressing OK in it is the confirmation, so no "Confirm
// Delete" follows.
TEST_F(FormControllerTest, FormOpenedForDeletionDeletesOnOk)
{
    decl_.opensForDelete = true;
    add(u"UNIT", {{u"NO", std::int64_t{2}}, {u"NAME", QStringLiteral("Prazna")}, {u"TYPE", QStringLiteral("M")}});
    readUnit(2);
    auto form = openWith(Request::Delete);
    ASSERT_TRUE(form->isOpen());
    EXPECT_EQ(form->modeText(), QStringLiteral("Brisanje zapisa"));
    form->ok();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(answers_.back().second, Response::Completed);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
}

// Each failed attempt brings two messages, the notice and then the question, so the answers are
// queued in pairs. Answering Yes once and then No gives four messages; No or Cancel at once gives
// two.
TEST_F(FormControllerTest, FailedDeleteOnOkAsksToTryAgain)
{
    decl_.opensForDelete = true;
    // Counts the hook that follows a write. It must stay at 0 through the failed deletions and
    // reach 1 with the one that succeeds.
    int afterWrite = 0;
    decl_.afterWrite = [&afterWrite](FormController&) { ++afterWrite; };
    add(u"UNIT", {{u"NO", std::int64_t{2}}, {u"NAME", QStringLiteral("Prazna")}, {u"TYPE", QStringLiteral("M")}});
    const QString notice = QStringLiteral("Record was not deleted");  // the layer's, before each question
    const QString question = QStringLiteral("Record Delete Error");
    const struct {
        std::vector<int> answers;  // the notice, then the question: 1 Yes, 2 No, 3 Cancel
        std::vector<QString> titles;
        bool open;
    } cases[] = {
        {{1, 2}, {notice, question}, false},                          // No: closes
        {{1, 1, 1, 2}, {notice, question, notice, question}, false},  // Yes tries again, and fails again
        {{1, 3}, {notice, question}, true},                           // Cancel: back to the form
    };
    // The store refuses to delete units, as a full disk would.
    runSql("CREATE TRIGGER refuse BEFORE DELETE ON unit BEGIN SELECT RAISE(ABORT, 'disk error'); END");
    for (const auto& c : cases) {
        messages_.clear();
        answers_.clear();
        for (int answer : c.answers)
            messages_.answer(answer);
        readUnit(2);
        auto form = openWith(Request::Delete);
        form->ok();
        EXPECT_EQ(titles(), c.titles);
        // The notice is at 0, so the first question is at 1 in every case, also in the one that
        // repeats the pair.
        const platform::Message ask = messages_.shown().at(1);
        EXPECT_EQ(ask.text, QStringLiteral("An error was experienced deleting this record. Do you want to try to "
                                           "delete it again?"));
        EXPECT_EQ(ask.buttons, (QStringList{"Yes", "No", "Cancel"}));
        EXPECT_EQ(ask.defaultButton, 3);
        EXPECT_EQ(form->isOpen(), c.open);
        // The caller is answered when the form closes and not before, so the list is empty exactly
        // while the form is open.
        EXPECT_EQ(answers_.empty(), c.open);
        if (!c.open) {
            EXPECT_EQ(answers_.back().second, Response::Cancelled);
        }
        EXPECT_EQ(storedNames(), (std::vector<QString>{QStringLiteral("Centrala"), QStringLiteral("Prazna")}));
        // The deletion has not changed the buffer's fields, and the form is closed here before the
        // next case reads the unit again.
        if (c.open)
            form->cancel();
    }
    EXPECT_EQ(afterWrite, 0);

    // Back in the form after Cancel, the next OK deletes once the store lets it.
    messages_.clear();
    // These two answers serve the first OK: one for the notice, then Cancel for the question. The
    // second OK must need none, which the list of titles below confirms by holding a single pair.
    messages_.answer(1);
    messages_.answer(3);
    readUnit(2);
    auto form = openWith(Request::Delete);
    form->ok();
    ASSERT_TRUE(form->isOpen());
    runSql("DROP TRIGGER refuse");
    form->ok();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(answers_.back().second, Response::Completed);
    EXPECT_EQ(afterWrite, 1);
    EXPECT_EQ(titles(), (std::vector<QString>{notice, question}));
    EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
}

// Saving a new unit number must also rewrite the stock row that refers to the old one, here from 1
// to 7, in the same way as the relations are kept when deleting.
TEST_F(FormControllerTest, ChangeOfLinkingFieldIsCarriedToRelatedRecords)
{
    readUnit(1);
    auto form = openWith(Request::Change);
    form->setText(form->fieldIndex(u"UNIT:NO"), QStringLiteral("7"));
    form->ok();
    EXPECT_FALSE(form->isOpen());
    // A context of its own reads the row from the store, so no buffer of the form's context can
    // stand in for it.
    DataContext reader(env_);
    FileAccess& stock = *reader.file(u"STOCK");
    ASSERT_EQ(stock.open(), Status::Ok);
    EXPECT_EQ(stock.setToStart(u"STOCK:UNITKEY"), Status::Ok);
    ASSERT_EQ(stock.next(), Status::Ok);
    EXPECT_EQ(stock.record().integer(u"UNIT"), 7);
}

// Both stations read the unit before either one writes. The second to save is refused, sees the
// first one's values and can bring back its own, field by field, from the recall copy.
TEST_F(FormControllerTest, TwoStationsChangeOneRecordAndRecallBringsBackTheUsersValues)
{
    readUnit(1, 0);
    // Reading in both contexts before the first save is what makes the conflict. A later read in
    // context 0 would already hold the new name and the save would go through.
    readUnit(1, 1);
    auto mine = openWith(Request::Change, 0);
    auto theirs = openWith(Request::Change, 1);

    theirs->setText(theirs->fieldIndex(u"UNIT:NAME"), QStringLiteral("Njihovo"));
    theirs->ok();
    ASSERT_FALSE(theirs->isOpen());

    mine->setText(mine->fieldIndex(u"UNIT:NAME"), QStringLiteral("Moje"));
    mine->setValue(mine->fieldIndex(u"UNIT:TYPE"), QStringLiteral("M"));
    // Although this save is refused, it reaches the writing step and so makes the recall copy. It
    // replaces the copy left by the other form's OK, as both share one procedure name, and that is
    // why recall gives "Moje" and not "Njihovo".
    mine->ok();
    EXPECT_TRUE(mine->isOpen());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Record Was Not Updated"));
    EXPECT_EQ(messages_.shown()[0].text, kChanged);
    EXPECT_EQ(mine->text(mine->fieldIndex(u"UNIT:NAME")), QStringLiteral("Njihovo"));  // the other station's values
    EXPECT_EQ(mine->text(mine->fieldIndex(u"UNIT:TYPE")), QStringLiteral("V"));
    // The form now starts from the other station's record, so the values on the screen count as
    // unchanged until the user edits or recalls.
    EXPECT_FALSE(mine->changed());

    EXPECT_TRUE(mine->recall(mine->fieldIndex(u"UNIT:NAME")));
    EXPECT_EQ(mine->text(mine->fieldIndex(u"UNIT:NAME")), QStringLiteral("Moje"));
    EXPECT_EQ(mine->text(mine->fieldIndex(u"UNIT:TYPE")), QStringLiteral("V"));  // only the recalled field
    EXPECT_TRUE(mine->recall(mine->fieldIndex(u"UNIT:TYPE")));
    EXPECT_EQ(mine->text(mine->fieldIndex(u"UNIT:TYPE")), QStringLiteral("M"));
    // This save is compared with the record just taken over and no longer with the one first read,
    // so it goes through without another refusal.
    mine->ok();
    EXPECT_FALSE(mine->isOpen());
    EXPECT_EQ(storedNames()[0], QStringLiteral("Moje"));
}

// The longer message tells the user to recall the changes, which helps only where some field is
// registered for it. One field with recall is enough to bring the longer text.
TEST_F(FormControllerTest, RecordChangedByAnotherStationNamesTheRecallOnlyInAFormWithRecall)
{
    const QString shortText = QStringLiteral("This record was changed by another station.");
    struct Case {
        const char* name;
        bool withRecall;
        QString text;
    } cases[] = {
        {"without recall", false, shortText},
        {"with recall", true, kChanged},
    };
    for (const Case& c : cases) {
        decl_.fields = {entryField("UNIT:NO", "Skladišče:", "@n3B"), entryField("UNIT:NAME", "Naziv:", "@s30")};
        decl_.fields[1].recall = c.withRecall;
        messages_.clear();
        readUnit(1, 0);
        readUnit(1, 1);
        auto mine = openWith(Request::Change, 0);
        auto theirs = openWith(Request::Change, 1);
        // The name of the case makes the text differ each time. The store keeps the value from the
        // first round, so a fixed text would leave the second round without a change and without a
        // conflict.
        theirs->setText(theirs->fieldIndex(u"UNIT:NAME"), QStringLiteral("Njihovo ") + QLatin1String(c.name));
        theirs->ok();
        ASSERT_FALSE(theirs->isOpen()) << c.name;

        mine->setText(mine->fieldIndex(u"UNIT:NAME"), QStringLiteral("Moje"));
        mine->ok();
        EXPECT_TRUE(mine->isOpen()) << c.name;
        ASSERT_EQ(messages_.shown().size(), 1u) << c.name;
        EXPECT_EQ(messages_.shown()[0].title, QStringLiteral("Record Was Not Updated")) << c.name;
        EXPECT_EQ(messages_.shown()[0].text, c.text) << c.name;
        // Either way the form shows the other station's record.
        EXPECT_EQ(mine->text(mine->fieldIndex(u"UNIT:NAME")), QStringLiteral("Njihovo ") + QLatin1String(c.name))
            << c.name;
        // The form has taken over the stored record and nothing was edited since, so it closes
        // with no answer queued.
        mine->cancel();
    }
}

// The copy is made by a change in context 0 and read by an insert in context 1: neither the
// context nor the request is part of its key. It also stays available after a save that succeeded.
TEST_F(FormControllerTest, RecallCopyIsOnePerProcedureForAllContexts)
{
    readUnit(1, 0);
    auto first = openWith(Request::Change, 0);
    first->setText(first->fieldIndex(u"UNIT:NAME"), QStringLiteral("Prvo"));
    first->ok();

    primeUnit(1);
    auto second = openWith(Request::Insert, 1);
    EXPECT_TRUE(second->hasRecallCopy());
    EXPECT_TRUE(second->recall(second->fieldIndex(u"UNIT:NAME")));
    EXPECT_EQ(second->text(second->fieldIndex(u"UNIT:NAME")), QStringLiteral("Prvo"));

    // The second form is already open, so this expects it to look at the declaration at the time
    // of the recall and not at a copy taken on opening.
    declared(u"UNIT:NAME").recall = false;
    EXPECT_FALSE(second->recall(second->fieldIndex(u"UNIT:NAME")));  // not registered for recall
}

TEST_F(FormControllerTest, UpdateErrorAsksToTryAgain)
{
    const struct {
        int answer;  // Yes tries again (and fails again), No closes, Cancel stays
        bool open;
    } cases[] = {{2, false}, {3, true}};
    for (const auto& c : cases) {
        messages_.clear();
        // Context 1 removes the unit in each round, so it has to be added again for the next one.
        add(u"UNIT", {{u"NO", std::int64_t{5}}, {u"NAME", QStringLiteral("Izginja")}, {u"TYPE", QStringLiteral("M")}});
        readUnit(5, 0);
        auto form = openWith(Request::Change, 0);
        readUnit(5, 1);
        ASSERT_EQ(file(u"UNIT", 1).remove(), Status::Ok);  // gone before the form writes

        form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Spremenjeno"));
        messages_.answer(1);  // after the layer's notice: Yes, try again
        messages_.answer(1);
        messages_.answer(1);
        // The queue reads notice, Yes, notice, last answer. The Yes leads to a second attempt,
        // which fails like the first because the unit is still gone, and the last answer decides
        // whether the form closes.
        messages_.answer(c.answer);
        form->ok();
        // With four messages the notices are at 0 and 2 and the questions at 1 and 3.
        const std::vector<platform::Message> shown = messages_.shown();
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[1].title, QStringLiteral("Record Update Error"));
        EXPECT_EQ(shown[1].text,
                  QStringLiteral("An error was experienced changing this record. Do you want to try to save again?"));
        EXPECT_EQ(shown[1].buttons, (QStringList{"Yes", "No", "Cancel"}));
        EXPECT_EQ(shown[1].defaultButton, 3);
        EXPECT_EQ(shown[3].title, QStringLiteral("Record Update Error"));
        EXPECT_EQ(form->isOpen(), c.open);
        if (c.open) {
            // The name typed by the user is still unsaved, so cancel asks about it, and No closes
            // the form.
            messages_.answer(2);
            form->cancel();
        }
        EXPECT_EQ(answers_.back().second, Response::Cancelled);
    }
}

// The server goes away while a change is saved: after the lost connection (error 91)
// the question whether to save again is asked in the same words, not in the English of
// another write error; the form stays open, and saves once the server runs again.
class FormServerAwayTest : protected testsupport::OwnServer, public FormControllerTest {
protected:
    // Bases are built in the order they are listed, so the server base is ready before the
    // constructor of FormControllerTest adds its unit and stock row. They are torn down the other
    // way round, the server last.
    FormServerAwayTest() : OwnServer(Use::AsTheTestStore) {}
};

TEST_F(FormServerAwayTest, AfterALostConnectionTheQuestionToSaveAgainIsInTheProgramsWords)
{
    ZV_SERVER_STORE_ONLY();
    readUnit(1);
    auto form = openWith(Request::Change);
    form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Spremenjeno"));
    // The server stops after the record was read and edited, so the first thing to meet the lost
    // connection is the save itself.
    halt();
    messages_.answer(1);  // the notice
    messages_.answer(3);  // back to the form
    form->ok();
    const std::vector<platform::Message> shown = messages_.shown();
    ASSERT_EQ(shown.size(), 2u) << shown.back().title.toStdString();
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral(" Povezava s strežnikom podatkovne baze je prekinjena !")))
        << shown[0].text.toStdString();
    EXPECT_EQ(shown[1].title, QStringLiteral(" OPOZORILO"));
    // The start, the middle and the end of the text are checked apart, which leaves the wording
    // between them free to change.
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("povezava s strežnikom podatkovne baze je prekinjena (napaka 91)")))
        << shown[1].text.toStdString();
    EXPECT_TRUE(shown[1].text.endsWith(QStringLiteral("Poskusim znova?"))) << shown[1].text.toStdString();
    EXPECT_EQ(shown[1].buttons, (QStringList{QStringLiteral("Da"), QStringLiteral("Ne"), QStringLiteral("Prekliči")}));
    EXPECT_EQ(shown[1].defaultButton, 3);
    EXPECT_TRUE(form->isOpen());

    resume();
    messages_.clear();
    // The same form is saved again without reopening it or typing again, so the edit has to
    // survive both the failure and the way back to the form.
    form->ok();
    EXPECT_EQ(titles(), std::vector<QString>{});
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Spremenjeno")});
}

TEST_F(FormControllerTest, FormsInTwoContextsCloseInAnyOrder)
{
    add(u"UNIT", {{u"NO", std::int64_t{2}}, {u"NAME", QStringLiteral("Druga")}, {u"TYPE", QStringLiteral("M")}});
    readUnit(1, 0);
    readUnit(2, 1);
    std::vector<int> completed;
    // No owner is kept here, unlike in openWith. The test reaches the forms as the topmost of
    // their contexts and uses neither pointer after the form's ok().
    platform::ui::openForm(decl_, context(0), Request::Change, [&](Response r) {
        EXPECT_EQ(r, Response::Completed);
        completed.push_back(0);
    });
    platform::ui::openForm(decl_, context(1), Request::Change, [&](Response r) {
        EXPECT_EQ(r, Response::Completed);
        completed.push_back(1);
    });
    FormController* first = FormController::topmost(context(0));
    FormController* second = FormController::topmost(context(1));
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    first->setText(first->fieldIndex(u"UNIT:NAME"), QStringLiteral("Prva spremenjena"));
    second->setText(second->fieldIndex(u"UNIT:NAME"), QStringLiteral("Druga spremenjena"));

    second->ok();  // the form opened last closes first
    // Each context keeps its own stack of open forms, so closing the one in context 1 must leave
    // the one in context 0 on top of its own.
    EXPECT_EQ(FormController::topmost(context(1)), nullptr);
    EXPECT_EQ(FormController::topmost(context(0)), first);
    first->ok();
    EXPECT_EQ(FormController::topmost(context(0)), nullptr);
    // The answers come in the order of closing, 1 and then 0, while the names below stand in the
    // order of the units.
    EXPECT_EQ(completed, (std::vector<int>{1, 0}));
    EXPECT_EQ(storedNames(), (std::vector<QString>{QStringLiteral("Prva spremenjena"), QStringLiteral("Druga spremenjena")}));
}

// The refusal comes on opening: one message, one Cancelled answer and no window. A view must still
// open under the same setting.
TEST_F(FormControllerTest, ViewOnlyFormRefusesTheOtherRequests)
{
    decl_.viewOnly = true;
    const struct {
        Request request;
        const char* text;
    } cases[] = {{Request::Insert, "This form cannot be used to insert a record"},
                 {Request::Change, "This form cannot be used to update a record"},
                 {Request::Delete, "This form cannot be used to delete a record"}};
    for (const auto& c : cases) {
        messages_.clear();
        answers_.clear();
        if (c.request == Request::Insert)
            primeUnit();
        else
            readUnit(1);
        auto form = openWith(c.request);
        EXPECT_FALSE(form->isOpen());
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown().front().title, QStringLiteral("Invalid Request"));
        EXPECT_EQ(messages_.shown().front().text, QString::fromUtf8(c.text));
        ASSERT_EQ(answers_.size(), 1u);
        EXPECT_EQ(answers_[0].second, Response::Cancelled);
        EXPECT_EQ(context().odzivOkna, Response::Cancelled);
    }
    // The insert was primed before it was refused, so this also shows that no reserved record
    // stays behind in the store.
    EXPECT_EQ(storedNames(), std::vector<QString>{QStringLiteral("Centrala")});
    readUnit(1);
    auto form = openWith(Request::View);
    EXPECT_TRUE(form->isOpen());
}

// Two settings that decide what OK does before writing. With unchangedCancels an OK on an
// untouched record is answered Cancelled and not Completed, and a disabled field is left out of
// the required check.
TEST_F(FormControllerTest, DisabledFieldIsNotRequiredAndUnchangedChangeMayCancel)
{
    decl_.unchangedCancels = true;
    readUnit(1);
    auto form = openWith(Request::Change);
    form->ok();
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0].second, Response::Cancelled);

    readUnit(1);
    form = openWith(Request::Change);
    const int name = form->fieldIndex(u"UNIT:NAME");
    form->setValue(name, QString());
    form->setDisabled(name, true);
    EXPECT_TRUE(form->isDisabled(name));
    form->ok();  // the empty name is not checked while disabled
    const auto shownTitles = titles();
    // The check is for the absence of one message. Whether the save then succeeds with an empty
    // name is left open, so the form may be open or closed afterwards and both are handled below.
    EXPECT_EQ(std::count(shownTitles.begin(), shownTitles.end(), decl_.requiredTitle), 0);
    if (form->isOpen()) {
        messages_.answer(2);  // "Save Record": No
        form->cancel();
    }
}

// Taking a mark also clears it, so a change is acted on once: the first take gives true and the
// next false. The OK button has a focus value of its own beside the field indexes, with its own
// selection hook.
TEST_F(FormControllerTest, MarkedFieldIsTakenOnceAndOkCanTakeTheFocus)
{
    int okSelections = 0;
    decl_.okSelected = [&okSelections](FormController&) { ++okSelections; };
    readUnit(1);
    auto form = openWith(Request::Change);
    const int name = form->fieldIndex(u"UNIT:NAME");
    EXPECT_FALSE(form->takeMarkedChange(name));
    form->markChanged(name);
    EXPECT_TRUE(form->takeMarkedChange(name));
    EXPECT_FALSE(form->takeMarkedChange(name));
    form->focusOk();
    EXPECT_EQ(form->focus(), FormController::kOkFocus);
    EXPECT_EQ(okSelections, 1);
    form->cancel();
}

// What the forms' hooks reach by name: a field by its UTF-8 name, a proposal put into a
// field (taken as changed), a variable of the form, and whether the request edits.
TEST_F(FormControllerTest, HooksReachFieldsAndVariablesByNameAndProposeValues)
{
    for (const Request request : {Request::Insert, Request::Change, Request::View}) {
        if (request == Request::Insert)
            primeUnit();
        else
            readUnit(1);
        auto form = openWith(request);
        EXPECT_EQ(form->isEditing(), request != Request::View);
        form->cancel();
    }
    // The earlier forms are closed by now, so the list can grow. The added field takes part in the
    // form opened next.
    decl_.fields.push_back(platform::ui::shownField("LOC:OPOMBA", "Opomba:", "@s20"));
    EXPECT_TRUE(decl_.fields.back().readOnly);
    EXPECT_FALSE(decl_.fields.back().tabStop);
    readUnit(1);
    auto form = openWith(Request::Change);
    const int name = form->fieldIndex("UNIT:NAME");
    EXPECT_EQ(name, form->fieldIndex(u"UNIT:NAME"));
    // A name that is not declared gives -1, so a hook can test the index before using it.
    EXPECT_EQ(form->fieldIndex("UNIT:NIČ"), -1);
    // A proposal does two things: it writes the value into the record's buffer at once and marks
    // the field as changed, which the two checks below look at separately.
    form->propose(name, QStringLiteral("Skladišče"));
    EXPECT_EQ(form->file().record().text(u"NAME").trimmed(), QStringLiteral("Skladišče"));
    EXPECT_TRUE(form->takeMarkedChange(name));

    const platform::Decimal amount = platform::Decimal::numericValue("12.50");
    const struct {
        platform::data::Value set;
        platform::data::Value read;  // a decimal is kept as its plain text
    } cases[] = {
        {std::int64_t{42}, std::int64_t{42}},
        {amount, QString::fromStdString(amount.toString())},
        {QStringLiteral("da"), QStringLiteral("da")},
    };
    const QString note = QStringLiteral("LOC:OPOMBA");
    // A variable that was not set yet reads as an empty value, not as an error.
    EXPECT_EQ(form->variable(note), platform::data::Value{});
    // The cases reuse one variable, so each also shows that setting it replaces the value and its
    // kind. The decimal comes back as text, which is why set and read are given apart.
    for (const auto& c : cases) {
        form->setVariable(note, c.set);
        EXPECT_EQ(form->variable(note), c.read);
        EXPECT_EQ(form->value(form->fieldIndex(note)), c.read) << "the field shows the variable";
    }
    messages_.answer(2);  // the proposal is not saved
    form->cancel();
}

// A declaration's write step: the record with a record of another file in the record's
// write transaction; a refusal rolls both back and keeps the form open, and what the
// step has to say is shown once the transaction has ended.
TEST_F(FormControllerTest, WriteStepWritesInTheRecordsTransactionOrRefusesAndRollsBack)
{
    // Captured by reference, so the same step can refuse the first OK and let the second one
    // through.
    bool refuse = true;
    std::vector<platform::ui::FormWrite> steps;
    std::vector<bool> shownInTransaction;
    decl_.opensForDelete = true;
    decl_.writeStep = [&](FormController& f, platform::ui::FormWrite what) {
        steps.push_back(what);
        FileAccess& stock = *f.file(u"STOCK");
        stock.record().clear();
        stock.record().setInteger(u"UNIT", 9);
        // The number of steps so far makes the item differ in each call: "B1" in the refused
        // insert, "B2" in the good one and "B3" in the refused delete. Unit 9 is not the unit
        // being written, so these rows do not hold unit 2 back from deletion.
        stock.record().setText(u"ITEM", QStringLiteral("B%1").arg(steps.size()));
        // The step has to do the record's own write as well, chosen by the kind of write. This
        // test reaches the insert and the delete; a change would take the last branch.
        Status s = what == platform::ui::FormWrite::Insert   ? f.file().insert()
                   : what == platform::ui::FormWrite::Delete ? f.relations().remove(platform::data::Confirm::No)
                                                             : f.relations().update();
        if (s == Status::Ok)
            s = stock.add();
        // The refusal comes after both writes have succeeded, so the rollback has two records to
        // undo. An error from either write is returned as it is.
        if (s == Status::Ok && refuse) {
            // What is queued here runs after the step has returned and the transaction has ended,
            // so a message to the user would not keep the transaction open. The form is captured
            // by reference and has to live until then.
            f.afterTransaction([&f, &shownInTransaction] {
                shownInTransaction.push_back(f.context().data().inTransaction());
            });
            s = Status::Refused;
        }
        return s;
    };
    // Names the further file that the step writes in the same transaction as the unit.
    decl_.otherFiles = {QStringLiteral("STOCK")};
    // Counts in a fresh context, so rows held only in the form's context do not matter. A failed
    // count gives -1, which matches none of the expected numbers.
    const auto stockRows = [this] {
        DataContext reader(env_);
        FileAccess& stock = *reader.file(u"STOCK");
        EXPECT_EQ(stock.open(), Status::Ok);
        return stock.records().value_or(-1);
    };

    primeUnit();
    auto form = openWith(Request::Insert);
    form->setText(form->fieldIndex(u"UNIT:NAME"), QStringLiteral("Zahod"));
    form->ok();
    EXPECT_TRUE(form->isOpen());
    // A single false shows two things: the queued call ran exactly once, and it ran outside the
    // transaction.
    EXPECT_EQ(shownInTransaction, std::vector<bool>{false});
    EXPECT_EQ(form->file().record().text(u"NAME"), QStringLiteral("Zahod"));  // as the user left it
    // This is the fixture's own stock row; "B1" was rolled back together with the unit.
    EXPECT_EQ(stockRows(), 1);
    EXPECT_TRUE(messages_.shown().empty());  // the step said why; the engine adds nothing
    refuse = false;
    form->ok();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(answers_.back().second, Response::Completed);
    EXPECT_EQ(storedNames(), (std::vector<QString>{QStringLiteral("Centrala"), QStringLiteral("Zahod")}));
    // The fixture's row and "B2", written in the same transaction as the new unit.
    EXPECT_EQ(stockRows(), 2);

    // A refused delete keeps the record and the form.
    refuse = true;
    // Unit 2 is the one just inserted, under the number that priming reserved for it.
    readUnit(2);
    form = openWith(Request::Delete);
    form->ok();
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(storedNames().size(), 2u);
    // Still the same two rows, as "B3" went with the rollback, and the unit is back as well.
    EXPECT_EQ(stockRows(), 2);
    form->cancel();
    EXPECT_EQ(answers_.back().second, Response::Cancelled);
    // The cancel at the end adds no entry, as it writes nothing. Each OK ran the step once, and a
    // refusal did not make the form try again by itself.
    EXPECT_EQ(steps, (std::vector<platform::ui::FormWrite>{platform::ui::FormWrite::Insert, platform::ui::FormWrite::Insert,
                                                           platform::ui::FormWrite::Delete}));
}

}  // namespace test_form
}  // namespace formtest
