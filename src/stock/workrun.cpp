/*
 * Runs a pass in a work context of its own and shows the result over the caller's window. A
 * derived run calls setPass before start; the pass's end leads to passEnded, which can ask
 * completed() and open a list whose closing calls finish.
 */
#include "stock/workrun.h"

#include <QPointer>

#include "platform/report/preview.h"
#include "platform/report/progressdialog.h"
#include "platform/ui/listview.h"

namespace stock {

using platform::report::PassController;
using platform::report::PassOutcome;
using platform::ui::WindowContext;

WorkRun::WorkRun(WindowContext& caller, const QVariantMap& values, const QString& procedure)
    : QObject(caller.window), caller_(caller), values_(values)
{
    work_ = std::make_unique<WindowContext>(caller.data().environment(), procedure);
    work_->window = caller.window;
    work_->settings = caller.settings;
    work_->values = values_;
}

WorkRun::~WorkRun()
{
    // The pass works on the data of work_, so it is ended while the other members still exist.
    pass_.reset();  // cancelled and waited for
}

void WorkRun::setPass(const platform::report::ProcessProcedure& p)
{
    pass_ = std::make_unique<PassController>(work_->data(), p.procedure, p.progress, p.run, values_, caller_.window);
    pass_->setReads(p.reads);
    pass_->setOpens(p.opens);
    connect(pass_.get(), &PassController::finished, this, &WorkRun::passEnded);
}

void WorkRun::start()
{
    pass_->start();
    platform::report::ProgressDialog::open(*pass_, caller_.window, caller_.settings);
}

bool WorkRun::completed(platform::MessageIcon cancelIcon)
{
    // A pass without an outcome counts as failed; a failure returns false with no message from
    // here.
    const PassOutcome outcome = pass_->outcome().value_or(PassOutcome::Failed);
    if (outcome == PassOutcome::Cancelled)
        platform::showMessage(platform::report::kNoticeTitle.toString(),
                              platform::report::kCancelledReportText.toString(), cancelIcon, {QStringLiteral("OK")}, 1,
                              caller_.window);
    return outcome == PassOutcome::Completed;
}

void WorkRun::openList(platform::ui::ListDeclaration list)
{
    list_ = std::move(list);
    // The list's answer may come after the run has gone with the caller's window; the guarded
    // pointer is null by then.
    QPointer<WorkRun> self(this);
    platform::ui::openListWindow(*work_, list_, caller_.window, caller_.settings, [self](platform::ui::Response) {
        if (self)
            self->finish();
    });
    emit listOpened();
}

void WorkRun::finish()
{
    emit ended();
    // Deletion waits for the event loop, because finish can be running inside a callback or signal
    // that still uses the run.
    deleteLater();
}

}  // namespace stock
