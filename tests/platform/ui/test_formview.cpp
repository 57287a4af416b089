// The Qt view of a form, offscreen: Enter, Ctrl+' and the buttons reach the
// controller, forms in two windows close in any order, and a lookup's picker
// blocks its form while it is open.

#include "formfixture.h"

#include <algorithm>

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "platform/ui/calendarpopup.h"
#include "platform/ui/datefield.h"
#include "platform/ui/formview.h"
#include "platform/ui/list.h"

namespace formtest {
namespace test_formview {

using namespace platform::ui;
using platform::dayFromCivil;
using platform::DayNumber;
using platform::Picture;
namespace data = platform::data;

class FormViewTest : public FormTest {
protected:
    FormViewTest()
    {
        decl_.procedure = QStringLiteral("UpdateUNITView.") +
                          QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        decl_.file = QStringLiteral("UNIT");
        decl_.title = QStringLiteral(" ENOTE");
        decl_.fields = {entryField("UNIT:NO", "Skladišče:", "@n3B").asRequired("Skladišče"),
                        entryField("UNIT:NAME", "Naziv:", "@s30").asRequired("Naziv").withRecall(),
                        radioField("UNIT:TYPE", " Tip ", {{"Maloprodajno", "M"}, {"Veleprodajno", "V"}})};
        for (int no : {1, 2})
            add(u"UNIT", {{u"NO", std::int64_t{no}}, {u"NAME", QStringLiteral("Enota %1").arg(no)},
                          {u"TYPE", QStringLiteral("M")}});
    }

    // Opens the form to change unit `no` in the window of context `ctx`.
    FormView* openView(int no, int ctx, std::vector<std::pair<int, Response>>& answers)
    {
        windows_.push_back(std::make_unique<QWidget>());
        windows_.back()->show();
        context(ctx).window = windows_.back().get();
        readUnit(no, ctx);
        openForm(decl_, context(ctx), Request::Change, [&answers, ctx](Response r) { answers.emplace_back(ctx, r); });
        const auto views = windows_.back()->findChildren<FormView*>();
        return views.size() == 1 ? views.front() : nullptr;
    }

    // The widget of a field, found by the field's name.
    static QWidget* widget(FormView* view, const char16_t* use)
    {
        return view->fieldWidget(view->form().fieldIndex(QStringView(use)));
    }

    static void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &event);
    }

    FormDeclaration decl_;
    std::vector<std::unique_ptr<QWidget>> windows_;
};

TEST_F(FormViewTest, EnterMovesOnAndPressesButtonsRecallBringsBackTheSavedValue)
{
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->statusText(), QStringLiteral("Spreminjanje zapisa"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral(" ENOTE"));
    auto* name = qobject_cast<QLineEdit*>(widget(view, u"UNIT:NAME"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Enota 1"));

    name->setText(QStringLiteral("Skladišče A"));
    press(view->okButton(), Qt::Key_Return);  // Enter on a button presses it
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, Response::Completed);
    EXPECT_EQ(storedNames()[0], QStringLiteral("Skladišče A"));
    QApplication::processEvents();

    view = openView(2, 1, answers);
    ASSERT_TRUE(view);
    name = qobject_cast<QLineEdit*>(widget(view, u"UNIT:NAME"));
    press(name, Qt::Key_Apostrophe, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Skladišče A"));
    EXPECT_EQ(view->form().text(view->form().fieldIndex(u"UNIT:NAME")), QStringLiteral("Skladišče A"));
    press(widget(view, u"UNIT:NO"), Qt::Key_Return);  // an entry: the focus moves on, nothing closes
    EXPECT_TRUE(view->form().isOpen());
    messages_.answer(2);  // "Save Record": No
    press(view->cancelButton(), Qt::Key_Enter);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].second, Response::Cancelled);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Save Record")});
}

