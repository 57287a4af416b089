#pragma once
// UpdateDOKUMENTDobavnica: the header form of one delivery note ("   AŽURIRANJE
// DOBAVNICE"), with the tabs "  &GLAVA DOKUMENTA  ", "  &OPOMBE DOKUMENTA  " and
// " O&STALO". The delivery-note list calls it by name in its own context:
//
//     const auto* form = shell::windowProcedure(u"UpdateDOKUMENTDobavnica");
//     (*form)(context, Request::Change, [&](Response r) { ... });
//
// What the call reads of the caller's context:
// - the request: Insert, Change, Delete or View;
// - the list's document context in its values (shell::DocumentContext::copyInto:
//   "GLO:VrstaProdaje", "GLO:OznakaDokumenta", "GLO:VrstaPrometa", "GLO:PrometNaZalogo",
//   "GLO:EnotaVnos"): a new note takes its identity from it, the standard-text picker
//   offers the texts of its kind, and a whole-note delete returns stock under it;
// - the note for change, view and delete: values' "DOK:STEVILKADOKUMENTA" (the number
//   within the list's sales type, warehouse, mark and kind) when given, else the note
//   whose identity the context's DOKUMENT buffer holds. The form reads it anew. The
//   value holds for one call: the form removes it;
// - "GLO:CHECKBOX1" in the values: 1 when the list has just copied the note and opens
//   the copy for change; the focus then passes the number by and the value is set to 0.
// The closed-to date is never taken from the caller: each test reads the note's own
// warehouse's SFENOTE:PROMETZAKLJUCENDODATUMA when it runs. The settings give the
// shrinkage kind ("SifraKalo"), the monthly closing ("DatumZakljuceneMesecneObdelave"),
// whether cost centres are in use ("UporabaSTRM") and the fiscal marks of a new note.
//
// What it leaves in the caller's context:
// - OdzivOkna (and the continuation's answer): Completed when the note was saved or
//   deleted, Cancelled otherwise;
// - values' "GLO:PopustOdstotekPrej": the note's total discount as the form found it
//   when it opened (decimal text), which the list compares after the form;
// - values' "GLO:StevilkaNoveDobavnice" and "GLO:IdNoveDobavnice" after a new note was
//   saved: its number and record number as the layer gave them; the saved note stays
//   in the DOKUMENT buffer.
//
// A new note is numbered and added at once (its number and DOK:ID reserved by the data
// layer); "Prekliči" removes it again. A changed date reaches the note's lines in the
// transaction that writes the header: a line that cannot take it leaves header and lines
// as they were, names the line and keeps the form open. A delete removes the whole note
// through the stock posting's whole-document delete: the goods lines' stock given back,
// lines, serial numbers and header gone in one transaction, refused when the note was
// invoiced or closed meanwhile.

#include <QString>

#include "platform/ui/form.h"
#include "shell/handover.h"

namespace delivery {

// The declaration the engine runs once the request passed the checks before the window
// (invoiced, closed, delete).
const platform::ui::FormDeclaration& updateDOKUMENTDobavnicaForm();

void UpdateDOKUMENTDobavnica(platform::ui::WindowContext& context, platform::ui::Request request,
                             platform::ui::Continuation done);

// Installs the form under its name for the delivery-note lists.
void installNoteHeaderForm();

// The values the form works with.
namespace headerkey {
inline const QString& CHECKBOX1 = shell::handover::CHECKBOX1;
inline const QString& PopustOdstotekPrej = shell::handover::PopustOdstotekPrej;
inline const QString StevilkaDokumenta = QStringLiteral("DOK:STEVILKADOKUMENTA");
inline const QString StevilkaNoveDobavnice = QStringLiteral("GLO:StevilkaNoveDobavnice");
inline const QString IdNoveDobavnice = QStringLiteral("GLO:IdNoveDobavnice");
}  // namespace headerkey

}  // namespace delivery
