#pragma once
// Countries (SFDRZAVE): the list and picker BrowseSFDRZAVE and the form
// UpdateSFDRZAVE. The partner and post-office forms pick a country through a
// lookup field; after a completed pick the chosen country is in the context's
// SFDRZAVE record buffer (SFDRZ:OZNAKADRZAVE, SFDRZ:NAZIVDRZAVE).

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace partners {

const platform::ui::ListDeclaration& browseSFDRZAVEList();
const platform::ui::FormDeclaration& updateSFDRZAVEForm();

// Window procedures: the list and the form called in the caller's context.
void BrowseSFDRZAVE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void UpdateSFDRZAVE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
// The list started on its own: the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseSFDRZAVE(platform::ui::WindowContext& context);

}  // namespace partners
