#include "platform/ui/windowconventions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QThread>
#include <QWidget>

namespace platform::ui {

namespace {

constexpr const char* kOwnKeysProperty = "zvOwnKeys";
constexpr const char* kPlaceProperty = "zvPlace";
// The value of the place property of a window that keeps its place itself (or none).
constexpr int kOwnPlace = -1;

// Qt's own dialogs, which keep their keys (a message box's buttons, a file dialog's
// Enter that opens a folder).
bool isQtsOwnDialog(const QWidget& window)
{
    for (const char* name : {"QMessageBox", "QInputDialog", "QFileDialog", "QAbstractPrintDialog",
                             "QPageSetupDialog", "QColorDialog", "QFontDialog", "QErrorMessage", "QWizard"})
        if (window.inherits(name))
            return true;
    return false;
}

// A window of the program: a window of its own (not a pop-up, not one of Qt's own
// dialogs), or the content of one of the frame's child windows.
bool isProgramWindow(const QWidget& widget)
{
    if (qobject_cast<const QMdiSubWindow*>(widget.parentWidget()))
        return true;
    // A dialog held inside a frame window's content (an option window): it keeps the
    // keys its controls leave, Enter included, from the windows around it.
    if (qobject_cast<const QDialog*>(&widget) && !isQtsOwnDialog(widget))
        return true;
    if (!widget.isWindow())
        return false;
    const Qt::WindowType type = widget.windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && !isQtsOwnDialog(widget);
}

// Whether `widget` lies in a window of the program.
bool inProgramWindow(const QWidget& widget)
{
    const QWidget* w = &widget;
    while (!w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w->parentWidget()) && w->parentWidget())
        w = w->parentWidget();
    return isProgramWindow(*w);
}

// A push or tool button; a check box or a radio button is moved on from.
bool isPressed(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) && !qobject_cast<const QCheckBox*>(widget) &&
           !qobject_cast<const QRadioButton*>(widget);
}

// A control that takes Enter as its own: a multi-line text (a new line) or a list (its
// double-click), or the viewport of one.
bool keepsEnter(const QWidget* widget)
{
    for (const QWidget* w : {widget, static_cast<const QWidget*>(widget->parentWidget())})
        if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

// Sits on the application: a key that the focused control (and the parents between it
// and its window) left reaches the window, and is taken here before the window would
// press a default button with it.
class WindowConventions : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A button takes Enter as a press, before a dialog's default button would.
        if (isPressed(widget) && inProgramWindow(*widget) && !ownsKey(*widget, OwnKey::Enter)) {
            if (widget->isEnabled())
                static_cast<QAbstractButton*>(widget)->click();
            return true;
        }
        QWidget* window = widget;
        if (!isProgramWindow(*window))
            return false;
        QWidget* focused = window->focusWidget();
        if (!focused || focused == window || !window->isAncestorOf(focused) || ownsKey(*focused, OwnKey::Enter) ||
            keepsEnter(focused))
            return false;
        if (isPressed(focused)) {
            if (focused->isEnabled())
                static_cast<QAbstractButton*>(focused)->click();
            return true;
        }
        moveFocusOn(*focused);
        return true;
    }
};

}  // namespace

void declareOwnKeys(QWidget& widget, OwnKey key)
{
    widget.setProperty(kOwnKeysProperty, widget.property(kOwnKeysProperty).toInt() | int(key));
}

bool ownsKey(const QWidget& widget, OwnKey key)
{
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        if (w->property(kOwnKeysProperty).toInt() & int(key))
            return true;
        if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w->parentWidget()))
            break;
    }
    return false;
}

void declarePlace(QWidget& window, Sizing sizing) { window.setProperty(kPlaceProperty, int(sizing) + 1); }

void declareOwnPlace(QWidget& window) { window.setProperty(kPlaceProperty, kOwnPlace); }

std::optional<Sizing> declaredPlace(const QWidget& window)
{
    const int declared = window.property(kPlaceProperty).toInt();
    if (declared <= 0)
        return std::nullopt;
    return static_cast<Sizing>(declared - 1);
}

std::optional<Sizing> keptPlace(const QWidget& window)
{
    if (window.property(kPlaceProperty).toInt() == kOwnPlace)
        return std::nullopt;
    if (const auto declared = declaredPlace(window))
        return declared;
    const bool fixed = window.minimumSize() == window.maximumSize() ||
                       (window.layout() && window.layout()->sizeConstraint() == QLayout::SetFixedSize);
    return fixed ? Sizing::Fixed : Sizing::Resizable;
}

void installWindowConventions()
{
    static QPointer<QObject> installed;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || installed || QThread::currentThread() != app->thread())
        return;
    installed = new WindowConventions(app);
    app->installEventFilter(installed);
}

QWidget& programWindowOf(QWidget& widget)
{
    QWidget* window = &widget;
    while (!isProgramWindow(*window) && window->parentWidget())
        window = window->parentWidget();
    return *window;
}

bool moveFocusOn(QWidget& from)
{
    // Within the window `from` lies in: a child window of the frame is a window of its own.
    QWidget* window = &programWindowOf(from);
    for (QWidget* next = from.nextInFocusChain(); next && next != &from; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && next->isEnabled() && next->isVisible() &&
            (next == window || window->isAncestorOf(next))) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace platform::ui
