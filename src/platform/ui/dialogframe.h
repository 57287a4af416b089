#pragma once
// The frame of a small dialog window (a confirmation, the parameters of one run): the
// dialog is named after its procedure and carries its title; its parts stand in a
// column, captioned fields in grids, and its buttons in a row at the bottom right,
// where Enter presses none of them unless it has the focus (option windows have that
// row too). The dialog opens for its
// context's window (blocking only that window) at the place it was left, kept in the
// context's settings in the procedure's section with the size fixed.
//
//     auto* column = dialogColumn(*this, kProcedure, kTitle);
//     addCaptioned(*grid, 0, QStringLiteral("Znesek:"), amount);
//     const ConfirmButtons buttons = addConfirmButtons(*this, *column, QStringLiteral("POTRDI"),
//                                                      QStringLiteral("PREKLIČI"));
//     openPlacedDialog(context, kProcedure, make, done);

#include <functional>

#include <QString>

#include "platform/ui/windowcontext.h"

class QBoxLayout;
class QDialog;
class QEvent;
class QObject;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace platform::ui {

// Names `dialog` after its procedure, gives it its title and the column of its parts.
QVBoxLayout* dialogColumn(QDialog& dialog, const QString& procedure, const QString& title);

// The caption in column 0 and the field in column 1 of `row`; the caption belongs to
// the field's parent.
void addCaptioned(QGridLayout& grid, int row, const QString& caption, QWidget* field);

struct ConfirmButtons {
    QPushButton* confirm = nullptr;
    QPushButton* cancel = nullptr;
};
// The confirming and the cancelling button of `window` (a dialog or an option window),
// right-aligned under its column. Esc presses the cancelling button.
ConfirmButtons addConfirmButtons(QWidget& window, QBoxLayout& column, const QString& confirm, const QString& cancel);

// Opens the dialog `make` builds for `context`'s window at its kept place and returns at
// once; when it closed its place is kept and `done` gets it (nullptr: it went away
// unanswered, its window was closed).
void openPlacedDialog(WindowContext& context, const QString& procedure,
                      const std::function<QDialog*(QWidget* parent)>& make, std::function<void(QDialog*)> done);

// For a window's event filter: Enter (either key) on a push button presses it; true when
// the event was so taken.
bool pressButtonOnEnter(QObject* watched, QEvent* event);

// Closes `window`: the workspace's child that holds it, or the window itself when it
// stands alone.
void closeWindowOrChild(QWidget& window);

}  // namespace platform::ui
