/*
 * Runs the windows that send a purchase document's pair of files to the FTP server or fetch it
 * back, and the procedures that start them. ExchangeWindow holds the state and the order of a run:
 * open, entry, proceed, finish; it works without a view. ExchangeView draws it and moves the run
 * to a worker thread. The worker reports each file step, for which a StepWindowLink opens a
 * StepWindow on the program's thread, and waits for it to close before going on. The procedures
 * prepare files before a sending, read them after a fetch and turn the window's answer into a
 * Response.
 */
#include "exchange/exchangewindows.h"

#include <algorithm>
#include <atomic>

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "exchange/catalogupload.h"
#include "exchange/programthread.h"
#include "platform/config/paths.h"
#include "platform/core/picture.h"
#include "platform/core/text.h"
#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/services/worker.h"
#include "platform/ui/dialogframe.h"
#include "platform/ui/placement.h"
#include "purchasing/receiptlist.h"
#include "purchasing/transferfiles.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace exchange {

using platform::ui::Continuation;
using platform::ui::Request;
using platform::ui::Response;
using platform::ui::WindowContext;

namespace {

// Raw pointers in order of construction, oldest first. The list owns nothing: the constructor adds
// a window and the destructor takes it out, so an entry cannot outlast its window.
std::vector<ExchangeWindow*>& openWindows()
{
    static std::vector<ExchangeWindow*> windows;
    return windows;
}

void warn(const QString& title, const QString& text, QWidget* window,
          platform::MessageIcon icon = platform::MessageIcon::Exclamation,
          const QString& button = QStringLiteral("ZAPRI"))
{
    platform::showMessage(title, text, icon, {button}, 1, window);
}

// On a worker thread, `then` back on the program's thread.
void runOnWorker(std::function<void()> work, std::function<void()> then)
{
    platform::runOnWorker(qApp, std::move(work), std::move(then));
}

// The default runner: work and continuation both run on the calling thread, so proceed() returns
// only after finish() has answered. The view replaces it with runOnWorker.
void runHere(std::function<void()> work, std::function<void()> then)
{
    work();
    then();
}

FtpSettings currentSettings()
{
    return FtpSettings::of(shell::globals());
}

shell::AccessPassword purchaseWord(WindowContext& context)
{
    if (context.settings)
        return readDailyWord(*context.settings, kDostopNabavaFTPHashKey, kDostopNabavaFTPDefault);
    // Without settings there is nowhere to read or keep a digest, so the default word applies.
    return shell::AccessPassword::fromPassword(kDostopNabavaFTPDefault);
}

}  // namespace

// --- ExchangeWindow ---------------------------------------------------------------------------

ExchangeWindow::ExchangeWindow(WindowContext& context, Way way, const FtpSettings& settings,
                               const QString& transferFolder, shell::AccessPassword word, platform::DayNumber today)
    : runner(runHere),
      context_(context),
      way_(way),
      pair_(settings, transferFolder),
      transferFolder_(transferFolder),
      password_(std::move(word), today)
{
    // Registered before open() is called, so the list can hold windows that are not open yet or
    // have already finished; topmost() has to test isOpen().
    openWindows().push_back(this);
}