// A field is selected (its selection steps run) when the focus moves to it within the
// form; the window taking the focus back when a message box or a picker closed selects
// nothing, or a step that shows a box would show it again and again.
TEST_F(FormViewTest, OnlyAMoveWithinTheFormSelectsAField)
{
    int selected = 0;
    decl_.fieldSelected = [&selected](FormController& form, int index) {
        if (index == form.fieldIndex(u"UNIT:NAME"))
            ++selected;
    };
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::setActiveWindow(view);
    QApplication::processEvents();
    QWidget* name = widget(view, u"UNIT:NAME");
    const struct {
        Qt::FocusReason reason;
        int selects;
    } cases[] = {{Qt::TabFocusReason, 1},      {Qt::BacktabFocusReason, 1},      {Qt::MouseFocusReason, 1},
                 {Qt::ShortcutFocusReason, 1}, {Qt::ActiveWindowFocusReason, 0}, {Qt::PopupFocusReason, 0},
                 {Qt::OtherFocusReason, 0}};
    for (const auto& c : cases) {
        selected = 0;
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(name, &in);
        EXPECT_EQ(selected, c.selects) << "reason " << c.reason;
    }
    // The form's own move selects once, whether the focus-in comes at once or when the
    // window is next activated; the activations after it select nothing.
    widget(view, u"UNIT:NO")->setFocus(Qt::TabFocusReason);
    selected = 0;
    view->form().setFocus(view->form().fieldIndex(u"UNIT:NAME"));
    QApplication::processEvents();
    for (const Qt::FocusReason back : {Qt::ActiveWindowFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent in(QEvent::FocusIn, back);
        QApplication::sendEvent(name, &in);
    }
    EXPECT_EQ(selected, 1);
    view->cancelButton()->click();
}

// OK refused by an empty required field puts the focus on that field's control, and
// there it stays: the field's selection step (a proposal, the focus sent on) does not
// run, so what the user types next goes into the field the message named.
TEST_F(FormViewTest, ARefusalLeavesTheFocusOnTheControlOfTheFieldItNamed)
{
    int selected = 0;
    decl_.fieldSelected = proposingNameStep(selected, u"UNIT:NO");
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::setActiveWindow(view);
    QApplication::processEvents();
    auto* name = qobject_cast<QLineEdit*>(widget(view, u"UNIT:NAME"));
    ASSERT_TRUE(name);
    name->setText(QString());
    view->okButton()->setFocus(Qt::MouseFocusReason);
    selected = 0;
    view->okButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(titles(), std::vector<QString>{QStringLiteral(" INFORMACIJA")});
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(view->focusWidget(), name);
    EXPECT_EQ(view->form().focus(), view->form().fieldIndex(u"UNIT:NAME"));
    EXPECT_EQ(name->text(), QString());
    messages_.answer(2);  // "Save Record": No
    view->cancelButton()->click();
}

// Where the form sends the focus, typing replaces the field's text: Enter on one field
// and the form's own move (a picker's choice, a refused check) select the whole text.
TEST_F(FormViewTest, TheFormsMoveSelectsTheWholeTextSoTypingReplacesIt)
{
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::setActiveWindow(view);
    auto* no = qobject_cast<QLineEdit*>(widget(view, u"UNIT:NO"));
    auto* name = qobject_cast<QLineEdit*>(widget(view, u"UNIT:NAME"));
    ASSERT_TRUE(no && name);
    no->setFocus(Qt::MouseFocusReason);
    no->deselect();
    press(no, Qt::Key_Return);
    EXPECT_EQ(name->selectedText(), QStringLiteral("Enota 1"));
    name->deselect();
    view->form().setFocus(view->form().fieldIndex(u"UNIT:NO"));
    QApplication::processEvents();
    EXPECT_EQ(no->selectedText(), no->text());
    EXPECT_FALSE(no->text().isEmpty());
    view->cancelButton()->click();
}

TEST_F(FormViewTest, FormsInTwoWindowsCloseInTheOppositeOrder)
{
    std::vector<std::pair<int, Response>> answers;
    FormView* first = openView(1, 0, answers);
    FormView* second = openView(2, 1, answers);
    ASSERT_TRUE(first && second);
    qobject_cast<QLineEdit*>(widget(first, u"UNIT:NAME"))->setText(QStringLiteral("Prva"));
    qobject_cast<QLineEdit*>(widget(second, u"UNIT:NAME"))->setText(QStringLiteral("Druga"));
    second->okButton()->click();
    QApplication::processEvents();
    first->okButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, (std::vector<std::pair<int, Response>>{{1, Response::Completed}, {0, Response::Completed}}));
    EXPECT_EQ(storedNames(), (std::vector<QString>{QStringLiteral("Prva"), QStringLiteral("Druga")}));
    EXPECT_TRUE(windows_[0]->findChildren<FormView*>().isEmpty());
    EXPECT_TRUE(windows_[1]->findChildren<FormView*>().isEmpty());
}

TEST_F(FormViewTest, ShownTextsStartAtTheirBeginningAndDecimalsTakeAComma)
{
    // A name longer than its field shows its first letters; a number picture written
    // with a decimal point shows a decimal comma, as every other field does.
    add(u"UNIT", {{u"NO", std::int64_t{3}}, {u"NAME", QStringLiteral("Vijak M8 x 40 pocinkan DIN 933")},
                  {u"TYPE", QStringLiteral("M")}, {u"OPENED", std::int64_t{1234}}});
    decl_.fields.push_back(shownField("UNIT:NAME", "Naziv:", "@s30"));
    decl_.fields.push_back(entryField("UNIT:OPENED", "Odprto:", "@n-10.2"));
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(3, 0, answers);
    ASSERT_TRUE(view);
    QApplication::processEvents();
    const int shown = view->form().fieldCount() - 2;
    auto* name = qobject_cast<QLineEdit*>(view->fieldWidget(shown));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Vijak M8 x 40 pocinkan DIN 933"));
    EXPECT_EQ(name->cursorPosition(), 0);
    auto* number = qobject_cast<QLineEdit*>(view->fieldWidget(shown + 1));
    ASSERT_TRUE(number);
    EXPECT_EQ(number->text(), QStringLiteral("1.234,00"));
    view->cancelButton()->click();
}

