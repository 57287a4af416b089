// The checks of a list's buttons: run as a button receives the focus (Tab, backtab, a
// click) and at every press that gives it none (its key, Enter, a double click, the menu),
// told once for one click, a refusal giving the focus to the rows.

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>
#include <QWindow>

#include "platform/services/messages.h"
#include "platform/ui/listfocus.h"
#include "platform/ui/listview.h"
#include "listfixture.h"

namespace test_listbuttoncheck {

using namespace listtest;

const QString kLocked = QStringLiteral("N0002");  // the row every check refuses
const QString kWarned = QStringLiteral("N0003");  // the row every check warns of and passes

class ListButtonCheckTest : public ListTest {
protected:
    ListButtonCheckTest()
    {
        form_.act = [](WindowContext&, data::FileAccess&, Request) { return Response::Cancelled; };
        auto verdict = [this](ListController& list, const QString& button) {
            checked_.push_back(button);
            const QString name = current(list);
            if (name == kLocked || name == kWarned)
                showMessage(QStringLiteral("OPOZORILO"), button + QStringLiteral(": ") + name);
            return name == kLocked ? ButtonCheck::Refused : ButtonCheck::Passes;
        };
        decl_.buttons.check = [verdict](ListController& list, ListAction action) {
            return verdict(list, action == ListAction::Insert   ? QStringLiteral("insert")
                                 : action == ListAction::Change ? QStringLiteral("change")
                                 : action == ListAction::Delete ? QStringLiteral("delete")
                                                                : QStringLiteral("select"));
        };
        ListExtraButton extra;
        extra.caption = QStringLiteral("PRENOS [F7]");
        extra.key = Qt::Key_F7;
        extra.action = [this](ListController&) { ++extraPressed_; };
        extra.check = [verdict](ListController& list) { return verdict(list, QStringLiteral("extra")); };
        extra.refusedPress = [this](ListController&) { ++refusedPresses_; };
        decl_.extraButtons = {extra};
        addNumbered(5);
        list_ = openList();
        view_ = std::make_unique<ListView>(*list_);
        view_->resize(600, 300);
        view_->show();
        view_->activateWindow();
        for (int i = 0; i < 5 && !view_->isActiveWindow(); ++i)
            QApplication::processEvents();
        view_->table()->setFocus();
    }
    ~ListButtonCheckTest() override
    {
        view_.reset();
        list_.reset();
    }

    void on(const QString& name)
    {
        for (int r = 0; r < list_->rowCount(); ++r)
            if (list_->rowRecord(r).text(u"NAME") == name)
                list_->highlight(r);
        ASSERT_EQ(current(*list_), name);
        view_->table()->setFocus();
        checked_.clear();
        messages_.clear();
        form_.calls.clear();
        extraPressed_ = 0;
        refusedPresses_ = 0;
        moves_ = rowFocusMoves(*list_);
    }
    QPushButton* button(const QString& which) const
    {
        return which == u"extra" ? view_->extraButtons().front() : view_->button(ListAction::Change);
    }
    // What was pressed since on(): the form's requests and the extra button's presses.
    int pressed() const { return int(form_.calls.size()) + extraPressed_; }
    int focusMoves() const { return rowFocusMoves(*list_) - moves_; }
    bool rowsHaveFocus() const { return QApplication::focusWidget() == view_->table(); }

    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &press);
    }
    // Through the window, as the mouse comes: the press gives the button the focus.
    static void mouse(QWidget* w, QEvent::Type type, QPoint at)
    {
        QWindow* window = w->window()->windowHandle();
        const QPointF inWindow = w->mapTo(w->window(), QPointF(at));
        QMouseEvent e(type, inWindow, inWindow, w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &e);
    }
    static void click(QWidget* w, QPoint at)
    {
        mouse(w, QEvent::MouseButtonPress, at);
        QApplication::processEvents();
        mouse(w, QEvent::MouseButtonRelease, at);
        QApplication::processEvents();
    }

    ScriptedMessageService messages_;
    std::unique_ptr<ListController> list_;
    std::unique_ptr<ListView> view_;
    std::vector<QString> checked_;
    int extraPressed_ = 0;
    int refusedPresses_ = 0;
    int moves_ = 0;
};

