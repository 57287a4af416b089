// The Qt view of a form, offscreen: Enter, Ctrl+' and the buttons reach the
// controller, forms in two windows close in any order, and a lookup's picker
// blocks its form while it is open.

#include "test_formfixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/formview.h"

namespace formtest {
namespace {

using namespace platform::ui;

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
    auto* name = qobject_cast<QLineEdit*>(view->fieldWidget(1));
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
    name = qobject_cast<QLineEdit*>(view->fieldWidget(1));
    press(name, Qt::Key_Apostrophe, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Skladišče A"));
    EXPECT_EQ(view->form().text(1), QStringLiteral("Skladišče A"));
    press(view->fieldWidget(0), Qt::Key_Return);  // an entry: the focus moves on, nothing closes
    EXPECT_TRUE(view->form().isOpen());
    messages_.answer(2);  // "Save Record": No
    press(view->cancelButton(), Qt::Key_Enter);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].second, Response::Cancelled);
    EXPECT_EQ(titles(), std::vector<QString>{QStringLiteral("Save Record")});
}

TEST_F(FormViewTest, FormsInTwoWindowsCloseInTheOppositeOrder)
{
    std::vector<std::pair<int, Response>> answers;
    FormView* first = openView(1, 0, answers);
    FormView* second = openView(2, 1, answers);
    ASSERT_TRUE(first && second);
    qobject_cast<QLineEdit*>(first->fieldWidget(1))->setText(QStringLiteral("Prva"));
    qobject_cast<QLineEdit*>(second->fieldWidget(1))->setText(QStringLiteral("Druga"));
    second->okButton()->click();
    QApplication::processEvents();
    first->okButton()->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, (std::vector<std::pair<int, Response>>{{1, Response::Completed}, {0, Response::Completed}}));
    EXPECT_EQ(storedNames(), (std::vector<QString>{QStringLiteral("Prva"), QStringLiteral("Druga")}));
    EXPECT_TRUE(windows_[0]->findChildren<FormView*>().isEmpty());
    EXPECT_TRUE(windows_[1]->findChildren<FormView*>().isEmpty());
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
    const int countryField = int(decl_.fields.size()) - 1;

    struct Case {
        Response picker;
        QString country;  // the form's field once the picker has closed
    };
    std::vector<std::pair<int, Response>> answers;
    for (const Case& c : {Case{Response::Cancelled, QString()}, Case{Response::Completed, QStringLiteral("SI")}}) {
        FormView* view = openView(1, int(answers.size()), answers);
        ASSERT_TRUE(view);
        press(view->fieldWidget(countryField), Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(pickerDone);
        EXPECT_FALSE(view->okButton()->isEnabled());
        EXPECT_FALSE(view->fieldWidget(1)->isEnabled());
        const std::size_t answered = answers.size();
        view->okButton()->click();
        EXPECT_EQ(answers.size(), answered);  // OK of a blocked form does nothing
        EXPECT_TRUE(view->form().isOpen());

        std::exchange(pickerDone, nullptr)(c.picker);
        EXPECT_TRUE(view->okButton()->isEnabled());
        EXPECT_EQ(view->form().text(countryField), c.country);
        view->okButton()->click();
        ASSERT_EQ(answers.size(), answered + 1);
        EXPECT_EQ(answers.back().second, Response::Completed);
        QApplication::processEvents();
    }
}

}  // namespace
}  // namespace formtest
