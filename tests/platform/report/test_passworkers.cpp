// The threads passes run on: kept from one pass for the next, never the window's, and a
// pass that holds never keeps another from running; a controller may go as soon as its
// pass has ended.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <QThread>

#include "platform/data/context.h"
#include "platform/data/dictionary.h"
#include "platform/report/pass.h"
#include "reportfixture.h"

namespace test_passworkers {

using namespace platform;
using namespace platform::report;
using platform::data::FileDef;

// The kernel's number of the calling thread: never given again while the program runs
// (a thread's handle may come back once the thread was joined).
long threadNumber()
{
    return long(::syscall(SYS_gettid));
}

class PassWorkersTest : public ::testing::Test {
protected:
    // The passes here read no data file: the environment has none.
    PassWorkersTest() : env_(dictionary_, [](const FileDef&) { return QString(); }), context_(env_) {}

    std::unique_ptr<PassController> pass(PassWork work)
    {
        return std::make_unique<PassController>(context_, QStringLiteral("ProcesKosov"), ProgressTexts::process("Kosi"),
                                                std::move(work));
    }

    platform::data::Dictionary dictionary_;
    platform::data::DataEnvironment env_;
    platform::data::DataContext context_;
};

TEST_F(PassWorkersTest, PassesOneAfterAnotherRunOnKeptThreads)
{
    std::set<long> threads;
    for (int i = 0; i < 20; ++i) {
        long number = 0;
        auto p = pass([&number](PassControl&) {
            number = threadNumber();
            return PassOutcome::Completed;
        });
        p->start();
        ASSERT_EQ(p->wait(), PassOutcome::Completed);
        p.reset();  // the controller goes at once
        EXPECT_NE(number, threadNumber());
        threads.insert(number);
    }
    // A thread started for each pass would give twenty.
    EXPECT_LE(threads.size(), 5u);
}

TEST_F(PassWorkersTest, APassThatHoldsKeepsNoOtherWaiting)
{
    std::atomic<bool> started{false}, release{false};
    auto holding = pass([&](PassControl& control) {
        started = true;
        while (!release && !control.cancelled())
            QThread::msleep(1);
        return PassOutcome::Completed;
    });
    holding->start();
    ASSERT_TRUE(reporttest::waitFor([&started] { return started.load(); }));
    // Each of these ends while the first still holds, and so does a paused one once resumed.
    for (int i = 0; i < 6; ++i) {
        auto p = pass(
            [](PassControl& control) { return control.step(1, 1) ? PassOutcome::Completed : PassOutcome::Cancelled; });
        if (i == 3)
            p->pause();
        p->start();
        if (i == 3) {
            ASSERT_TRUE(reporttest::waitFor([&p] { return p->isHeld(); }));
            p->resume();
        }
        EXPECT_EQ(p->wait(), PassOutcome::Completed);
    }
    EXPECT_TRUE(holding->isRunning());
    release = true;
    EXPECT_EQ(holding->wait(), PassOutcome::Completed);
}

TEST_F(PassWorkersTest, AControllerNeverStartedOrCancelledGoesAtOnce)
{
    auto never = pass([](PassControl&) { return PassOutcome::Completed; });
    EXPECT_FALSE(never->wait().has_value());
    never.reset();
    std::atomic<bool> started{false};
    auto cancelled = pass([&started](PassControl& control) {
        started = true;
        while (!control.cancelled())
            QThread::msleep(1);
        return PassOutcome::Cancelled;
    });
    cancelled->start();
    ASSERT_TRUE(reporttest::waitFor([&started] { return started.load(); }));
    cancelled.reset();  // cancels and waits
    SUCCEED();
}

TEST_F(PassWorkersTest, PassesStartedWhileATestHoldsThemHoldBeforeTheirWork)
{
    std::atomic<int> steps{0};
    const auto counting = [&steps](PassControl& control) {
        ++steps;  // its work begun
        for (int i = 0; i < 3; ++i) {
            if (!control.step(i, 3))
                return PassOutcome::Cancelled;
            ++steps;
        }
        return PassOutcome::Completed;
    };
    PassController::holdStartingPasses(true);
    auto held = pass(counting);
    auto cancelled = pass(counting);
    held->start();
    cancelled->start();
    PassController::holdStartingPasses(false);
    ASSERT_TRUE(reporttest::waitFor([&] { return held->isHeld() && cancelled->isHeld(); }));
    EXPECT_EQ(steps.load(), 0);
    EXPECT_TRUE(held->isRunning());
    // Released, it runs to its end; cancelled, it ends at once.
    held->resume();
    EXPECT_EQ(held->wait(), PassOutcome::Completed);
    EXPECT_EQ(steps.load(), 4);
    cancelled->cancel();
    EXPECT_EQ(cancelled->wait(), PassOutcome::Cancelled);
    EXPECT_EQ(steps.load(), 5);
    // Once the hold is off, a pass runs straight through.
    auto free = pass(counting);
    EXPECT_FALSE(free->isPaused());
    free->start();
    EXPECT_EQ(free->wait(), PassOutcome::Completed);
    EXPECT_EQ(steps.load(), 9);
}

}  // namespace test_passworkers
