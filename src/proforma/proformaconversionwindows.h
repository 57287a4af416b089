#pragma once
// The windows of a pro-forma's stock check and of its conversion into a delivery note,
// called by name from the pro-forma lists' F7 and F8 with the highlighted pro-forma by
// value (handDocument):
//
// - KontrolaPredracuna " KONTROLA ZALOG IZDELKOV NA PREDRAČUNU": the pro-forma's header
//   fields and its lines under " PO ENOTAH " with the product's name, the stock of the
//   line's warehouse and, in maroon, "ZALOGA NE ZADOŠČA" where the conversion would not
//   copy the line (checkStock: the stock of the moment the page is read);
// - OknoIzdelavaDobavnice "  IZBOR PODATKOV ZA IZDELAVO DOBAVNICE": runs the count
//   (KontrolaKolicinPredracuna, with its progress; "Cancel" closes, nothing offered),
//   shows one of its three cases, the warehouse and the issue kind; the kind's field
//   opens IzborVrstPrometaPrenos (the sales type's issue kinds not hidden); "V redu"
//   takes only a kind a delivery-note list takes (Sale 2's message otherwise) and runs
//   IzdelavaDobavniceIzPredracuna (proformaIntoNote, with its progress), then shows what
//   it made.

#include <cstdint>

#include "platform/ui/list.h"
#include "proforma/proformarules.h"
#include "platform/ui/windowcontext.h"

namespace proforma {

// IzborVrstPrometaPrenos's list: the kinds of `vrstaProdaje` and mark "I" not hidden.
platform::ui::ListDeclaration kindPickerList(const QString& vrstaProdaje);
// KontrolaPredracuna's list of the pro-forma handed in `context`'s values.
platform::ui::ListDeclaration stockCheckList(platform::ui::WindowContext& context, const DocumentId& id);

void KontrolaPredracuna(platform::ui::WindowContext& context, platform::ui::Request request,
                        platform::ui::Continuation done);
void OknoIzdelavaDobavnice(platform::ui::WindowContext& context, platform::ui::Request request,
                           platform::ui::Continuation done);
// OknoNarociloIzPredracuna " IZDELAVA NAROČILA IZ PREDRAČUNA" over the marked lines
// handed in Glo:OznaceniZapisi: the supplier (required) and representative by name
// (Up/Down step, Alt+Down picks), delivery date, place and remarks; "V redu" runs
// PrenosPredracNarocilo (proformaIntoOrder) and the list closes after a made order.
// With no line marked "V redu" shows the marking list's message, makes no order and
// closes the list all the same.
void OknoNarociloIzPredracuna(platform::ui::WindowContext& context, platform::ui::Request request,
                              platform::ui::Continuation done);

// OknoIzdelavaAvansiRacuna "  PRENOS PREDRAČUNA V AVANSNI RAČUN" with the advance
// proposal handed by " V AVANSNI RAČUN": "Naprej" checks the values (advanceRefusal) and
// runs proformaIntoAdvance, shows its message and closes.
void OknoIzdelavaAvansiRacuna(platform::ui::WindowContext& context, platform::ui::Request request,
                              platform::ui::Continuation done);

// Installs the windows by name, so that the lists' buttons open them.
void installConversionWindows();

}  // namespace proforma