ExchangeWindow::~ExchangeWindow()
{
    auto& all = openWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Walks the list backwards, so the window constructed last wins among those open. Returns nullptr
// when none is open.
ExchangeWindow* ExchangeWindow::topmost()
{
    for (auto it = openWindows().rbegin(); it != openWindows().rend(); ++it)
        if ((*it)->isOpen())
            return *it;
    return nullptr;
}

QString ExchangeWindow::procedure() const
{
    return way_ == Way::Send ? kPrenosPodatkovNabaveNaFTP : kPrenosPodatkovNabaveIzFTP;
}

QString ExchangeWindow::title() const
{
    return QStringLiteral(" PRENOS PODATKOV MED POSLOVANICAMI ...");
}

QString ExchangeWindow::picture() const
{
    return way_ == Way::Send ? QStringLiteral("OblakGor.JPG") : QStringLiteral("OblakDol.JPG");
}

QStringList ExchangeWindow::textLines() const
{
    if (way_ == Way::Send)
        return {QStringLiteral("Podatki dokumenta nabave (Prenos med poslovalnicama)  "),
                QStringLiteral("bodo preneseni na FTP strežnik za prevzem v drugi poslovalnici."),
                QStringLiteral("Za prenos in prevzem pravilnega dokumenta moret poskrbeti sami !")};
    return {QStringLiteral("Podatki dokumenta nabave (Prenos med poslovalnicama)  "),
            QStringLiteral("bodo preneseni iz FTP strežnika, izdelan bo dokument nabave in ažurirane zaloge."),
            QStringLiteral("Za prevzem pravilnega dokumenta morate poskrbeti sami !")};
}

QString ExchangeWindow::cancelCaption() const
{
    return way_ == Way::Send ? QStringLiteral("  ZAPRI") : QStringLiteral(" PREKLIČI");
}

// Shows the date the password is checked against, fixed when the window was made, and not the
// current date.
QString ExchangeWindow::dateText() const
{
    return platform::Picture::parse(u"@D6.").format(qlonglong{password_.date()}).trimmed();
}

// With a settings problem the continuation is answered with NotOpened before false is returned, so
// a caller must not answer a second time. With true the answer comes later, through finish().
bool ExchangeWindow::open(std::function<void(ExchangeAnswer)> done)
{
    done_ = context_.answering(std::move(done));
    if (const QString problem = exchangeSettingsProblem(pair_.settings(), transferFolder_); !problem.isEmpty()) {
        warn(exchangetexts::kWarningTitle, problem, context_.window);
        if (done_)
            done_(ExchangeAnswer::NotOpened);
        return false;
    }
    open_ = true;
    // The callback handed to the context may be called after this object is gone. It holds only a
    // weak reference to life_, so it then does nothing instead of touching a destroyed window.
    std::weak_ptr<int> alive = life_;
    ticket_ = context_.windowOpened([this, alive] {
        if (!alive.expired())
            cancel();
    });
    return true;
}

// Evaluated anew for each entry, so a right password changed to a wrong one hides the button
// again. Once a run has started no entry can bring it back.
void ExchangeWindow::setEntry(const QString& entry)
{
    continueShown_ = !started_ && password_.accepts(entry);
    if (changed)
        changed();
}

// Before a run this closes the window with the answer for its direction. During a run it only asks
// the pair to stop; the answer then comes from the run's own result, so an abort that arrives too
// late can still end as Sent or Fetched.
void ExchangeWindow::cancel()
{
    if (!open_)
        return;
    if (running_) {
        pair_.abort();  // the run's end closes the window
        return;
    }
    finish(way_ == Way::Send ? ExchangeAnswer::NotSent : ExchangeAnswer::Cancelled);
}

void ExchangeWindow::proceed()
{
    if (!open_ || !continueShown_ || started_)
        return;
    // Both flags are set before changed() is called, so the view sees the run as going and
    // disables the entry. running_ falls when the run ends, while started_ stays set: a window
    // makes one run, and a second click returns at the check above.
    started_ = running_ = true;
    continueShown_ = false;
    if (changed)
        changed();
    // The hooks look up stepStarted and stepEnded when called and skip them when unset, so the
    // pair also runs without a view. They are called on the thread the runner uses for the work.
    pair_.observer.started = [this](const FileMember& m) {
        if (stepStarted)
            stepStarted(m);
    };
    pair_.observer.ended = [this](const FileMember& m, const StepOutcome& o) {
        if (stepEnded)
            stepEnded(m, o);
    };
    QWidget* window = context_.window;
    // Both lambdas given to the runner hold this reference, so the window lives until its
    // completion has run, even if its owner lets go of it during the transfer.
    auto self = shared_from_this();
    if (way_ == Way::Send) {
        // The pair asks this in the middle of its work, which may be on the worker. The question
        // is shown on the program's thread and its answer carried back; only the first button,
        // "Da", gives true.
        pair_.replaceUnfetched = [window] {
            return onProgramThread([window] {
                return platform::showMessage(exchangetexts::kReplaceTitle, exchangetexts::kReplace,
                                             platform::MessageIcon::Question,
                                             {QStringLiteral("Da"), QStringLiteral("Ne")}, 2, window) == 1;
            });
        };
        // Shared by the two lambdas: the work writes it and the completion reads it afterwards, so
        // it needs no lock.
        auto result = std::make_shared<SendResult>();
        runner([self, result] { *result = self->pair_.send(); },
               [self, result, window] {
                   self->running_ = false;
                   // A user who declined to replace the waiting pair already knows why nothing was
                   // sent, so only the other failures are explained with their reason.
                   if (result->answer != SendAnswer::Sent && !result->declined)
                       warn(exchangetexts::kWarningTitle,
                            exchangetexts::kNotDone + QStringLiteral("|") + result->reason + exchangetexts::kAgain,
                            window);
                   warn(exchangetexts::kSentTitle, exchangetexts::kSent, window, platform::MessageIcon::Information,
                        QStringLiteral(" ZAPRI"));
                   self->finish(result->answer == SendAnswer::Sent ? ExchangeAnswer::Sent : ExchangeAnswer::NotSent);
               });
        return;
    }
    auto result = std::make_shared<FetchResult>();
    runner(
        [self, result] { *result = self->pair_.download(); },
        [self, result, window] {
            self->running_ = false;
            // Fetching is split in two: download() does the network part in the runner's work, and
            // placeFetched() runs here because it uses the context's data, which belongs to the
            // program's thread. Its result replaces the download's, so a failure in either part
            // reaches the same warning and the same answer below.
            if (result->answer == FetchAnswer::Fetched && self->open_)
                *result = self->pair_.placeFetched(self->context_.data());
            if (result->answer != FetchAnswer::Fetched && !result->text.isEmpty())
                warn(result->title, result->text, window);
            self->finish(result->answer == FetchAnswer::Fetched ? ExchangeAnswer::Fetched : ExchangeAnswer::NotFetched);
        });
}

// Every way out of an opened window ends here, and the open_ test makes it happen once. open_ is
// cleared first, so a cancel() set off by closing the view, or by the context, returns without a
// second answer.
void ExchangeWindow::finish(ExchangeAnswer answer)
{
    if (!open_)
        return;
    open_ = false;
    context_.windowClosed(ticket_);
    if (closed)
        closed();
    // Moved into a local first, so the member no longer holds the continuation while it runs.
    // openExchangeWindow's continuation holds this very window, and keeping it in done_ would keep
    // the two alive through each other.
    if (auto done = std::move(done_))
        done(answer);
}

// --- StepWindow -------------------------------------------------------------------------------

StepWindow::StepWindow(const FileMember& member, std::function<void()> abort, QWidget* parent)
    : QDialog(parent), abort_(std::move(abort))
{
    setObjectName(member.procedure);
    setWindowTitle(member.direction == Direction::Upload
                       ? QStringLiteral("Uploading ") + member.file + QStringLiteral("...")
                       : QStringLiteral("Prenaša se:  ") + member.file + QStringLiteral("..."));
    QFont font(QStringLiteral("Verdana"));
    setFont(font);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(member.caption, this));
    auto* abortButton = new QPushButton(QStringLiteral("PREKINITEV"), this);
    abortButton->setObjectName(QStringLiteral("abort"));
    // Keeps Enter from pressing the abort button as the dialog's automatic default.
    abortButton->setAutoDefault(false);
    connect(abortButton, &QPushButton::clicked, this, [this] { abortPressed(); });
    column->addWidget(abortButton, 0, Qt::AlignLeft);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(420);
    column->addWidget(bar_);
    percent_ = new QLabel(QStringLiteral("0%"), this);
    status_ = new QLabel(QStringLiteral("Povezovanje s strežnikom ..."), this);
    column->addWidget(percent_);
    column->addWidget(status_);
}

