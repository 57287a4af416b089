#include "shell/procedurewindow.h"

#include <QCloseEvent>
#include <QEvent>

#include "platform/ui/windowcontext.h"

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

void ProcedureWindow::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    QMdiSubWindow::closeEvent(event);
    closing_ = event->isAccepted();
}

}  // namespace shell
