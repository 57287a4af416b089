#pragma once
// The partner search by content BrowseSFPARTNVsebina "  ISKANJE POSLOVNIH PARTNERJEV
// PO 'VSEBINI'": a second partner list that shows only the partners whose value in
// the sort column (the name, until another heading is clicked) matches the text of
// its search line. The partner list starts it as a window of its own (" PO VSEBINI").
//
// The search text is the list engine's query language (platform/ui/listquery.h):
// "text" contains it, "^text" starts with it, ".text" ends with it, "=text" is it,
// "-text" does not contain it, "a & b" both, "a | b" either, and the rest there.
//
// IZBERI, shown always, makes the highlighted partner the chosen one (the three
// chosen-partner globals) and closes the window; "Zapri" leaves them as they are.

#include <functional>

#include <QString>

#include "platform/ui/list.h"

class QWidget;

namespace partners {

// The search text turned into a test of a cell's text (trailing blanks cut): the
// list engine's query language (ListQuery), terms without a sign matched as "contains".
std::function<bool(const QString& cell)> compileSearch(const QString& query);

const platform::ui::ListDeclaration& browseSFPARTNVsebinaList();

// The search as the content of its own MDI child (nullptr when it cannot open).
QWidget* startBrowseSFPARTNVsebina(platform::ui::WindowContext& context);
// Starts it as a window of its own, as the partner list's " PO VSEBINI" does.
bool openBrowseSFPARTNVsebina();

}  // namespace partners
