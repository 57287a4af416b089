#pragma once
// The program's message service: Qt message boxes and file dialogs (see messages.h
// for how boxes block their window and how callers on other threads wait).

#include "platform/services/messages.h"

#include <functional>

class QDialog;
class QString;
class QWidget;

namespace platform {

MessageService& qtMessageService();

// Opens a dialog that belongs to `owner` the way the service's boxes do (it blocks
// only that window; without an owner, the whole program) and returns at once.
// `make` builds the dialog with the parent it is given; `done` is called once, with
// the finished dialog, or with nullptr when the dialog went away unanswered (its
// window was closed). GUI thread only.
void openWindowDialog(QWidget* owner, const std::function<QDialog*(QWidget* parent)>& make,
                      std::function<void(QDialog*)> done);

// How wide `window` must be for the window manager to show `title` whole: the title in a
// bold face beside the frame's icon and buttons, never wider than the window's screen.
int widthForTitle(const QWidget& window, const QString& title);

// Marks a window that only shows how a piece of work goes (a progress window). It
// goes as soon as the work ends, so it never calls: a window opened while it is up
// (the work's preview, the list it prepared, a message) belongs to the window that
// started the work and stays above that window after the progress window has gone.
void markProgressWindow(QDialog* dialog);

}  // namespace platform
