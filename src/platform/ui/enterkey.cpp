#include "platform/ui/enterkey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

namespace platform::ui {

namespace {

// Sits on the window: a key that a control left to its parents (a line edit, a spin box,
// a button that is not the dialog's default) reaches the window, and is taken here
// before the window presses a default button with it.
class EnterMovesOn : public QObject {
public:
    static inline const QString kName = QStringLiteral("enterMovesOn");
    explicit EnterMovesOn(QWidget& window) : QObject(&window), window_(&window) { setObjectName(kName); }

    // A button takes Enter as a press before a dialog's default button would.
    void watchButtons(QWidget& parent)
    {
        for (QAbstractButton* button : parent.findChildren<QAbstractButton*>())
            if (isPressed(button))
                button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !window_)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        // The control the key came from: a button itself, else the window's focus.
        QWidget* focused = watched != window_ ? qobject_cast<QWidget*>(watched) : window_->focusWidget();
        if (!focused)
            focused = QApplication::focusWidget();
        if (!focused || !window_->isAncestorOf(focused))
            return QObject::eventFilter(watched, event);
        if (qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused) ||
            qobject_cast<QTextEdit*>(focused->parentWidget()) || qobject_cast<QPlainTextEdit*>(focused->parentWidget()))
            return QObject::eventFilter(watched, event);
        auto* button = qobject_cast<QAbstractButton*>(focused);
        if (isPressed(button)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        moveFocusOn(*focused);
        return true;
    }

private:
    // A push or tool button; a check box or a radio button is moved on from.
    static bool isPressed(const QAbstractButton* button)
    {
        return button && !qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button);
    }

    QPointer<QWidget> window_;
};

}  // namespace

void enterMovesOn(QWidget& window)
{
    if (window.findChild<QObject*>(EnterMovesOn::kName, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new EnterMovesOn(window);
    window.installEventFilter(filter);
    filter->watchButtons(window);
}

bool moveFocusOn(QWidget& from)
{
    for (QWidget* next = from.nextInFocusChain(); next && next != &from; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && next->isEnabled() && next->isVisible() &&
            next->window() == from.window()) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace platform::ui
