#pragma once
// A long pass over data (a preparation process filling a work file, a report
// reading it) runs on a worker thread with a data context of its own, reports its
// progress to a progress window and stops when the user cancels.
//
// PassController is the headless half: it hands the work to a worker, holds the
// progress and the outcome and signals changes; ProgressDialog (progressdialog.h)
// shows it. A pass runs on the program's kept worker threads (platform/services/worker.h):
// it takes one that waits, or starts a new one when none does (a pass never waits for
// another).
// The work sees its run through a PassControl.
//
// A pass can be paused: the work holds at its next look (PassControl::cancelled() or
// progress()) until it is resumed or cancelled. The work needs nothing of its own for
// it; a data read the work has begun stays open while it holds.
//
// A test that looks at a pass's progress window while the pass runs sets
// PassController::holdStartingPasses: every pass started while it is set starts paused,
// so that it holds before its work begins, its window up, until the test resumes it
// (ProgressDialog::pass()) or cancels it. It is off unless a test sets it.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include "platform/data/context.h"

namespace platform::report {

enum class PassOutcome : std::uint8_t {
    Completed,  // read to the end
    Cancelled,  // the user stopped it
    Failed,     // a data error, already shown to the user, ended it
};

// The outcome of a pass whose routine answers whether it was stopped and whether it
// came through.
constexpr PassOutcome passOutcome(bool cancelled, bool ok)
{
    return cancelled ? PassOutcome::Cancelled : ok ? PassOutcome::Completed : PassOutcome::Failed;
}

// How a pass reads the data files.
enum class PassReads : std::uint8_t {
    // One consistent state from its first read to its end, whatever other stations write
    // meanwhile: a report, a preparation, an export counts every record once. It writes
    // only work files.
    OneState,
    // Every read fresh: a pass that also writes the data files, in transactions of its own.
    Live,
};

// The texts of a progress window.
struct ProgressTexts {
    QString title;
    QString userText;
    QString cancelCaption = QStringLiteral("Prekliči");
    QString percentFormat = QStringLiteral("%1% Completed");

    // A report's window: "Napredovanje...".
    static ProgressTexts report();
    // A preparation's window: "Processing Records" with the text naming the pass.
    static ProgressTexts process(QString userText);
};

class PassController;

// What the work sees of its run, on the worker thread.
class PassControl {
public:
    PassControl(PassController& controller, data::DataContext& context) : controller_(controller), context_(context) {}

    // The worker's own data context: its own connection, buffers and positions.
    data::DataContext& data() { return context_; }
    // The options of the window that started the pass, copied when it started.
    const QVariantMap& values() const;
    // The user asked to stop: the work returns PassOutcome::Cancelled soon. While the
    // pass is paused, it holds here until it is resumed or cancelled.
    bool cancelled() const;
    // Moves the thermometer to done / total; holds while the pass is paused.
    void progress(qint64 done, qint64 total);
    void setUserText(const QString& text);
    // A routine's step: the thermometer moves, and the answer is false once the user
    // asked to stop.
    bool step(qint64 done, qint64 total)
    {
        progress(done, total);
        return !cancelled();
    }
    // step() as the progress callback a pass hands to the routine it runs.
    auto steps()
    {
        return [this](qint64 done, qint64 total) { return step(done, total); };
    }

private:
    PassController& controller_;
    data::DataContext& context_;
};

using PassWork = std::function<PassOutcome(PassControl&)>;

class PassController : public QObject {
    Q_OBJECT

public:
    // The worker's data context joins the work scope of `caller` (the window's
    // context): what the pass writes to work files, the window reads. `procedure` is
    // given to the error reporter on the worker, with `window` as the window its
    // messages belong to.
    PassController(data::DataContext& caller, QString procedure, ProgressTexts texts, PassWork work,
                   QVariantMap values = {}, QWidget* window = nullptr, QObject* parent = nullptr);
    // The worker's data context works in `scope` (a run's own work files).
    PassController(data::DataEnvironment& environment, std::shared_ptr<data::WorkScope> scope, QString procedure,
                   ProgressTexts texts, PassWork work, QVariantMap values = {}, QWidget* window = nullptr,
                   QObject* parent = nullptr);
    // Cancels a running pass and waits for it.
    ~PassController() override;
    PassController(const PassController&) = delete;
    PassController& operator=(const PassController&) = delete;

    const QString& procedure() const { return procedure_; }
    const ProgressTexts& texts() const { return texts_; }
    const QVariantMap& values() const { return values_; }

    // How the work reads the data files (Live unless set before the start).
    void setReads(PassReads reads) { reads_ = reads; }
    // The files (labels) the work reads, opened before its first read and kept open until
    // it ends: once one state is read, a table can no longer be created, brought up to
    // date or attached, so a pass that reads one state names every file it opens.
    void setOpens(QStringList labels) { opens_ = std::move(labels); }

    // Starts the work on a worker (once).
    void start();
    // Asks the work to stop; it ends as cancelled when it next looks.
    void cancel();
    bool isCancelling() const { return cancelled_.load(); }
    // Holds the work at its next look until resume() (or cancel(), which ends the
    // pause). A pass paused before its start holds before its work begins.
    void pause();
    void resume();
    bool isPaused() const;
    // The work holds in a pause now.
    bool isHeld() const;
    // Tests: while set, every pass started from then on is paused before its start (it
    // holds before its work begins until resumed or cancelled). Off by default.
    static void holdStartingPasses(bool hold);
    // Whether that hold is set: other work of a worker that has a window of its own (an
    // exchange's file transfer) holds at its start by the same switch.
    static bool holdsStartingPasses() { return holdStarting_.load(); }
    // Blocks until the work has ended (tests, benchmarks); nothing when never started.
    std::optional<PassOutcome> wait();

    bool isRunning() const { return started_ && !ended_.load(); }
    // Nothing while it runs.
    std::optional<PassOutcome> outcome() const;

    int percent() const { return percent_.load(); }
    QString percentText() const { return texts_.percentFormat.arg(percent()); }
    QString userText() const;

signals:
    // Emitted from the worker: connect with a receiver so that it arrives on that
    // receiver's thread.
    void progressChanged();
    void finished();

private:
    friend class PassControl;
    void run();
    void holdWhilePaused();

    data::DataEnvironment& environment_;
    std::shared_ptr<data::WorkScope> scope_;
    QString procedure_;
    ProgressTexts texts_;
    PassWork work_;
    QVariantMap values_;
    QPointer<QWidget> window_;
    PassReads reads_ = PassReads::Live;
    QStringList opens_;

    static std::atomic<bool> holdStarting_;

    bool started_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> percent_{0};
    mutable std::mutex mutex_;
    std::condition_variable pauseEnded_;
    std::atomic<bool> paused_{false};  // changed under mutex_
    bool held_ = false;                // under mutex_
    std::condition_variable released_;
    bool workerDone_ = false;  // under mutex_: the worker touches this pass no more
    QString userText_;
    std::optional<PassOutcome> outcome_;
};

}  // namespace platform::report
