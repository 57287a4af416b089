#pragma once
// Unit-partner links (SFENPAR): which business partner stands for which warehouse
// when goods move between warehouses. The list BrowseSFENPAR, which the main frame
// starts from "Enote - dobavitelji (prenos med skladišči)", and the form
// UpdateSFENPAR, in which the unit and the partner are chosen by name (typed, stepped
// or picked with BrowseSFENOTE and the partner picker).
//
// Each unit has at most one partner and each partner stands for at most one unit
// (both keys are unique); a link needs both, so no link with code 0 is stored.

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace codelists {

const platform::ui::ListDeclaration& browseSFENPARList();
const platform::ui::FormDeclaration& updateSFENPARForm();

void BrowseSFENPAR(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
void UpdateSFENPAR(platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);
QWidget* startBrowseSFENPAR(platform::ui::WindowContext& context);

// The partner picker of the form (the partner list lives with the partners, which
// build on the code lists); the program installs it before any window opens.
void installLinkPartnerPicker(platform::ui::WindowProcedure picker);

// A partner looked up by name (SFPARTN), its code into `target`, picked with `picker`.
platform::ui::LookupDeclaration partnerLookup(QString target, platform::ui::WindowProcedure picker);

}  // namespace codelists
