/*
 * Runs a piece of work over data files on a worker, while its owner can follow, pause, cancel and
 * wait for it. start() hands run() to runPooled(); run() opens the files, takes a read scope if
 * one is wanted, calls the work with a PassControl and stores the outcome. The work's calls to
 * cancelled() and progress() are also the points where a pause takes hold. mutex_ guards the
 * outcome, the user text and the changes of the flags that waiting threads watch.
 */
#include "platform/report/pass.h"

#include <algorithm>
#include <vector>

#include "platform/data/fileaccess.h"
#include "platform/data/filemessages.h"
#include "platform/services/errorreporter.h"
#include "platform/services/worker.h"

namespace platform::report {

namespace {

// The files a pass names, opened in order and closed in reverse when it ends.
class OpenedFiles {
public:
    // Stops at the first label that is unknown or does not open. files_ then holds just the files
    // opened before it, and the destructor closes those.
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
    // A paused work blocks here. cancel() wakes it, so a cancel during a pause is reported without
    // a resume().
    controller_.holdWhilePaused();
    return controller_.cancelled_.load();
}

void PassControl::progress(qint64 done, qint64 total)
{
    controller_.holdWhilePaused();
    // 30 of 120 gives 3000 / 120 = 25. A total of zero gives 0 instead of a division by zero, and
    // a `done` beyond the total stays at 100.
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    // Signals only a change of the whole percent: 100,000 records counted one by one make about a
    // hundred signals.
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
    // Sent after the lock is released, so a slot called directly can read userText(), which takes
    // the same lock.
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
    // Cancelling comes first: a paused work would otherwise hold for ever and wait() would not
    // return.
    cancel();
    (void)wait();
}

std::atomic<bool> PassController::holdStarting_{false};

void PassController::holdStartingPasses(bool hold)
{
    // Only start() looks at this flag. Taking the hold back does not wake passes already paused by
    // it; each needs its own resume().
    holdStarting_ = hold;
}

void PassController::start()
{
    // started_ is not reset, so a controller runs its work once and a second call does nothing.
    if (started_)
        return;
    started_ = true;
    if (holdStarting_.load())
        pause();
    runPooled([this] { run(); },
              [this] {
                  // The last touch: once told, the controller may go.
                  std::lock_guard lock(mutex_);
                  workerDone_ = true;
                  // Told with the lock still held, so wait() cannot return, and the destructor
                  // cannot go on, before the notification is over.
                  released_.notify_all();
              });
}

void PassController::run()
{
    PassOutcome result;
    holdWhilePaused();  // a pass paused before its start holds before its work begins
    {
        // The block ends before the outcome is published, so whoever hears finished() finds the
        // read ended and the files closed. The order of declaration matters: the read scope goes
        // first, then the files, then the context they came from.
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
            // A cancel that came earlier does not skip the work; the work learns of it when it
            // asks cancelled().
            result = work_(control);
        }
        // The work files' rows written inside the read are kept at its end.
        if (reads && reads->ok() && !reads->end() && result == PassOutcome::Completed) {
            // end() is called whatever the work returned, but its failure changes only a Completed
            // outcome; any other result stands.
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
        // Work already running goes on until it next asks.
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
    // Tells that the work has really stopped at a look, whereas isPaused() tells only that a pause
    // was asked for.
    std::lock_guard lock(mutex_);
    return held_;
}

void PassController::holdWhilePaused()
{
    if (!paused_.load())
        return;  // the work's every look: no lock while the pass runs
    std::unique_lock lock(mutex_);
    // Looked at again because a resume or cancel may have come before the lock was taken. Both
    // change their flags under this lock, so neither can slip in unseen between this check and the
    // wait.
    if (!paused_.load() || cancelled_.load())
        return;
    held_ = true;
    // Waiting releases the lock, which lets resume() and cancel() in; the condition sends stray
    // wake-ups back to waiting.
    pauseEnded_.wait(lock, [this] { return !paused_ || cancelled_.load(); });
    held_ = false;
}

std::optional<PassOutcome> PassController::wait()
{
    std::unique_lock lock(mutex_);
    // Waits for workerDone_, not for the outcome, because the worker still uses the controller
    // after storing it. A pass never started returns at once.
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
    // Returns a copy made under the lock, since the work may replace the text at any moment.
    return userText_;
}

}  // namespace platform::report
