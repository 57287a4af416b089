// The period dialog on a fixed day: what it proposes, what it hands to its caller and
// what it leaves as the next proposal.

#include "shell/perioddialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "platform/ui/calendarpopup.h"
#include "shell/globals.h"
#include "support/windowtest.h"

namespace test_perioddialog {

using platform::dayFromCivil;
using platform::DayNumber;
using shell::IzborDatuma;
using shell::IzborDatumaDialog;
using shell::Period;

// The day is passed in instead of being read from the clock, so the proposals expected below, 1
// March to 17 March 2026, hold on whatever day the tests run.
const DayNumber kToday = dayFromCivil(2026, 3, 17);

// Gives each test a visible caller window tied to the inherited context. open() shows a dialog
// over that window and keeps what the dialog hands back in answer_, which stays empty until then.
class PeriodDialogTest : public testsupport::WindowTest {
protected:
    PeriodDialogTest()
    {
        // The dialog leaves its dates in the program-wide globals. They are copied here and put
        // back in the destructor; otherwise the period of one test would be the proposal of the
        // next.
        saved_ = shell::globals();
        caller_.show();
        context_.window = &caller_;
    }
    ~PeriodDialogTest() override
    {
        // caller_ belongs to this class and is destroyed before the inherited context_, so the
        // pointer is taken out first and never dangles.
        context_.window = nullptr;
        shell::globals() = saved_;
    }

