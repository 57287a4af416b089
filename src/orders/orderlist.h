#pragma once
// The order lists " PREGLED DOKUMENTOV NAROČILA": the supplier orders of one sales type,
// warehouse, mark and kind in number order, opening on the last (highest) order, and
// under them the lines of the highlighted order with their count and "Skupaj :".
//
// Two lists of one design:
// - BrowseDOKUMENTNarocilo, started by the selection window (IzborDokumSkladiscaNarocila)
//   with the choice in its values, or by name on one order ("GLO:FilterDokumenta" 1 with
//   "GLO:StevilkaDokumenta"); a click on "Številka", "Datum" or "Dobavitelj" sorts by its
//   key within the list's range;
// - BrowseDOKUMENTNarociloBrezHANDY, started by the toolbar's "NAROČILO" with the context
//   the frame worked out from the settings (mark "L", kind 41, the main warehouse).
// Both take their context from their own values when they open; nothing another window
// does later reaches it. Transferred orders (DOK:STATUS "Z") show in orange, lines taken
// into another document (PRENOSNADRUGDOKUMENT 1) on pale blue.
//
// What it calls goes by value with the call (OrderCall, ordercall.h): the header form
// UpdateDOKUMENTNarocilo ("&Dodaj", "&Spremeni", "&Briši", "&VPOGLED"), the line form
// UpdateDOKPROMENarocPostavka, the print OknoIzpisNarocila, the terminal import
// UvozPodatkovTerminalaNarocilo, the stock card BrowseKarticaArtikla (the line's product
// as "GLO:ODEAN") and the transfer into a receipt NastavZaPrenosvPrevzem, each by its
// name (shell::windowProcedure); a button stays disabled while its window is not
// installed. "Ročno ..." marks the order as transferred by hand, read again with its
// version so that a change by another station meanwhile is refused by the data layer.
//
// OrderList is the window without widgets (tests drive it); OrderListView shows it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "codelists/documentstriptexts.h"
#include "codelists/warehouses.h"
#include "orders/ordercall.h"
#include "platform/core/decimal.h"
#include "platform/ui/listcontroller.h"
#include "platform/ui/listwindow.h"
#include "shell/documentlist.h"
#include "shell/documentlistview.h"
#include "shell/procedures.h"
#include "shell/recordlookup.h"

namespace orders {

namespace orderlist {
inline const QString kTitle = QStringLiteral(" PREGLED DOKUMENTOV NAROČILA");
inline const QString kSelectionProcedure = QStringLiteral("BrowseDOKUMENTNarocilo");
inline const QString kToolbarProcedure = QStringLiteral("BrowseDOKUMENTNarociloBrezHANDY");
inline const QString kHeaderForm = QStringLiteral("UpdateDOKUMENTNarocilo");
inline const QString kLineForm = QStringLiteral("UpdateDOKPROMENarocPostavka");
inline const QString kPrint = QStringLiteral("OknoIzpisNarocila");
inline const QString kTerminal = QStringLiteral("UvozPodatkovTerminalaNarocilo");
inline const QString kTransfer = QStringLiteral("NastavZaPrenosvPrevzem");
inline const QString kLegend = QStringLiteral("Preneseno v prevzem");
// "Ročno ..."
inline const QString kManualButton = QStringLiteral("Ročno ...");
inline const QString kInfoTitle = QStringLiteral(" OBVESTILO");
inline const QString kAlreadyTransferred = QStringLiteral(" Naročilo je že preneseno na prevzem.");
inline const QString kMarkQuestion = QStringLiteral(" Naročilo bo označeno kot preneseno ... || Želiš nadaljevati ?");
inline const QString kMarkFailedTitle = QStringLiteral("OPOZORILO");
inline const QString kMarkFailed = QStringLiteral(" Naročilo ni bilo označeno kot preneseno ... !|| Napaka: ");
// " &Prenos v prevzem   [F8]"
inline const QString kTransferButton = QStringLiteral(" &Prenos v prevzem   [F8]");
inline const QString kTransferredTitle = QStringLiteral(" OPOZORILO");
inline const QString kTransferredText = QStringLiteral(" Naročilnica je bila že v celoti prenesena na prevzem !");
}  // namespace orderlist

// The line count and "Skupaj :" of an order.
struct OrderTotals {
    int lines = 0;
    platform::Decimal sum;
    friend bool operator==(const OrderTotals&, const OrderTotals&) = default;
};
// Of the order as stored in `data` (its lines read once in key order).
OrderTotals storedOrderTotals(platform::data::DataContext& data, const OrderId& order);

// Selection: BrowseDOKUMENTNarocilo; Toolbar: BrowseDOKUMENTNarociloBrezHANDY.
using OrderListKind = shell::TwinListKind;

class OrderList {
public:
    OrderList(platform::ui::WindowContext& context, OrderListKind kind);
    ~OrderList();
    OrderList(const OrderList&) = delete;
    OrderList& operator=(const OrderList&) = delete;

