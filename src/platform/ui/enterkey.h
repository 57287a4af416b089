#pragma once
// Enter as the windows of the program take it: on a push or tool button it presses the
// button; in a multi-line text it stays the text's; on any other control the focus
// moves on, as Tab moves it. A window installs it once its buttons are made, over all
// its controls (entries it adds later too):
//
//     platform::ui::enterMovesOn(*this);
//
// A control that takes Enter for itself (a list, a lookup's own use of it) keeps it.

class QWidget;

namespace platform::ui {

// Installs Enter's moving on in `window` (its own top-level window or a workspace
// child's content).
void enterMovesOn(QWidget& window);

// The focus from `from` to the next control of its window that Tab reaches (enabled,
// shown, taking the focus by Tab); false when there is none.
bool moveFocusOn(QWidget& from);

}  // namespace platform::ui
