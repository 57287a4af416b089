#include "platform/report/pass.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/services/errorreporter.h"

namespace platform::report {

namespace {

// The files a pass names, opened in order and closed in reverse when it ends.
class OpenedFiles {
public:
    OpenedFiles(data::DataContext& context, const QStringList& labels)
    {
        for (const QString& label : labels) {
            data::FileAccess* file = context.file(label);
            if (!file) {
                data::showFileMessage(data::FileMessage::FileAccessError,
                                      {label, QStringLiteral("no such data file"), {}, {}});
                ok_ = false;
                return;
            }
            if (file->open() != data::Status::Ok) {
                ok_ = false;
                return;
            }
            files_.push_back(file);
        }
    }
    ~OpenedFiles()
    {
        for (auto it = files_.rbegin(); it != files_.rend(); ++it)
            (void)(*it)->close();  // only read
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool ok() const { return ok_; }

private:
    std::vector<data::FileAccess*> files_;
    bool ok_ = true;
};

// The threads that run passes, kept between them: a short report's whole work costs
// less than starting a thread on a loaded machine, where a new thread may wait for a
// processor a time slice long while a waiting one is woken at once; a kept thread also
// keeps the memory it had. A pass goes to a waiting thread, or to a new one when none
// waits: it never waits behind another pass. A few threads stay waiting; more end
// after their pass.
class Workers {
public:
    // Never destroyed: threads still waiting when the program ends end with it.
    static Workers& instance()
    {
        static Workers* const workers = new Workers;
        return *workers;
    }

    // Runs `work` on a thread, then `released` once the thread is free for the next
    // pass (what waits for `released` may start one at once).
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

ProgressTexts ProgressTexts::report()
{
    ProgressTexts t;
    t.title = QStringLiteral("Napredovanje...");
    return t;
}

ProgressTexts ProgressTexts::process(QString userText)
{
    ProgressTexts t;
    t.title = QStringLiteral("Processing Records");
    t.userText = std::move(userText);
    return t;
}

const QVariantMap& PassControl::values() const { return controller_.values_; }

bool PassControl::cancelled() const
{
    controller_.holdWhilePaused();
    return controller_.cancelled_.load();
}

void PassControl::progress(qint64 done, qint64 total)
{
    controller_.holdWhilePaused();
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    if (controller_.percent_.exchange(percent) != percent)
        emit controller_.progressChanged();
}

void PassControl::setUserText(const QString& text)
{
    {
        std::lock_guard lock(controller_.mutex_);
        if (controller_.userText_ == text)
            return;
        controller_.userText_ = text;
    }
    emit controller_.progressChanged();
}

PassController::PassController(data::DataContext& caller, QString procedure, ProgressTexts texts, PassWork work,
                               QVariantMap values, QWidget* window, QObject* parent)
    : PassController(caller.environment(), caller.workScope(), std::move(procedure), std::move(texts), std::move(work),
                     std::move(values), window, parent)
{
}

PassController::PassController(data::DataEnvironment& environment, std::shared_ptr<data::WorkScope> scope,
                               QString procedure, ProgressTexts texts, PassWork work, QVariantMap values,
                               QWidget* window, QObject* parent)
    : QObject(parent),
      environment_(environment),
      scope_(std::move(scope)),
      procedure_(std::move(procedure)),
      texts_(std::move(texts)),
      work_(std::move(work)),
      values_(std::move(values)),
      window_(window),
      userText_(texts_.userText)
{
}

PassController::~PassController()
{
    cancel();
    (void)wait();
}

void PassController::start()
{
    if (started_)
        return;
    started_ = true;
    Workers::instance().run([this] { run(); },
                            [this] {
                                // The last touch: once told, the controller may go.
                                std::lock_guard lock(mutex_);
                                workerDone_ = true;
                                released_.notify_all();
                            });
}

void PassController::run()
{
    PassOutcome result;
    {
        ProcedureScope scope(procedure_, window_.data());
        data::DataContext context(environment_, scope_);
        const OpenedFiles opened(context, opens_);
        std::optional<data::DataContext::ReadScope> reads;
        if (reads_ == PassReads::OneState && opened.ok())
            reads.emplace(context);
        PassControl control(*this, context);
        if (!opened.ok()) {
            result = PassOutcome::Failed;  // the file layer said why
        } else if (reads && !reads->ok()) {
            data::showFileMessage(data::FileMessage::FileAccessError, {procedure_, reads->error().errorText(), {}, {}});
            result = PassOutcome::Failed;
        } else {
            result = work_(control);
        }
        // The work files' rows written inside the read are kept at its end.
        if (reads && reads->ok() && !reads->end() && result == PassOutcome::Completed) {
            data::showFileMessage(data::FileMessage::InsertError, {procedure_, reads->error().errorText(), {}, {}});
            result = PassOutcome::Failed;
        }
    }
    {
        std::lock_guard lock(mutex_);
        outcome_ = result;
    }
    ended_ = true;
    emit finished();
}

void PassController::cancel()
{
    {
        // Under the lock, so that a work about to hold sees the cancel.
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    pauseEnded_.notify_all();
}

void PassController::pause()
{
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void PassController::resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    pauseEnded_.notify_all();
}

bool PassController::isPaused() const
{
    return paused_.load();
}

bool PassController::isHeld() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

void PassController::holdWhilePaused()
{
    if (!paused_.load())
        return;  // the work's every look: no lock while the pass runs
    std::unique_lock lock(mutex_);
    if (!paused_.load() || cancelled_.load())
        return;
    held_ = true;
    pauseEnded_.wait(lock, [this] { return !paused_ || cancelled_.load(); });
    held_ = false;
}

std::optional<PassOutcome> PassController::wait()
{
    std::unique_lock lock(mutex_);
    if (started_)
        released_.wait(lock, [this] { return workerDone_; });
    return outcome_;
}

std::optional<PassOutcome> PassController::outcome() const
{
    std::lock_guard lock(mutex_);
    return outcome_;
}

QString PassController::userText() const
{
    std::lock_guard lock(mutex_);
    return userText_;
}

}  // namespace platform::report
