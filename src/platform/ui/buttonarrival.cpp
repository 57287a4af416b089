#include "platform/ui/buttonarrival.h"

#include <utility>

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QTimer>

namespace platform::ui {

ButtonArrival* ButtonArrival::attach(QAbstractButton& button, std::function<bool()> checks,
                                     std::function<void()> action)
{
    return new ButtonArrival(button, std::move(checks), std::move(action));
}

ButtonArrival::ButtonArrival(QAbstractButton& button, std::function<bool()> checks, std::function<void()> action)
    : QObject(&button), button_(&button), checks_(std::move(checks)), action_(std::move(action))
{
    button.installEventFilter(this);
    connect(&button, &QAbstractButton::clicked, this, [this] { press(); });
}

void ButtonArrival::press()
{
    pressedSinceArrival_ = true;
    if (checking_)
        return;  // the arrival's checks decide
    if (std::exchange(refusedShortcut_, false))
        return;  // the shortcut's own press after its refused arrival: told already
    if (checks_ && !checks_())
        return;
    if (action_)
        action_();
}

void ButtonArrival::arrived()
{
    if (pressedSinceArrival_ || !button_ || !button_->hasFocus() || checking_)
        return;
    checking_ = true;
    const bool passed = !checks_ || checks_();
    checking_ = false;
    // The shortcut presses the button a moment after it gave it the focus.
    refusedShortcut_ = !passed && shortcutArrival_ && !pressedSinceArrival_;
}

bool ButtonArrival::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button_ && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            pressedSinceArrival_ = false;
            refusedShortcut_ = false;
            shortcutArrival_ = reason == Qt::ShortcutFocusReason;
            QTimer::singleShot(0, this, [this] { arrived(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
