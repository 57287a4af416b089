#pragma once
// VAT rates (SFDDV): the list BrowseSFDDV, which is the VAT-rate picker of the
// product, contract and line forms and the window of the menu item "Davčne stopnje",
// the form UpdateSFDDV, and PreracunDDV, the VAT share of a rate.
//
// A caller picks a rate in its own context:
//     BrowseSFDDV(context, Request::Select, [&](Response r) { ... });
// after Completed the chosen rate is in the context's SFDDV record buffer (SIFRADDV,
// STOPNJADDV, STOPNJADDVOBR). A form takes the picker as a lookup field:
//     entryField("ARTIKLI:DAVEK", "Davek:", "@n2").withLookup(vatRateLookup("ARTIKLI:DAVEK"))
//
// A rate that a product names is not deleted: products would be priced at 0 %.

#include "platform/core/decimal.h"
#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"

class QWidget;

namespace codelists {

// The VAT share of a gross (VAT-inclusive) amount, in percent, of a rate in percent:
// 100 × rate / (100 + rate), rounded half away from zero to 4 places (22 gives
// 18.0328). A rate of -100 has none (0).
platform::Decimal PreracunDDV(const platform::Decimal& rate);

const platform::ui::ListDeclaration& browseSFDDVList();
const platform::ui::FormDeclaration& updateSFDDVForm();
// The picker paired with a caller's VAT-code field (`target`, "ARTIKLI:DAVEK"); the
// rate is shown beside the code.
platform::ui::LookupDeclaration vatRateLookup(QString target);

// Window procedures: the list and the form called in the caller's context.
void BrowseSFDDV(platform::ui::WindowContext& context, platform::ui::Request request,
                 platform::ui::Continuation done);
void UpdateSFDDV(platform::ui::WindowContext& context, platform::ui::Request request,
                 platform::ui::Continuation done);
// The list started from the menu: the content of its MDI child (nullptr when it cannot
// open).
QWidget* startBrowseSFDDV(platform::ui::WindowContext& context);

}  // namespace codelists