// Besides the text, this switches the abort button on: until connected_ is set, abortPressed()
// returns without asking.
void StepWindow::setConnected()
{
    connected_ = true;
    setStatus(QStringLiteral("Povezano. Prenos ..."));
}

void StepWindow::setProgress(std::int64_t done, std::int64_t total)
{
    // 150 of 600 bytes gives 25. A total of zero or less gives 0 instead of a division by zero,
    // and a count beyond the total, such as 700 of 600, stays at 100.
    const int percent = total > 0 ? int(std::clamp<std::int64_t>(done * 100 / total, 0, 100)) : 0;
    bar_->setValue(percent);
    percent_->setText(QStringLiteral("%1%").arg(percent));
}

void StepWindow::setStatus(const QString& text)
{
    status_->setText(text);
}

// The step is over. With the abort question open only ended_ is recorded, and abortPressed()
// closes the window once the question is answered.
void StepWindow::end()
{
    ended_ = true;
    // Closed under its open question, the question would stay modal, unseen.
    if (!asking_)
        done(QDialog::Accepted);
}

void StepWindow::reject()
{
    // Escape and the title bar's close act as the abort button; the step's end closes it.
    if (ended_)
        QDialog::reject();
    else
        abortPressed();
}

// The question runs its own event loop, so end() and further clicks can arrive while it is open.
// asking_ blocks a second question and tells end() to leave the closing to this method.
void StepWindow::abortPressed()
{
    if (!connected_ || ended_ || asking_)
        return;
    asking_ = true;
    const bool yes = platform::showMessage(QStringLiteral("Prekinitev prenosa?"),
                                           QStringLiteral("Prenos se je začel. Prekinitev prenosa?"),
                                           platform::MessageIcon::Question,
                                           {QStringLiteral("Yes"), QStringLiteral("No")}, 2, this) == 1;
    asking_ = false;
    // Yes also after the step ended meanwhile: a pair then stops before its next file.
    if (yes && abort_)
        abort_();
    if (ended_)
        done(QDialog::Accepted);
}

