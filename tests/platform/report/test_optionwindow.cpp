// The option windows of reports: the keys every one of them has (Enter moves on and
// starts the report only from the start button, F6 opens the calendar on a date
// field, Esc cancels), the values they hand to the report, their registration in the
// context and their place in the settings file.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/config/inifile.h"
#include "platform/core/dates.h"
#include "platform/report/optionwindow.h"
#include "platform/ui/calendarpopup.h"
#include "reportfixture.h"
#include "support/datafolder.h"

namespace test_optionwindow {

using namespace platform;
using namespace platform::report;
using platform::ui::Response;

// One key names a field in the declaration, in the window's entry() and values(), in the context's
// values and in those the report receives, so the tests can follow a value through all of them.
const QString kTitleKey = QStringLiteral("GLO:NAZIVIZPISA");
const QString kFromKey = QStringLiteral("GLO:DATUMOD");
const QString kSortKey = QStringLiteral("GLO:SORT");

// A function-local static, because the fixture's base class is given a reference and the list must
// outlive the constructor call.
const std::vector<data::FileDef>& noFiles()
{
    static const std::vector<data::FileDef> none;
    return none;
}

// sendEvent delivers the key directly to the target, whether or not it has the focus, and returns
// after the handlers have run. The tests can therefore check the outcome on the next line without
// waiting.
void press(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Holds what a window needs and what it leaves behind. The windows are found as children of
// owner_, answer_ stays empty until the window gives its response, and reportsAsked_ and
// reportValues_ tell whether a report was requested and with which values. A test that opens
// several windows has to reset answer_ itself, or an earlier response would pass for the new one.
class OptionWindowTest : public testsupport::DataFolderTest {
protected:
    OptionWindowTest() : DataFolderTest(noFiles()), context_(env_, QStringLiteral("BrowseClani"))
    {
        context_.window = &owner_;
        // The settings file lies in the test's own folder, so a window's place saved by one
        // opening can be found by the next one in the same test.
        context_.settings = Settings(std::make_shared<IniFile>(folder_.file(QStringLiteral("kal.ini"))));
    }
    ~OptionWindowTest() override { context_.window = nullptr; }

    // Options of a report that prints nothing: a started run ends with the
    // empty-report notice.
    OptionWindowDeclaration declaration()
    {
        // The title begins with a space, which the preview title test expects to be gone. The 20
        // of the text field is its greatest length, and the 1 at the end of the choice is the
        // value it starts with when the context has none.
        return {
            .procedure = QStringLiteral("OknoIzpisaClanov"),
            .title = QStringLiteral(" IZPIS ČLANOV"),
            .fields = {textField(kTitleKey, QStringLiteral("Naziv izpisa:"), 20, QStringLiteral("Seznam članov")),
                       dateField(kFromKey, QStringLiteral("Od datuma:")),
                       choiceField(kSortKey, QStringLiteral(" Razvrščanje"),
                                   {{QStringLiteral(" Po nazivu"), 1}, {QStringLiteral(" Po šifri"), 2}}, 1)},
            .report =
                [this] {
                    // Counted when the report is requested, before its print function runs, so a
                    // test can check right after the press that a start did or did not happen.
                    ++reportsAsked_;
                    ReportProcedure report;
                    report.procedure = QStringLiteral("IzpisClanov");
                    report.print = [this](ReportControl& control) {
                        // Filled in while the run is under way, so a test reads reportValues_
                        // after runEnded(). Returning Completed without a call of control.begin()
                        // is what makes the report empty.
                        reportValues_ = control.values();
                        return PassOutcome::Completed;
                    };
                    return report;
                },
        };
    }

    OptionWindow* open()
    {
        openOptionWindow(context_, declaration(), [this](Response r) { answer_ = r; });
        return shownWindow();
    }

    OptionWindow* shownWindow() const
    {
        // A closed window remains a child of owner_ until its deferred deletion is delivered, so
        // the search goes by visibility and not by the first child found.
        for (OptionWindow* window : owner_.findChildren<OptionWindow*>()) {
            if (window->isVisible())
                return window;
        }
        return nullptr;
    }

    // The run the start button asked for has ended (with the empty-report notice).
    bool runEnded()
    {
        // Looks at the context's own response, which the empty-report notice leaves as Cancelled,
        // and not at answer_, which is the window's response and is already Completed after a
        // start. False means that waitFor ran out of time.
        return reporttest::waitFor([this] { return context_.odzivOkna == Response::Cancelled; });
    }

    QWidget owner_;
    ui::WindowContext context_;
    std::optional<Response> answer_;
    int reportsAsked_ = 0;
    QVariantMap reportValues_;
};

TEST_F(OptionWindowTest, EnterInAFieldMovesOnAndStartsNothing)
{
    OptionWindow* window = open();
    ASSERT_TRUE(window);
    QLineEdit* title = window->entry(kTitleKey);
    ASSERT_TRUE(title);
    title->setFocus();
    title->setText(QStringLiteral("Člani po imenih"));
    // Qt has two codes for this key, Key_Return on the main keyboard and Key_Enter on the number
    // pad, and both must move on. The focus is set back to the title in each round, since the
    // first round has moved it to the date.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        title->setFocus();
        press(title, key);
        EXPECT_EQ(window->focusWidget(), window->entry(kFromKey));
    }
    press(window->entry(kFromKey), Qt::Key_Return);
    // The second radio button belongs to the last field, so the walk has passed every kind of
    // field in the window and Enter has still started nothing.
    press(window->findChildren<QRadioButton*>()[1], Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(answer_);
    EXPECT_EQ(reportsAsked_, 0);
    EXPECT_TRUE(context_.values.isEmpty());  // nothing handed over yet
    // A dialog clicks its default button when Enter arrives in a field, so a default start button
    // would start the report from anywhere in the window.
    EXPECT_FALSE(window->startButton()->isDefault());
}

TEST_F(OptionWindowTest, AButtonBesideAFieldIsNoDefaultButtonAndEnterInItsFieldMovesOn)
{
    OptionWindowDeclaration options = declaration();
    // A push button put in a dialog is auto-default unless told otherwise, so Enter in a field
    // could click it. The callback adds such a button without touching that property, which leaves
    // it to the window to deal with buttons that it did not create itself.
    options.fields.front().beside = [](OptionWindow& window, QLineEdit*, QHBoxLayout* row) {
        auto* pick = new QPushButton(QStringLiteral("..."), &window);  // a picker's button
        pick->setObjectName(QStringLiteral("pick"));
        row->addWidget(pick);
    };
    openOptionWindow(context_, options, [this](Response r) { answer_ = r; });
    OptionWindow* window = shownWindow();
    ASSERT_TRUE(window);
    auto* pick = window->findChild<QPushButton*>(QStringLiteral("pick"));
    ASSERT_TRUE(pick);
    int picked = 0;
    QObject::connect(pick, &QPushButton::clicked, window, [&picked] { ++picked; });
    for (QPushButton* button : window->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
    QLineEdit* title = window->entry(kTitleKey);
    ASSERT_TRUE(title);
    title->setFocus();
    press(title, Qt::Key_Return);
    // Which control gets the focus is left open; what counts is that it left the title and that
    // picked stayed 0.
    EXPECT_NE(window->focusWidget(), title);
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(OptionWindowTest, StartButtonHandsTheFieldsToTheReportAndStartsIt)
{
    // The 2 already in the context must win over the choice's declared 1, and it must come through
    // to the report although nobody touches the radio buttons.
    context_.values.insert(kSortKey, 2);
    context_.values.insert(QStringLiteral("GLO:DRUGO"), 7);  // another report's option
    OptionWindow* window = open();
    ASSERT_TRUE(window);
    window->entry(kTitleKey)->setText(QStringLiteral("Člani po šifrah, vsi aktivni in neaktivni"));  // cut to 20
    press(window->startButton(), Qt::Key_Return);  // Enter on the button presses it
    // The window answers within the key press, while the report may still be running. That is why
    // the context's values are checked at once and the report's values only after runEnded().
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(reportsAsked_, 1);
    EXPECT_FALSE(shownWindow());
    EXPECT_EQ(context_.values.value(kTitleKey).toString(), QStringLiteral("Člani po šifrah, vsi"));
    EXPECT_EQ(context_.values.value(kSortKey).toInt(), 2);
    EXPECT_EQ(context_.values.value(QStringLiteral("GLO:DRUGO")).toInt(), 7);
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(reportValues_.value(kTitleKey).toString(), QStringLiteral("Člani po šifrah, vsi"));
    EXPECT_EQ(reportValues_.value(kSortKey).toInt(), 2);
}

// The title differs from press to press, so each run can be recognised by the values it received.
// The print function notes a copy of them for every run.
TEST_F(OptionWindowTest, WindowThatStaysOpenStartsOneReportPerPressWithThatPressesChoices)
{
    OptionWindowDeclaration kept = declaration();
    kept.run = OptionRun::KeepsOpen;
    std::vector<QVariantMap> runs;
    kept.report = [&runs] {
        ReportProcedure report;
        report.procedure = QStringLiteral("IzpisClanov");
        report.print = [&runs](ReportControl& control) {
            runs.push_back(control.values());
            return PassOutcome::Completed;
        };
        return report;
    };
    openOptionWindow(context_, std::move(kept), [this](Response r) { answer_ = r; });
    OptionWindow* window = shownWindow();
    ASSERT_TRUE(window);
    for (const char* title : {"Prvi", "Drugi"}) {
        window->entry(kTitleKey)->setText(QString::fromUtf8(title));
        window->startButton()->click();
        EXPECT_EQ(window, shownWindow());  // still open
        // The run goes on after click() returns, so the loop waits for it. A check that runs is
        // not empty would not do for the second press: until that run begins, back() is still the
        // entry of "Prvi". The empty() test comes first because back() needs an element.
        ASSERT_TRUE(reporttest::waitFor([&runs, title] {
            return !runs.empty() && runs.back().value(kTitleKey).toString() == QString::fromUtf8(title);
        }));
    }
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_FALSE(answer_);
    EXPECT_TRUE(window->control(kSortKey));  // the choice's group box
    window->cancelButton()->click();
    // Cancelled would be the answer of a window that started nothing; here the cancel button
    // closes a window that has already started two reports.
    EXPECT_EQ(answer_, Response::Completed);  // it started reports
    ASSERT_TRUE(reporttest::waitFor([this] { return messages_.shown().size() == 2; }));  // two empty runs
}

TEST_F(OptionWindowTest, WindowWithAListInsteadStaysOpenUntilTheListIsShown)
{
    OptionWindowDeclaration listed = declaration();
    std::vector<std::function<void(bool)>> presses;
    // The callback keeps the continuation and does not call it, which imitates a preparation still
    // under way. The test then decides when it ends and how: false brings the window back into
    // use, true closes it. Each press hands over a continuation of its own.
    listed.insteadWhileOpen = [&presses](ui::WindowContext&, std::function<void(bool)> ended) {
        presses.push_back(std::move(ended));
    };
    openOptionWindow(context_, std::move(listed), [this](Response r) { answer_ = r; });
    OptionWindow* window = shownWindow();
    ASSERT_TRUE(window);
    window->entry(kTitleKey)->setText(QStringLiteral("Prvi"));
    window->startButton()->click();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(context_.values.value(kTitleKey).toString(), QStringLiteral("Prvi"));  // handed at the press
    EXPECT_FALSE(window->startButton()->isEnabled());                                // while the preparation runs
    presses[0](false);                                                               // cancelled or failed: no list
    EXPECT_EQ(window, shownWindow());
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_FALSE(answer_);
    window->startButton()->click();  // another try
    ASSERT_EQ(presses.size(), 2u);
    presses[1](true);  // the list is shown
    EXPECT_FALSE(shownWindow());
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(reportsAsked_, 0);  // the list prints, not the window
}

TEST_F(OptionWindowTest, SecondStartButtonRunsItsOwnStepAfterTheCancelButton)
{
    // The first start closes the window; the second keeps it open, or closes it too.
    for (const OptionRun secondRun : {OptionRun::KeepsOpen, OptionRun::AfterClosing}) {
        OptionWindowDeclaration two = declaration();
        std::vector<QString> steps;
        // Both steps write down the title they find in the context, so the list shows which button
        // ran, in what order, and that the values of that very press had been handed over before
        // the step.
        two.instead = [&steps](ui::WindowContext& c) {
            steps.push_back(QStringLiteral("first ") + c.values.value(kTitleKey).toString());
        };
        two.secondStart = OptionStart{
            .caption = QStringLiteral("Drugi"), .run = secondRun, .instead = [&steps](ui::WindowContext& c) {
                steps.push_back(QStringLiteral("second ") + c.values.value(kTitleKey).toString());
            }};
        // Cleared in each round, because the previous one has left Completed here and the check
        // for no answer would fail.
        answer_.reset();
        openOptionWindow(context_, std::move(two), [this](Response r) { answer_ = r; });
        OptionWindow* window = shownWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->secondStartButton());
        EXPECT_EQ(window->secondStartButton()->text(), u"Drugi");
        // In tab order after the cancel button.
        EXPECT_EQ(window->cancelButton()->nextInFocusChain(), window->secondStartButton());
        window->entry(kTitleKey)->setText(QStringLiteral("A"));
        press(window->secondStartButton(), Qt::Key_Return);
        EXPECT_EQ(steps, std::vector<QString>{QStringLiteral("second A")});
        EXPECT_EQ(reportsAsked_, 0);
        if (secondRun == OptionRun::AfterClosing) {
            EXPECT_FALSE(shownWindow());
            EXPECT_EQ(answer_, Response::Completed);
            // The window is gone after the second button in this case, so the first button cannot
            // be tried any more.
            continue;
        }
        EXPECT_EQ(window, shownWindow());
        EXPECT_FALSE(answer_);
        window->entry(kTitleKey)->setText(QStringLiteral("B"));
        window->startButton()->click();
        EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("second A"), QStringLiteral("first B")}));
        EXPECT_FALSE(shownWindow());
        EXPECT_EQ(answer_, Response::Completed);
        EXPECT_EQ(reportsAsked_, 0);  // the steps ran in place of the report
    }
    // Cancelled after a press of the second button that keeps the window open: that
    // press started something, the first button's step did not run.
    OptionWindowDeclaration two = declaration();
    int firstSteps = 0;
    two.instead = [&firstSteps](ui::WindowContext&) { ++firstSteps; };
    // No run is given here, and the window has to stay open after this button, since the next
    // press goes to its cancel button.
    two.secondStart = OptionStart{.caption = QStringLiteral("Drugi"), .instead = [](ui::WindowContext&) {}};
    answer_.reset();
    openOptionWindow(context_, std::move(two), [this](Response r) { answer_ = r; });
    ASSERT_TRUE(shownWindow());
    shownWindow()->secondStartButton()->click();
    shownWindow()->cancelButton()->click();
    EXPECT_EQ(answer_, Response::Completed);
    EXPECT_EQ(firstSteps, 0);
    EXPECT_EQ(reportsAsked_, 0);
}