    // Takes the context from the window's values, reads the kind and the warehouse and
    // opens the orders at the last one. False when the orders cannot be opened.
    bool open();
    void close();

    OrderListKind kind() const { return kind_; }
    const shell::DocumentContext& context() const { return context_; }
    platform::ui::ListController& orders() { return *orders_; }
    platform::ui::ListController& lines() { return *orders_->children().front(); }
    const platform::ui::ListDeclaration& declaration() const { return decl_; }
    bool oneOrder() const { return oneOrder_.has_value(); }
    // The window's title and strip.
    shell::DocumentListWindow listWindow() const;

    QString warehouseName() const { return strip_.warehouseName; }
    QString warehouseType() const { return codelists::warehouseTypeInFull(strip_.warehouseTip); }
    QString kindDescription() const { return strip_.kindDescription; }
    QString kindTitle() const { return strip_.kind ? strip_.kind->text(u"NAZIVDOKUMENTA").trimmed() : QString(); }

    // The highlighted order's line count and "Skupaj :", worked out again after another
    // order is highlighted and after every call.
    const OrderTotals& totals();

    // The highlighted order with the list's context (postavka: the highlighted line when
    // `withLine`); nothing without an order.
    std::optional<OrderCall> call(bool withLine = false) const;

    // "Ročno ...": the order read again; "Z": told so; else asked, marked and written back.
    // True when it was marked.
    bool markTransferredByHand();
    // " &Prenos v prevzem   [F8]": the "Z" warning, else the transfer window by name.
    void transfer(platform::ui::Continuation done = {});
    // The highlighted order was wholly transferred (as stored now): told.
    bool refusesTransfer();
    // A window by name handed the highlighted order (and line); the lists are read again
    // when it ends. Cancelled at once without an order or the window.
    void handOver(const QString& procedure, bool withLine, platform::ui::Continuation done = {});
    // "KARTICA izdelka   [F9]": the stock card of the highlighted line's product.
    void stockCard(platform::ui::Continuation done = {});
    // "&VPOGLED".
    void view(platform::ui::Continuation done = {});

private:
    void declare();
    platform::ui::ListDeclaration declareLines();
    std::optional<OrderId> highlightedOrder() const;
    void runForm(const QString& procedure, platform::ui::Request request, bool line, platform::ui::Continuation done);
    void readAgain();

    platform::ui::WindowContext& ctx_;
    OrderListKind kind_;
    shell::DocumentContext context_;
    platform::ui::ListDeclaration decl_;
    shell::KeptList orders_;
    std::optional<std::int32_t> oneOrder_;
    codelists::DocumentStripTexts strip_;
    mutable shell::RelatedRecords related_;
    shell::HighlightedFigures<OrderId, OrderTotals> totals_;
    std::shared_ptr<int> life_ = std::make_shared<int>();
};

using OrderListView = shell::DocumentListView<OrderList, &OrderList::orders>;

// Starts BrowseDOKUMENTNarocilo as a window of its own with these values (the selection
// window's choice); false when none started.
bool startBrowseDOKUMENTNarocilo(const QVariantMap& values);

// The menu item and the toolbar's "..." (the selection window), the toolbar's
// "NAROČILO" (the twin) and BrowseDOKUMENTNarocilo by name.
void installOrderLists();

}  // namespace orders