TEST_F(FormViewTest, AFieldBesideThePreviousSharesItsRowAndPrompt)
{
    // The country mark and the tax number: one prompt, the two entries side by side in
    // that order; a hidden one leaves the other shown.
    decl_.fields.push_back(entryField("UNIT:COUNTRY", "IDENT.ŠTEVILKA za DDV:", "@s2"));
    decl_.fields.push_back(entryField("UNIT:NAME", {}, "@s15").besidePrevious());
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    view->resize(700, 400);
    QApplication::processEvents();
    const int country = view->form().fieldCount() - 2;
    QWidget* mark = view->fieldWidget(country);
    QWidget* number = view->fieldWidget(country + 1);
    ASSERT_TRUE(mark && number);
    const QPoint markAt = mark->mapTo(view, QPoint(0, mark->height() / 2));
    const QPoint numberAt = number->mapTo(view, QPoint(0, number->height() / 2));
    EXPECT_EQ(markAt.y(), numberAt.y());
    EXPECT_LT(markAt.x() + mark->width(), numberAt.x() + 1);
    EXPECT_LT(mark->width(), number->width());
    int prompts = 0;
    for (const QLabel* label : view->findChildren<QLabel*>())
        prompts += label->text() == QStringLiteral("IDENT.ŠTEVILKA za DDV:");
    EXPECT_EQ(prompts, 1);
    // A form step may give the row another prompt.
    view->form().setPrompt(country, QStringLiteral("Oznaka države:"));
    QStringList texts;
    for (const QLabel* label : view->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Oznaka države:")));
    EXPECT_FALSE(texts.contains(QStringLiteral("IDENT.ŠTEVILKA za DDV:")));
    view->form().setHidden(country, true);
    QApplication::processEvents();
    EXPECT_FALSE(mark->isVisible());
    EXPECT_TRUE(number->isVisible());
    view->cancelButton()->click();
}

TEST_F(FormViewTest, NeighbouringFieldsOfAGroupStandInOneFrameWithItsCaption)
{
    decl_.fields.push_back(entryField("UNIT:COUNTRY", "Vhodnega davka:", "@s2").inGroup(QStringLiteral(" KONTO ")));
    decl_.fields.push_back(entryField("UNIT:NAME", "Izhodnega davka:", "@s15").inGroup(QStringLiteral(" KONTO ")));
    decl_.fields.push_back(entryField("UNIT:OPENED", "Brez skupine:", "@n6B"));
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QStringList frames;
    for (const QGroupBox* box : view->findChildren<QGroupBox*>())
        frames << box->title();
    ASSERT_EQ(frames.count(QStringLiteral(" KONTO ")), 1);
    const auto inFrame = [view](int index) {
        const auto* box = qobject_cast<QGroupBox*>(view->fieldWidget(index)->parentWidget());
        return box ? box->title() : QString();
    };
    const int first = view->form().fieldCount() - 3;
    EXPECT_EQ(inFrame(first), QStringLiteral(" KONTO "));
    EXPECT_EQ(inFrame(first + 1), QStringLiteral(" KONTO "));
    EXPECT_EQ(inFrame(first + 2), QString());
    view->cancelButton()->click();
}

TEST_F(FormViewTest, AFieldButtonsKeyPressesItFromAnyFieldWhileItIsEnabled)
{
    // The name's picker button on F4; what is typed in the field counts before it.
    std::vector<QString> pressedWith;
    bool enabled = true;
    decl_.fields[1] =
        entryField("UNIT:NAME", "Naziv:", "@s30")
            .withButton(
                QStringLiteral("..."),
                [&pressedWith](FormController& f, int field) { pressedWith.push_back(f.text(field)); },
                QStringLiteral("Izbor [F4]"), [&enabled](const FormController&) { return enabled; }, Qt::Key_F4);
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    auto* name = qobject_cast<QLineEdit*>(widget(view, u"UNIT:NAME"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("Skla"));
    press(name, Qt::Key_F4);
    press(widget(view, u"UNIT:NO"), Qt::Key_F4);
    press(widget(view, u"UNIT:NO"), Qt::Key_F4, Qt::ShiftModifier);  // another key
    enabled = false;
    press(name, Qt::Key_F4);
    EXPECT_EQ(pressedWith, (std::vector<QString>{QStringLiteral("Skla"), QStringLiteral("Skla")}));
    EXPECT_TRUE(view->form().isOpen());
    messages_.answer(2);  // "Save Record": No
    view->cancelButton()->click();
}

// A form's step puts the focus on the button beside a field (Enter then presses it) or
// on the cancel button; the view's focus and the form's focus target agree.
TEST_F(FormViewTest, AStepPutsTheFocusOnAFieldsButtonOrOnCancel)
{
    decl_.fields[1] = entryField("UNIT:NAME", "Naziv:", "@s30")
                          .withButton(QStringLiteral("..."), [](FormController& f, int) { f.focusCancel(); });
    decl_.fieldSelected = [](FormController& f, int index) {
        if (index == f.fieldIndex(u"UNIT:NAME"))
            f.focusFieldButton(index);
    };
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::setActiveWindow(view);
    QApplication::processEvents();
    FormController& form = view->form();
    const int name = form.fieldIndex(u"UNIT:NAME");
    ASSERT_TRUE(view->fieldButton(name));

    widget(view, u"UNIT:NAME")->setFocus(Qt::TabFocusReason);  // Tab into the name
    QApplication::processEvents();
    EXPECT_EQ(view->focusWidget(), view->fieldButton(name));
    EXPECT_EQ(form.focus(), name);
    EXPECT_TRUE(form.fieldButtonFocused());

    press(view->fieldButton(name), Qt::Key_Return);  // the button pressed: its step moves to cancel
    QApplication::processEvents();
    EXPECT_EQ(view->focusWidget(), view->cancelButton());
    EXPECT_EQ(form.focus(), FormController::kCancelFocus);
    EXPECT_FALSE(form.fieldButtonFocused());

    widget(view, u"UNIT:NO")->setFocus(Qt::TabFocusReason);  // a field of no such step keeps it
    QApplication::processEvents();
    EXPECT_EQ(view->focusWidget(), widget(view, u"UNIT:NO"));
    EXPECT_EQ(form.focus(), form.fieldIndex(u"UNIT:NO"));
    EXPECT_FALSE(form.fieldButtonFocused());
    view->cancelButton()->click();
    EXPECT_EQ(answers.size(), 1u);
}

// A form's own button with checks runs them as the user arrives on it (Tab), and at a
// press that gave it no focus (its key): a refusal tells, moves the focus and runs no
// action; the press that follows a passed arrival does not check again.
TEST_F(FormViewTest, AFormButtonsChecksRunAsTabReachesItAndAtItsKey)
{
    bool refuses = true;
    int checks = 0;
    int actions = 0;
    decl_.buttons = {FormButton{.caption = QStringLiteral("Kalkulacija  [F10]"),
                                .key = Qt::Key_F10,
                                .action = [&actions](FormController&) { ++actions; },
                                .check = [&](FormController& f) {
                                    ++checks;
                                    if (!refuses)
                                        return ButtonCheck::Passes;
                                    platform::showMessage(QStringLiteral(" OPOZORILO"), QStringLiteral("ne"));
                                    f.focusOk();
                                    return ButtonCheck::Refused;
                                }}};
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::setActiveWindow(view);
    QApplication::processEvents();
    QPushButton* button = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == u"Kalkulacija  [F10]")
            button = b;
    ASSERT_TRUE(button);

    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(view->focusWidget(), view->okButton());

    press(widget(view, u"UNIT:NAME"), Qt::Key_F10);  // the key: checked, refused
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(actions, 0);

    refuses = false;
    messages_.clear();
    button->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(view->focusWidget(), button);
    press(button, Qt::Key_Return);  // Enter presses it; the arrival's checks stand
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(messages_.shown().empty());
    messages_.answer(2);  // "Save Record": No
    view->cancelButton()->click();
}

// A field with a line above it shows a separating line between its row and the row
// before it.
TEST_F(FormViewTest, ALineSeparatesAFieldFromTheRowAboveIt)
{
    decl_.fields[1] = entryField("UNIT:NAME", "Naziv:", "@s30").withLineAbove();
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    view->show();
    QApplication::processEvents();
    std::vector<QFrame*> lines;
    for (QFrame* f : view->findChildren<QFrame*>())
        if (f->frameShape() == QFrame::HLine)
            lines.push_back(f);
    ASSERT_EQ(lines.size(), 1u);
    const auto top = [view](QWidget* w) { return w->mapTo(view, QPoint(0, 0)).y(); };
    EXPECT_GT(top(lines[0]), top(widget(view, u"UNIT:NO")));
    EXPECT_LT(top(lines[0]), top(widget(view, u"UNIT:NAME")));
    view->cancelButton()->click();
}

TEST_F(FormViewTest, AFormTallerThanTheScreenScrollsItsPageAndKeepsItsButtonsInView)
{
    for (int i = 0; i < 80; ++i)
        decl_.fields.push_back(entryField("UNIT:NAME", QString::number(i), "@s30"));
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::processEvents();
    const QRect screen = view->screen()->availableGeometry();
    EXPECT_LE(view->frameGeometry().height(), screen.height());
    EXPECT_TRUE(view->rect().contains(view->okButton()->geometry()));
    // The focus on the last field brings it into view.
    QWidget* last = view->fieldWidget(view->form().fieldCount() - 1);
    view->form().setFocus(view->form().fieldCount() - 1);
    QApplication::processEvents();
    EXPECT_FALSE(last->visibleRegion().isEmpty());
    view->cancelButton()->click();
}

// A field that shares its line shows a text as long as its picture holds whole, not
// only its end: "VRAČILO DOBAVITELJU" beside a kind's number.
TEST_F(FormViewTest, AFieldBesideAnotherShowsItsTextWhole)
{
    decl_.fields.push_back(entryField("UNIT:COUNTRY", "Vrsta prometa:", "@s2").asReadOnly());
    decl_.fields.push_back(entryField("UNIT:NAME", {}, "@s40").besidePrevious().asReadOnly());
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::processEvents();
    auto* name = qobject_cast<QLineEdit*>(view->fieldWidget(view->form().fieldCount() - 1));
    ASSERT_TRUE(name);
    const QString text = QString::fromUtf8("VRAČILO DOBAVITELJU");
    name->setText(text);
    const QMargins margins = name->textMargins() + name->contentsMargins();
    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 4);
    view->cancelButton()->click();
}