// Opens the step's window and ties its end to the flags waitClosed() waits for. Must run on the
// program's thread, since it creates widgets.
void StepWindowLink::open(WindowContext& context, const FileMember& member, std::function<void()> abort)
{
    const auto make = [this, member, abort](QWidget* parent) -> QDialog* {
        auto* w = new StepWindow(member, abort, parent);
        window_ = w;
        // The signal handlers hold the shared flags and not the link, so they can still fire after
        // the link itself is gone.
        std::shared_ptr<Closing> closing = closing_;
        {
            // Set only when a window is really made. If none was, waitClosed() sees opened as
            // false and returns at once instead of waiting for a close that cannot come.
            const std::lock_guard lock(closing->mutex);
            closing->opened = true;
        }
        const auto closed = [closing] {
            {
                const std::lock_guard lock(closing->mutex);
                closing->closed = true;
            }
            closing->changed.notify_all();
        };
        // Three ways the window can go: finished normally, destroyed without finishing, or the
        // application quitting. Each must wake the waiting worker, or it would block for good.
        // More than one may fire for the same window; setting the flag again changes nothing.
        QObject::connect(w, &QDialog::finished, qApp, closed);
        QObject::connect(w, &QObject::destroyed, qApp, closed);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, closed);
        return w;
    };
    if (member.messages || !context.settings) {  // the stock upload's window keeps no place
        platform::openWindowDialog(context.window, make, [](QDialog*) {});
        return;
    }
    // Its place and its size (it can be resized), under its procedure's name.
    platform::openWindowDialog(
        context.window,
        [make, settings = *context.settings, procedure = member.procedure](QWidget* parent) -> QDialog* {
            QDialog* dialog = make(parent);
            platform::ui::restoreWindowPlacement(*dialog, settings, procedure, platform::ui::Sizing::Resizable);
            return dialog;
        },
        [settings = *context.settings, procedure = member.procedure](QDialog* finished) mutable {
            if (finished)
                platform::ui::storeWindowPlacement(*finished, settings, procedure, platform::ui::Sizing::Resizable);
        });
}

// From a worker the change is queued to the program's thread; called on that thread it runs at
// once. The window is tested when the change runs, not when it is posted, so a change for a window
// closed and deleted meanwhile is dropped.
void StepWindowLink::post(std::function<void(StepWindow&)> change)
{
    QPointer<StepWindow> w = window_;
    QMetaObject::invokeMethod(qApp, [w, change = std::move(change)] {
        if (w)
            change(*w);
    });
}

// Blocks the caller until the window has closed. For the worker only: the program's thread is the
// one that closes the window, so waiting there would stop the very thing waited for.
void StepWindowLink::waitClosed()
{
    std::unique_lock lock(closing_->mutex);
    closing_->changed.wait(lock, [this] { return !closing_->opened || closing_->closed; });
}

void StepWindowLink::progress(std::int64_t done, std::int64_t total)
{
    // A transfer may report far more often than the bar can show. Of 1000 bytes, reports at 10 and
    // 14 both give 1 percent, so the second is not posted; 20 gives 2 and goes through. The atomic
    // exchange compares and stores in one step.
    const int percent = total > 0 ? int(done * 100 / total) : 0;
    if (percent == lastPercent_.exchange(percent))
        return;
    post([done, total](StepWindow& w) { w.setProgress(done, total); });
}

