#pragma once
// BrowseARTIKLI_Izbira " IZDELKI - IZPIS NALEPK": the list from which the products
// whose shelf labels are to be printed are marked. Started on its own from the toolbar
// button "NALEPKE"; several may be open at once, also beside the content search.
//
// One row per stock record of a product (one without stock for a product that has
// none), with its unit of measure; no colours. "&Najdi:" limits the rows to those
// whose sorted column (the whole shown name, until a heading is clicked) starts with
// the text. Marking as in the content search (productsearch.h): a click, "Izberi vse
// izdelke:" and Ctrl+A over the current search. "  NALEPKE     [F7]" prints the labels
// with bar code, "  NALEPKE     [F8]" the small ones, both of the marked products handed
// over through the program's one hand-over (markedhold.h); "KARTICA     [F9]" opens the
// stock card of the highlighted row and reads the list again afterwards (the card may
// have deleted the product).

#include "platform/ui/list.h"

class QWidget;

namespace products {

const platform::ui::ListDeclaration& browseARTIKLI_IzbiraList();

// The list as the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseARTIKLI_Izbira(platform::ui::WindowContext& context);

}  // namespace products