// The check guards both buttons, and each must go through it before its step or report.
TEST_F(OptionWindowTest, ChoicesNotAcceptedAtAPressStartNothingAndKeepTheWindowOpen)
{
    OptionWindowDeclaration checked = declaration();
    int seconds = 0;
    checked.secondStart =
        OptionStart{.caption = QStringLiteral("Drugi"), .instead = [&seconds](ui::WindowContext&) { ++seconds; }};
    // Reads the title from the context, so the window has to hand over its fields before it asks.
    // If it asked first, the press after "A" was typed would still see the empty title and be
    // refused.
    checked.accepts = [](ui::WindowContext& c) { return !c.values.value(kTitleKey).toString().isEmpty(); };
    openOptionWindow(context_, std::move(checked), [this](Response r) { answer_ = r; });
    OptionWindow* window = shownWindow();
    ASSERT_TRUE(window);
    window->entry(kTitleKey)->clear();
    window->startButton()->click();
    window->secondStartButton()->click();
    EXPECT_EQ(window, shownWindow());
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(reportsAsked_, 0);
    window->entry(kTitleKey)->setText(QStringLiteral("A"));
    window->secondStartButton()->click();
    EXPECT_EQ(seconds, 1);
    // The same window goes on working after two refusals: the second button has run its step and
    // left it open, and the first now closes it and asks for the report.
    window->startButton()->click();
    EXPECT_FALSE(shownWindow());
    EXPECT_EQ(reportsAsked_, 1);
    ASSERT_TRUE(runEnded());
}