// An entry is as wide as its picture shows, in average letters of its font: a name of 60,
// a number of 15, a date of 10; one of 140 (a note's line) as wide as the screen leaves it,
// the form no wider than the screen and the entry whole inside it.
TEST_F(FormViewTest, AnEntryIsAsWideAsItsPictureWithinTheScreen)
{
    const struct {
        const char* picture;
        int characters;
    } cases[] = {{"@s60", 60}, {"@n-15.2", 15}, {"@d6.", 10}, {"@s140", 140}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        decl_.fields = {entryField("UNIT:NAME", "Naziv:", c.picture)};
        std::vector<std::pair<int, Response>> answers;
        FormView* view = openView(1, 0, answers);
        ASSERT_TRUE(view);
        QApplication::processEvents();
        QWidget* entry = view->fieldWidget(0);
        const int room = view->screen()->availableGeometry().width();
        const int need = c.characters * entry->fontMetrics().averageCharWidth();
        EXPECT_GE(entry->width(), std::min(need, room / 2));
        if (need < room / 2) {
            EXPECT_GE(entry->width(), need);
        }
        EXPECT_LE(view->frameGeometry().width(), room);
        const QWidget* page = entry->parentWidget();  // within the page that holds it, its right edge shown
        EXPECT_LE(entry->geometry().right(), page->parentWidget()->width());
        view->cancelButton()->click();
        QApplication::processEvents();
    }
}

