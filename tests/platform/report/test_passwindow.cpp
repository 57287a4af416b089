// A window's pass with its progress window (runWithProgress): the outcome comes back on
// the window's thread and the pass goes after it; a pass of the window stops with the
// window, one of its own runs on to its end.

#include <atomic>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/report/progressdialog.h"
#include "platform/ui/windowcontext.h"
#include "reportfixture.h"

namespace test_passwindow {

using namespace platform;
using namespace platform::report;
using platform::data::FileDef;

// Gives each test a window of its own in a WindowContext. The window has no parent and is held by
// a QPointer, because some tests delete it while a pass runs; the pointer then turns null and the
// destructor's delete does nothing.
class PassWindowTest : public ::testing::Test {
protected:
    // The passes here read no data file: the environment has none.
    PassWindowTest() : env_(dictionary_, [](const FileDef&) { return QString(); }), context_(env_, "OknoKosov")
    {
        window_ = new QWidget;
        context_.window = window_;
    }
    ~PassWindowTest() override { delete window_.data(); }

    // The passes still alive under any owner.
    static int passesAlive()
    {
        // The search goes down through all children, so a pass below nested widgets is counted
        // once for each of them. The result serves to tell none from some, not as an exact number.
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += int(w->findChildren<PassController*>().size());
        return n;
    }

    // The dictionary goes into the environment and the environment into the context, so the three
    // must stay declared in this order.
    platform::data::Dictionary dictionary_;
    platform::data::DataEnvironment env_;
    ui::WindowContext context_;
    QPointer<QWidget> window_;
};

TEST_F(PassWindowTest, TheOutcomeComesBackAndThePassGoesAfterIt)
{
    for (const PassOutcome outcome : {PassOutcome::Completed, PassOutcome::Cancelled, PassOutcome::Failed}) {
        SCOPED_TRACE(int(outcome));
        std::optional<PassOutcome> ended;
        runWithProgress(
            context_, {.procedure = "ProcesKosov", .texts = ProgressTexts::process("Kosi")},
            [outcome](PassControl& control) {
                control.progress(1, 2);
                return outcome;
            },
            [&ended](PassOutcome o) { ended = o; });
        ASSERT_TRUE(reporttest::waitFor([&ended] { return ended.has_value(); }));
        EXPECT_EQ(*ended, outcome);
        // Objects given to deleteLater() go when their deferred delete event is delivered. This
        // delivers those events at once; without it the finished pass could still be counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(passesAlive(), 0);
    }
}

TEST_F(PassWindowTest, APassOfTheWindowStopsWithItAndAnswersNobody)
{
    // Atomic because the pass sets them on its own thread, while ended is set on the window's
    // thread and can be a plain bool.
    std::atomic<bool> started{false}, sawCancel{false};
    bool ended = false;
    runWithProgress(
        context_, {.procedure = "ProcesKosov", .texts = ProgressTexts::process("Kosi")},
        [&](PassControl& control) {
            started = true;
            // The loop ends when step() returns false, which is how the pass learns of the cancel.
            while (control.step(0, 1))
                QThread::msleep(1);
            sawCancel = true;
            return PassOutcome::Cancelled;
        },
        [&ended](PassOutcome) { ended = true; });
    ASSERT_TRUE(reporttest::waitFor([&started] { return started.load(); }));
    delete window_.data();  // the pass is cancelled and waited for
    // Checked straight after the delete, with no waiting here, so it holds only if the delete
    // itself waited for the pass to end. The pass also uses this test's local variables.
    EXPECT_TRUE(sawCancel);
    // Gives an answer still in the queue its chance to arrive; otherwise ended would be false in
    // any case.
    QApplication::processEvents();
    EXPECT_FALSE(ended);
}

TEST_F(PassWindowTest, APassOfItsOwnRunsOnAfterTheWindowWent)
{
    std::atomic<bool> started{false}, release{false};
    std::optional<PassOutcome> ended;
    runWithProgress(
        context_, {.procedure = "ProcesKosov", .texts = ProgressTexts::process("Kosi"), .endsWithWindow = false},
        [&](PassControl& control) {
            started = true;
            while (!release && !control.cancelled())
                QThread::msleep(1);
            // A cancel caused by the window's end would come back as Cancelled and fail the last
            // check.
            return control.cancelled() ? PassOutcome::Cancelled : PassOutcome::Completed;
        },
        [&ended](PassOutcome o) { ended = o; });
    ASSERT_TRUE(reporttest::waitFor([&started] { return started.load(); }));
    delete window_.data();
    // Released after the window is gone, so the pass is certain to have been running across the
    // delete.
    release = true;
    ASSERT_TRUE(reporttest::waitFor([&ended] { return ended.has_value(); }));
    EXPECT_EQ(*ended, PassOutcome::Completed);
}

TEST(PassOutcomeTest, ACancelCountsBeforeTheRoutinesAnswer)
{
    struct Case {
        bool cancelled, ok;
        PassOutcome outcome;
    };
    // All four combinations: once cancelled, the outcome is Cancelled whether the routine
    // succeeded or not, and ok decides in the other two.
    for (const Case& c : {Case{false, true, PassOutcome::Completed}, Case{false, false, PassOutcome::Failed},
                          Case{true, true, PassOutcome::Cancelled}, Case{true, false, PassOutcome::Cancelled}})
        EXPECT_EQ(passOutcome(c.cancelled, c.ok), c.outcome) << c.cancelled << c.ok;
}

}  // namespace test_passwindow
