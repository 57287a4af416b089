/*
 * Runs the external program that makes the e-invoice XML and turns its result into a message for
 * the user. The setup is built first from the settings, and its path check decides whether there
 * is a problem to report before a start. The run itself is asynchronous: a worker executes the
 * command while a small dialog waits, and the outcome comes back through a callback. Dialog,
 * window context and worker share one cancel flag, so a stop can be requested from the dialog or
 * the context.
 */
#include "invoices/einvoiceprogram.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/config/paths.h"
#include "platform/ui/windowcontext.h"
#include "shell/globals.h"

namespace invoices {

using platform::ProcessOutcome;
using platform::ProgramPathCheck;

namespace {

// Ends every problem text below; it begins with its own "||" so it can be appended directly to
// whatever precedes it.
const QString kKept = QStringLiteral(
    "|| Delovni podatki e-RAČUNOV so ostali: XML dokumente lahko izdelate z gumbom XML v pregledu računov.");

}  // namespace

EInvoiceProgramSetup EInvoiceProgramSetup::of(const shell::Globals& globals, const platform::PathMap& paths)
{
    EInvoiceProgramSetup setup;
    // The setting is kept as entered, because messages and the waiting window show it; the check
    // and the start use the local path derived from it.
    setup.setting = globals.IMEXMLEXE.clipped();
    setup.program = paths.toLocal(setup.setting);
    setup.check = platform::checkProgramPath(setup.program);
    setup.workingFolder = paths.toLocal(globals.POTDOERACUNOV.clipped());
    return setup;
}

EInvoiceProgramSetup EInvoiceProgramSetup::current()
{
    // A path map must already be in place, since it is dereferenced here.
    return of(shell::globals(), *platform::currentPathMap());
}

QString eInvoiceProgramSetupProblem(const EInvoiceProgramSetup& setup)
{
    // An empty text means the program may be started.
    if (setup.check == ProgramPathCheck::Ok)
        return {};
    return QStringLiteral(" Programa za izdelavo XML e-RAČUNOV ni mogoče zagnati: ") + platform::programPathProblem(setup.check) +
           QStringLiteral(".||") + setup.setting +
           QStringLiteral("|| Program se določi v nastavitvah programa ... zavihek eRAČUNI.") + kKept;
}

platform::ProcessCommand eInvoiceProgramCommand(const EInvoiceProgramSetup& setup)
{
    platform::ProcessCommand c;
    c.program = setup.program;
    c.workingFolder = setup.workingFolder;
    return c;
}

// Empty only when the program finished with exit code 0. Finishing with code 3, for example, gives
// the text with "(izhodna koda 3)".
QString eInvoiceProgramRunProblem(const platform::ProcessResult& result)
{
    switch (result.outcome) {
    case ProcessOutcome::Finished:
        if (result.exitCode == 0)
            return {};
        return QStringLiteral(" Program za izdelavo XML e-RAČUNOV je končal z napako (izhodna koda %1).")
                   .arg(result.exitCode) +
               kKept;
    case ProcessOutcome::StartFailed:
        return QStringLiteral(" Programa za izdelavo XML e-RAČUNOV ni mogoče zagnati.|| ") + result.errorText + kKept;
    case ProcessOutcome::Crashed:
        return QStringLiteral(" Program za izdelavo XML e-RAČUNOV se je nepričakovano končal.|| ") +
               result.errorText + kKept;
    case ProcessOutcome::Cancelled:
        return QStringLiteral(" Izdelava XML e-RAČUNOV je bila prekinjena.") + kKept;
    case ProcessOutcome::TimedOut:
        return QStringLiteral(" Program za izdelavo XML e-RAČUNOV je bil ustavljen.|| ") + result.errorText + kKept;
    case ProcessOutcome::HandedOver:
        return QStringLiteral(" Na konec programa za izdelavo XML e-RAČUNOV ni bilo počakano.") + kKept;
    }
    // Reached only by an outcome value that no case above names.
    return kKept;
}

// --- the waiting window --------------------------------------------------------------------------

EInvoiceProgramWait::EInvoiceProgramWait(const QString& program, platform::ProcessCancel cancel, QWidget* parent)
    : QDialog(parent), cancel_(std::move(cancel))
{
    setObjectName(QStringLiteral("EInvoiceProgramWait"));
    setWindowTitle(QStringLiteral(" IZDELAVA XML e-RAČUNOV"));
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Program za izdelavo XML e-RAČUNOV je v teku:"), this));
    auto* name = new QLabel(program, this);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);
    state_ = new QLabel(QStringLiteral("Počakajte, da se program konča."), this);
    layout->addWidget(state_);
    auto* cancelButton = new QPushButton(QStringLiteral("Prekliči"), this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, &EInvoiceProgramWait::reject);
}

// The button, Esc and the window's close box all end here. Until finish() has run, this only
// raises the cancel flag, and repeating it changes nothing.
void EInvoiceProgramWait::reject()
{
    if (finished_) {
        QDialog::reject();
        return;
    }
    // Stays open until the program has gone.
    cancel_->store(true);
    state_->setText(QStringLiteral("Program se ustavlja ..."));
}

void EInvoiceProgramWait::finish()
{
    finished_ = true;
    QDialog::accept();
    // Deletion waits for the event loop, so the callback that called finish() can still complete.
    deleteLater();
}

// Returns while the program is still running; `done` is called later. The context is captured by
// reference and must outlive that call.
void runEInvoiceProgram(platform::ui::WindowContext& context, const EInvoiceProgramSetup& setup,
                        std::function<void(const platform::ProcessResult&)> done)
{
    const platform::ProcessCancel cancel = platform::makeProcessCancel();
    QPointer<QWidget> owner(context.window);
    auto* wait = new EInvoiceProgramWait(setup.setting, cancel, owner);
    QPointer<EInvoiceProgramWait> waiting(wait);
    const int ticket = context.windowOpened([cancel] { cancel->store(true); });
    wait->show();
    // The waiting window receives the outcome: it goes with the list's window.
    platform::runProcessOnWorker(
        eInvoiceProgramCommand(setup), std::nullopt, cancel, wait,
        [&context, ticket, waiting, done = std::move(done)](const platform::ProcessResult& result) {
            context.windowClosed(ticket);
            // The pointer is null if the dialog was already destroyed, for instance together with
            // its parent.
            if (waiting)
                waiting->finish();
            // Called last, when the ticket is given back and the dialog closed.
            done(result);
        });
}

}  // namespace invoices
