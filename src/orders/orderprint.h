#pragma once
// The order print: the option window OknoIzpisNarocila " IZPIS NAROČILA" and the report
// IzpisNarocilaVele, the printed order sent to the supplier.
//
// The order list hands the window the highlighted order by value (OrderCall).
// "  Izpis z nabavnimi cenami" is ticked at every opening; the catalogue number, the
// origin, " Izpis opombe dobavitelja" (kept, it prints nothing) and "Šifra opombe :" are
// proposed as chosen last in any order print of the program's run (shell/optionglobals.h).
// " Tiskaj [F5]" runs the report with the order and the options by value; it shows its
// pages in the preview.
//
// Bands: the page header (firm, logo, VAT number, warehouse, document name, number and
// date, supplier, the column headings, blanked for the options that are off), a line
// band and, with any option on, a second line band per order line, the total "Skupaj
// naročena vrednost z upoštevanim rabatom:" with prices (the lines' values, each the net
// price held to 4 places × the quantity, added to a total held to 2 places), the
// standard note when its first line is not empty, the remarks when the order's first
// remark line is not empty, the signature block, and the page footer (register or
// trade-permit lines by the firm's legal form, "Stran:" "n od m").

#include <QString>
#include <QVariantMap>

#include "orders/ordercall.h"
#include "platform/report/optionwindow.h"
#include "platform/report/reportrun.h"
#include "platform/ui/windowcontext.h"
#include "shell/documentprint.h"
#include "shell/handover.h"

namespace orders {

namespace orderprint {
// The window's values: "  Izpis z nabavnimi cenami", then those it shares with the return.
inline const QString& kPrices = shell::handover::CHECKBOX1;
using namespace shell::documentprint::supplieroptions;
inline const QString kTotalText = QStringLiteral("Skupaj naročena vrednost z upoštevanim rabatom:");
}  // namespace orderprint

struct OrderPrintOptions : shell::documentprint::SupplierLineOptions {
    OrderId order;
    bool prices = true;

    // The order handed by the list and the options in `values`.
    static OrderPrintOptions from(const QVariantMap& values);
};

// The report of one order with its options.
platform::report::ReportProcedure izpisNarocilaVele(const OrderPrintOptions& options);

// The option window OknoIzpisNarocila (the installed window starts the report).
platform::report::OptionWindowDeclaration oknoIzpisNarocilaOptions();

// OknoIzpisNarocila by its name.
void installOrderPrint();

}  // namespace orders
