// Work on a kept worker thread, and the way back to the thread of the object that
// handed it over.

#include "platform/services/worker.h"

#include <atomic>
#include <future>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include "support/waiting.h"

namespace test_worker {

using platform::runOnWorker;
using platform::WorkerJob;
using testsupport::waitFor;

// A thread's event loop with an owner living on it.
class OwnerThread {
public:
    OwnerThread()
    {
        thread_.start();
        owner_->moveToThread(&thread_);
    }
    ~OwnerThread()
    {
        QMetaObject::invokeMethod(owner_, [o = owner_] { delete o; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    OwnerThread(const OwnerThread&) = delete;
    OwnerThread& operator=(const OwnerThread&) = delete;

    QObject* owner() const { return owner_; }
    QThread* thread() { return &thread_; }
    // Runs `f` on the owner's thread and waits for it.
    void onOwnerThread(const std::function<void()>& f)
    {
        QMetaObject::invokeMethod(owner_, f, Qt::BlockingQueuedConnection);
    }

private:
    QThread thread_;
    QObject* owner_ = new QObject;
};

TEST(Worker, WorkRunsOffTheCallersThreadAndDoneOnTheOwnersWithWhatTheWorkReturned)
{
    QObject owner;
    std::atomic<QThread*> workThread{nullptr};
    QThread* doneThread = nullptr;
    std::optional<QString> got;
    (void)runOnWorker(
        &owner,
        [&workThread] {
            workThread = QThread::currentThread();
            return QStringLiteral("read");
        },
        [&](QString result) {
            doneThread = QThread::currentThread();
            got = result;
        });
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_EQ(*got, QStringLiteral("read"));
    EXPECT_NE(workThread.load(), QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
}

TEST(Worker, DoneRunsOnTheThreadTheOwnerLivesOn)
{
    OwnerThread other;
    std::atomic<QThread*> doneThread{nullptr};
    std::atomic<bool> called{false};
    other.onOwnerThread([&] {
        (void)runOnWorker(other.owner(), [] {},
                          [&] {
                              doneThread = QThread::currentThread();
                              called = true;
                          });
    });
    ASSERT_TRUE(waitFor([&] { return called.load(); }));
    EXPECT_EQ(doneThread.load(), other.thread());
}

TEST(Worker, AnOwnerGoneBeforeTheWorkEndedGetsNothing)
{
    auto owner = std::make_unique<QObject>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool called = false;
    const WorkerJob job = runOnWorker(owner.get(), [released] { released.wait(); }, [&called] { called = true; });
    owner.reset();  // the window closes while the work runs
    release.set_value();
    job.wait();
    // The way back had its turn: a later posted call runs after it.
    bool after = false;
    QMetaObject::invokeMethod(qApp, [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return after; }));
    EXPECT_FALSE(called);
}

TEST(Worker, WithoutAnOwnerDoneRunsOnTheCallingThread)
{
    QThread* doneThread = nullptr;
    (void)runOnWorker(nullptr, [] {}, [&doneThread] { doneThread = QThread::currentThread(); });
    ASSERT_TRUE(waitFor([&] { return doneThread != nullptr; }));
    EXPECT_EQ(doneThread, QThread::currentThread());
}

// The work says how it went in what it returns; done gets exactly that.
TEST(Worker, TheWorksFailureReachesDone)
{
    struct Case {
        std::optional<int> returned;
    };
    for (const Case& c : {Case{std::nullopt}, Case{0}, Case{42}}) {
        QObject owner;
        bool called = false;
        std::optional<int> got{-1};
        (void)runOnWorker(
            &owner, [r = c.returned] { return r; },
            [&](std::optional<int> r) {
                called = true;
                got = r;
            });
        ASSERT_TRUE(waitFor([&] { return called; }));
        EXPECT_EQ(got, c.returned);
    }
}

TEST(Worker, WaitHoldsUntilTheWorkHasReturned)
{
    QObject owner;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> returned{false};
    const WorkerJob job = runOnWorker(
        &owner,
        [released, &returned] {
            released.wait();
            returned = true;
        },
        [] {});
    EXPECT_FALSE(job.ended());
    release.set_value();
    job.wait();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(job.ended());
    EXPECT_TRUE(WorkerJob().ended());
    WorkerJob().wait();  // none: at once
}

// A work that tells its end through signals of its own hands no done.
TEST(Worker, WithoutDoneTheWorkRunsAndIsWaitedFor)
{
    QObject owner;
    std::atomic<bool> ran{false};
    const WorkerJob job = runOnWorker(&owner, [&ran] { ran = true; }, {});
    job.wait();
    EXPECT_TRUE(ran.load());
}

// Work handed over while another holds its thread runs beside it: the first waits for
// the second here, which would never end were they queued one behind the other.
TEST(Worker, WorkNeverWaitsBehindOtherWork)
{
    auto secondRan = std::make_shared<std::promise<void>>();
    auto firstEnded = std::make_shared<std::atomic<bool>>(false);
    platform::runPooled([second = secondRan->get_future().share(), firstEnded] {
        second.wait();
        *firstEnded = true;
    });
    platform::runPooled([secondRan] { secondRan->set_value(); });
    EXPECT_TRUE(waitFor([&] { return firstEnded->load(); }));
}

}  // namespace test_worker
