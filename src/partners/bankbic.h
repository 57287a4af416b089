#pragma once
// BIC codes of banks (SFBANBIC): the list BrowseSFBANBIC, which is also the BIC picker
// of the partner-account form and the e-invoice issuer-account form, and the form of
// one entry UpdateSFBANBIC. The list has no menu entry; it is reached from those forms.
//
//     BrowseSFBANBIC(context, Request::Select, [&](Response r) { ... });
// after Completed the chosen bank is in the context's SFBANBIC record buffer
// (SFBANBIC:BICBANKE, SFBANBIC:NAZIVBANKE).

#include "platform/ui/form.h"
#include "platform/ui/list.h"

namespace partners {

const platform::ui::ListDeclaration& browseSFBANBICList();
const platform::ui::FormDeclaration& updateSFBANBICForm();

void BrowseSFBANBIC(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void UpdateSFBANBIC(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

}  // namespace partners