// Every press that gives the button no focus runs its check: a refusal tells once,
// nothing is called and the rows get the focus; a warning tells once and the press goes on.
TEST_F(ListButtonCheckTest, EveryPressWithoutTheFocusRunsTheCheckFirst)
{
    const struct {
        const char* way;
        QString button;
        std::function<void()> press;
    } ways[] = {
        {"Ins", QStringLiteral("insert"), [this] { key(view_->table(), Qt::Key_Insert); }},
        {"Del", QStringLiteral("delete"), [this] { key(view_->table(), Qt::Key_Delete); }},
        {"Enter", QStringLiteral("change"), [this] { key(view_->table(), Qt::Key_Return); }},
        {"double click", QStringLiteral("change"),
         [this] {
             emit view_->table()->doubleClicked(view_->table()->model()->index(list_->highlighted(), 0));
         }},
        {"menu", QStringLiteral("delete"),
         [this] {
             QMenu* menu = view_->buildMenu();
             menu->actions().at(2)->trigger();
             delete menu;
         }},
        {"F-key", QStringLiteral("extra"), [this] { key(view_->table(), Qt::Key_F7); }},
        {"the list's own press", QStringLiteral("change"),
         [this] { list_->trigger(ListAction::Change); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        on(kLocked);
        w.press();
        EXPECT_EQ(checked_, std::vector<QString>{w.button});
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text, w.button + QStringLiteral(": ") + kLocked);
        EXPECT_EQ(pressed(), 0);
        EXPECT_EQ(focusMoves(), 1);

        on(kWarned);
        w.press();
        EXPECT_EQ(checked_, std::vector<QString>{w.button});
        EXPECT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(pressed(), 1);

        on(QStringLiteral("N0004"));
        w.press();
        EXPECT_EQ(checked_, std::vector<QString>{w.button});
        EXPECT_TRUE(messages_.shown().empty());
        EXPECT_EQ(pressed(), 1);
    }
}

// Tab or backtab onto a button runs its check once the focus is there: a refusal tells
// and sends the focus back to the rows; a pass or a warning keeps the focus on the button,
// and pressing it there (Space) does not check or tell again.
TEST_F(ListButtonCheckTest, TabOntoAButtonChecksItThereAndThePressThatFollowsDoesNotTellAgain)
{
    for (const QString& which : {QStringLiteral("change"), QStringLiteral("extra")}) {
        for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
            SCOPED_TRACE(which.toStdString() + (reason == Qt::TabFocusReason ? " Tab" : " backtab"));
            QPushButton* b = button(which);
            on(kLocked);
            b->setFocus(reason);
            EXPECT_TRUE(checked_.empty());  // not within the move of the focus
            QApplication::processEvents();
            EXPECT_EQ(checked_, std::vector<QString>{which});
            EXPECT_EQ(messages_.shown().size(), 1u);
            EXPECT_TRUE(rowsHaveFocus());
            EXPECT_EQ(pressed(), 0);

            on(kWarned);
            b->setFocus(reason);
            QApplication::processEvents();
            EXPECT_EQ(messages_.shown().size(), 1u);
            EXPECT_EQ(QApplication::focusWidget(), b);
            key(b, Qt::Key_Space);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(b, &release);
            QApplication::processEvents();
            EXPECT_EQ(checked_, std::vector<QString>{which});
            EXPECT_EQ(messages_.shown().size(), 1u);
            EXPECT_EQ(pressed(), 1);
        }
    }
}

