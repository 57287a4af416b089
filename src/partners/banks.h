#pragma once
// The banks the firm works with (SFBANKE): the list BrowseSFBANKE, which is also the
// bank picker of the firm's own accounts, and the form UpdateSFBANKE; and the firm's
// own bank accounts (APPINRA, in the firm's folder one above the data folder): the
// list BrowseAPPINRA and the form UpdateAPPINRA.
//
// A caller picks a bank in its own context: it puts its bank code into
// SFBANKE:SIFRABANKE, calls BrowseSFBANKE with Request::Select, and after Completed
// takes SFBANKE:SIFRABANKE.

#include <functional>
#include <memory>

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace partners {

const platform::ui::ListDeclaration& browseSFBANKEList();
const platform::ui::FormDeclaration& updateSFBANKEForm();
// The bank form's third tab: the partner accounts whose BIC is the bank's
// (SFPARRA:BICKLJUC), each with its partner's name. For viewing only.
std::unique_ptr<platform::ui::ListDeclaration> bankPartnerAccountsList(const QString& bic);

// The firm's accounts: only those of the firm GLO:SifraFirme (read on every refresh).
const platform::ui::ListDeclaration& browseAPPINRAList();
const platform::ui::FormDeclaration& updateAPPINRAForm();

void BrowseSFBANKE(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void UpdateSFBANKE(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void BrowseAPPINRA(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void UpdateAPPINRA(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

// The lists started on their own: the content of their MDI child.
QWidget* startBrowseSFBANKE(platform::ui::WindowContext& context);
QWidget* startBrowseAPPINRA(platform::ui::WindowContext& context);

// Gives the main frame the procedures of this file.
void installBankProcedures();

}  // namespace partners
