#pragma once
// What every window of the program does alike, from one place that every window's keys
// pass through: a filter over the whole application, installed with the first window
// context (every window procedure has one), so that no window calls anything to have it.
// It holds for dialogs, option, settings and progress windows and the frame's child
// windows, hand-built or declared alike:
// - Enter on a push or tool button presses that button; in a multi-line text or a list it
//   stays the control's; on any other control, once the control has had it (a line
//   edit's returnPressed, a spin box taking its text), the focus moves on as Tab moves
//   it, and no default button is pressed.
// - A prompt greys with its field: a label that names a field (its buddy, or the field
//   beside it in a form layout's row, the first control of a row of an entry and its
//   button) takes the field's enabled state whenever the field's changes, and as the
//   window shows.
// Qt's own dialogs (message boxes, file and printer dialogs) and pop-ups keep their keys.
//
// A window, or one control of it, that takes Enter for itself declares it, and the
// filter leaves Enter to it there:
//
//     platform::ui::declareOwnKeys(*this, platform::ui::OwnKey::Enter);
//
// The frame keeps the place of each of its windows (MDI children) under the window's
// procedure, in its context's settings: the position always, the size too unless the
// window's size is fixed. A window whose size is not kept though it can be resized
// declares it (declarePlace); a window whose place is not kept, or that keeps its place
// itself, declares that (declareOwnPlace). The other conventions come with the pieces a window is made of: F6 and the
// calendar button with a date field (datefield.h), the place of dialogs with the dialog
// frame (openPlacedDialog) and the engine's forms, lists and option windows, the
// caller's focus back when a called window closes with openWindowDialog, and after a
// picker where the window declared with callPicker (pickerhandback.h).

#include <cstdint>
#include <optional>

#include "platform/ui/placement.h"

class QWidget;

namespace platform::ui {

// Keys a window (or a control of it) takes for itself.
enum class OwnKey : std::uint8_t { Enter = 1 };

// `widget` (a window or a control) takes `key` itself.
void declareOwnKeys(QWidget& widget, OwnKey key);
// Whether `widget` or a parent of it within its window took `key` for itself.
bool ownsKey(const QWidget& widget, OwnKey key);

// The frame keeps the place of `window`, the content of one of its child windows, under
// the window's procedure: its position, and its size when `sizing` is Resizable.
void declarePlace(QWidget& window, Sizing sizing);
// The frame keeps no place for `window`: its place is not kept, or it keeps it itself.
void declareOwnPlace(QWidget& window);
// How the place of `window` is kept; none when it declared no place.
std::optional<Sizing> declaredPlace(const QWidget& window);
// How the frame keeps the place of `window`: as declared, and when nothing was declared,
// with its size unless its size is fixed; none for a window that declared its own place.
std::optional<Sizing> keptPlace(const QWidget& window);

// Installs the conventions over the running application (once; nothing without a
// widget application). A window context installs them when it is made.
void installWindowConventions();

// The focus from `from` to the next control of its window that Tab reaches (enabled,
// shown, taking the focus by Tab); false when there is none.
bool moveFocusOn(QWidget& from);

// The window `widget` lies in: a child window of the frame (its content), a dialog held in
// a window's content, or its own window.
QWidget& programWindowOf(QWidget& widget);

}  // namespace platform::ui