    // Opens the dialog over the caller's window; its window while it is open.
    IzborDatumaDialog* open()
    {
        // Emptied at each opening: a test that opens several dialogs can then tell that the latest
        // one answered, not an earlier one.
        answer_.reset();
        // The call returns while the dialog is still open, and the answer arrives later through
        // the lambda. The lambda holds `this`, so the fixture has to outlive the dialog.
        shell::openIzborDatuma(context_, [this](const Period& p) { answer_ = p; }, kToday);
        // A dialog closed earlier may still be a child of the caller, so only a visible one
        // counts. With none visible the result is nullptr, which the tests stop on.
        for (IzborDatumaDialog* dialog : caller_.findChildren<IzborDatumaDialog*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // setText() does not emit editingFinished, the signal a field gives when the user leaves it,
    // so it is emitted by hand after the text is in place.
    static void type(QLineEdit* entry, const QString& text)
    {
        entry->setText(text);
        emit entry->editingFinished();
    }

    shell::Globals saved_;
    QWidget caller_;
    std::optional<Period> answer_;
};

// A date of 0 is an empty one and is filled from the day given. The third row shows that the start
// comes from today's month and not from the end date: an end of 1 February 2025 still gets a start
// of 1 March 2026.
TEST(IzborDatuma, EmptyDatesBecomeTheFirstOfTheMonthAndToday)
{
    const struct {
        DayNumber from, to;
        DayNumber shownFrom, shownTo;
    } cases[] = {
        {0, 0, dayFromCivil(2026, 3, 1), kToday},
        {dayFromCivil(2025, 1, 5), 0, dayFromCivil(2025, 1, 5), kToday},
        {0, dayFromCivil(2025, 2, 1), dayFromCivil(2026, 3, 1), dayFromCivil(2025, 2, 1)},
        // Nothing is checked: a start after the end stays as it is.
        {dayFromCivil(2026, 5, 1), dayFromCivil(2026, 4, 1), dayFromCivil(2026, 5, 1), dayFromCivil(2026, 4, 1)},
    };
    for (const auto& c : cases) {
        const IzborDatuma period(c.from, c.to, kToday);
        EXPECT_EQ(period.from(), c.shownFrom) << c.from << " " << c.to;
        EXPECT_EQ(period.to(), c.shownTo) << c.from << " " << c.to;
    }
    EXPECT_EQ(IzborDatuma::text(dayFromCivil(2026, 3, 1)), QStringLiteral("01.03.2026"));
    EXPECT_EQ(IzborDatuma::text(platform::kNoDate), QString());
}

// Each setter parses the text and reports whether it was taken. Day and month need no leading
// zeros: "2.2.2026" becomes 2 February 2026.
TEST(IzborDatuma, TypedTextThatIsNoDateKeepsTheDate)
{
    IzborDatuma period(0, 0, kToday);
    EXPECT_TRUE(period.setFromText(QStringLiteral("2.2.2026")));
    // The text has the form of a date, but February has no day 31: the setter returns false and
    // the end keeps the value it had, today.
    EXPECT_FALSE(period.setToText(QStringLiteral("31.02.2026")));
    EXPECT_EQ(period.from(), dayFromCivil(2026, 2, 2));
    EXPECT_EQ(period.to(), kToday);
    EXPECT_TRUE(period.setToText(QString()));  // blank: no date, handed on as it is
    // Empty dates are filled when the object is made, not afterwards: a blank typed later stays
    // kNoDate and does not turn into today again.
    EXPECT_EQ(period.to(), platform::kNoDate);
}

TEST_F(PeriodDialogTest, OpensOnTheMonthSoFarWhenNoPeriodWasChosenYet)
{
    // Both dates are emptied in the globals because the dialog takes its proposal from there; with
    // either one set, the month so far would not be proposed in full.
    shell::globals().OdDatuma = platform::kNoDate;
    shell::globals().DoDatuma = platform::kNoDate;
    IzborDatumaDialog* dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" ... ZA IZBRANO OBDOBJE"));
    EXPECT_EQ(dialog->fromEntry()->text(), QStringLiteral("01.03.2026"));
    EXPECT_EQ(dialog->toEntry()->text(), QStringLiteral("17.03.2026"));
    EXPECT_EQ(dialog->fromEntry()->toolTip(), QStringLiteral("Začetni datum"));
    EXPECT_EQ(dialog->continueButton()->text(), QStringLiteral("Nadaljuj"));
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Prekliči - izhod"));
    dialog->continueButton()->click();
    // Runs whatever the click has queued, so the check below holds whether the answer comes at
    // once or through the event loop.
    QApplication::processEvents();
    // An ASSERT, because the lines below dereference the optional, which must not be done while it
    // is empty.
    ASSERT_TRUE(answer_);
    EXPECT_TRUE(answer_->confirmed);
    EXPECT_EQ(answer_->from, dayFromCivil(2026, 3, 1));
    EXPECT_EQ(answer_->to, kToday);
}

// Leaves the dialog in four ways with dates typed beforehand. The dates are handed over and stored
// in the globals each time; `confirmed` alone tells the caller whether to go on.
TEST_F(PeriodDialogTest, EveryWayOutHandsTheDatesAndLeavesThemAsTheNextProposal)
{
    enum class Way { Continue, Cancel, CloseBox, Escape };
    const struct {
        Way way;
        bool confirmed;
    } cases[] = {{Way::Continue, true}, {Way::Cancel, false}, {Way::CloseBox, false}, {Way::Escape, false}};
    // Each round takes another month, from 1 to 20 January 2025 up to 1 to 20 April, so dates left
    // by the round before cannot pass for those of this one.
    int month = 1;
    for (const auto& c : cases) {
        const DayNumber from = dayFromCivil(2025, month, 1);
        const DayNumber to = dayFromCivil(2025, month, 20);
        IzborDatumaDialog* dialog = open();
        ASSERT_TRUE(dialog);
        type(dialog->fromEntry(), IzborDatuma::text(from));
        type(dialog->toEntry(), IzborDatuma::text(to));
        switch (c.way) {
        case Way::Continue: dialog->continueButton()->click(); break;
        case Way::Cancel: dialog->cancelButton()->click(); break;
        case Way::CloseBox: dialog->close(); break;
        // reject() is what QDialog runs for the Escape key, so no key event has to be sent.
        case Way::Escape: dialog->reject(); break;
        }
        QApplication::processEvents();
        ASSERT_TRUE(answer_) << month;
        EXPECT_EQ(answer_->confirmed, c.confirmed) << month;
        EXPECT_EQ(answer_->from, from) << month;
        EXPECT_EQ(answer_->to, to) << month;
        // Checked for the cancelled rounds too: leaving without confirming still changes the next
        // proposal.
        EXPECT_EQ(shell::globals().OdDatuma, from) << month;
        EXPECT_EQ(shell::globals().DoDatuma, to) << month;

        // The next call proposes that period again.
        dialog = open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->fromEntry()->text(), IzborDatuma::text(from)) << month;
        EXPECT_EQ(dialog->toEntry()->text(), IzborDatuma::text(to)) << month;
        // This dialog was opened for its proposal alone. It has to be gone before the next round,
        // since open() returns the first visible dialog it finds.
        dialog->cancelButton()->click();
        QApplication::processEvents();
        ++month;
    }
}