TEST_F(FormViewTest, AFormIsAsWideAsItsTitleSoTheTitleShowsWhole)
{
    // Two short fields under a long title: the fields alone ask for a narrow window.
    decl_.title = QStringLiteral(" AŽURIRANJE POSTAVKE DOKUMENTA NAROČILA");
    decl_.fields = {entryField("UNIT:NO", "Št.:", "@n3B")};
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    QApplication::processEvents();
    QFont bold = view->font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(view->windowTitle());
    EXPECT_GT(view->width(), title + 60);
    EXPECT_GE(view->minimumWidth(), title + 60);
    view->cancelButton()->click();
}

TEST_F(FormViewTest, PickerBlocksItsFormUntilItCloses)
{
    add(u"CTRY", {{u"CODE", QStringLiteral("SI")}, {u"NAME", QStringLiteral("Slovenija")}});
    Continuation pickerDone;
    LookupDeclaration country{QStringLiteral("CTRY:CODE"), QStringLiteral("CTRY:NAME"), QStringLiteral("UNIT:COUNTRY"),
                              QStringLiteral("CTRY:CODEKEY"), QStringLiteral("CTRY:NAMEKEY"),
                              [&pickerDone](WindowContext& ctx, Request, Continuation done) {
                                  ctx.data().file(u"CTRY")->record().setText(u"CODE", QStringLiteral("SI"));
                                  pickerDone = std::move(done);
                              }};
    decl_.fields.push_back(entryField("UNIT:COUNTRY", "Država:", "@s5").withLookup(country));

    struct Case {
        Response picker;
        QString country;  // the form's field once the picker has closed
    };
    std::vector<std::pair<int, Response>> answers;
    for (const Case& c : {Case{Response::Cancelled, QString()}, Case{Response::Completed, QStringLiteral("SI")}}) {
        FormView* view = openView(1, int(answers.size()), answers);
        ASSERT_TRUE(view);
        press(widget(view, u"UNIT:COUNTRY"), Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(pickerDone);
        EXPECT_FALSE(view->okButton()->isEnabled());
        EXPECT_FALSE(widget(view, u"UNIT:NAME")->isEnabled());
        const std::size_t answered = answers.size();
        view->okButton()->click();
        EXPECT_EQ(answers.size(), answered);  // OK of a blocked form does nothing
        EXPECT_TRUE(view->form().isOpen());

        std::exchange(pickerDone, nullptr)(c.picker);
        EXPECT_TRUE(view->okButton()->isEnabled());
        EXPECT_EQ(view->form().text(view->form().fieldIndex(u"UNIT:COUNTRY")), c.country);
        view->okButton()->click();
        ASSERT_EQ(answers.size(), answered + 1);
        EXPECT_EQ(answers.back().second, Response::Completed);
        QApplication::processEvents();
    }
}

// F6 opens the calendar on the focused control whatever its kind, starting from its
// contents; the day chosen (the 20th of the month after the one shown) goes into the
// field and is accepted; Esc leaves the field as it was.
TEST_F(FormViewTest, F6PutsTheChosenDateIntoTheFocusedFieldOfAnyKind)
{
    decl_.fields = {entryField("UNIT:NO", "Skladišče:", "@n3B"),
                    entryField("UNIT:OPENED", "Odprto:", "@d6."),
                    entryField("UNIT:OPENED", "Odprto:", "@D17"),
                    entryField("UNIT:OPENED", "Odprto:", "@n8"),
                    entryField("UNIT:NAME", "Naziv:", "@s30"),
                    textField("UNIT:NAME", "Opis:"),
                    dropListField("UNIT:NAME", "Enota:", {{"Enota 1", "Enota 1"}, {"Enota 2", "Enota 2"}})};
    const auto march15 = std::int64_t{dayFromCivil(2024, 3, 15)};
    const struct {
        int field;
        Value start;          // the field's value before F6
        bool startsInMarch;   // the calendar starts from it (else from today)
        bool takesDayNumber;  // the chosen day stored as a day number (else as its text)
    } cases[] = {
        {1, march15, true, true},  // a date picture over a number
        {2, march15, true, true},
        {3, march15, false, true},  // a number picture: it shows no date, but takes the day
        {4, QStringLiteral("15.03.2024"), true, false},
        {5, QStringLiteral("15.03.2024"), true, false},
        {6, QStringLiteral("Enota 1"), false, false},  // not checked, as the runtime did
    };
    int ctx = 0;
    for (const auto& c : cases) {
        for (const bool choose : {false, true}) {
            std::vector<std::pair<int, Response>> answers;
            windows_.push_back(std::make_unique<QWidget>());
            windows_.back()->show();
            context(ctx).window = windows_.back().get();
            readUnit(1, ctx);
            file(u"UNIT", ctx).record().set(QString(decl_.fields[std::size_t(c.field)].use).section(u':', 1), c.start);
            openForm(decl_, context(ctx), Request::Change, [](Response) {});
            auto* view = windows_.back()->findChild<FormView*>();
            ASSERT_TRUE(view);
            QWidget* control = view->fieldWidget(c.field);
            control->setFocus();
            press(control, Qt::Key_F6);
            auto* dialog = windows_.back()->findChild<CalendarPopupDialog*>();
            ASSERT_NE(dialog, nullptr) << "field " << c.field;
            if (c.startsInMarch) {
                EXPECT_EQ(dialog->popup().selected(), dayFromCivil(2024, 3, 15)) << "field " << c.field;
            }
            press(dialog, Qt::Key_PageDown);
            const DayNumber day = dayFromCivil(dialog->popup().year(), dialog->popup().month(), 20);
            if (choose) {
                for (auto* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("20"))
                        button->click();
            } else {
                press(dialog, Qt::Key_Escape);
            }
            const QString stored = data::valueText(view->form().value(c.field)).trimmed();
            if (!choose)
                EXPECT_EQ(stored, data::valueText(c.start)) << "field " << c.field;
            else if (c.takesDayNumber)
                EXPECT_EQ(stored, QString::number(day)) << "field " << c.field;
            else
                EXPECT_EQ(stored, Picture::parse(u"@D06.").format(static_cast<long long>(day)))
                    << "field " << c.field;
            messages_.answer(2);  // "Save Record": No
            view->cancelButton()->click();
            QApplication::processEvents();
            ++ctx;
        }
    }
}

// F6 never writes into a field that takes nothing: neither into a read-only field of a
// form opened for a change nor into any field of a form opened for view. No calendar
// opens, and the value stays.
TEST_F(FormViewTest, F6OpensNoCalendarOnAReadOnlyFieldOrInAFormOpenedForView)
{
    decl_.fields = {entryField("UNIT:NO", "Skladišče:", "@n3B"), entryField("UNIT:OPENED", "Odprto:", "@d6."),
                    entryField("UNIT:OPENED", "Odprto:", "@d6.")};
    decl_.fields[2].readOnly = true;
    const auto march15 = std::int64_t{dayFromCivil(2024, 3, 15)};
    const struct {
        Request request;
        int field;
    } cases[] = {{Request::View, 1}, {Request::Change, 2}};
    int ctx = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(ctx);
        windows_.push_back(std::make_unique<QWidget>());
        windows_.back()->show();
        context(ctx).window = windows_.back().get();
        readUnit(1, ctx);
        file(u"UNIT", ctx).record().set(u"OPENED", march15);
        openForm(decl_, context(ctx), c.request, [](Response) {});
        auto* view = windows_.back()->findChild<FormView*>();
        ASSERT_TRUE(view);
        QWidget* control = view->fieldWidget(c.field);
        control->setFocus();
        press(control, Qt::Key_F6);
        EXPECT_EQ(windows_.back()->findChild<CalendarPopupDialog*>(), nullptr);
        EXPECT_EQ(data::valueText(view->form().value(c.field)).trimmed(), QString::number(march15));
        view->cancelButton()->click();
        QApplication::processEvents();
        ++ctx;
    }
}

