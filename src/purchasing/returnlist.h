#pragma once
// The return lists " PREGLED DOKUMENTOV VRAČILA DOBAVITELJU": the returns to suppliers
// (mark "N", kind 13) of one sales type and warehouse in number order, opening on the
// last one, and under them the lines of the highlighted return with their count and
// totals ("Nabav. vred.:", "z  DDV:", "Skupaj vračilo :", from the receipt amounts of
// invoices/amounts.h; a return's lines hold negative quantities, so its values are
// negative).
//
// Two lists of one declaration, which differ as ReturnListKind says:
// - BrowseDOKUMENTVracila, started by the selection window IzborDokumSkladiscaVraciloDob
//   with the choice in its values: the header's discounts and costs under the list, and
//   "Številka", "Datum" and "Dobavitelj" sort by a click (each by its key, within the
//   list's range), with the query line;
// - BrowseDOKUMENTVracilaBrezHANDY, started by the toolbar's "VRAČILO" with the context
//   the frame worked out from the settings: neither.
// Both take their context (shell::DocumentContext) from their own values when they
// open, and keep it: nothing another window does later reaches it. Both open only on
// kind 13 whose stock sign is "+" (returnKindAccepted), else they show the selection
// window's message and do not open: a return of another sign would raise stock or move
// none.
//
// The header buttons call the header form UpdateDOKUMENTVracila by name: "&Dodaj" on a
// new header the data layer numbered and added (ID and number in its transaction; a
// cancelled form removes it), "&Spremeni", "&VPOGLED", and "&Briši", which the form
// refuses. After a saved header whose discount percent differs from the one the form
// opened with, IzborNacinPopust asks how it meets the lines' discounts, and the lines
// follow in one transaction with their stock values (spreadReceiptDiscount, the return
// variant). The line buttons call UpdateDOKPROMEVracilo with the return and the list's
// stock sign by value (ReceiptLineCall). " &Tiskaj   [F5]" calls OknoIzpisVracila with
// the return in the values; "KARTICA izdelka    [F9]" the stock card of the line's
// product in the list's warehouse. A window not installed keeps its button disabled.
//
// ReturnList is the window without widgets (tests drive it); ReturnListView shows it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "codelists/warehouses.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "purchasing/purchaselist.h"
#include "shell/documentlistview.h"

namespace purchasing {

namespace returnlist {
inline const QString kTitle = QStringLiteral(" PREGLED DOKUMENTOV VRAČILA DOBAVITELJU");
inline const QString kSelectionProcedure = QStringLiteral("BrowseDOKUMENTVracila");
inline const QString kToolbarProcedure = QStringLiteral("BrowseDOKUMENTVracilaBrezHANDY");
inline const QString kHeaderForm = QStringLiteral("UpdateDOKUMENTVracila");
inline const QString kPrint = QStringLiteral("OknoIzpisVracila");
}  // namespace returnlist

// Selection: BrowseDOKUMENTVracila; Toolbar: BrowseDOKUMENTVracilaBrezHANDY.
using ReturnListKind = shell::TwinListKind;

class ReturnList : public PurchaseList {
public:
    ReturnList(platform::ui::WindowContext& context, ReturnListKind kind);

    // Takes the context from the window's values, reads the kind and the warehouse,
    // opens both lists and moves to the last return. False (with the wrong kind's
    // message when that is why) when they cannot be opened.
    bool open();

    platform::ui::ListController& returns() { return *headers_; }

    QString warehouseType() const { return codelists::warehouseTypeInFull(strip_.warehouseTip); }
    // The window's title and strip.
    shell::DocumentListWindow listWindow() const;

private:
    void declare();
    platform::ui::ListDeclaration declareLines();
};

using ReturnListView = shell::DocumentListView<ReturnList, &ReturnList::returns>;

// Starts BrowseDOKUMENTVracila as a window of its own with these values.
bool startBrowseDOKUMENTVracila(const QVariantMap& values);

// The menu item, the toolbar's "VRAČILO" and its "...", and BrowseDOKUMENTVracila by name.
void installReturnEntryProcedures();

}  // namespace purchasing
