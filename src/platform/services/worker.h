#pragma once
// Work off the window's thread. Every long or blocking piece of work (a pass over the
// data, a transfer, a program run) goes to a kept worker thread, and what it found
// comes back to the window's thread:
//
//   platform::runOnWorker(window, [..] { return slowWork(); },
//                         [..](Result r) { show(r); });
//
// `done` runs on the owner's thread, with what the work returned, and only while the
// owner still exists: a window closed meanwhile gets nothing. The work reports its
// failure in what it returns (an outcome, an empty optional); what it touches of the
// window it must reach through what it captured, never through the owner.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

namespace platform {

// Runs `work` on a kept worker thread, then `released` on that thread once it is free
// for the next work (what waits for `released` may hand over the next at once). Work
// never waits behind other work: with no thread free, a new one starts.
void runPooled(std::function<void()> work, std::function<void()> released = {});

// A work handed to runOnWorker, for whoever must not go before it has ended.
class WorkerJob {
public:
    WorkerJob() = default;
    // Blocks until the work has returned; at once for none.
    void wait() const;
    bool ended() const;
    // Blocks until the work has returned or `most` has passed; whether it has returned.
    bool waitFor(std::chrono::milliseconds most) const;

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    explicit WorkerJob(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
    friend WorkerJob runOnWorker(QObject* owner, std::function<void()> work, std::function<void()> done);
};

// Runs `work` on a kept worker thread, then `done` on the thread of `owner` unless the
// owner is gone by then. Called on the owner's thread. Without an owner, `done` runs on
// the calling thread in any case. With no `done`, nothing comes back this way: a work
// that tells its progress and end through signals of its own.
WorkerJob runOnWorker(QObject* owner, std::function<void()> work, std::function<void()> done);

// The same for a work that returns its result: `done` takes it.
template <class Work, class Done>
    requires(!std::is_void_v<std::invoke_result_t<Work&>>)
WorkerJob runOnWorker(QObject* owner, Work work, Done done)
{
    using Result = std::invoke_result_t<Work&>;
    auto result = std::make_shared<std::optional<Result>>();
    return runOnWorker(
        owner, [result, work = std::move(work)]() mutable { result->emplace(work()); },
        [result, done = std::move(done)]() mutable { done(std::move(**result)); });
}

}  // namespace platform