// A date field's calendar button works as every date field's: it and F6 open the
// calendar only while the field takes a date (not in a form opened for view, not on a
// read-only field, not while the button's own condition says no), the button is
// disabled otherwise, and a date chosen with it is taken as typed and accepted.
TEST_F(FormViewTest, ADateFieldsCalendarButtonOpensTheCalendarOnlyWhileTheFieldTakesADate)
{
    decl_.fields = {entryField("UNIT:NO", "Skladišče:", "@n3B"),
                    entryField("UNIT:OPENED", "Odprto:", "@d6.").withCalendar(QStringLiteral("K1")),
                    entryField("UNIT:OPENED", "Odprto:", "@d6.").asReadOnly().withCalendar(QStringLiteral("K2")),
                    entryField("UNIT:OPENED", "Odprto:", "@d6.")
                        .withCalendar(QStringLiteral("K3"), [](const FormController&) { return false; })};
    const auto march15 = std::int64_t{dayFromCivil(2024, 3, 15)};
    const struct {
        Request request;
        int field;
        bool takes;
    } cases[] = {{Request::Change, 1, true}, {Request::View, 1, false}, {Request::Change, 2, false},
                 {Request::Change, 3, false}};
    int ctx = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(ctx);
        windows_.push_back(std::make_unique<QWidget>());
        windows_.back()->show();
        context(ctx).window = windows_.back().get();
        readUnit(1, ctx);
        file(u"UNIT", ctx).record().set(u"OPENED", march15);
        openForm(decl_, context(ctx), c.request, [](Response) {});
        auto* view = windows_.back()->findChild<FormView*>();
        ASSERT_TRUE(view);
        auto* entry = qobject_cast<QLineEdit*>(view->fieldWidget(c.field));
        QPushButton* button = nullptr;
        for (QPushButton* b : view->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("K%1").arg(c.field))
                button = b;
        ASSERT_TRUE(entry && button);
        EXPECT_EQ(button->isEnabled(), c.takes);
        const auto popUp = [&]() -> CalendarPopupDialog* {
            for (auto* d : windows_.back()->findChildren<CalendarPopupDialog*>())
                if (d->isVisible())
                    return d;
            return nullptr;
        };
        // F6, then the button's own press (as a click on it would, enabled or not).
        entry->setFocus();
        press(entry, Qt::Key_F6);
        EXPECT_EQ(popUp() != nullptr, c.takes);
        if (CalendarPopupDialog* dialog = popUp()) {
            press(dialog, Qt::Key_Escape);
            QApplication::processEvents();
        }
        ASSERT_TRUE(DateField::of(entry));
        DateField::of(entry)->openButtonCalendar();
        CalendarPopupDialog* dialog = popUp();
        EXPECT_EQ(dialog != nullptr, c.takes);
        if (dialog) {
            for (auto* day : dialog->findChildren<QPushButton*>())
                if (day->text() == QStringLiteral("20"))
                    day->click();
            QApplication::processEvents();
            EXPECT_EQ(data::valueText(view->form().value(c.field)).trimmed(),
                      QString::number(dayFromCivil(2024, 3, 20)));
            messages_.answer(2);  // "Save Record": No
        } else {
            EXPECT_EQ(data::valueText(view->form().value(c.field)).trimmed(), QString::number(march15));
        }
        view->cancelButton()->click();
        QApplication::processEvents();
        ++ctx;
    }
}

