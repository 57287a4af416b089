#pragma once
// Transaction kinds (SFVRPROM): the lists BrowseSFVRPROM (every kind that is not
// hidden) and BrowseSFVRPROMVELE (the wholesale kinds that are not invoice kinds and
// not hidden), and their form UpdatesfVRPROM.
//
// Both lists are pickers: after Completed the chosen kind is in the context's
// SFVRPROM record buffer. A locked kind (ZAPECENO = 1) shows "Zaklenjeno" beside
// the buttons while it is highlighted, and the lists refuse to change or delete it;
// it can still be picked.

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace codelists {

const platform::ui::ListDeclaration& browseSFVRPROMList();
const platform::ui::ListDeclaration& browseSFVRPROMVELEList();
const platform::ui::FormDeclaration& updatesfVRPROMForm();

// Window procedures: the lists and the form called in the caller's context.
void BrowseSFVRPROM(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void BrowseSFVRPROMVELE(platform::ui::WindowContext& context, platform::ui::Request request,
                        platform::ui::Continuation done);
void UpdatesfVRPROM(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
// The lists started on their own: the content of their MDI child (nullptr when they
// cannot open).
QWidget* startBrowseSFVRPROM(platform::ui::WindowContext& context);
QWidget* startBrowseSFVRPROMVELE(platform::ui::WindowContext& context);

}  // namespace codelists
