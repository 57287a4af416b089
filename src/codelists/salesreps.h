#pragma once
// Sales representatives (SFPRODAJ): the list BrowseSFPRODAJ, which is the seller
// picker of the partner form, the payment form and the document headers, and the
// form UpdateSFPRODAJ. "&Tiskaj   [F5]" (also F5) opens the option window of the
// printed list, OknoIzpisaReferentov, in the list's context, which is its caller's.
//
//     BrowseSFPRODAJ(context, Request::Select, [&](Response r) { ... });
// after Completed the chosen representative is in the context's SFPRODAJ record
// buffer. A form takes the picker as a lookup field:
//     entryField("SFPARTN:ZADOLZENZAPARTNERJA", ...).withLookup(salesRepLookup("SFPARTN:ZADOLZENZAPARTNERJA"))
//
// A representative that an invoice names is not deleted: a later representative
// taking the code would have that person's tax number sent with the invoice.

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"

namespace codelists {

const platform::ui::ListDeclaration& browseSFPRODAJList();
const platform::ui::FormDeclaration& updateSFPRODAJForm();
// The picker paired with a caller's representative field (`target`); the name is
// shown beside the code and a typed name is looked up by the key of names.
platform::ui::LookupDeclaration salesRepLookup(QString target);

// Window procedures: the list and the form called in the caller's context.
void BrowseSFPRODAJ(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void UpdateSFPRODAJ(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

}  // namespace codelists
