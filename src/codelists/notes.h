#pragma once
// Document notes (SFOPOMBE): numbered notes of six lines per transaction kind. The
// list BrowseSFOPOMBE shows the notes of one kind and is the note picker of the
// document headers, the print-option windows and the settings; UpdateSFOPOMBE is the
// form of one note.
//
// The kind is the calling window's: its context's "GLO:VrstaPrometa"
// (shell::contextkey::VrstaPrometa). A pick with "&IZBERI" leaves the chosen note in
// the context's SFOPOMBE record buffer and its code in the context's value
// "GLO:SIFRAOPOMBE", never in a global another window prints from:
//     context.values[shell::contextkey::VrstaPrometa] = 51;
//     BrowseSFOPOMBE(context, Request::Select, [&](Response r) { ... });
// A new note gets the context's kind and the next code of that kind.

#include "platform/ui/form.h"
#include "platform/ui/list.h"
#include "platform/ui/lookup.h"
#include "shell/handover.h"

namespace codelists {

namespace contextkey {
// The code of the note picked last in a window (16-bit).
inline const QString& SIFRAOPOMBE = shell::handover::SIFRAOPOMBE;
}  // namespace contextkey

// The kind whose notes a context's picker lists (0 when the context names none).
std::uint16_t notesKind(const platform::ui::WindowContext& context);
const platform::ui::ListDeclaration& browseSFOPOMBEList(const platform::ui::WindowContext& context);
const platform::ui::FormDeclaration& updateSFOPOMBEForm();
// The picker paired with a caller's note field (`target`, "DOK:SIFRABESEDILA"); the
// first line is shown beside the code. The note is read by the kind in the SFOPOMBE
// buffer and the code.
platform::ui::LookupDeclaration noteLookup(QString target);

// Window procedures: the list and the form called in the caller's context.
void BrowseSFOPOMBE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);
void UpdateSFOPOMBE(platform::ui::WindowContext& context, platform::ui::Request request,
                    platform::ui::Continuation done);

}  // namespace codelists