// Tab leaves the rows for the buttons (it does not walk the cells): the first button it
// reaches is checked there, and backtab from the buttons does the same.
TEST_F(ListButtonCheckTest, TabFromTheRowsReachesTheFirstButtonAndChecksIt)
{
    on(kLocked);
    key(view_->table(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(checked_, std::vector<QString>{QStringLiteral("insert")});
    EXPECT_EQ(messages_.shown().size(), 1u);
    EXPECT_TRUE(rowsHaveFocus());

    on(kLocked);
    view_->button(ListAction::Delete)->setFocus();  // by the program: nothing checked
    key(view_->button(ListAction::Delete), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(checked_, std::vector<QString>{QStringLiteral("change")});
    EXPECT_TRUE(rowsHaveFocus());
}

// The focus given to a button by the program, or given back as its window is active
// again after a message, runs no check; a button passed over before its check ran is
// not checked.
TEST_F(ListButtonCheckTest, OnlyTheUsersMovesOfTheFocusRunTheCheck)
{
    QPushButton* b = button(QStringLiteral("change"));
    on(kLocked);
    for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::ActiveWindowFocusReason, Qt::ShortcutFocusReason}) {
        view_->table()->setFocus();
        b->setFocus(reason);
        QApplication::processEvents();
    }
    EXPECT_TRUE(checked_.empty());
    EXPECT_TRUE(messages_.shown().empty());

    view_->table()->setFocus();
    b->setFocus(Qt::TabFocusReason);
    view_->table()->setFocus(Qt::TabFocusReason);  // on before the check ran
    QApplication::processEvents();
    EXPECT_TRUE(checked_.empty());
}

// A click on a button without the focus is checked once, as the mouse is let go: refused,
// it tells, presses nothing and the rows get the focus; passed or warned, it presses the
// button once without checking again.
TEST_F(ListButtonCheckTest, AClickThatGivesTheFocusIsCheckedOnceAndPressesOnlyWhenPassed)
{
    for (const QString& which : {QStringLiteral("change"), QStringLiteral("extra")}) {
        SCOPED_TRACE(which.toStdString());
        QPushButton* b = button(which);
        const QPoint middle = b->rect().center();
        const struct {
            QString row;
            int messages;
            int pressed;
        } cases[] = {{kLocked, 1, 0}, {kWarned, 1, 1}, {QStringLiteral("N0004"), 0, 1}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row.toStdString());
            on(c.row);
            click(b, middle);
            EXPECT_EQ(checked_, std::vector<QString>{which});
            EXPECT_EQ(int(messages_.shown().size()), c.messages);
            EXPECT_EQ(pressed(), c.pressed);
            EXPECT_EQ(rowsHaveFocus(), c.pressed == 0 || which == u"change");
            EXPECT_FALSE(b->isDown());
        }
        // Let go outside the button: checked (the focus is there), nothing pressed.
        on(kWarned);
        mouse(b, QEvent::MouseButtonPress, middle);
        mouse(b, QEvent::MouseButtonRelease, QPoint(-20, -20));
        QApplication::processEvents();
        EXPECT_EQ(checked_, std::vector<QString>{which});
        EXPECT_EQ(pressed(), 0);
    }
}

// The check that ran as the focus arrived stands for the first press only: a button that
// keeps the focus after its action (its row may have changed by it) checks the next press.
TEST_F(ListButtonCheckTest, TheCheckOnArrivalStandsForOnePress)
{
    QPushButton* b = button(QStringLiteral("extra"));
    const auto space = [b] {
        key(b, Qt::Key_Space);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        QApplication::processEvents();
    };
    on(kWarned);
    b->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    space();
    EXPECT_EQ(checked_, std::vector<QString>{QStringLiteral("extra")});
    EXPECT_EQ(pressed(), 1);
    ASSERT_EQ(QApplication::focusWidget(), b);
    space();
    EXPECT_EQ(checked_, (std::vector<QString>{QStringLiteral("extra"), QStringLiteral("extra")}));
    EXPECT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(pressed(), 2);
}

// The wheel over the rows moves the highlight while a button keeps the focus: the check
// that passed on arrival was about the row before, so the press checks the new row.
TEST_F(ListButtonCheckTest, ARowMovedUnderTheFocusedButtonIsCheckedAtThePress)
{
    for (const QString& which : {QStringLiteral("change"), QStringLiteral("extra")}) {
        SCOPED_TRACE(which.toStdString());
        QPushButton* b = button(which);
        on(QStringLiteral("N0001"));
        b->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(checked_, std::vector<QString>{which});
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_->table()->viewport(), &wheel);
        ASSERT_EQ(current(*list_), kLocked);
        ASSERT_EQ(QApplication::focusWidget(), b);
        key(b, Qt::Key_Space);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        QApplication::processEvents();
        EXPECT_EQ(checked_, (std::vector<QString>{which, which}));
        EXPECT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(pressed(), 0);
        EXPECT_TRUE(rowsHaveFocus());
    }
}

// What a refused press still does runs for a press that its check refused (a click that
// gave the focus, the key, the list's own press), never for a refusal as Tab arrives.
TEST_F(ListButtonCheckTest, ARefusedPressRunsWhatItStillDoesAndARefusedArrivalDoesNot)
{
    QPushButton* b = button(QStringLiteral("extra"));
    const struct {
        const char* way;
        std::function<void()> act;
        int refused;
    } ways[] = {
        {"Tab", [b] { b->setFocus(Qt::TabFocusReason); }, 0},
        {"click", [b] { click(b, b->rect().center()); }, 1},
        {"F-key", [this] { key(view_->table(), Qt::Key_F7); }, 1},
        {"the list's own press", [this] { list_->press(list_->declaration().extraButtons.front()); }, 1},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        on(kLocked);
        w.act();
        QApplication::processEvents();
        EXPECT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(pressed(), 0);
        EXPECT_EQ(refusedPresses_, w.refused);
        on(QStringLiteral("N0004"));
        w.act();
        QApplication::processEvents();
        EXPECT_EQ(refusedPresses_, 0);
    }
}

}  // namespace test_listbuttoncheck
