/*
 * Shows a pass while it runs and starts passes for a window. The dialog follows the pass through
 * its signals: progressChanged redraws it, finished closes it. Cancelling only asks the pass to
 * stop, and the window waits for finished. runWithProgress() connects the outcome and opens the
 * dialog before it starts the work, so no signal comes too early to be received.
 */
#include "platform/report/progressdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/services/messages.h"
#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"

namespace platform::report {

ProgressDialog::ProgressDialog(PassController& pass, QWidget* parent)
    : QDialog(parent),
      pass_(&pass),
      userText_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      percentText_(new QLabel(this)),
      cancel_(new QPushButton(pass.texts().cancelCaption, this))
{
    setWindowTitle(pass.texts().title);
    platform::markProgressWindow(this);
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    percentText_->setAlignment(Qt::AlignHCenter);
    userText_->setAlignment(Qt::AlignHCenter);
    // A pass's text may carry several lines ("|"): shown broken, never clipped.
    userText_->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(userText_);
    layout->addWidget(bar_);
    layout->addWidget(percentText_);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    // Its one button: Enter in the window presses it, wherever the focus is.
    cancel_->setAutoDefault(false);
    cancel_->setDefault(true);
    // Escape and the window's close button also end in reject(), so each way out cancels the pass.
    connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::reject);
    connect(&pass, &PassController::progressChanged, this, &ProgressDialog::refresh);
    connect(&pass, &PassController::finished, this, [this] {
        // Set before accept(), because the closing step in open() reads completed() to decide
        // whether to store the placement.
        completed_ = pass_ && pass_->outcome() == PassOutcome::Completed;
        accept();
    });
    // A pass that ended before its window opened leaves nothing to wait for.
    if (pass.outcome())
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    refresh();
}

void ProgressDialog::refresh()
{
    if (!pass_)
        return;
    userText_->setText(platform::messageDisplayText(pass_->userText()));
    // A pass without a text leaves no empty row.
    userText_->setVisible(!userText_->text().isEmpty());
    bar_->setValue(pass_->percent());
    percentText_->setText(pass_->percentText());
}

void ProgressDialog::reject()
{
    // Once the pass has ended or is gone there is nothing to cancel, and the window may close.
    if (!pass_ || pass_->outcome()) {
        QDialog::reject();
        return;
    }
    // The window stays until the work has noticed and ended.
    pass_->cancel();
    cancel_->setEnabled(false);
}

void ProgressDialog::open(PassController& pass, QWidget* owner, std::optional<Settings> settings, Keeping keeping)
{
    const QString section = pass.procedure();
    openWindowDialog(
        owner,
        [&pass, &settings, &section](QWidget* parent) {
            auto* dialog = new ProgressDialog(pass, parent);
            if (settings) {
                ui::restoreWindowPlacement(*dialog, *settings, section, ui::Sizing::Resizable);
                // Clears only the maximized bit a stored placement may have set; other state bits
                // stay.
                dialog->setWindowState(dialog->windowState() & ~Qt::WindowMaximized);
            }
            return dialog;
        },
        [settings, section, keeping](QDialog* dialog) mutable {
            const auto* progress = qobject_cast<ProgressDialog*>(dialog);
            // With UnlessCompleted, a completed pass stores nothing, so the placement kept under
            // this name is not overwritten.
            if (!progress || !settings || (keeping == Keeping::UnlessCompleted && progress->completed()))
                return;
            ui::storeWindowPlacement(*dialog, *settings, section, ui::Sizing::Resizable);
        });
}

void runWithProgress(ui::WindowContext& context, PassStart start, PassWork work, std::function<void(PassOutcome)> ended)
{
    QWidget* window = context.window;
    const bool owned = start.endsWithWindow && window;
    auto* pass = new PassController(context.data(), std::move(start.procedure), std::move(start.texts), std::move(work),
                                    std::move(start.values), window, owned ? window : nullptr);
    pass->setReads(start.reads);
    // With the window as receiver, the connection goes when the window is destroyed, and `ended`
    // is not called. Otherwise the pass receives its own signal and `ended` does not depend on the
    // window.
    QObject* receiver = owned ? static_cast<QObject*>(window) : pass;
    QObject::connect(pass, &PassController::finished, receiver, [pass, ended = std::move(ended)] {
        // Deletion waits for the event loop, so the outcome can still be read below.
        pass->deleteLater();
        if (ended)
            ended(pass->outcome().value_or(PassOutcome::Failed));
    });
    ProgressDialog::open(*pass, window, context.settings);
    // Comes last: a fast pass could otherwise finish before its dialog is connected.
    pass->start();
}

}  // namespace platform::report
