#pragma once
// BrowseARTIKLIStoritev " ŠIFRANT IZDELKOV - STORITVE": the picker of own products and
// services (ARTIKLI:VRSTAIZDELKA "S", the range of ARTIKLI:BLAGOSTORITEVKLJUC) of the
// service-invoice line form. One row per stock record of a product (ZALOGA on the
// product code), one row with empty stock columns for a product without any; each row
// shows the names of its unit, VAT rate and group. A click on "Koda", "z  DDV", the
// group number, "Kataloška oznaka", "Vrsta" or "Družina" sorts by that column's key
// (the range holds under every key); the engine's query line and the search entry
// "Is&kanje:" with its 13-digit offer of a new product (productsearchentry.h) work on
// the sorted column.
//
// The picker contract, by name through the registry:
//
//     shell::windowProcedure(u"BrowseARTIKLIStoritev")(context, Request::Select, [&](Response r) {
//         if (r == Response::Completed) code = context.data().file(u"ARTIKLI")->record().text(u"EAN"); });
//
// It opens on the product the caller left in the ARTIKLI buffer (when it is listed);
// "  &IZBERI" (shown only with Request::Select), a double-click or Enter answers
// Completed with the product in the ARTIKLI buffer; "ZAPRI" answers Cancelled and gives
// the buffer back. "&DODAJ", "&SPREMENI" and "&BRIŠI" call the product form
// UpdateARTIKLI (disabled while it is not installed); a product added here starts
// with kind "S". "&IZPIS     [F5]" calls the catalogue report OknoIzpisArtikli, disabled
// until it is installed.

#include <QStringView>

#include "platform/ui/list.h"

namespace products {

inline constexpr QStringView kBrowseARTIKLIStoritev = u"BrowseARTIKLIStoritev";

const platform::ui::ListDeclaration& browseARTIKLIStoritevList();

void BrowseARTIKLIStoritev(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);

// Installs the picker under its name for its callers.
void installServicePicker();

}  // namespace products
