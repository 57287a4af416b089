#pragma once
// Contact persons of a partner (SFPAROS): the form UpdateSFPAROS, called by the contact
// list on the partner form. The partner is in the context's SFPARTN record buffer.

#include "platform/ui/form.h"

namespace partners {

const platform::ui::FormDeclaration& updateSFPAROSForm();
void UpdateSFPAROS(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

}  // namespace partners
