#include "platform/ui/windowconventions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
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

// The control a layout item holds first: the widget itself when it takes input or the
// focus, else the first such control of its layout (a field and its "..." button in one
// row count as the field).
QWidget* firstControl(QLayoutItem* item, int depth = 0)
{
    if (!item || depth > 4)
        return nullptr;
    if (QWidget* widget = item->widget()) {
        if (qobject_cast<QLabel*>(widget))
            return nullptr;
        if (widget->focusPolicy() != Qt::NoFocus || !widget->layout() || widget->focusProxy())
            return widget->focusProxy() ? widget->focusProxy() : widget;
        return firstControl(widget->layout(), depth + 1);
    }
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* control = firstControl(layout->itemAt(i), depth + 1))
                return control;
    }
    return nullptr;
}

// The field a prompt names: its buddy, or the field beside it in a form layout's row.
QWidget* fieldOfPrompt(const QLabel& prompt)
{
    if (QWidget* buddy = prompt.buddy()) {
        QWidgetItem item(buddy);
        return firstControl(&item);
    }
    const QWidget* parent = prompt.parentWidget();
    if (!parent)
        return nullptr;
    for (QFormLayout* form : parent->findChildren<QFormLayout*>()) {
        if (form->parentWidget() != parent)
            continue;
        int row = -1;
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getWidgetPosition(const_cast<QLabel*>(&prompt), &row, &role);
        if (row >= 0 && role == QFormLayout::LabelRole)
            return firstControl(form->itemAt(row, QFormLayout::FieldRole));
    }
    return nullptr;
}

// A prompt greys with its field: the prompts of `window` take their field's enabled state.
void promptsFollowFields(QWidget& window)
{
    for (QLabel* prompt : window.findChildren<QLabel*>()) {
        QWidget* named = fieldOfPrompt(*prompt);
        if (!named)
            continue;
        const bool enabled = named->isEnabledTo(&window);
        if (prompt->isEnabledTo(&window) != enabled)
            prompt->setEnabled(enabled);
    }
}

// The prompts of `window` follow their fields once the events of the moment are done:
// never while a window is being built or torn down (a window that goes re-enables
// another as it is deleted), and once for many fields changed together.
void promptsFollowFieldsSoon(QWidget& window)
{
    constexpr const char* kPending = "zvPromptsPending";
    if (window.property(kPending).toBool())
        return;
    window.setProperty(kPending, true);
    QMetaObject::invokeMethod(
        &window,
        [shown = QPointer<QWidget>(&window)] {
            if (!shown)
                return;
            shown->setProperty(kPending, false);
            promptsFollowFields(*shown);
        },
        Qt::QueuedConnection);
}

// The window whose prompts follow `widget`: its window, or the content of the frame's child
// window; none outside the program's windows.
QWidget* promptWindowOf(QWidget& widget)
{
    QWidget* w = &widget;
    while (!w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w->parentWidget()) && w->parentWidget())
        w = w->parentWidget();
    return isProgramWindow(*w) ? w : nullptr;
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
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::EnabledChange) {
            // A field enabled or disabled on its own (not with its window) takes its prompt along.
            auto* widget = static_cast<QWidget*>(watched);
            if (!qobject_cast<QLabel*>(widget) && !widget->isWindow() && widget->parentWidget() &&
                widget->parentWidget()->isEnabled())
                if (QWidget* window = promptWindowOf(*widget))
                    promptsFollowFieldsSoon(*window);
            return false;
        }
        if (event->type() == QEvent::Show) {
            // The fields a window disabled before it was shown.
            auto* widget = static_cast<QWidget*>(watched);
            if ((widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget->parentWidget())) &&
                isProgramWindow(*widget))
                promptsFollowFieldsSoon(*widget);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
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
