#pragma once
// Handheld-terminal readings (Vmesna): the list BrowseVmesna, started from the main
// frame's menu, with the product's catalogue mark beside each reading, and its form
// UpdateVmesna. Readings reach the file from outside the program or through the form;
// nothing turns them into a document.

#include "platform/ui/form.h"
#include "platform/ui/list.h"

class QWidget;

namespace exchange {

inline constexpr char16_t kBrowseVmesna[] = u"BrowseVmesna";
inline constexpr char16_t kUpdateVmesna[] = u"UpdateVmesna";

const platform::ui::ListDeclaration& browseVmesnaList();
const platform::ui::FormDeclaration& updateVmesnaForm();

void UpdateVmesna(platform::ui::WindowContext& context, platform::ui::Request request,
                  platform::ui::Continuation done);
// The list started on its own: the content of its MDI child (nullptr when it cannot open).
QWidget* startBrowseVmesna(platform::ui::WindowContext& context);

void installReadingProcedures();

}  // namespace exchange
