#pragma once
// UpdateRACUNI " PODATKI RAČUNA": the form of one invoice header, which the invoice
// lists call by name (invoices::kHeaderForm) in their own context with a view, change
// or delete request:
//
//     invoices::HeaderFormCall{invoice, unit}.copyInto(context.values);
//     (*shell::windowProcedure(invoices::kHeaderForm))(context, Request::Delete, done);
//
// The form takes the call out of the context's values at once and reads the stored
// header by that identity; without a call it refuses (answers Cancelled, changes
// nothing). An insert request gets "Invalid Request": invoices are made by the
// transfer of delivery notes and the service-invoice forms.
//
// Before the window, in this order:
// - the stored invoice's protection against its own warehouse's closed-to date (read
//   now, never a date another window left) and its fiscal confirmation: a change or
//   delete of a closed or confirmed invoice is refused with its message;
// - delete: " Ali res želite pobrisati račun št. ..." (No: nothing happens), then, when
//   the invoice has lines, " Želite pobrisati samo postavke računa št. ..."; Yes deletes
//   only the lines that came from delivery notes, releases those notes (one
//   transaction, invoicedeletion.h) and reports " Brisanje postavk računa št. ...
//   končano ..."; the header, its amounts and the service lines stay;
// - change and whole delete: the correction password (invoicepassword.h), answered to
//   this call only; a wrong one or "Prekliči" closes the form, nothing written;
// - the stored header read for change again (watched) and the defaults put into the
//   buffer: unit, invoice and delivery dates today when below 10, payment "B", time of
//   issue, the fiscal marks of the settings, "????" and today's day number for the
//   order reference. They reach the file only when POTRDI writes the header.
//
// The window: greyed identity, customer (name and registration number read by the
// invoice's customer) and fiscal marks; the dates, payment way, place of service, order
// reference, prepayment, interest, discount and remarks as entries with their tips;
// the title by mode ("View Record", "Zapis bo spremenjen  (n)", "RAČUN BO POBRISAN -
// POTDRI BRISANJE !  (n)"); the three dates required. In delete mode the invoice date,
// due date and payment way are disabled and the focus starts on POTRDI.
//
// POTRDI: change writes the header (a change by another station is noticed), refused
// when meanwhile the invoice was closed or confirmed, or when its date was moved onto
// or before its warehouse's closed-to date; delete removes the invoice with its lines
// and links and unmarks every delivery note it named, in one transaction. The answer
// is Completed when something was written or deleted, Cancelled otherwise.

#include "platform/ui/form.h"

namespace invoices {

// The declaration the engine runs once the request passed the steps before the window.
const platform::ui::FormDeclaration& updateRACUNIForm();

void UpdateRACUNI(platform::ui::WindowContext& context, platform::ui::Request request,
                  platform::ui::Continuation done);

// Installs the form under kHeaderForm for the invoice lists.
void installInvoiceHeaderForm();

}  // namespace invoices
