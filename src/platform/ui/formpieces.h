#pragma once
// Pieces the declarations of update forms share beyond the form engine:
// - the entry of a name looked up in a code list, with the tip and the message every
//   such field has;
// - a call of a window procedure the program installs later (a picker that lives in
//   a part built on this one), answering Cancelled while none is installed;
// - a form's own check of a field the declaration cannot mark required (it is needed
//   only in some records, or it is the code behind a looked-up name), which tells the
//   user in the words of the required-field checker.
//
//     lookupEntryField("SFPARTN:NAZIV", "Dobavitelj:", "@s40", partnerLookup(...)),
//     ...
//     if (link.integer(u"SIFRA") == 0)
//         return refuseEmptyField(form, form.fieldIndex(u"SFPARTN:NAZIV"), "DOBAVITELJ",
//                                 platform::MessageIcon::Exclamation);

#include <QString>

#include "platform/services/messages.h"
#include "platform/ui/form.h"

namespace platform::ui {

// An entry field showing `use` (the code list's name field) that looks it up.
FormField lookupEntryField(QString use, QString prompt, QString picture, LookupDeclaration lookup);

// `procedure` when it is installed; else `done` gets Cancelled at once.
void callInstalled(const WindowProcedure& procedure, WindowContext& context, Request request, Continuation done);

// The form's required-field message for `prompt` (in quotes, as the checker puts it),
// then the focus on field `index`. Always false: the record is not written.
bool refuseEmptyField(FormController& form, int index, const QString& prompt, platform::MessageIcon icon);

}  // namespace platform::ui