// A prompt greys with its field: a field disabled as the form opens, or later by a step,
// shows its prompt greyed beside its greyed entry (and its button), and both come back
// together.
TEST_F(FormViewTest, APromptFollowsItsFieldsEnabledState)
{
    decl_.fields = {entryField("UNIT:NO", "Skladišče:", "@n3B"),
                    entryField("UNIT:NAME", "Naziv:", "@s30"),
                    entryField("UNIT:OPENED", "Odprto:", "@d6.").withCalendar(QStringLiteral("...")),
                    entryField("UNIT:COUNTRY", "Država:", "@s5")};
    decl_.opening = [](FormController& form) { form.setDisabled(2, true); };  // disabled at opening
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(1, 0, answers);
    ASSERT_TRUE(view);
    const auto prompt = [view](const char* text) -> QLabel* {
        for (QLabel* label : view->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(text))
                return label;
        return nullptr;
    };
    const struct {
        int field;
        const char* prompt;
    } fields[] = {{1, "Naziv:"}, {2, "Odprto:"}, {3, "Država:"}};
    const auto check = [&](const std::vector<bool>& enabled, const char* when) {
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            QLabel* label = prompt(fields[i].prompt);
            ASSERT_TRUE(label) << fields[i].prompt;
            EXPECT_EQ(view->fieldWidget(fields[i].field)->isEnabled(), bool(enabled[i])) << fields[i].prompt << when;
            EXPECT_EQ(label->isEnabled(), bool(enabled[i])) << fields[i].prompt << " " << when;
        }
    };
    check({true, false, true}, "at opening");
    view->form().setDisabled(2, false);
    view->form().setDisabled(3, true);
    check({true, true, false}, "after the step");
    view->form().setDisabled(1, true);
    view->form().setDisabled(3, false);
    check({false, true, true}, "after the next step");
    view->cancelButton()->click();
}

TEST_F(FormViewTest, LookupByNameTakesACodeClearsItOrShowsThatNothingMatches)
{
    add(u"CTRY", {{u"CODE", QStringLiteral("SI")}, {u"NAME", QStringLiteral("Slovenija")}});
    add(u"CTRY", {{u"CODE", QStringLiteral("HR")}, {u"NAME", QStringLiteral("Hrvaška")}});
    add(u"UNIT", {{u"NO", std::int64_t{3}}, {u"NAME", QStringLiteral("Enota 3")}, {u"TYPE", QStringLiteral("M")},
                  {u"COUNTRY", QStringLiteral("SI")}});
    const LookupDeclaration country{QStringLiteral("CTRY:CODE"), QStringLiteral("CTRY:NAME"),
                                    QStringLiteral("UNIT:COUNTRY"), QStringLiteral("CTRY:CODEKEY"),
                                    QStringLiteral("CTRY:NAMEKEY"), {}};
    decl_.otherFiles = {QStringLiteral("CTRY")};
    decl_.fields.push_back(entryField("CTRY:NAME", "Država:", "@s20").withLookup(country));
    decl_.fields.push_back(entryField("UNIT:COUNTRY", {}, "@s5").asReadOnly());
    std::vector<std::pair<int, Response>> answers;
    FormView* view = openView(3, 0, answers);
    ASSERT_TRUE(view);
    auto* name = qobject_cast<QLineEdit*>(widget(view, u"CTRY:NAME"));
    auto* code = qobject_cast<QLineEdit*>(widget(view, u"UNIT:COUNTRY"));
    ASSERT_TRUE(name && code);
    EXPECT_EQ(code->text(), QStringLiteral("SI"));

    const struct {
        const char* typed;
        const char* code;   // beside the name while typing and after leaving it
        const char* shown;  // the name once left
        bool noMatch;
    } cases[] = {{"Hrv", "HR", "Hrvaška", false}, {"Zambija", "", "Zambija", true}, {"", "", "", false}};
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        name->setText(typed);
        emit name->textEdited(typed);
        EXPECT_EQ(code->text(), QString::fromUtf8(c.code)) << c.typed;
        emit name->editingFinished();
        EXPECT_EQ(code->text(), QString::fromUtf8(c.code)) << c.typed;
        EXPECT_EQ(name->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(name->palette().color(QPalette::Text) == FormView::kNoMatchColour, c.noMatch) << c.typed;
    }
    view->okButton()->click();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, Response::Completed);
    readUnit(3, 1);
    EXPECT_EQ(file(u"UNIT", 1).record().text(u"COUNTRY").trimmed(), QString()) << "the country is taken off";
}

