#pragma once
// The firm's accounts as the issuer of e-invoices (eTRR): the list BrowseTRR_Swift,
// kept from the settings window and picked from by the e-invoice production, and the
// form UpdateETRR.
//
// A caller picks an account in its own context, as from every picker:
//     BrowseTRR_Swift(context, Request::Select, [&](Response r) { ... });
// and after Completed the account is in the context's eTRR record buffer (SWIFT, TRR,
// POSLOVNABANKA). A pick ("&IZBERI") also puts the account's BIC, number and bank into
// the shared GLO:IzbraniSWIFT, GLO:IZBRANITRR and GLO:IZBRANABANKA and sets
// GLO:TRRIzbran to 1; opening the list sets GLO:TRRIzbran to 0. Those are the last pick
// of any window: a caller reads its own pick from its buffer.

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace partners {

const platform::ui::ListDeclaration& browseTRRSwiftList();
const platform::ui::FormDeclaration& updateETRRForm();

// An account number the form keeps: exactly 15 digits 0-9 (trailing blanks cut).
bool isIssuerAccountNumber(const QString& number);

void BrowseTRR_Swift(platform::ui::WindowContext& context, platform::ui::Request request,
                     platform::ui::Continuation done);
void UpdateETRR(platform::ui::WindowContext& context, platform::ui::Request request,
                platform::ui::Continuation done);
QWidget* startBrowseTRR_Swift(platform::ui::WindowContext& context);

}  // namespace partners