TEST_F(OptionWindowTest, InWindowStartButtonPausesAndResumesTheRunWhenItHasAPausedCaption)
{
    for (const bool pausable : {true, false}) {
        answer_.reset();
        // Atomic because the print function polls it while the test runs the event loop, possibly
        // on another thread. It is declared before the window is opened, and the round waits for
        // the answer before it goes out of scope.
        std::atomic<bool> released{false};
        OptionWindowDeclaration inWindow = declaration();
        inWindow.run = OptionRun::InWindow;
        inWindow.startCaption = QStringLiteral("Izpis");
        inWindow.runningCaption = QStringLiteral("Izpiši");
        inWindow.pausedCaption = pausable ? QStringLiteral("Restart") : QString();
        inWindow.report = [&released] {
            ReportProcedure report;
            report.procedure = QStringLiteral("IzpisClanov");
            report.print = [&released](ReportControl& control) {
                // Keeps the pass busy until the test releases it, so there is time to pause and
                // resume. Asking control.cancelled() in each turn gives the run a point at which
                // it can stop the pass; a loop on released alone would never come back to it.
                while (!released)
                    if (control.cancelled())
                        return PassOutcome::Cancelled;
                return PassOutcome::Completed;
            };
            return report;
        };
        openOptionWindow(context_, std::move(inWindow), [this](Response r) { answer_ = r; });
        OptionWindow* window = shownWindow();
        ASSERT_TRUE(window);
        QPushButton* start = window->startButton();
        EXPECT_EQ(start->text(), QStringLiteral("Izpis"));
        start->click();
        EXPECT_EQ(start->text(), QStringLiteral("Izpiši"));
        // Without a paused caption there is nothing a second press could do, so the button is
        // disabled for the length of the run.
        EXPECT_EQ(start->isEnabled(), pausable);
        const ReportRun* run = window->run();
        ASSERT_TRUE(run);
        // There is no current pass until the run has got under way, and the checks below call
        // isHeld() on it without testing for null.
        ASSERT_TRUE(reporttest::waitFor([run] { return run->currentPass() != nullptr; }));
        if (pausable) {
            start->click();
            EXPECT_EQ(start->text(), QStringLiteral("Restart"));
            EXPECT_TRUE(run->isPaused());
            // The caption and isPaused() change with the click, but the pass is held only when the
            // print work itself reaches a stopping point, so this one has to be waited for. The
            // same goes for letting it go on.
            EXPECT_TRUE(reporttest::waitFor([run] { return run->currentPass()->isHeld(); }));
            start->click();
            EXPECT_EQ(start->text(), QStringLiteral("Izpiši"));
            EXPECT_FALSE(run->isPaused());
            EXPECT_TRUE(reporttest::waitFor([run] { return !run->currentPass()->isHeld(); }));
        }
        released = true;
        ASSERT_TRUE(reporttest::waitFor([this] { return answer_.has_value(); })) << pausable;
        EXPECT_FALSE(shownWindow());
        // Delivers the deferred deletion now, so that the next round does not begin with the old
        // window still among the children of owner_.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OptionWindowTest, ASharedFieldOpensOnTheProgramsValueAndLeavesItsOwnWhenAReportIsAskedForOrCancelled)
{
    // The program's value of the sort, as another window left it; this context's own
    // last sort does not count. What was chosen stays also when the window is cancelled.
    QVariant programs = 2;
    int left = 0;
    OptionWindowDeclaration sharing = declaration();
    OptionField& sort = sharing.fields.back();
    sort.opening = OptionOpening::Shared;
    // The two functions stand for a value kept elsewhere in the program: take is read when the
    // window opens, leave is called with what was chosen. The counter shows how often it was
    // called, which the value alone would not.
    sort.share = {.take = [&programs] { return programs; },
                  .leave = [&programs, &left](const QVariant& v) {
                      programs = v;
                      ++left;
                  }};
    sharing.accepts = [](ui::WindowContext& c) { return !c.values.value(kTitleKey).toString().isEmpty(); };
    // Gives the caption of the marked choice, or an empty string when none is marked, which the
    // last part of the test relies on.
    const auto sortShown = [](OptionWindow& window) {
        for (QRadioButton* r : window.findChildren<QRadioButton*>())
            if (r->isChecked())
                return r->text();
        return QString();
    };
    // Deliberately unlike the program's 2: a window that opened from the context would show " Po
    // nazivu" and not " Po šifri".
    context_.values.insert(kSortKey, 1);
    for (const char* how : {"cancelled", "refused", "started"}) {
        SCOPED_TRACE(how);
        // Set back to 2 in each round, so that the 1 found at its end was left by this round's
        // window and not by an earlier one.
        programs = 2;
        openOptionWindow(context_, sharing, [this](Response r) { answer_ = r; });
        OptionWindow* window = shownWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(sortShown(*window), QStringLiteral(" Po šifri"));
        EXPECT_EQ(window->values().value(kSortKey).toInt(), 2);
        window->findChildren<QRadioButton*>()[0]->click();  // " Po nazivu"
        if (QByteArray(how) == "cancelled") {
            window->cancelButton()->click();
        } else if (QByteArray(how) == "refused") {
            window->entry(kTitleKey)->clear();
            // The empty title makes accepts refuse. The refused press must not leave the sort, or
            // the count at the end would be 4 and not 3; the cancel that follows does.
            window->startButton()->click();
            EXPECT_EQ(window, shownWindow());
            window->cancelButton()->click();
        } else {
            window->entry(kTitleKey)->setText(QStringLiteral("Člani"));
            window->startButton()->click();
            ASSERT_TRUE(runEnded());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(programs.toInt(), 1);
    }
    EXPECT_EQ(left, 3);  // the cancel, the cancel after the refusal, the start
    EXPECT_EQ(reportValues_.value(kSortKey).toInt(), 1);

    // A value the window has no choice for marks none.
    programs = 3;
    openOptionWindow(context_, sharing, {});
    OptionWindow* window = shownWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(sortShown(*window), QString());
    window->cancelButton()->click();
}

// A cancelled window starts no report, and what was typed or picked in a field bound to a
// kept value stays for the next window; a field proposed afresh at each opening keeps
// nothing.
TEST_F(OptionWindowTest, EscAndTheCancelButtonCloseWithoutAReportAndKeepWhatWasTyped)
{
    const auto day = qint64(dayFromCivil(2024, 5, 2));
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey);
        // Without this the second round would open on the text kept from the first one.
        context_.values.clear();
        answer_.reset();
        OptionWindow* window = open();
        ASSERT_TRUE(window);
        // A different text for each way of closing, so that neither round can pass on what the
        // other one typed.
        const QString typed = byKey ? QStringLiteral("Ne") : QStringLiteral("Tudi ne");
        window->entry(kTitleKey)->setText(typed);
        window->setValue(kFromKey, day);  // picked in the calendar
        if (byKey)
            press(window->entry(kTitleKey), Qt::Key_Escape);
        else
            window->cancelButton()->click();
        EXPECT_EQ(answer_, Response::Cancelled);
        EXPECT_FALSE(shownWindow());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(context_.values.value(kTitleKey).toString(), typed);
        EXPECT_EQ(context_.values.value(kFromKey).toLongLong(), day);
        // The kept text is checked in a second window, which shows that it is read back at the
        // opening and not merely stored in the context.
        window = open();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->entry(kTitleKey)->text(), typed);
        window->cancelButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(reportsAsked_, 0);

    // A proposal of the window's own is made again.
    OptionWindowDeclaration proposing = declaration();
    // With Initial the field starts from its declared text at every opening, so a cancelled window
    // must not put the typed "Ne" in the context at all. The check is for the key, as an empty
    // value would also be something kept.
    proposing.fields.front().opening = OptionOpening::Initial;
    context_.values.clear();
    openOptionWindow(context_, proposing, {});
    OptionWindow* window = shownWindow();
    ASSERT_TRUE(window);
    window->entry(kTitleKey)->setText(QStringLiteral("Ne"));
    window->cancelButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(context_.values.contains(kTitleKey));
}

TEST_F(OptionWindowTest, F6OnADateFieldOpensTheCalendarAndTakesTheChosenDate)
{
    // Dates travel as day numbers in a qint64 and are shown as day.month.year, so this one appears
    // as 15.03.2024.
    context_.values.insert(kFromKey, qint64(dayFromCivil(2024, 3, 15)));
    OptionWindow* window = open();
    ASSERT_TRUE(window);
    QLineEdit* from = window->entry(kFromKey);
    EXPECT_EQ(from->text(), QStringLiteral("15.03.2024"));

    press(from, Qt::Key_F6);
    auto* calendar = window->findChild<ui::CalendarPopupDialog*>();
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->popup().selected(), dayFromCivil(2024, 3, 15));
    // Page Down goes one month ahead and keeps the day, from 15 March to 15 April; Enter then
    // takes the date. That Enter belongs to the calendar, so the window must stay open and ask for
    // no report.
    press(calendar, Qt::Key_PageDown);
    press(calendar, Qt::Key_Return);
    EXPECT_EQ(from->text(), QStringLiteral("15.04.2024"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(reportsAsked_, 0);

    // Calls the start directly instead of pressing the button, as what matters here is that the
    // picked date reaches the context as a day number.
    window->start();
    EXPECT_EQ(context_.values.value(kFromKey).toLongLong(), dayFromCivil(2024, 4, 15));
    ASSERT_TRUE(runEnded());
}

// F6 hands the calendar the focused entry's text whatever its kind: the date chosen
// replaces the text.
TEST_F(OptionWindowTest, F6OnAnEntryOfAnotherKindPutsTheChosenDateInItsPlace)
{
    OptionWindow* window = open();
    ASSERT_TRUE(window);
    QLineEdit* title = window->entry(kTitleKey);
    // A text field that happens to hold a date: the calendar must read it and open on 15 March
    // 2024, just as it does for a date field.
    title->setText(QStringLiteral("15.03.2024"));
    press(title, Qt::Key_F6);
    ui::CalendarPopupDialog* calendar = nullptr;
    // Takes the visible calendar among the window's children, as one that is hidden or already
    // closed may be among them too. The pointer stays null when none is shown.
    for (auto* shown : window->findChildren<ui::CalendarPopupDialog*>())
        calendar = shown->isVisible() ? shown : calendar;
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->popup().selected(), dayFromCivil(2024, 3, 15));
    press(calendar, Qt::Key_PageDown);
    press(calendar, Qt::Key_Return);
    EXPECT_EQ(title->text(), QStringLiteral("15.04.2024"));
    // The field remains a text field, so its value is the date written out and not a day number as
    // in a date field.
    EXPECT_EQ(window->values().value(kTitleKey).toString(), QStringLiteral("15.04.2024"));
    window->reject();
}

TEST_F(OptionWindowTest, EveryDateFieldHasACalendarButtonThatSetsTheDate)
{
    context_.values.insert(kFromKey, qint64(dayFromCivil(2024, 3, 15)));
    OptionWindow* window = open();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->calendarButton(kTitleKey));  // not a date field
    QAbstractButton* button = window->calendarButton(kFromKey);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Koledar"));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);  // Tab goes from date to date

    button->click();
    auto* calendar = window->findChild<ui::CalendarPopupDialog*>();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->popup().selected(), dayFromCivil(2024, 3, 15));
    // The right arrow goes one day ahead, from the 15th to the 16th. The entry's text and the
    // window's value are both checked, since they hold the date in two forms.
    press(calendar, Qt::Key_Right);
    press(calendar, Qt::Key_Return);
    EXPECT_EQ(window->entry(kFromKey)->text(), QStringLiteral("16.03.2024"));
    EXPECT_EQ(window->values().value(kFromKey).toLongLong(), dayFromCivil(2024, 3, 16));

    // Esc in the calendar leaves the date as it was.
    button->click();
    calendar = nullptr;
    // The first calendar may still be a child of the window after it was closed, so findChild
    // could return that one; the loop looks for the one now shown.
    for (auto* shown : window->findChildren<ui::CalendarPopupDialog*>())
        calendar = shown->isVisible() ? shown : calendar;
    ASSERT_TRUE(calendar);
    press(calendar, Qt::Key_Escape);
    EXPECT_EQ(window->values().value(kFromKey).toLongLong(), dayFromCivil(2024, 3, 16));
    EXPECT_EQ(reportsAsked_, 0);

    window->start();
    EXPECT_EQ(context_.values.value(kFromKey).toLongLong(), dayFromCivil(2024, 3, 16));
    ASSERT_TRUE(runEnded());
}

