#pragma once
// Transaction kinds (SFVRPROM): the lists BrowseSFVRPROM (every kind that is not
// hidden) and BrowseSFVRPROMVELE (the wholesale kinds that are not invoice kinds and
// not hidden), and their form UpdatesfVRPROM.
//
// Both lists are pickers: after Completed the chosen kind is in the context's
// SFVRPROM record buffer. A locked kind (ZAPECENO = 1) shows "Zaklenjeno" beside
// the buttons while it is highlighted, and the lists refuse to change or delete it;
// it can still be picked. The lock is tested on the kind as the file holds it when a
// change or delete starts, also when the form is called directly: the form shows a
// locked kind instead of changing it and deletes nothing (Cancelled).
//
// IzborVRPROMEFilter is the kind picker of the document windows: the kinds of one
// sales type and document mark that are not hidden, in the order of their numbers. It
// takes both from the calling window's context, so that two windows pick from their
// own kinds at once:
//     context.values[contextkey::OznakaSfvrpromDokumenta] = QStringLiteral("I");
//     IzborVRPROMEFilter(context, Request::Select, [&](Response r) { ... });
// The sales type is the context's "GLO:VrstaProdaje" (shell::contextkey), or the
// program's when the context has none. After Completed the chosen kind is in the
// context's SFVRPROM record buffer.

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"
#include "shell/handover.h"

class QWidget;

namespace codelists {

namespace contextkey {
// The document mark whose kinds the kind picker offers: the caller's documents ("N"
// goods receipts and supplier returns, "L" orders, "I" delivery notes, "F" invoices,
// "P" pro-forma and advance invoices).
inline const QString& OznakaSfvrpromDokumenta = shell::handover::OznakaSfvrpromDokumenta;
}  // namespace contextkey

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

// The kind picker: its declaration for a context's sales type and mark, what it takes
// from the context, and the picker itself.
QString kindPickerSalesType(const platform::ui::WindowContext& context);
QString kindPickerMark(const platform::ui::WindowContext& context);
const platform::ui::ListDeclaration& izborVRPROMEFilterList(const platform::ui::WindowContext& context);
void IzborVRPROMEFilter(platform::ui::WindowContext& context, platform::ui::Request request,
                        platform::ui::Continuation done);
// The picker paired with a caller's kind field (`target`, "DOK:VRSTAPROMETA"); the
// description is shown beside the number. The kind is read by its whole key, so the
// caller's SFVRPROM buffer holds the sales type and mark.
platform::ui::LookupDeclaration transactionKindLookup(QString target);

}  // namespace codelists