// Enter in "Od datuma" moves to "Do datuma" and presses nothing; F6 and the button beside
// each date open the calendar on it, and the day chosen is the date.
TEST_F(PeriodDialogTest, EnterMovesOnAndF6OrTheButtonOpensTheCalendarOnEachDate)
{
    // sendEvent() delivers the key directly to the widget, past the focus handling of the window
    // system; events queued as a result run before the lambda returns.
    const auto press = [](QWidget* to, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
        QApplication::processEvents();
    };
    // Looks below the caller's window first and then among the top-level windows, so the test does
    // not depend on which parent the calendar was given.
    const auto popUp = [this]() -> platform::ui::CalendarPopupDialog* {
        for (auto* d : caller_.window()->findChildren<platform::ui::CalendarPopupDialog*>())
            if (d->isVisible())
                return d;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<platform::ui::CalendarPopupDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    };
    shell::globals().OdDatuma = dayFromCivil(2025, 5, 1);
    shell::globals().DoDatuma = dayFromCivil(2025, 5, 20);
    IzborDatumaDialog* dialog = open();
    ASSERT_TRUE(dialog);
    QApplication::setActiveWindow(dialog);
    dialog->fromEntry()->setFocus(Qt::OtherFocusReason);
    press(dialog->fromEntry(), Qt::Key_Return);
    EXPECT_EQ(dialog->focusWidget(), dialog->toEntry());
    EXPECT_TRUE(dialog->isVisible());
    // Still empty, so Enter in the first field did not set off a button of the dialog.
    EXPECT_FALSE(answer_);

    const struct {
        const char* way;
        QLineEdit* entry;
        bool button;
        // The day the calendar must open on. The rows build on each other: the F6 rows move the
        // dates from 1 and 20 May to 2 and 21 May, which is where the button rows begin.
        DayNumber start;
    } cases[] = {
        {"F6 in Od datuma", dialog->fromEntry(), false, dayFromCivil(2025, 5, 1)},
        {"F6 in Do datuma", dialog->toEntry(), false, dayFromCivil(2025, 5, 20)},
        {"the button of Od datuma", dialog->fromEntry(), true, dayFromCivil(2025, 5, 2)},
        {"the button of Do datuma", dialog->toEntry(), true, dayFromCivil(2025, 5, 21)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        c.entry->setFocus(Qt::OtherFocusReason);
        if (c.button)
            (c.entry == dialog->fromEntry() ? dialog->fromCalendar() : dialog->toCalendar())->click();
        else
            press(c.entry, Qt::Key_F6);
        platform::ui::CalendarPopupDialog* calendar = popUp();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->popup().selected(), c.start);
        // Right moves the selection one day on and Return takes it, so 1 May becomes 2 May. Day
        // numbers count days, hence c.start + 1 below.
        press(calendar, Qt::Key_Right);
        press(calendar, Qt::Key_Return);
        EXPECT_EQ(c.entry->text(), IzborDatuma::text(c.start + 1));
        const bool from = c.entry == dialog->fromEntry();
        // The entry's text and the dialog's own state are checked separately, since the answer
        // must not lag behind what the field shows.
        EXPECT_EQ(from ? dialog->state().from() : dialog->state().to(), c.start + 1);
    }
    dialog->continueButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(answer_);
    // Each date has been moved twice, once by F6 and once by its button: 1 May to 3 May and 20 May
    // to 22 May.
    EXPECT_EQ(answer_->from, dayFromCivil(2025, 5, 3));
    EXPECT_EQ(answer_->to, dayFromCivil(2025, 5, 22));
}

TEST_F(PeriodDialogTest, TwoWindowsGetTheirOwnAnswers)
{
    // A dialog confirmed in one window does not confirm another window's dialog.
    QWidget other;
    other.show();
    // A second context over the same environment but with its own window, so two dialogs stand
    // open at the same time.
    platform::ui::WindowContext second(env_, QStringLiteral("second"));
    second.window = &other;
    std::optional<Period> otherAnswer;
    shell::openIzborDatuma(second, [&](const Period& p) { otherAnswer = p; }, kToday);
    IzborDatumaDialog* mine = open();
    ASSERT_TRUE(mine);
    auto theirs = other.findChildren<IzborDatumaDialog*>();
    ASSERT_EQ(theirs.size(), 1);
    // The dialogs are ended one after the other in different ways. An answer shared between them
    // would give both callers the same `confirmed`.
    mine->continueButton()->click();
    QApplication::processEvents();
    theirs.front()->cancelButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(answer_ && otherAnswer);
    EXPECT_TRUE(answer_->confirmed);
    EXPECT_FALSE(otherAnswer->confirmed);
    second.window = nullptr;
}

}  // namespace test_perioddialog
