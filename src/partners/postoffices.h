#pragma once
// Post offices (SFPTT): the list and picker BrowseSFPTT and the form UpdateSFPTT.
// After a completed pick the chosen post office is in the context's SFPTT record
// buffer (SFPTT:OZNAKADRZAVE, SFPTT:POSTNASTEVILKA, SFPTT:NAZIVPOSTE).
//
// The form chooses the country by its name: typing a country's name (or stepping
// with Up and Down, or picking it from BrowseSFDRZAVE) puts the country's mark
// into the post office; the mark beside the name cannot be typed.

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace partners {

const platform::ui::ListDeclaration& browseSFPTTList();
const platform::ui::FormDeclaration& updateSFPTTForm();

// Window procedures: the list and the form called in the caller's context.
void BrowseSFPTT(platform::ui::WindowContext& context, platform::ui::Request request,
                 platform::ui::Continuation done);
void UpdateSFPTT(platform::ui::WindowContext& context, platform::ui::Request request,
                 platform::ui::Continuation done);
// The list started on its own: the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseSFPTT(platform::ui::WindowContext& context);

}  // namespace partners
