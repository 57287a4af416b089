#include "platform/ui/pickerhandback.h"

#include <utility>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include "platform/ui/windowconventions.h"

namespace platform::ui {

namespace {

// The frame's child window that `window` is shown in, if any.
QMdiSubWindow* childWindowOf(QWidget& window)
{
    for (QWidget* w = &window; w; w = w->parentWidget())
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            return child;
    return nullptr;
}

bool within(const QWidget& window, const QWidget& w) { return &w == &window || window.isAncestorOf(&w); }

// A radio button that Tab passes over: one of a choice whose checked button takes it.
bool passedRadio(const QWidget& w)
{
    const auto* radio = qobject_cast<const QRadioButton*>(&w);
    if (!radio || radio->isChecked() || !radio->autoExclusive() || !radio->parentWidget())
        return false;
    for (const QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other->isChecked() && other->autoExclusive() && other->isEnabled() && other->isVisible())
            return true;
    return false;
}

// `w` takes the focus that Tab gives: enabled, shown, not passed over.
bool tabStop(const QWidget& window, const QWidget& w)
{
    return within(window, w) && !qobject_cast<const QLabel*>(&w) && w.isEnabled() && w.isVisible() &&
           (w.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !passedRadio(w);
}

// `w` takes the focus the program gives it (a field the mouse only enters included).
bool takesFocus(const QWidget& window, const QWidget& w)
{
    return within(window, w) && !qobject_cast<const QLabel*>(&w) && w.isEnabled() && w.isVisible() &&
           w.focusPolicy() != Qt::NoFocus;
}

QWidget* nextTabStop(QWidget& window, QWidget& from)
{
    for (QWidget* w = from.nextInFocusChain(); w && w != &from; w = w->nextInFocusChain())
        if (tabStop(window, *w))
            return w;
    return nullptr;
}

// Makes `window` the active one: its child window of the frame in front of the others,
// and the window that holds it.
void activate(QWidget& window)
{
    if (QMdiSubWindow* child = childWindowOf(window); child && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
    QWidget* top = window.window();
    if (!top->isActiveWindow()) {
        top->raise();
        top->activateWindow();
    }
}

}  // namespace

QWidget* handBackTarget(QWidget& field, const FocusBack& target)
{
    QWidget& window = programWindowOf(field);
    QWidget* control = target.control ? target.control.data() : &field;
    if (!within(window, *control))
        return nullptr;  // never a control of another window
    if (target.where == FocusBack::Where::On && takesFocus(window, *control))
        return control;
    return nextTabStop(window, *control);
}

void callPicker(QWidget& field, HandBack back, const std::function<void(Continuation)>& open, Continuation done)
{
    QPointer<QWidget> window = &programWindowOf(field);
    QPointer<QWidget> from = &field;
    const bool wasEnabled = !window->testAttribute(Qt::WA_ForceDisabled);
    window->setEnabled(false);
    open([window, from, wasEnabled, back = std::move(back), done = std::move(done)](Response r) {
        if (window)
            window->setEnabled(wasEnabled);
        if (done)
            done(r);
        // The answer may have closed the window, or called a window of its own that now
        // holds it (that one gives the focus back when it closes).
        if (!window || !from || !window->isVisible() || !window->isEnabled())
            return;
        activate(*window);
        if (QWidget* target = handBackTarget(*from, r == Response::Completed ? back.picked : back.cancelled))
            target->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace platform::ui
