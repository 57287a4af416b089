#pragma once
// Numbers of new document headers (DOKUMENT).
//
// A note's number counts per sales type, warehouse, mark and kind
// (DOK:ENOTASTEVILKAKLJUC), its record number DOK:ID over all headers (DOK:IDKLJUC).
// Both are taken by the data layer's numbering in the transaction that adds the
// header (the caller's, when one is open), so two workstations never take one number
// and no number is skipped: primeNoteHeader adds the new header at once to reserve
// them; a header built whole (a copy, a cancelling note) gets them from
// FileAccess::insert, whatever number its buffer held.
//
// proposeDocumentNumber only tells a window what the next number will probably be;
// the number a header gets is the one taken when it is added, which the window shows
// afterwards.

#include <cstdint>
#include <optional>

#include <QString>

#include "platform/core/dates.h"
#include "platform/data/fileaccess.h"

class QWidget;

namespace shell {
struct Globals;
}

namespace delivery {

struct NoteContext;
struct NoteId;

// The fiscal marks a new note is primed with (Stevilcenje, Prostor, Naprava).
struct FiscalMarks {
    QString stevilcenje;  // DOK:NACINDODELJEVANJASTEVILK
    QString prostor;      // DOK:OZNAKAPOSLOVNIPROSTOR
    QString naprava;      // DOK:OZNAKANAPRAVE

    static FiscalMarks of(const shell::Globals& settings);
};

// A new note in `context`, as the header form primes it: the context's sales type,
// warehouse, mark and kind, DOK:TECAJVALUTE 0, DOK:URAZAPISA `now`, the fiscal marks,
// then the dictionary's priming (DOK:STATUSPARTNERJA "D", DOK:LETONALOGA the year);
// numbered and added at once. `dok` is the DOKUMENT file (open); its buffer holds the
// new header with its number and DOK:ID when Ok.
platform::data::Status primeNoteHeader(platform::data::FileAccess& dok, const NoteContext& context,
                                       const FiscalMarks& marks, platform::ClockValue now);

// The proposal a transfer window shows before it adds a document: the number after
// the last header of `identity` (its number ignored), 1 when there is none, and the
// DOK:ID after the highest. A failed read (other than an empty file or group) shows
// " Napaka pri branju zadnjega dokumenta dobavnic !| Oznaka: " with the error (title
// " OPOZORILO", once) and proposes nothing for what it could not read. The DOKUMENT
// buffer and position are left as they were.
struct NumberProposal {
    std::optional<std::int32_t> number;
    std::optional<std::uint32_t> id;
};
NumberProposal proposeDocumentNumber(platform::data::DataContext& data, const NoteId& identity,
                                     QWidget* parent = nullptr);

}  // namespace delivery
