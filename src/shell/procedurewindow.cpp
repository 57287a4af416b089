#include "shell/procedurewindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMdiArea>
#include <QShowEvent>

#include "platform/ui/placement.h"
#include "platform/ui/windowcontext.h"
#include "platform/ui/windowconventions.h"

namespace shell {

ProcedureWindow::ProcedureWindow(QString procedure, std::unique_ptr<platform::ui::WindowContext> context)
    : procedure_(std::move(procedure)), context_(std::move(context))
{
    setAttribute(Qt::WA_DeleteOnClose);
    context_->window = this;
}

ProcedureWindow::~ProcedureWindow()
{
    // The content may use the context while it goes away.
    delete widget();
}

void ProcedureWindow::setContent(QWidget* content)
{
    setWidget(content);
    setWindowTitle(content->windowTitle().isEmpty() ? procedure_ : content->windowTitle());
    content->installEventFilter(this);
}

bool ProcedureWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The procedure closed its window (its content hid itself): the MDI child goes
    // with it. Checked once the close has run, since the content may refuse it.
    if (watched == widget() && event->type() == QEvent::Close && !closing_) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!closing_ && widget() && widget()->isHidden())
                    close();
            },
            Qt::QueuedConnection);
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void ProcedureWindow::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    const auto sizing = widget() ? platform::ui::keptPlace(*widget()) : std::nullopt;
    if (!sizing || !context_->settings)
        return;
    platform::ui::restoreWindowPlacement(*this, *context_->settings, procedure_, *sizing);
    if (mdiArea() && !isMaximized())
        platform::ui::keepWithin(*this, mdiArea()->viewport()->size());
}

void ProcedureWindow::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    QMdiSubWindow::closeEvent(event);
    closing_ = event->isAccepted();
    if (!closing_)
        return;
    if (const auto sizing = widget() ? platform::ui::keptPlace(*widget()) : std::nullopt;
        sizing && context_->settings && placed_)
        platform::ui::storeWindowPlacement(*this, *context_->settings, procedure_, *sizing);
    // The window that opened this one comes to the front again, once the area has
    // chosen its own next window; not when another window has the front already (one
    // this window started as it closed, as a selection window its list).
    QMdiArea* area = mdiArea();
    if (area && area->currentSubWindow() && area->currentSubWindow() != this)
        return;
    if (area && opener_)
        QMetaObject::invokeMethod(
            area,
            [area, opener = opener_] {
                if (opener && opener->isVisible())
                    area->setActiveSubWindow(opener);
            },
            Qt::QueuedConnection);
}

}  // namespace shell
