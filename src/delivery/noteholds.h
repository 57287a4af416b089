#pragma once
// The hold and lock marks of a delivery note, behind two buttons of the note lists.
//
// " NE na račun" (Ne_Dob_Na_Racun): the hold mark DOK:STATUS "P" set on a free note and
// taken off a held one, on the note as stored (read again in the transaction that
// writes it), by a pass over the one note with its progress window "Processing Records".
// A transferred note (DOK:PRENOSNARACUN 1) or a closed one ("Z") is refused with
// "Dobavnica je že na računu ... ne bo šlo !", before the pass or, when it became so
// meanwhile, by the pass.
//
// "  NE-PRENESENO": the removal of a note's transfer into an invoice whose invoice no
// longer exists.
// 1. A note neither transferred nor linked (RACDOB) only shows " Dobavnica sploh še ni
//    bila prenesena na račun !||".
// 2. VnosGeslaOdkleniDobavnico asks the unlock password (invoices::DocumentPassword::
//    noteUnlock(): the letter of "PredponaGeslaDobavnice" in "SPLOŠNO", default "D",
//    and the note's number; masked, kept nowhere); its answer goes to this call only.
// 3. While an invoice the note is linked to exists, the user is sent to the invoice
//    list (deleting the invoice or its lines unmarks the note); nothing changes.
// 4.-6. OdklepanjeDobavnice, a pass over the one note with its progress window
//    "Processing Records": every link of the note (there may be more than one) and the
//    transfer mark are removed in one transaction; a link that cannot be deleted leaves
//    links and mark as they were, so the note is never unmarked while still linked.
// 7. " Dobavnica je odznačena ." and the list is read again.

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "delivery/noterecords.h"

namespace platform::data {
class DataContext;
}
namespace platform::ui {
class WindowContext;
}

namespace delivery {

namespace holds {
inline const QString kHoldButton = QStringLiteral(" NE na račun");
inline const QString kHoldProcedure = QStringLiteral("Ne_Dob_Na_Racun");
inline const QString kUnlockButton = QStringLiteral("  NE-PRENESENO");
inline const QString kUnlockProcedure = QStringLiteral("OdklepanjeDobavnice");
inline const QString kOnInvoiceTitle = QStringLiteral(" OPOZORILO");
inline const QString kOnInvoice = QStringLiteral("Dobavnica je že na računu ... ne bo šlo !");
inline const QString kNoticeTitle = QStringLiteral(" OBVESTILO");
inline const QString kNeverTransferred = QStringLiteral(" Dobavnica sploh še ni bila prenesena na račun !||");
inline const QString kUnlocked = QStringLiteral(" Dobavnica je odznačena .");
inline const QString kNoInvoice =
    QStringLiteral(" Račun, na katerega je bila prenesena ta dobavnica, ne obstaja.| Dobavnica bo označena kot NEPRENESENA.");
// The file the failed rewrite of a pass names.
inline const QString kPassFile = QStringLiteral("Process:View");
}  // namespace holds

// --- the hold mark ------------------------------------------------------------------------

enum class HoldOutcome : std::uint8_t {
    Toggled,
    Refused,
    Failed,
    Cancelled,  // the user stopped the pass before it began: nothing changed
};

// " NE na račun" (Ne_Dob_Na_Racun) on note `id` in `context`: the refusal at once, or the
// pass with its progress window for the context's window (at once without a window), the
// failed rewrite told naming "Process:View"; `done` gets the outcome after its message (it
// runs once, unless the window closed during the pass).
void toggleHold(platform::ui::WindowContext& context, const NoteId& id, std::function<void(HoldOutcome)> done);

// --- the unlock ---------------------------------------------------------------------------

// An invoice link of a note (RACDOB).
struct NoteLink {
    QString vrstaProdaje;
    QString racOznakaDokumenta;
    std::uint16_t racVrstaPrometa = 0;
    std::int32_t racStevilkaDokumenta = 0;
};

// The note's links as stored, in key order.
std::vector<NoteLink> linksOf(platform::data::DataContext& data, const NoteId& id);

// The first linked invoice that still exists (RACUNI:STEVILKAKLJUC), or 0.
std::int32_t existingLinkedInvoice(platform::data::DataContext& data, const std::vector<NoteLink>& links);

// "  NE-PRENESENO" on note `id` in `context`: steps 1 to 7, the unlock (OdklepanjeDobavnice:
// every link of the note deleted and DOK:PRENOSNARACUN set to 0, one transaction; nothing
// changed and its warning shown when a step failed) as a pass with its progress window for
// the context's window (at once without a window); `done` gets whether the note was
// unlocked (it runs once, also when nothing was asked, unless the window closed during the
// pass).
void unlockTransferredNote(platform::ui::WindowContext& context, const NoteId& id, std::function<void(bool)> done);

}  // namespace delivery
