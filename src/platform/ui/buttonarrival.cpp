#include "platform/ui/buttonarrival.h"

#include <utility>

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

namespace platform::ui {

ButtonArrival* ButtonArrival::attach(QAbstractButton& button, Checks checks, std::function<void()> action)
{
    return new ButtonArrival(button, std::move(checks), std::move(action));
}

ButtonArrival::ButtonArrival(QAbstractButton& button, Checks checks, std::function<void()> action)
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
    if (checks_ && !checks_(Moment::Press))
        return;
    if (action_)
        action_();
}

void ButtonArrival::arrived()
{
    if (pressedSinceArrival_ || !button_ || !button_->hasFocus() || checking_)
        return;
    checking_ = true;
    const QPointer<ButtonArrival> self(this);  // the checks may close the window
    if (checks_)
        (void)checks_(Moment::Arrival);
    if (self)
        checking_ = false;
}

bool ButtonArrival::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == button_ && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            pressedSinceArrival_ = false;
            QTimer::singleShot(0, this, [this] { arrived(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