namespace {

class ExchangeView : public QDialog {
public:
    // Builds the controls and plugs the view into the window's callbacks. The decisions stay with
    // ExchangeWindow: the view passes entry, continue and cancel on, and redraws when changed is
    // called.
    ExchangeView(std::shared_ptr<ExchangeWindow> window, WindowContext& context, QWidget* parent)
        : QDialog(parent), window_(std::move(window)), context_(context)
    {
        auto* column = platform::ui::dialogColumn(*this, window_->procedure(), window_->title());
        for (const QString& line : window_->textLines())
            column->addWidget(new QLabel(line, this));
        auto* grid = new QGridLayout;
        auto* date = new QLabel(window_->dateText(), this);
        date->setFocusPolicy(Qt::NoFocus);
        platform::ui::addCaptioned(*grid, 0, QStringLiteral("Datum:"), date);
        entry_ = new QLineEdit(this);
        entry_->setObjectName(QStringLiteral("LOC:GESLOFTP"));
        // The same limit accepts() applies, so what the user can type is what is compared.
        entry_->setMaxLength(DailyPassword::kEntryLength);
        entry_->setEchoMode(QLineEdit::Password);
        entry_->setToolTip(QStringLiteral("Geslo za prenos izdelkov na FTP strežnik iz centrale"));
        platform::ui::addCaptioned(*grid, 1, QStringLiteral("Geslo za prenos podatkov:"), entry_);
        column->addLayout(grid);
        const platform::ui::ConfirmButtons buttons =
            platform::ui::addConfirmButtons(*this, *column, QStringLiteral(" NADALJUJ"), window_->cancelCaption());
        continue_ = buttons.confirm;
        continue_->setObjectName(QStringLiteral("continue"));
        // Hidden and disabled until setEntry() accepts the password and calls changed.
        continue_->setVisible(false);
        continue_->setEnabled(false);
        connect(entry_, &QLineEdit::editingFinished, this, [this] {
            window_->setEntry(entry_->text());
            // Once the key that confirmed the entry is done: Enter, which goes on to the
            // control after the entry, would press the button that has the focus, or take
            // the focus past a wrong password.
            QWidget* next = window_->continueShown() ? static_cast<QWidget*>(continue_) : entry_;
            QMetaObject::invokeMethod(next, [next] { next->setFocus(); }, Qt::QueuedConnection);
        });
        connect(continue_, &QPushButton::clicked, this, [this] { window_->proceed(); });
        // Enter presses the button that has the focus.
        continue_->installEventFilter(this);
        buttons.cancel->installEventFilter(this);
        connect(buttons.cancel, &QPushButton::clicked, this, [this] { window_->cancel(); });
        window_->changed = [this] {
            continue_->setVisible(window_->continueShown());
            continue_->setEnabled(window_->continueShown());
            entry_->setEnabled(!window_->isRunning());
        };
        window_->closed = [this] { done(QDialog::Accepted); };
        // Replaces runHere, so the event loop stays free during the transfer to draw the step
        // windows and take the abort click.
        window_->runner = runOnWorker;
        // Called on the worker for each file, before its transfer. Gives the file a fresh link and
        // opens its window.
        window_->stepStarted = [this](const FileMember& m) {
            // From the worker: the step's window opens on the program's thread.
            auto link = std::make_shared<StepWindowLink>();
            {
                // link_ is set here and taken in stepEnded on the worker, and read by the
                // observers through current(); the mutex guards each of these accesses.
                const std::lock_guard lock(mutex_);
                link_ = link;
            }
            ExchangeWindow* w = window_.get();
            // The worker waits until open() has returned, so the link has its window before the
            // transfer posts progress to it. A blocking queued call deadlocks when made from the
            // receiving thread, so this callback needs the worker runner set above.
            QMetaObject::invokeMethod(
                qApp, [this, link, m, w] { link->open(context_, m, [w] { w->pair().abort(); }); },
                Qt::BlockingQueuedConnection);
        };
        window_->stepEnded = [this](const FileMember&, const StepOutcome&) {
            std::shared_ptr<StepWindowLink> link;
            {
                const std::lock_guard lock(mutex_);
                // Takes the link out of the view, so a report that comes after the step's end
                // finds none and is ignored.
                link = std::move(link_);
            }
            if (link) {
                link->post([](StepWindow& w) { w.end(); });
                // Holds the worker until this window is closed, including one kept open by the
                // abort question. So the next file starts only after the user has answered, and a
                // Yes given late still stops the pair.
                link->waitClosed();
            }
        };
        window_->pair().observer.connected = [this] {
            if (auto link = current())
                link->post([](StepWindow& w) { w.setConnected(); });
        };
        window_->pair().observer.progress = [this](std::int64_t done, std::int64_t total) {
            if (auto link = current())
                link->progress(done, total);
        };
        entry_->setFocus();
    }
    ~ExchangeView() override
    {
        // The window is shared and can outlive the view. Both callbacks capture the view, so a
        // later finish() must find them empty.
        window_->changed = nullptr;
        window_->closed = nullptr;
    }

protected:
    // Escape and the title bar's close ask the window to cancel instead of closing the dialog.
    // Before a run the window's closed callback then closes it; during a run it stays until the
    // aborted run ends.
    void reject() override { window_->cancel(); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (platform::ui::pressButtonOnEnter(watched, event))
            return true;
        return QDialog::eventFilter(watched, event);
    }

private:
    // Returns a copy taken under the lock, so the caller's link stays alive even if stepEnded
    // takes it out of the view meanwhile.
    std::shared_ptr<StepWindowLink> current()
    {
        const std::lock_guard lock(mutex_);
        return link_;
    }
    std::shared_ptr<ExchangeWindow> window_;
    WindowContext& context_;
    QLineEdit* entry_ = nullptr;
    QPushButton* continue_ = nullptr;
    std::mutex mutex_;
    std::shared_ptr<StepWindowLink> link_;
};

}  // namespace

