#pragma once
// UpdateDOKUMENTNarocilo "   AŽURIRANJE DOKUMENTA NAROČILA": the header form of one
// supplier order, with the tabs "  &GLAVA DOKUMENTA  " and "  &OPOMBE ". The order lists
// call it by name in their own context, handing the order by value (OrderCall in the
// values; order number 0 for a new order of the list's context).
//
// A new order is numbered and added at once (number and DOK:ID reserved by the data
// layer), dated when the date gets the focus, with the time of day, the fiscal marks of
// the settings and an expected delivery date of today + 8; "Prekliči" removes it again.
// The order's date may not be after today nor on or before the month-closing date
// ("DatumZakljuceneMesecneObdelave"); the expected delivery date may not be empty or past.
// The order's number is typed, the next one proposed; Ctrl+' brings back the number of
// the order saved last. A number another order has is refused by the key; a changed
// number takes the order's lines along (the relation's cascade) in the transaction
// that writes the header.
// A changed date reaches the order's lines in the transaction that writes the header: a
// line that cannot take it leaves header and lines as they were, names the line
// (" NE GRE VSE VEDNO GLADKO") and keeps the form open. The form never deletes an order:
// a delete request gets "Invalid Request" / "This form cannot be used to delete a record".

#include <QString>

#include "platform/ui/form.h"
#include "shell/documentheaderform.h"

namespace orders {

namespace headerform {
inline const QString kProcedure = QStringLiteral("UpdateDOKUMENTNarocilo");
inline const QString kTitle = QStringLiteral("   AŽURIRANJE DOKUMENTA NAROČILA");
using shell::headerform::kLineDateTitle;
constexpr int kDeliveryDays = 8;
}  // namespace headerform

const platform::ui::FormDeclaration& updateDOKUMENTNarociloForm();

void UpdateDOKUMENTNarocilo(platform::ui::WindowContext& context, platform::ui::Request request,
                            platform::ui::Continuation done);

void installOrderHeaderForm();

}  // namespace orders
