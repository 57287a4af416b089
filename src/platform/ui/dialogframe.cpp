/*
 * Builds the common parts of small dialogs and option windows, and opens a dialog at the place it
 * was last left. openPlacedDialog() wraps the caller's two functions: the placement is restored
 * right after `make` and stored before `done`, both under the procedure's name. Without settings
 * the dialog opens and closes just the same, with no place kept.
 */
#include "platform/ui/dialogframe.h"

#include <optional>

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "platform/services/qtmessageservice.h"
#include "platform/ui/placement.h"

namespace platform::ui {

QVBoxLayout* dialogColumn(QDialog& dialog, const QString& procedure, const QString& title)
{
    dialog.setObjectName(procedure);
    dialog.setWindowTitle(title);
    return new QVBoxLayout(&dialog);
}

void addCaptioned(QGridLayout& grid, int row, const QString& caption, QWidget* field)
{
    grid.addWidget(new QLabel(caption, field->parentWidget()), row, 0);
    grid.addWidget(field, row, 1);
}

ConfirmButtons addConfirmButtons(QWidget& window, QBoxLayout& column, const QString& confirm, const QString& cancel)
{
    ConfirmButtons buttons{new QPushButton(confirm, &window), new QPushButton(cancel, &window)};
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : {buttons.confirm, buttons.cancel}) {
        // Push buttons in a QDialog are auto-default, so Enter in a field would otherwise press
        // one of them.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    column.addLayout(row);
    // Esc cancels, as in a dialog (which does it itself), while the focus is in the window.
    if (!qobject_cast<QDialog*>(&window)) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        // A cancel button that is hidden or disabled makes Esc do nothing; click() alone would
        // still press a hidden one.
        QObject::connect(escape, &QShortcut::activated, buttons.cancel, [cancel = buttons.cancel] {
            if (cancel->isEnabled() && cancel->isVisible())
                cancel->click();
        });
    }
    return buttons;
}

void openPlacedDialog(WindowContext& context, const QString& procedure,
                      const std::function<QDialog*(QWidget* parent)>& make, std::function<void(QDialog*)> done)
{
    // Both functions hold the settings, not the context, because the second runs only when the
    // dialog closes, after this call has returned.
    openWindowDialog(
        context.window,
        [make, settings = context.settings, procedure](QWidget* parent) -> QDialog* {
            QDialog* dialog = make(parent);
            if (dialog && settings)
                restoreWindowPlacement(*dialog, *settings, procedure, Sizing::Fixed);
            return dialog;
        },
        [settings = context.settings, procedure, done = std::move(done)](QDialog* finished) mutable {
            // A null `finished` has no placement to store, but `done` still runs so that the
            // caller learns of it.
            if (finished && settings)
                storeWindowPlacement(*finished, *settings, procedure, Sizing::Fixed);
            if (done)
                done(finished);
        });
}

bool pressButtonOnEnter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    // click() does nothing on a disabled button, yet the key still counts as taken.
    button->click();
    return true;
}

void closeWindowOrChild(QWidget& window)
{
    // Closing the sub-window also closes its content, so the content's closeEvent runs and can
    // refuse.
    if (auto* child = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
        child->close();
    else
        window.close();
}

}  // namespace platform::ui
