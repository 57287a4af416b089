#pragma once
// SelectARTIKLI " ŠIFRANT IZDELKOV": the plain product picker of the option windows of
// the stock and turnover reports (a first and last product code or catalogue number).
// One row per product, whatever its stock; no filters and no buttons but choosing and
// closing. Below the list the unit, VAT and subgroup of the highlighted product.
//
// The picker contract: called with Request::Select it opens on the product the caller
// left in its ARTIKLI record buffer (when it is still there); "&Izberi", a
// double-click or Enter answers Completed with the chosen product in that buffer;
// "Zapri" answers Cancelled and gives the buffer back as the caller had it:
//
//     shell::windowProcedure(u"SelectARTIKLI")(context, Request::Select, [&](Response r) {
//         if (r == Response::Completed) from = products.record().text(u"EAN"); });
//
// Column 1 sorts by the short name and is the order until a heading is clicked; the
// code, catalogue mark, group, price with VAT and kind sort by their keys, the other
// columns do not sort. Typing on the list locates in the sorted column (the typed text
// shows above it). The window keeps its place and the list its layout under
// "SelectARTIKLI".

#include "platform/ui/list.h"

namespace products {

const platform::ui::ListDeclaration& selectARTIKLIList();

void SelectARTIKLI(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

}  // namespace products
