/*
 * Runs an export in small steps behind a window that can start, pause, resume and cancel it. The
 * window object holds the state (waiting, running or paused) and the pass itself, while the dialog
 * only forwards clicks, drives the steps with a timer and redraws when the changed callback fires.
 * Open windows are held in a shared list from open() until close(), which lets an export run
 * without a dialog: topmost() finds it and start() runs it through. Closing discards an unfinished
 * pass and hands the outcome to the continuation once.
 */
#include "platform/report/exportwindow.h"

#include <algorithm>
#include <vector>

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/dialogframe.h"

namespace platform::report {

using ui::Continuation;
using ui::Response;
using ui::WindowContext;

// --- opening a file for the user -------------------------------------------------------------

namespace {

FileOpener& exportFileOpener()
{
    // Returned by reference, so setFileOpener replaces the very object that openForUser calls.
    static FileOpener o;
    return o;
}

// The export windows open now, the last opened last.
std::vector<std::shared_ptr<ExportWindow>>& openExportWindows()
{
    // The list shares ownership: without a dialog it can be all that keeps a window alive between
    // open() and close().
    static std::vector<std::shared_ptr<ExportWindow>> open;
    return open;
}

void forgetExportWindow(const ExportWindow* w)
{
    auto& l = openExportWindows();
    // Matches by address and does nothing for a window that is not listed. Erasing may release the
    // last reference to it.
    l.erase(std::remove_if(l.begin(), l.end(), [w](const auto& p) { return p.get() == w; }), l.end());
}

}  // namespace

void setFileOpener(FileOpener o)
{
    exportFileOpener() = std::move(o);
}

bool openForUser(const QString& path)
{
    // With an opener set, its answer is the result and the desktop is not asked; setting an empty
    // opener brings the desktop's handling back.
    if (exportFileOpener())
        return exportFileOpener()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// --- the window ------------------------------------------------------------------------------------

ExportWindow::ExportWindow(WindowContext& context, QString userText, QString path, MakePass makePass, Continuation done,
                           StartButton start, ExcelButton excel)
    : context_(context),
      userText_(std::move(userText)),
      path_(std::move(path)),
      makePass_(std::move(makePass)),
      done_(std::move(done)),
      startButton_(start),
      excelButton_(excel)
{
}

ExportWindow::~ExportWindow() = default;

ExportWindow* ExportWindow::topmost(const WindowContext& context)
{
    const auto& l = openExportWindows();
    // Walks from the last opened to the first, so of two windows on the same context the newer one
    // is returned. The pointer carries no ownership.
    for (auto it = l.rbegin(); it != l.rend(); ++it)
        if (&(*it)->context() == &context)
            return it->get();
    return nullptr;
}

void ExportWindow::open(const std::shared_ptr<ExportWindow>& window)
{
    // Listed before any dialog is made, so the window can already be found while the dialog is
    // being set up.
    openExportWindows().push_back(window);
    if (!window->context().window)
        return;  // headless: topmost() finds it
    const auto make = [window](QWidget* parent) -> QDialog* {
        auto* view = new ExportView(window, parent);
        view->setObjectName(window->procedure);
        return view;
    };
    const auto closed = [window](QDialog* d) {
        // A null dialog means there is none to close the window later, so it is closed here and
        // the continuation still runs.
        if (!d)
            window->close();
    };
    if (window->procedure.isEmpty())
        platform::openWindowDialog(window->context().window, make, closed);
    else
        ui::openPlacedDialog(window->context(), window->procedure, make, closed);
}

QString ExportWindow::startCaption() const
{
    // In this mode the caption is the same in every state, also while a pass is running or paused.
    if (startButton_ == StartButton::StartsOnly)
        return QStringLiteral("Začni");
    switch (state_) {
    case PassState::Running: return QStringLiteral("Ustavi");
    case PassState::Paused: return QStringLiteral("Ponovi");
    case PassState::Waiting: break;
    }
    return QStringLiteral("Začni");
}

void ExportWindow::pressStart()
{
    // This only switches the state; no item is processed until step() is called.
    if (!open_ || !startEnabled())
        return;
    switch (state_) {
    case PassState::Waiting:
        // Forgets an earlier success, so closing during a second pass reports Cancelled although
        // the first one completed.
        completed_ = false;
        percent_ = 0;
        pass_ = makePass_();
        state_ = PassState::Running;
        break;
    case PassState::Running: state_ = PassState::Paused; break;
    case PassState::Paused: state_ = PassState::Running; break;
    }
    if (changed)
        changed();
}

bool ExportWindow::step(int items)
{
    // False means there is nothing further to do now, which is also the answer while paused, and
    // it ends both the timer and the loop in start().
    if (!open_ || state_ != PassState::Running || !pass_)
        return false;
    if (pass_->step(context_.data(), items)) {
        percent_ = pass_->percent();
        if (changed)
            changed();
        return true;
    }
    // The result is taken before the pass that holds it is destroyed. The state goes back to
    // waiting ahead of the message, so a step() call made while that is shown returns at once.
    last_ = pass_->result();
    pass_.reset();
    state_ = PassState::Waiting;
    if (!last_->ok)
        platform::showMessage(
            QStringLiteral(" OPOZORILO"),
            QStringLiteral(" Datoteke ") + path_ + QStringLiteral(" ni bilo mogoče zapisati !|| ") + last_->error,
            platform::MessageIcon::Warning, {}, 1, context_.window);
    completed_ = last_->ok;
    percent_ = 0;  // the window waits again
    if (changed)
        changed();
    return false;
}

bool ExportWindow::start()
{
    if (!open_)
        return false;
    // Waiting begins a new pass, and a paused one goes on where it stopped; a running one must not
    // be pressed, as that would pause it.
    if (state_ != PassState::Running)
        pressStart();
    // Runs the rest of the pass in this call, without the timer, until a step reports the end.
    while (step(kItemsPerStep)) {
    }
    return completed_;
}

void ExportWindow::startFocused()
{
    // Takes effect once, and only in the mode where focus on the start button matters; later focus
    // changes return here.
    if (!open_ || excelButton_ != ExcelButton::OnStartFocus || startFocused_)
        return;
    startFocused_ = true;  // until the window closes
    if (changed)
        changed();
}

void ExportWindow::excel()
{
    if (!open_ || !excelEnabled())
        return;
    if (!openForUser(path_))
        platform::showMessage(QStringLiteral(" OPOZORILO"),
                              QStringLiteral(" Datoteke ") + path_ + QStringLiteral(" ni bilo mogoče odpreti !"),
                              platform::MessageIcon::Warning, {}, 1, context_.window);
    opened_ = true;
    if (changed)
        changed();
}

void ExportWindow::close()
{
    if (!open_)
        return;
    // Cleared first, so a second close(), even one made while the message below is shown, returns
    // early and the continuation cannot run twice.
    open_ = false;
    pass_.reset();  // a running pass stops; its file is not written
    state_ = PassState::Waiting;
    platform::showMessage(exportwindow::kClosingTitle, exportwindow::kClosing + path_,
                          platform::MessageIcon::Information, {}, 1, context_.window);
    // The continuation and the response are moved into locals because the object may be gone after
    // the next step; from there on no member may be touched.
    Continuation done = std::move(done_);
    const Response r = completed_ ? Response::Completed : Response::Cancelled;
    forgetExportWindow(this);  // may end this object
    if (done)
        done(r);
}

// --- the view ------------------------------------------------------------------------------------

ExportView::ExportView(std::shared_ptr<ExportWindow> window, QWidget* parent)
    : QDialog(parent), window_(std::move(window))
{
    setWindowTitle(QStringLiteral("Processing Records"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(window_->userText(), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    // The bar shows no figure of its own, since the label below it carries the percentage.
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    percent_ = new QLabel(this);
    layout->addWidget(percent_);
    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton(window_->startCaption(), this);
    excel_ = new QPushButton(QStringLiteral("   Excel"), this);
    excel_->setToolTip(QStringLiteral("Vpogled kreiranih podatkov v Excel-u."));
    // Created without a caption: refresh() sets it, as it depends on the window's state.
    cancel_ = new QPushButton(this);
    cancel_->setShortcut(Qt::Key_Escape);
    // No default button: Enter presses the button that has the focus, and no other.
    for (QPushButton* b : {start_, excel_, cancel_})
        b->setAutoDefault(false);
    buttons->addWidget(start_);
    buttons->addWidget(excel_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // The pass runs a few items at each tick of the timer while the window stays usable.
    timer_ = new QTimer(this);
    // An interval of 0 fires each time the event loop has handled its pending events, so clicks
    // get through between two steps.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!window_->step(ExportWindow::kItemsPerStep))
            timer_->stop();
    });
    connect(start_, &QPushButton::clicked, this, [this] {
        // The state after the press decides about the timer: starting and resuming set it going,
        // pausing stops it.
        window_->pressStart();
        if (window_->running())
            timer_->start();
        else
            timer_->stop();
    });
    // Focus events go to the button itself, so the dialog sees them only through a filter.
    start_->installEventFilter(this);
    connect(excel_, &QPushButton::clicked, this, [this] { window_->excel(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // The callback holds a bare pointer to this dialog, so it must be cleared before the dialog
    // goes; reject() does that.
    window_->changed = [this] { refresh(); };
    refresh();
}

void ExportView::refresh()
{
    // Every caption and enabled state is read anew from the window, so the dialog keeps no state
    // that could differ from it.
    percent_->setText(window_->percentText());
    progress_->setValue(window_->percent());
    start_->setText(window_->startCaption());
    start_->setEnabled(window_->startEnabled());
    excel_->setEnabled(window_->excelEnabled());
    cancel_->setText(window_->cancelCaption());
}

bool ExportView::eventFilter(QObject* watched, QEvent* event)
{
    // The focus entering the start button, however it came (the window's opening too).
    if (watched == start_ && event->type() == QEvent::FocusIn)
        window_->startFocused();
    // The event is passed on, so the button still handles its focus as usual.
    return QDialog::eventFilter(watched, event);
}

void ExportView::reject()
{
    // Holds the window through close(), which takes it off the shared list. The timer and the
    // callback are cut first, so no step or redraw reaches the dialog while it closes. The dialog
    // itself ends last, after the closing message and the continuation.
    auto keep = window_;
    timer_->stop();
    keep->changed = {};
    keep->close();
    QDialog::reject();
}

}  // namespace platform::report