// A lookup declared so opens its picker for a name typed and left that no record's name
// starts with, near that name; any other lookup leaves the name in the no-match colour.
TEST_F(FormViewTest, ANameNotFoundOpensThePickerNearItWhereTheLookupAsksForIt)
{
    add(u"CTRY", {{u"CODE", QStringLiteral("SI")}, {u"NAME", QStringLiteral("Slovenija")}});
    add(u"CTRY", {{u"CODE", QStringLiteral("HR")}, {u"NAME", QStringLiteral("Hrvaška")}});
    add(u"UNIT", {{u"NO", std::int64_t{3}}, {u"NAME", QStringLiteral("Enota 3")}, {u"TYPE", QStringLiteral("M")},
                  {u"COUNTRY", QStringLiteral("SI")}});
    // The picker: where it opens, then a pick of Croatia or a cancel.
    struct Opened {
        QString name;
        bool onCallersRecord = false;
    };
    std::vector<Opened> opened;
    bool picks = false;
    const WindowProcedure picker = [&opened, &picks](WindowContext& ctx, Request request, Continuation done) {
        EXPECT_EQ(request, Request::Select);
        data::FileAccess& list = *ctx.data().file(u"CTRY");
        opened.push_back({list.record().text(u"NAME").trimmed(), ctx.values.contains(kPickerOpensOnCallersRecord)});
        if (!picks) {
            done(Response::Cancelled);
            return;
        }
        list.record().clear();
        list.record().setText(u"CODE", QStringLiteral("HR"));
        EXPECT_EQ(list.fetch(u"CTRY:CODEKEY"), data::Status::Ok);
        done(Response::Completed);
    };
    decl_.otherFiles = {QStringLiteral("CTRY")};
    decl_.fields.push_back(entryField("UNIT:COUNTRY", {}, "@s5").asReadOnly());
    decl_.fields.push_back(entryField("CTRY:NAME", "Država:", "@s20"));
    for (const bool asks : {false, true}) {
        SCOPED_TRACE(asks);
        opened.clear();
        decl_.fields.back() = entryField("CTRY:NAME", "Država:", "@s20")
                                  .withLookup({.codeField = QStringLiteral("CTRY:CODE"),
                                               .nameField = QStringLiteral("CTRY:NAME"),
                                               .target = QStringLiteral("UNIT:COUNTRY"),
                                               .codeKey = QStringLiteral("CTRY:CODEKEY"),
                                               .nameKey = QStringLiteral("CTRY:NAMEKEY"),
                                               .picker = picker,
                                               .picksWhenNotFound = asks});
        std::vector<std::pair<int, Response>> answers;
        FormView* view = openView(3, asks ? 1 : 0, answers);
        ASSERT_TRUE(view);
        QApplication::setActiveWindow(view);
        auto* name = qobject_cast<QLineEdit*>(widget(view, u"CTRY:NAME"));
        auto* code = qobject_cast<QLineEdit*>(widget(view, u"UNIT:COUNTRY"));
        ASSERT_TRUE(name && code);
        const auto typeAndLeave = [&](const char* text) {
            name->setFocus();
            name->setText(QString::fromUtf8(text));
            emit name->textEdited(name->text());
            view->okButton()->setFocus(Qt::TabFocusReason);
            emit name->editingFinished();
        };
        // Picked: the name before which "Kitajska" would stand gives way to the pick.
        picks = true;
        typeAndLeave("Kitajska");
        EXPECT_EQ(code->text(), asks ? QStringLiteral("HR") : QString());
        EXPECT_EQ(name->text(), asks ? QStringLiteral("Hrvaška") : QStringLiteral("Kitajska"));
        // Cancelled, with no name after it: the name stays as typed, without a code, and
        // the focus goes back to it; leaving it again untouched asks nothing more.
        picks = false;
        typeAndLeave("Zambija");
        EXPECT_EQ(code->text(), QString());
        EXPECT_EQ(name->text(), QStringLiteral("Zambija"));
        EXPECT_EQ(name->palette().color(QPalette::Text), FormView::kNoMatchColour);
        if (asks) {
            EXPECT_TRUE(name->hasFocus());
        }
        emit name->editingFinished();
        // A name that is found asks nothing.
        typeAndLeave("Slo");
        EXPECT_EQ(code->text(), QStringLiteral("SI"));
        const std::vector<Opened> expected =
            asks ? std::vector<Opened>{{QStringLiteral("Slovenija"), true}, {QStringLiteral("Zambija"), false}}
                 : std::vector<Opened>{};
        ASSERT_EQ(opened.size(), expected.size());
        for (std::size_t i = 0; i < opened.size(); ++i) {
            EXPECT_EQ(opened[i].name, expected[i].name) << i;
            EXPECT_EQ(opened[i].onCallersRecord, expected[i].onCallersRecord) << i;
        }
        messages_.answer(2);  // "Save Record", if asked: No
        view->cancelButton()->click();
        messages_.clear();
    }
}

}  // namespace test_formview
}  // namespace formtest
