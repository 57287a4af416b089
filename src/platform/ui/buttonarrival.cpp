/*
 * Runs a button's checks as the focus arrives on it and at its press, and calls the action once
 * they pass. The event filter notes focus and mouse events in flags; a zero timer then leads to
 * arrived(), a release of the mouse to released(), and the clicked signal to press(). They share
 * passed_, by which one success covers the next press, and checking_, which keeps checks from
 * starting while others are still running.
 */
#include "platform/ui/buttonarrival.h"

#include <utility>

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace platform::ui {

ButtonArrival* ButtonArrival::attach(QAbstractButton& button, Checks checks, std::function<void()> action,
                                     Mnemonic mnemonic)
{
    return new ButtonArrival(button, std::move(checks), std::move(action), mnemonic);
}

ButtonArrival::ButtonArrival(QAbstractButton& button, Checks checks, std::function<void()> action, Mnemonic mnemonic)
    : QObject(&button), button_(&button), checks_(std::move(checks)), action_(std::move(action)), mnemonic_(mnemonic)
{
    button.installEventFilter(this);
    connect(&button, &QAbstractButton::clicked, this, [this] { press(); });
}

void ButtonArrival::press()
{
    pending_ = false;  // the press checks; the arrival does not
    if (checking_)
        return;  // the checks that tell decide
    // The exchange comes first, so a pass is used up even when the button has lost the focus.
    const bool checked = std::exchange(passed_, false) && button_ && button_->hasFocus();
    if (!checked && checks_ && !checks_(Moment::Press))
        return;
    if (action_)
        action_();
}

void ButtonArrival::arrived()
{
    // Taking the flag here lets only the first of several queued timers run the checks.
    if (!std::exchange(pending_, false))
        return;  // pressed, or the focus passed on, meanwhile
    if (clickedInto_ && mouseDown_)
        return;  // a click: checked as the mouse is let go
    clickedInto_ = false;
    if (!button_ || !button_->hasFocus() || checking_)
        return;
    checking_ = true;
    const QPointer<ButtonArrival> self(this);  // the checks may close the window
    const bool passed = !checks_ || checks_(Moment::Arrival);
    if (self) {
        checking_ = false;
        passed_ = passed;
    }
}

bool ButtonArrival::released(const QMouseEvent& event)
{
    clickedInto_ = false;
    pending_ = false;
    if (checking_ || !button_)
        return false;
    // Read before the checks, because a message they show can clear the pressed state.
    const bool wasDown = button_->isDown();
    checking_ = true;
    const QPointer<ButtonArrival> self(this);
    const bool passed = !checks_ || checks_(Moment::Press);
    if (!self)
        return true;
    checking_ = false;
    if (!button_)
        return true;
    if (!passed) {
        // The release is kept from the button, so its pressed look has to be cleared here.
        button_->setDown(false);
        return true;  // the click is not a press
    }
    if (wasDown && !button_->isDown() && button_->rect().contains(event.position().toPoint())) {
        // A warning's message took the button's pressed state: the click presses it.
        if (action_)
            action_();
        return true;
    }
    // The button's clicked signal follows and press() uses this up; after a release outside the
    // button it stays for a later press while the focus holds.
    passed_ = true;  // the button's own release presses it
    return false;
}

bool ButtonArrival::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != button_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
            (reason == Qt::ShortcutFocusReason && mnemonic_ == Mnemonic::Arrives)) {
            pending_ = true;
            clickedInto_ = reason == Qt::MouseFocusReason;
            // Qt gives the focus before it delivers the press, which then sets this again.
            mouseDown_ = false;
            passed_ = false;
            // Runs from the event loop after the focus change; with this object as context, the
            // call is dropped if the button goes first.
            QTimer::singleShot(0, this, [this] { arrived(); });
        }
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            pending_ = clickedInto_ = passed_ = false;
        break;
    }
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            mouseDown_ = true;
        break;
    case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        mouseDown_ = false;
        if (clickedInto_ && released(*e))
            return true;
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
