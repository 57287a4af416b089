#pragma once
// Bank accounts of a partner (SFPARRA): the form UpdateSFPARRA, called by the account
// list on the partner form and by the e-invoice picker of a buyer's accounts. The
// account's holder is in the context's SFPARTN record buffer.
//
// The account number fills in the BIC and bank name by the bank-of-an-account rule
// (accountbank.h), unless the BIC is the budget users' one; a typed BIC is looked up in
// the BIC list (BrowseSFBANBIC for one that is not there). Each time OK gets the focus
// an account with a budget-user code but another BIC is warned about.

#include "platform/ui/form.h"

namespace partners {

// The register of budget users, opened by the form's picture button.
inline constexpr auto kBudgetUsersRegister = u"https://www.ujp.gov.si/";

const platform::ui::FormDeclaration& updateSFPARRAForm();
void UpdateSFPARRA(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

}  // namespace partners
