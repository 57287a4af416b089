#pragma once
// What the header forms of the document families (delivery notes, goods receipts and
// supplier returns, orders, pro-forma and advance invoices) share: a family declares its
// header form as its own fields, checks and texts over these parts.
//
// - headerForm: the declaration over DOKUMENT with the files every header shows (its
//   lines, warehouse, kind, author, partner and the partner's post), the tab
//   "  &GLAVA DOKUMENTA  " first, the mode texts and the focus starting on one field;
// - headerStripFields: the warehouse and kind rows every header starts with, and
//   headerPartnerLookup, the partner's name looked up into DOK:PARTNER;
// - reading what a header shows: a code list's record by its code, the warehouse and
//   kind, the partner's post (LOC:KRAJ), the standard text of the header's kind;
// - a picker called from a field, and a code field that calls it for an unknown code;
// - the header's date carried to its lines in the transaction that writes the header
//   (" Spremenili ste datum dokumenta. ..." naming the line that could not take it);
// - runHeaderForm: the call of a header form by a list, the header read anew before the
//   window and each family's refusals and delete in between.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/core/dates.h"
#include "platform/data/record.h"
#include "platform/data/fileaccess.h"
#include "platform/ui/form.h"
#include "platform/ui/formcalls.h"
#include "shell/documentformnames.h"
#include "shell/headerlinedates.h"

class QWidget;