TEST_F(OptionWindowTest, TypedDateIsTakenAndTextThatIsNoDateGivesWay)
{
    OptionWindow* window = open();
    ASSERT_TRUE(window);
    QLineEdit* from = window->entry(kFromKey);
    EXPECT_EQ(from->text(), QString());  // no date
    from->setText(QStringLiteral("1.2.2025"));
    // Enter is what turns the typed text into a date: 1.2.2025 is read day first, as 1 February,
    // and rewritten with leading zeros.
    press(from, Qt::Key_Return);
    EXPECT_EQ(from->text(), QStringLiteral("01.02.2025"));
    EXPECT_EQ(window->values().value(kFromKey).toLongLong(), dayFromCivil(2025, 2, 1));
    // February has no 31st, so the entry goes back to the last date it accepted. It is neither
    // emptied nor carried over into March.
    from->setText(QStringLiteral("31.02.2025"));
    press(from, Qt::Key_Return);
    EXPECT_EQ(from->text(), QStringLiteral("01.02.2025"));
    EXPECT_EQ(window->values().value(kFromKey).toLongLong(), dayFromCivil(2025, 2, 1));
    window->reject();
}

TEST_F(OptionWindowTest, GoesWithItsContextsWindowAndKeepsItsPlace)
{
    OptionWindow* window = open();
    ASSERT_TRUE(window);
    window->setGeometry(40, 50, 420, 260);
    // Read back and not assumed to be (40, 50): setGeometry places the inside of a window, while
    // pos() includes its frame, so the two can differ.
    const QPoint place = window->pos();
    // Closing through the context counts as a cancel, so the caller still gets its answer although
    // no button was pressed.
    context_.closeWindows();
    EXPECT_EQ(answer_, Response::Cancelled);
    EXPECT_FALSE(shownWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A new window, as the old one has just been deleted; its place and size can therefore come
    // only from what was saved at the closing.
    window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->size(), QSize(420, 260));
    window->reject();
}

