#pragma once
// UpdateDOKPROMENarocPostavka " AŽURIRANJE POSTAVKE DOKUMENTA NAROČILA": the form of one
// line of a supplier order. The order list's line buttons call it by name, handing the
// order and the list's context by value (OrderCall; the line by its number for a
// change, delete or view).
//
// The user picks a product (its code, "F4" for the product picker BrowseARTIKLI,
// "Izdelki po skupini  [F9]" for OknoGrupeArtikli), enters quantity, purchase price and
// discount. The form shows the product's sale prices and VAT, its stock, ordered stock
// and last purchase price in the order's warehouse (read for this form only), and with
// "PrikazMarzePriVnosu" the margins. It proposes:
// - the discount of the supplier's newest goods receipt (kind 11) in the warehouse dated
//   up to today that holds the product, when the line has none (orderrules.h);
// - a purchase price for a line without one: the last purchase price, else the stock's
//   average cost while quantity and value are above 0; with "NabavnaEnakaProdajni" "D"
//   the sale price without VAT when the price field is reached.
// A negative price and a discount above 100 % are refused (also on "V redu"); a quantity
// more than 100 times a stock above 0, a margin above "MejnaMarza" and a net price above
// the sale price are warned about. "Stalna cena:" writes the product's fixed price at
// once, read again and written alone in its own transaction; a failure is shown. The
// form writes the line only: no stock, no prices of the product. "Vnos SN  [F7]"
// (products with ARTIKLI:SNVNOS "D") hands the line to BrowseSNSTEVenArtikel by value.

#include <QString>

#include "platform/ui/form.h"
#include "shell/lineformrecords.h"

namespace orders {

namespace lineform {
using namespace shell::lineform;
inline const QString kProcedure = QStringLiteral("UpdateDOKPROMENarocPostavka");
inline const QString kFixedPriceFailed = QStringLiteral(" Stalna cena ni bila zapisana !|| Napaka: ");
}  // namespace lineform

const platform::ui::FormDeclaration& updateDOKPROMENarocPostavkaForm();

void UpdateDOKPROMENarocPostavka(platform::ui::WindowContext& context, platform::ui::Request request,
                                 platform::ui::Continuation done);

void installOrderLineForm();

}  // namespace orders