void openExchangeWindow(WindowContext& context, ExchangeWindow::Way way, const QString& transferFolder,
                        std::function<void(ExchangeAnswer)> done)
{
    auto window = std::make_shared<ExchangeWindow>(context, way, currentSettings(), transferFolder,
                                                   purchaseWord(context), platform::today());
    // Kept alive while open: the answer's continuation holds it.
    auto keep = std::make_shared<std::shared_ptr<ExchangeWindow>>(window);
    // The continuation holds `keep`, which holds the window, which holds the continuation. This
    // ring keeps the window alive while it waits for its answer, and the reset breaks it. When
    // open() refuses, the continuation has already answered NotOpened, so the function just
    // returns.
    if (!window->open([keep, done = std::move(done)](ExchangeAnswer a) {
            if (done)
                done(a);
            // Released once the answer went out (not inside the window's own call).
            QMetaObject::invokeMethod(
                qApp, [keep] { keep->reset(); }, Qt::QueuedConnection);
        }))
        return;
    if (!context.window)
        return;  // headless: topmost() finds it
    // The last callback runs after the dialog has ended and calls cancel(), so a dialog that went
    // away by another route still gives an answer. After a normal finish() the call does nothing.
    platform::ui::openPlacedDialog(
        context, window->procedure(),
        [window, &context](QWidget* parent) -> QDialog* { return new ExchangeView(window, context, parent); },
        [window](QDialog*) { window->cancel(); });
}

// --- the procedures ---------------------------------------------------------------------------

