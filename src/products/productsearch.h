#pragma once
// The marker lists of products, each a window of its own:
//
// BrowseARTIKLIVsebina " IZDELKI - ISKANJE PO VSEBINI", started by the product list's
// "PO VSEBINI   [F8]": the products with their stock per warehouse whose whole shown
// name (or the sorted column's text) contains the text after "&Najdi:", case ignored,
// Č Š Ž Ć Đ included; rows coloured by stock with the product list's sense reversed.
//
// A click marks or unmarks a row; "Izberi vse izdelke:" and Ctrl+A mark every row of
// the current search; clearing the box unmarks every row; marks outlive a new search.
// The prints of marked products get the marked products' codes, each once (two rows of
// one product give one code), through the program's one hand-over (markedhold.h):
// "IZPIS IZBRANIH" the stock list of marked products, " NALEPKE [F7]" the labels with
// bar code or, with the setting "ManjseNalepke" 1, " NALEPKE [F8]" the small labels.
// "IZPIS VSEH [F5]" calls the catalogue report, "KARTICA   [F9]" the stock card of the
// highlighted row (its warehouse and product handed with the call) and reads the list
// again afterwards. A button whose window is not installed yet is disabled.

#include <QString>
#include <QStringList>

#include "platform/ui/list.h"

class QWidget;

namespace platform::ui {
class ListController;
}

namespace products {

// The declaration; `smallLabels` (ManjseNalepke 1) shows the F8 labels instead of F7's.
const platform::ui::ListDeclaration& browseARTIKLIVsebinaList(bool smallLabels);

// The search as the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseARTIKLIVsebina(platform::ui::WindowContext& context);

// The codes of the products whose rows are marked in a marker list of products, each
// once, in code order.
QStringList markedProductCodes(platform::ui::ListController& list);

// Shared by the marker lists of products: the search line "&Najdi:" (50 characters)
// with its clear button over the list, and the marker list's window around it.
QWidget* openMarkerWindow(const platform::ui::ListDeclaration& declaration, platform::ui::WindowContext& context,
                          platform::ui::QueryMode mode, const QString& searchTip);

// The buttons the marker lists share: a print of the marked products by name, the
// stock card of the highlighted row.
// focusesRows: the list's rows get the focus back when the print has returned.
platform::ui::ListExtraButton markedPrintButton(QString caption, QString print, int key, QString tip,
                                                bool focusesRows = false);
platform::ui::ListExtraButton stockCardButton(QString caption, QString tip);

}  // namespace products