// A report without a title of its own is titled as its window in the preview and the
// proposed PDF name; a report's own title stays.
TEST_F(OptionWindowTest, PreviewTitleIsTheWindowsTitleUnlessTheReportHasItsOwn)
{
    for (const QString& own : {QString(), QStringLiteral("Člani 2026")}) {
        SCOPED_TRACE(own.toStdString());
        OptionWindowDeclaration d = declaration();
        d.report = [own] {
            ReportProcedure report;
            report.procedure = QStringLiteral("IzpisClanov");
            report.title = own;
            // Prints one line on a small page, unlike the fixture's report, because an empty
            // report ends with a notice and would have nothing to present. The layout is begun,
            // printed to and finished in that order.
            report.print = [](ReportControl& control) {
                ReportLayout layout;
                layout.page.paper = QSizeF(100, 80);
                layout.details = {band(QStringLiteral("Vrstica"), 5, {text(0, 0, 40, 5, QStringLiteral("Ana"))})};
                ReportWriter& writer = control.begin(layout);
                writer.print(u"Vrstica");
                writer.finish();
                return PassOutcome::Completed;
            };
            return report;
        };
        std::optional<QString> shown;
        d.run = OptionRun::InWindow;
        // Takes the place of the preview and notes the title the report has by then. It calls done
        // itself, since no user is there to close anything and the run waits for that response.
        d.presenter = [&shown](const PageModel&, const ReportProcedure& report, QWidget*, ui::Continuation done) {
            shown = report.title;
            done(Response::Completed);
        };
        openOptionWindow(context_, d, [this](Response r) { answer_ = r; });
        OptionWindow* window = shownWindow();
        ASSERT_TRUE(window);
        press(window->startButton(), Qt::Key_Return);
        ASSERT_TRUE(reporttest::waitFor([&shown] { return shown.has_value(); }));
        // An empty title is replaced by the window's, without the leading space of " IZPIS
        // ČLANOV"; "Člani 2026" comes through unchanged.
        EXPECT_EQ(*shown, own.isEmpty() ? QStringLiteral("IZPIS ČLANOV") : own);
    }
}

}  // namespace test_optionwindow
