#pragma once
// The product form UpdateARTIKLI (ARTIKLI), called by the product list and the
// service-product list with insert, change, delete and view, and its reduced twin
// UpdateARTIKLISkupine, which the products of a group call to view a product.
//
// Both run in their caller's context on the product in its ARTIKLI record buffer
// (an insert: the buffer primed by the caller) and answer Completed when the product
// was added, changed or deleted:
//
//     products::UpdateARTIKLI(context, Request::Change, [](Response r) { ... });
//
// Each write of a changed product is one transaction with what belongs to it: a new
// code carried into the eleven files that name the product, and, when a price without
// VAT differs from the one the form opened with, the price-change record
// (pricechangelog.h). A deletion is refused while document, invoice or inventory
// lines name the product.
//
// The form keeps, for itself and not in shared globals, the prices it opened with,
// whether its price and code passwords were given, and the name of the product's unit.
// Later windows start the form by its name (shell::windowProcedure("UpdateARTIKLI")).

#include "platform/ui/form.h"

namespace products {

// The pickers the form calls directly (tests put scripted ones in their place).
struct ProductFormCalls {
    platform::ui::WindowProcedure vatPicker;  // BrowseSFDDV
};
ProductFormCalls& productFormCalls();

// The declarations: the supplier mode (Glo:PodgrupaDobavitelj not 0) names the
// subgroup lookup "Naziv in šifra DOBAVITELJA:" and decodes group and supplier from a
// typed code.
const platform::ui::FormDeclaration& updateARTIKLIForm(bool supplierMode);
const platform::ui::FormDeclaration& updateARTIKLISkupineForm();

void UpdateARTIKLI(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void UpdateARTIKLISkupine(platform::ui::WindowContext& context, platform::ui::Request request,
                          platform::ui::Continuation done);

// Registers both forms by name with the shell (shell::installWindowProcedure).
void installProductForms();

}  // namespace products