namespace shell {

namespace headerform {
inline const QString kKraj = QStringLiteral("LOC:KRAJ");                    // the partner's post, shown
inline const QString kNotesPage = QStringLiteral("  &OPOMBE DOKUMENTA  ");  // a tab after the header's
}  // namespace headerform

// The header in the form's own buffer.
platform::data::Record& formHeader(platform::ui::FormController& form);

// --- the declaration -----------------------------------------------------------------

// `family` completed as a header form: the file DOKUMENT, before the family's own other
// files DOKPROME, SFENOTE, SFVRPROM, SFPRODAJ, SFPARTN and SFPTT, before its own tabs
// "  &GLAVA DOKUMENTA  ", the mode texts "Vpogled zapisa", "Dodajanje zapisa" and
// "Spreminjanje zapisa", and the focus starting on the field `firstField`.
platform::ui::FormDeclaration headerForm(platform::ui::FormDeclaration family,
                                         QStringView firstField = u"DOK:DATUMDOKUMENTA");

// How a family shows the warehouse and kind rows.
struct HeaderStrip {
    QString unitPicture;         // DOK:ENOTA
    QString unitNamePicture;     // SFENOTE:NAZIV
    QString kindPicture;         // DOK:VRSTAPROMETA
    bool documentPrompt = true;  // "Naziv dokumenta:" before SFVRPROM:NAZIVDOKUMENTA
    bool beside = false;         // the name and type beside the warehouse, the description beside the kind
    bool required = false;       // each registered with the required-field checker
    // withHeaderStrip: the number (read-only: the layer numbers a new header) and the date
    // after the strip, after `numberPrompt`; none while it is empty.
    QString numberPrompt;
    // The number is typed (the layer's number proposed) and Ctrl+' puts back the number
    // of the header saved last; a changed number is carried to the lines by the
    // relation, in the transaction that writes the header.
    bool numberEntered = false;
    QString numberPicture;
    QString datePicture;
    platform::ui::FieldCheck dateCheck;
    bool dateRecalled = false;  // Ctrl+' puts back the date of the header saved last
};
// DOK:ENOTA "Skladišče:", SFENOTE:NAZIV, LOC:TIPSKLADISCA, DOK:VRSTAPROMETA "Vrsta
// prometa:", SFVRPROM:OPISPROMETA and SFVRPROM:NAZIVDOKUMENTA, all shown only.
std::vector<platform::ui::FormField> headerStripFields(const HeaderStrip& strip);
// The rows of `strip` (with its number and date), then the family's own fields.
std::vector<platform::ui::FormField> withHeaderStrip(const HeaderStrip& strip,
                                                     std::vector<platform::ui::FormField> own);

// The partner's name (SFPARTN:NAZIV) looked up by name or code into DOK:PARTNER.
platform::ui::LookupDeclaration headerPartnerLookup(platform::ui::WindowProcedure picker);
// SFPARTN:NAZIV after `prompt`, required, the partner looked up by `picker` (headerPartnerLookup).
platform::ui::FormField headerPartnerField(QString prompt, platform::ui::WindowProcedure picker);
// SFPRODAJ:IME "Dokument izdelal(a):", the header's author looked up by `salesReps`.
platform::ui::FormField headerAuthorField(platform::ui::LookupDeclaration salesReps);

// --- what a header shows ---------------------------------------------------------------

// The record of the code list `label` whose `codeField` is `code`, read by `key` into its
// buffer; the buffer cleared unless Found (code 0 is NotFound). A failed read is told
// unless `report` is Quiet (what is only shown), as platform::ui::lookUp.
platform::ui::Lookup readCodeRecord(platform::ui::FormController& form, const char16_t* label, QStringView key,
                                    const char16_t* codeField, std::int64_t code,
                                    platform::data::Report report = platform::data::Report::Show);
// readCodeRecord for the code in the header's field `headerField`.
platform::ui::Lookup readHeaderCode(platform::ui::FormController& form, const char16_t* label, QStringView key,
                                    const char16_t* codeField, const char16_t* headerField,
                                    platform::data::Report report = platform::data::Report::Show);
// The header's partner (DOK:PARTNER) read into the SFPARTN buffer, its author
// (DOK:REFERENT) into SFPRODAJ (readCodeRecord).
platform::ui::Lookup readHeaderPartner(platform::ui::FormController& form,
                                       platform::data::Report report = platform::data::Report::Show);
platform::ui::Lookup readHeaderAuthor(platform::ui::FormController& form,
                                      platform::data::Report report = platform::data::Report::Show);
// The author's field check: the author read, the field always accepted.
bool headerAuthorAccepted(platform::ui::FormController& form);

// The header's warehouse (SFENOTE, its type in LOC:TIPSKLADISCA) and kind (SFVRPROM).
void showHeaderWarehouseAndKind(platform::ui::FormController& form);

// How a family writes the partner's post into LOC:KRAJ.
struct TownText {
    bool clipped = false;     // the post's number and name without trailing blanks only
    QString none;             // without a post
    bool anyPartner = false;  // looked up also for an emptied partner (code 0)
};
// LOC:KRAJ: the post number and name of the partner in the SFPARTN buffer.
void showPartnerTown(platform::ui::FormController& form, const TownText& text = {});

// The standard text (SFOPOMBE) of the header's kind and code DOK:SIFRABESEDILA
// (readCodeRecord).
platform::ui::Lookup readHeaderText(platform::ui::FormController& form,
                                    platform::data::Report report = platform::data::Report::Show);

// DOK:DATUMDOKUMENTA reached with no date in it (a day below 10): today proposed.
void proposeHeaderDate(platform::ui::FormController& form, int index);

// --- pickers -------------------------------------------------------------------------

struct FieldPick {
    // A completed pick: puts the choice into the header.
    std::function<void(platform::ui::FormController&)> take;
    // Where the focus goes after a completed pick: the field `focusAfter` names, else
    // the field after the picking one when `nextField`, else the picking field.
    QString focusAfter;
    bool nextField = false;
    // A pick left without a choice, before the focus goes back to the field.
    std::function<void(platform::ui::FormController&)> left;
    // A pick left without a choice puts the focus back on the field's button (the one it
    // was started from) instead of the field.
    bool leftOnButton = false;
};
// Calls `picker` for the field `field`; the form shows its values again afterwards.
void pickForField(platform::ui::FormController& form, const QString& field, const platform::ui::WindowProcedure& picker,
                  FieldPick pick);
// A pick's choice taken: the code `codeField` of the record in the buffer `label` into the
// header's field `headerField`.
void takeChosenCode(platform::ui::FormController& form, QStringView headerField, QStringView label,
                    QStringView codeField);
// The standard text chosen (SFOPOMBE) into DOK:SIFRABESEDILA.
void takeChosenText(platform::ui::FormController& form);

// A code typed into a field: code 0 `clear`s its record, a code `read` finds is taken,
// an unknown one calls `pick` (while OK accepts every field it stays on the field). A
// failed read (told by `read`) keeps the focus on the field.
bool codeFieldAccepted(platform::ui::FormController& form, std::int64_t code,
                       const std::function<platform::ui::Lookup()>& read, const std::function<void()>& clear,
                       const std::function<void()>& pick);

// --- the date of the lines -------------------------------------------------------------

// The failure's message under " NE GRE VSE VEDNO GLADKO".
void showLineDateFailure(const LineDateFailure& failure, QWidget* parent);

// The header's date as the form opened it (what a change compares with): kept, and read.
void rememberHeaderDate(platform::ui::FormController& form);
platform::DayNumber headerDateAtOpening(platform::ui::FormController& form);

// How a family writes a header whose date moved.
struct HeaderDateWrite {
    // Carries the header's new date to its lines; nothing when every line took it.
    std::function<std::optional<LineDateFailure>(platform::ui::FormController&, platform::DayNumber)> carry;
    // No transaction to be had: the header is not written either (the update error is
    // shown); else it is written on its own, the layer's write reporting why.
    bool refusedWithoutTransaction = false;
    // Once committed, the new date is the one a later change compares with.
    bool remembersNewDate = false;
};
// FormDeclaration::writing of a header form: a change that moved DOK:DATUMDOKUMENTA
// writes the header and carries the date to its lines in one transaction; a line that
// cannot take it is named and nothing stays written.
bool writeHeaderWithLineDates(platform::ui::FormController& form, platform::ui::FormWrite what,
                              const std::function<bool()>& write, const HeaderDateWrite& way);
// The same as the declaration's hook.
std::function<bool(platform::ui::FormController&, platform::ui::FormWrite, const std::function<bool()>&)>
headerDateWriting(HeaderDateWrite way);

// --- the call --------------------------------------------------------------------------

struct HeaderFormCall {
    const platform::ui::FormDeclaration& (*declaration)() = nullptr;
    // The value naming the header for one call, removed on an insert; empty: none.
    QString numberValue;
    // Reads the header of a change, view or delete anew into the buffer of `dok` (open);
    // false when it is not there (the record-changed message is shown).
    std::function<bool(platform::ui::WindowContext&, platform::data::FileAccess& dok)> read;
    // The header read: whether the request may go on; a refusal shows its own message.
    std::function<bool(platform::ui::WindowContext&, platform::data::FileAccess& dok, platform::ui::Request)> admits;
    // An admitted delete: removes the header; true when it was removed.
    std::function<bool(platform::ui::WindowContext&, platform::data::FileAccess& dok)> remove;
    // A delete request is refused with "Invalid Request" before anything is read.
    bool refusesDelete = false;
};

// The header form called by a list: the request into ZahtevaOkna, an insert opened at
// once, any other request's header read anew, admitted and, for a delete, removed;
// OdzivOkna and `done` get the answer.
void runHeaderForm(const HeaderFormCall& call, platform::ui::WindowContext& context, platform::ui::Request request,
                   platform::ui::Continuation done);

// Reads into the buffer of `dok` the header whose identity `setKey` puts into the
// cleared buffer (DOK:ENOTASTEVILKAKLJUC).
bool fetchHeader(platform::data::FileAccess& dok, const std::function<void(platform::data::Record&)>& setKey);

// The header a list names: the number in the values' `numberValue` (taken from them)
// within the list's document context, else the identity in the buffer of `dok`.
bool readListHeader(platform::ui::WindowContext& context, platform::data::FileAccess& dok, const QString& numberValue);

// "Invalid Request" / "This form cannot be used to delete a record".
void refuseHeaderDelete(platform::ui::WindowContext& context);

}  // namespace shell
