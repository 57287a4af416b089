#pragma once
// The windows of the branch exchange and the purchase lists' two cloud buttons.
//
// StepWindow: the window of one file step (fileMembers()): the caption line,
// "PREKINITEV" (acting only once the server took the login: "Prenos se je začel.
// Prekinitev prenosa?" Yes/No), a progress bar, the percentage and a status text; its
// place and size kept under its procedure's name (the stock upload keeps neither and
// shows its own end messages). The transfer runs on a worker thread and is stopped
// through Transfer::abort; the window blocks only its caller's window.
//
// ExchangeWindow: PrenosPodatkovNabaveNaFTP (sending) and PrenosPodatkovNabaveIzFTP
// (receiving), guarded by the password of the day: the continue button is shown only
// while the entry is the password, and then runs the pair (PairExchange) with a step
// window per file. The windows answer by value (ExchangeAnswer); nothing is left in a
// global. A blank setting shows its message and the window does not open (NotOpened).
//
// The list's buttons: "    PRENOS V OBLAK" (PrenosNabaveVOblak) checks the settings,
// writes the pair (purchasing::exportReceipt), opens the sending window and marks the
// receipt 'Z' only when it answered Sent; " PREVZEM - OBLAK" (PrevzemPrenosaIzOblaka)
// opens the receiving window and only on Fetched makes the receipt from LokalniDir,
// then removes the remote pair (receiveFetched).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "exchange/dailypassword.h"
#include "exchange/purchaseexchange.h"
#include "platform/ui/windowcontext.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace exchange {

enum class ExchangeAnswer : std::uint8_t { Sent, NotSent, Fetched, NotFetched, Cancelled, NotOpened };

// How a window runs work off the window's thread: `work` on a worker, then `then` back on
// the window's thread. Headless (no window): both at once on the calling thread.
using Runner = std::function<void(std::function<void()> work, std::function<void()> then)>;

class ExchangeWindow : public std::enable_shared_from_this<ExchangeWindow> {
public:
    enum class Way : std::uint8_t { Send, Receive };

    ExchangeWindow(platform::ui::WindowContext& context, Way way, const FtpSettings& settings,
                   const QString& transferFolder, shell::AccessPassword word, platform::DayNumber today);
    ~ExchangeWindow();
    ExchangeWindow(const ExchangeWindow&) = delete;
    ExchangeWindow& operator=(const ExchangeWindow&) = delete;

    // The window open last (headless use finds it so).
    static ExchangeWindow* topmost();

    Way way() const { return way_; }
    QString procedure() const;
    QString title() const;
    QString picture() const;
    QStringList textLines() const;
    QString cancelCaption() const;
    QString dateText() const;

    // The password entry confirmed (Tab or Enter).
    void setEntry(const QString& entry);
    bool continueShown() const { return continueShown_; }
    // The continue button: the pair runs, its messages show, the window closes.
    void proceed();
    void cancel();
    bool isOpen() const { return open_; }
    bool isRunning() const { return running_; }
    PairExchange& pair() { return pair_; }

    Runner runner;
    // Shows a step's window while it runs (the view); none headless.
    std::function<void(const FileMember&)> stepStarted;
    std::function<void(const FileMember&, const StepOutcome&)> stepEnded;
    std::function<void()> changed;
    std::function<void()> closed;

    // Opens (or answers NotOpened after the settings message); `done` gets the answer.
    bool open(std::function<void(ExchangeAnswer)> done);

private:
    void finish(ExchangeAnswer answer);
    platform::ui::WindowContext& context_;
    Way way_;
    PairExchange pair_;
    QString transferFolder_;
    DailyPassword password_;
    bool continueShown_ = false;
    bool open_ = false;
    bool running_ = false;
    bool started_ = false;
    int ticket_ = 0;
    std::function<void(ExchangeAnswer)> done_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

// The window of one file step; `abort` stops it, once connected and confirmed.
class StepWindow : public QDialog {
public:
    StepWindow(const FileMember& member, std::function<void()> abort, QWidget* parent = nullptr);
    void setConnected();
    void setProgress(std::int64_t done, std::int64_t total);
    void setStatus(const QString& text);
    void end();

protected:
    void reject() override;

private:
    void abortPressed();
    std::function<void()> abort_;
    bool connected_ = false;
    bool ended_ = false;
    bool asking_ = false;  // the abort question is open: the end waits for its answer
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* status_ = nullptr;
};

// Opens the window of a running step for a context and drives it from any thread (a run's
// worker): changes are posted to the program's thread, the progress only when its percent
// moves; a window closed meanwhile takes nothing.
class StepWindowLink {
public:
    void open(platform::ui::WindowContext& context, const FileMember& member, std::function<void()> abort);
    void post(std::function<void(StepWindow&)> change);  // from any thread
    void progress(std::int64_t done, std::int64_t total);
    StepWindow* window() const { return window_; }
    // From the run's worker, once the step's end was posted: returns when the window has
    // closed (at once when it never opened), so that the run goes on to its next file and
    // its messages only after an abort question still open there has been answered.
    void waitClosed();

private:
    struct Closing {
        std::mutex mutex;
        std::condition_variable changed;
        bool opened = false;  // under the mutex
        bool closed = false;
    };
    QPointer<StepWindow> window_;
    std::atomic<int> lastPercent_{-1};
    std::shared_ptr<Closing> closing_ = std::make_shared<Closing>();
};

// Opens the sending or receiving window for `context` (headless: for topmost()).
void openExchangeWindow(platform::ui::WindowContext& context, ExchangeWindow::Way way, const QString& transferFolder,
                        std::function<void(ExchangeAnswer)> done);

// The procedures by name: the two exchange windows, the list's two cloud buttons, and
// each file step's window.
void installExchangeProcedures();

}  // namespace exchange
