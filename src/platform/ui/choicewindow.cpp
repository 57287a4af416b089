/*
 * Keeps a window in step with its WindowContext: it becomes the context's window when there is
 * none, ends open pickers before its own closing() hook, and sends the focus back from a field
 * whose entry check fails.
 */
#include "platform/ui/choicewindow.h"

#include <QCloseEvent>
#include <QEvent>

namespace platform::ui {

ChoiceWindow::ChoiceWindow(WindowContext& context) : context_(context)
{
    if (!context_.window) {
        context_.window = this;
        ownsWindow_ = true;
    }
}

ChoiceWindow::~ChoiceWindow()
{
    if (ownsWindow_)
        context_.window = nullptr;
}

void ChoiceWindow::checkOnEntry(QWidget* field, std::function<bool()> check, QWidget* back)
{
    checks_.push_back({field, std::move(check), back});
    field->installEventFilter(this);
}

bool ChoiceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (const EntryCheck& entry : checks_)
            if (entry.field == watched) {
                // The focus change is still under way here, so the move back waits for the event
                // loop.
                if (!entry.check())
                    QMetaObject::invokeMethod(entry.back, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
                return false;
            }
    return QWidget::eventFilter(watched, event);
}

void ChoiceWindow::closeEvent(QCloseEvent* event)
{
    // Set before closeWindows(), so a repeated close event skips the clean-up.
    if (!ending_) {
        ending_ = true;
        context_.closeWindows();  // a picker still open
        closing();
    }
    QWidget::closeEvent(event);
}

}  // namespace platform::ui
