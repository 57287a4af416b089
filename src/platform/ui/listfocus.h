#pragma once
// The focus given back to a list's rows after one of its actions (a window it called has
// closed, a message it showed was answered). The view that shows the list puts it on its
// table; the moves are counted per list, so that a list's steps can be followed without
// a view.

#include <functional>

namespace platform::ui {

class ListController;

// The rows of `list` get the focus (its view's table, when one shows it).
void focusRows(const ListController& list);
// How many times focusRows was called for `list` while it lives.
int rowFocusMoves(const ListController& list);

// The view's side: while it shows `list`, `give` puts the focus on its rows.
void showRowsOf(const ListController& list, std::function<void()> give);
void stopShowingRowsOf(const ListController& list);

}  // namespace platform::ui