namespace {

QString transferFolderIn(const WindowContext& context)
{
    // A folder handed by the caller takes precedence over LokalniDir, even when the handed text is
    // blank; the window's settings check then sees that blank text.
    const QVariant handed = context.values.value(QStringLiteral("Glo:LokalniImenikPrenosa"));
    return handed.isValid() ? handed.toString() : platform::clipped(shell::globals().LOKALNIDIR.text());
}

void PrenosPodatkovNabaveNaFTP(WindowContext& context, Request, Continuation done)
{
    openExchangeWindow(context, ExchangeWindow::Way::Send, transferFolderIn(context), [done](ExchangeAnswer a) {
        // Only Sent counts as completed. A window refused for its settings, a cancel and a failed
        // run all reach the caller as Cancelled.
        if (done)
            done(a == ExchangeAnswer::Sent ? Response::Completed : Response::Cancelled);
    });
}

void PrenosPodatkovNabaveIzFTP(WindowContext& context, Request, Continuation done)
{
    openExchangeWindow(context, ExchangeWindow::Way::Receive, transferFolderIn(context), [done](ExchangeAnswer a) {
        if (done)
            done(a == ExchangeAnswer::Fetched ? Response::Completed : Response::Cancelled);
    });
}

// "    PRENOS V OBLAK": the settings, the list's question, the pair, the sending window,
// the mark only when it was sent.
void PrenosNabaveVOblak(WindowContext& context, Request, Continuation done)
{
    const auto finish = [done](Response r) {
        if (done)
            done(r);
    };
    const auto handed = purchasing::handedReceipt(context);
    if (!handed) {
        warn(exchangetexts::kWarningTitle, purchasing::receiptlist::kNoDocuments, context.window);
        return finish(Response::Cancelled);
    }
    const QString folder = platform::clipped(shell::globals().LOKALNIDIR.text());
    // The window checks the settings again when it opens. Checking here too spares the user the
    // question and keeps exportReceipt() from replacing the previous transfer files when no
    // sending could follow.
    if (const QString problem = exchangeSettingsProblem(currentSettings(), folder); !problem.isEmpty()) {
        warn(exchangetexts::kWarningTitle, problem, context.window);
        return finish(Response::Cancelled);
    }
    // A document with status Z is already closed, so it gets the question whether to send it all
    // the same; others get the usual confirmation. In both, only the first button goes on.
    const bool again = handed->header.text(u"STATUS").trimmed() == u"Z";
    const int answer =
        again ? platform::showMessage(exchangetexts::kWarningTitle,
                                      QStringLiteral(" Dokument je že zaključen ... | Ali ga želite vseeno prenesti v "
                                                     "oblak ?"),
                                      platform::MessageIcon::Question, {QStringLiteral("Da"), QStringLiteral("Ne")}, 2,
                                      context.window)
              : platform::showMessage(purchasing::transferfiles::kConfirmTitle,
                                      QStringLiteral(" Podatki dokumenta prenosa med skladišči štev. ") +
                                          QString::number(handed->id.stevilka) +
                                          QStringLiteral("| bodo preneseni v oblak. ") +
                                          QStringLiteral("|| Pred tem bodo pobrisani prejšnji podatki prenosa."),
                                      platform::MessageIcon::Question,
                                      {QStringLiteral("Nadaljuj"), QStringLiteral("Prekliči")}, 2, context.window);
    if (answer != 1)
        return finish(Response::Cancelled);
    // The export writes to the folder mapped to this machine, while the exchange window below is
    // given the folder as the settings name it.
    const QString local = platform::currentPathMap()->toLocal(folder);
    const purchasing::ExportResult written =
        purchasing::exportReceipt(context.data(), handed->id, purchasing::cloudPaths(local));
    if (!written.ok) {
        warn(exchangetexts::kWarningTitle, written.text, context.window);
        return finish(Response::Cancelled);
    }
    const stock::DocumentId id = handed->id;
    QWidget* window = context.window;
    // The answer comes after this procedure has returned, so the document's id and line count are
    // copied into the continuation instead of being read from `handed`.
    openExchangeWindow(context, ExchangeWindow::Way::Send, folder,
                       [&context, id, lines = written.lines, window, finish](ExchangeAnswer a) {
                           if (a != ExchangeAnswer::Sent)
                               return finish(Response::Cancelled);
                           // A document exported without lines completes without being marked. A
                           // failed mark only warns: the pair is already on the server, so the
                           // answer stays Completed.
                           if (lines > 0 && !purchasing::markTransferred(context.data(), id))
                               warn(exchangetexts::kWarningTitle,
                                    QStringLiteral(" Dokumenta št. ") + QString::number(id.stevilka) +
                                        QStringLiteral(" ni bilo mogoče označiti kot prenesenega !"),
                                    window);
                           finish(Response::Completed);
                       });
}

// " PREVZEM - OBLAK": the receiving window; only a pair it fetched is read.
void PrevzemPrenosaIzOblaka(WindowContext& context, Request, Continuation done)
{
    const QString folder = platform::clipped(shell::globals().LOKALNIDIR.text());
    // Taken before the window opens, so the receipt is made for the list the procedure was started
    // from.
    const shell::DocumentContext list = shell::DocumentContext::from(context.values);
    openExchangeWindow(context, ExchangeWindow::Way::Receive, folder, [&context, list, folder, done](ExchangeAnswer a) {
        const auto finish = [done](Response r) {
            if (done)
                done(r);
        };
        if (a != ExchangeAnswer::Fetched)
            return finish(Response::Cancelled);
        purchasing::ReceiveOrder order;
        order.list = list;
        order.medium = purchasing::TransferMedium::Cloud;
        order.today = platform::today();
        order.now = platform::clockNow();
        order.marks = delivery::FiscalMarks::of(shell::globals());
        order.window = context.window;
        // A new pair with the settings read now, used for its local folder and later for the
        // removal. It is shared because the removal may still be running on the worker after this
        // continuation returns.
        auto pair = std::make_shared<PairExchange>(currentSettings(), folder);
        const purchasing::ReceiveResult receipt = purchasing::receiveCloudPair(
            context.data(), pair->localFolder(), order, [&context](const QString& question) {
                return platform::showMessage(purchasing::transferfiles::kDuplicateTitle, question,
                                             platform::MessageIcon::Question,
                                             {QStringLiteral("DA"), QStringLiteral("NE")}, 1, context.window) == 1;
            });
        receipt.show(context.window);
        const Response answer =
            receipt.outcome == purchasing::ReceiveResult::Outcome::Made ? Response::Completed : Response::Cancelled;
        // The server's pair is deleted only when the receipt's result calls for it; otherwise it
        // stays there and the procedure ends here.
        if (!removesRemotePair(receipt))
            return finish(answer);
        // The server's pair goes off the window's thread: a server that hangs holds no window.
        auto removal = std::make_shared<PairExchange::Removal>();
        // The window can be destroyed while the worker waits on the server, and the guarded
        // pointer then reads as null for the warning. With no window at all the removal runs on
        // the calling thread.
        const QPointer<QWidget> window = context.window;
        (window ? Runner(runOnWorker) : Runner(runHere))(
            [pair, removal] { *removal = pair->removeRemote(); },
            [removal, receipt, window, finish, answer] {
                // A failed removal is only reported. The answer was fixed by the receipt, so a
                // document already made still counts as completed.
                if (!removal->removed)
                    warn(exchangetexts::kWarningTitle, removalFailedText(receipt, *removal), window.data());
                finish(answer);
            });
    });
}

// A file step's window alone, with the settings of now and the folder the caller hands
// ("Glo:LokalniImenikPrenosa") or LokalniDir.
void runFileStepWindow(const FileMember& member, WindowContext& context, Continuation done)
{
    const FtpSettings settings = currentSettings();
    auto step =
        std::make_shared<FileStep>(member, settings, localFolderOf(member, settings, transferFolderIn(context)));
    auto outcome = std::make_shared<StepOutcome>();
    // The shared ending of both branches below: messages for the members that have them, then the
    // response. It reads `outcome`, so it may run only after the step has stored its result.
    const auto end = [member, outcome, &context, done] {
        if (member.messages) {
            if (outcome->kind == StepOutcome::Kind::Missing && outcome->missing == StepOutcome::Side::Local)
                warn(QStringLiteral("Local file does not exist..."),
                     QStringLiteral("Local file does not exist ") + member.file + u'.', context.window,
                     platform::MessageIcon::Information, QStringLiteral("OK"));
            const CatalogMessage end = stockUploadEndMessage(outcome->completed());
            warn(end.title, end.text, context.window, end.icon, end.button);
        }
        if (done)
            done(outcome->completed() ? Response::Completed : Response::Cancelled);
    };
    // Without a window the step runs on the calling thread, and the procedure has answered by the
    // time it returns.
    if (!context.window) {
        *outcome = step->run();
        return end();
    }
    // The link is shared by the worker's progress callbacks and the completion, and the step by
    // the worker and the abort button, so each lives as long as its last user.
    auto link = std::make_shared<StepWindowLink>();
    link->open(context, member, [step] { step->abort(); });
    runOnWorker(
        [step, outcome, link] {
            *outcome = step->run([link](std::int64_t d, std::int64_t t) { link->progress(d, t); },
                                 [link] { link->post([](StepWindow& w) { w.setConnected(); }); });
        },
        [link, end] {
            // The completion runs on the program's thread, so the window is ended directly,
            // without post(). It may be gone already, hence the test. It is ended before the
            // closing messages are shown.
            if (StepWindow* w = link->window())
                w->end();
            end();
        });
}

}  // namespace

void installExchangeProcedures()
{
    shell::installWindowProcedure(kPrenosPodatkovNabaveNaFTP, PrenosPodatkovNabaveNaFTP);
    shell::installWindowProcedure(kPrenosPodatkovNabaveIzFTP, PrenosPodatkovNabaveIzFTP);
    shell::installWindowProcedure(purchasing::receiptlist::kToCloud, PrenosNabaveVOblak);
    shell::installWindowProcedure(purchasing::receiptlist::kFromCloud, PrevzemPrenosaIzOblaka);
    installCatalogUpload();
    // Each file step is also registered under its own procedure name. The member is copied into
    // the handler, which runs long after the loop.
    for (const FileMember& m : fileMembers())
        shell::installWindowProcedure(m.procedure, [m](WindowContext& context, Request, Continuation done) {
            runFileStepWindow(m, context, std::move(done));
        });
}

}  // namespace exchange
