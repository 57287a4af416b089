#pragma once
// Delivery-note records: a note is a DOKUMENT header with mark "I" and an issue kind,
// its lines the DOKPROME records of the same five identity fields. Here: the identities
// of a note and of a line, the priming of a new line, a line's cost price, and whether
// a stored note may still be changed. The numbering of a new note is numbering.h.

#include <cstdint>
#include <optional>

#include <QString>

#include "platform/core/dates.h"
#include "platform/core/decimal.h"
#include "shell/documentlineid.h"

namespace platform::data {
class DataContext;
class Record;
struct FileError;
}  // namespace platform::data
namespace stock {
struct DocumentId;
}

namespace delivery {

struct NoteContext;

// A note: the five leading fields of DOK:ENOTASTEVILKAKLJUC. The same fields name the
// note of a line, and the header fields of the aliases (ADOKUMENT, ADOKPROME).
struct NoteId {
    QString vrstaProdaje;
    std::uint16_t enota = 0;
    QString oznakaDokumenta;
    std::uint16_t vrstaPrometa = 0;
    std::int32_t stevilkaDokumenta = 0;

    static NoteId of(const platform::data::Record& headerOrLine);
    void setInto(platform::data::Record& headerOrLine) const;
    friend bool operator==(const NoteId&, const NoteId&) = default;
};

// The note as the stock posting names a document.
stock::DocumentId stockDocument(const NoteId& id);

// A file error as the notes' messages give it: code, " - ", text.
QString fileErrorCodeAndText(const platform::data::FileError& error);

// A line: the note and DOKPROME:POSTAVKADOKUMENTA (DOKPROME:ENOTASTEVILKAKLJUC).
using NoteLineId = shell::DocumentLineId<NoteId>;

// The values the line form gives a new line, over the dictionary's priming (so after
// FileAccess::prime, which numbered it): the note's identity and date from `header`,
// the context's warehouse, stock sign and own-use mark, VAT code and rates 0, goods
// ("B"), quantity 1, the time of day `now`, product and unit names empty. The line
// number is left as it is.
void primeLineValues(platform::data::Record& line, const platform::data::Record& header, const NoteContext& context,
                     platform::ClockValue now);

// The figures of a product's stock record in one warehouse (ZALOGA).
struct StockFigures {
    platform::Decimal zaloga;          // ZALOGA:ZALOGA, quantity in stock
    platform::Decimal vrednostZaloge;  // ZALOGA:VREDNOSTZALOGE, its value
    platform::Decimal zadnjaNabCena;   // ZALOGA:ZADNJANABCENA, last purchase price

    static StockFigures of(const platform::data::Record& stock);
};

// The average cost of the stock: value / quantity while both are above 0, else the
// last purchase price; kept to the 6 places of a line's cost price.
platform::Decimal averageCost(const StockFigures& stock);

// The cost price of a line whose product was chosen: a line that has one keeps it,
// except under the shrinkage kind, which takes it anew at every read of the stock; a
// line without one takes the average cost of the product's stock record in the line's
// warehouse, or 0 when there is none.
platform::Decimal lineCostPrice(const platform::Decimal& current, const std::optional<StockFigures>& stock,
                                const NoteContext& context);

// Whether a stored note may still be changed.
struct NoteLock {
    bool missing = false;   // no such note, or it cannot be read
    bool closed = false;    // dated above 0 and not after its warehouse's closed-to date
    bool invoiced = false;  // DOK:PRENOSNARACUN not 0: transferred into an invoice, or locked
    bool booked = false;    // DOK:STATUS "Z" (closed or booked; only tested, never set here)

    // Neither closed nor invoiced (nor missing): its header and lines may change.
    bool isEditable() const { return !missing && !closed && !invoiced; }

    // The refusal of a line change, as the line form and the list's closed-date test
    // word it (an invoiced note first); empty texts when the note is editable.
    QString lineRefusalTitle() const;
    QString lineRefusalText() const;
};

// The lock of a header as stored, against the closed-to date given.
NoteLock noteLock(const platform::data::Record& header, platform::DayNumber closedTo);

// The lock of note `id` as stored in `data` (inside its transaction when one is open):
// the header and the closed-to date of the note's own warehouse read there, the
// buffers of DOKUMENT and SFENOTE left as they were.
NoteLock storedNoteLock(platform::data::DataContext& data, const NoteId& id);

}  // namespace delivery
