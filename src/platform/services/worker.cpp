#include "platform/services/worker.h"

#include <deque>
#include <thread>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace platform {

namespace {

// The worker threads, kept between works: a short work costs less than starting a
// thread on a loaded machine, where a new thread may wait for a processor a time slice
// long while a waiting one is woken at once; a kept thread also keeps the memory it
// had. A work goes to a waiting thread, or to a new one when none waits: it never waits
// behind another. A few threads stay waiting; more end after their work.
class Workers {
public:
    // Never destroyed: threads still waiting when the program ends end with it.
    static Workers& instance()
    {
        static Workers* const workers = new Workers;
        return *workers;
    }

    void run(std::function<void()> work, std::function<void()> released)
    {
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({std::move(work), std::move(released)});
            start = std::size_t(free_) < jobs_.size();
            if (start)
                ++free_;  // until it takes a job
        }
        if (start)
            std::thread([this] { serve(); }).detach();
        else
            wake_.notify_one();
    }

private:
    static constexpr int kWaiting = 4;

    struct Job {
        std::function<void()> work;
        std::function<void()> released;
    };

    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!jobs_.empty()) {
                Job job = std::move(jobs_.front());
                jobs_.pop_front();
                --free_;
                lock.unlock();
                job.work();
                lock.lock();
                ++free_;
                lock.unlock();
                if (job.released)
                    job.released();
                job = {};
                lock.lock();
                continue;
            }
            if (free_ > kWaiting) {
                --free_;
                return;
            }
            wake_.wait(lock, [this] { return !jobs_.empty(); });
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    int free_ = 0;  // threads not running a job: waiting, or about to
};

}  // namespace

void runPooled(std::function<void()> work, std::function<void()> released)
{
    Workers::instance().run(std::move(work), std::move(released));
}

void WorkerJob::wait() const
{
    if (!state_)
        return;
    std::unique_lock lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->done; });
}

bool WorkerJob::waitFor(std::chrono::milliseconds most) const
{
    if (!state_)
        return true;
    std::unique_lock lock(state_->mutex);
    return state_->ended.wait_for(lock, most, [this] { return state_->done; });
}

bool WorkerJob::ended() const
{
    if (!state_)
        return true;
    const std::lock_guard lock(state_->mutex);
    return state_->done;
}

WorkerJob runOnWorker(QObject* owner, std::function<void()> work, std::function<void()> done)
{
    auto state = std::make_shared<WorkerJob::State>();
    const auto ended = [state] {
        {
            const std::lock_guard lock(state->mutex);
            state->done = true;
        }
        state->ended.notify_all();
    };
    if (!done) {
        runPooled([work = std::move(work), ended] {
            work();
            ended();
        });
        return WorkerJob(std::move(state));
    }
    // The worker posts to a return point of its own on this thread, never to the owner,
    // which may go while the work runs; the return point goes once `done` had its turn.
    auto* back = new QObject;
    const bool owned = owner != nullptr;
    const QPointer<QObject> guard(owner);
    runPooled([ended, back, owned, guard, work = std::move(work), done = std::move(done)]() mutable {
        work();
        QMetaObject::invokeMethod(
            back,
            [back, owned, guard, done = std::move(done)] {
                back->deleteLater();
                if (!owned || guard)  // the pointer is looked at on the owner's thread only
                    done();
            },
            Qt::QueuedConnection);
        ended();
    });
    return WorkerJob(std::move(state));
}

}  // namespace platform
