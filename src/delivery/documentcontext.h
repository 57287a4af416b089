#pragma once
// The context in which every delivery-note window works: the list's sales type, mark,
// kind and warehouse with the kind's stock sign, the warehouse's closed-to date, and
// the kinds that change how notes behave (shrinkage, own consumption, own use).
//
// One value, built when the window starts from the window's own document context (as
// its starter handed it over) and the settings, and handed to what the window calls.
// Another window's later choice of a warehouse or kind never reaches it; the
// closed-to date is the note's own warehouse's, not whatever a selection window left
// behind.

#include <cstdint>

#include <QString>

#include "platform/core/dates.h"
#include "shell/procedures.h"
#include "stock/postingcontext.h"

namespace platform::data {
class DataContext;
}
namespace shell {
struct Globals;
}

namespace delivery {

struct NoteContext {
    QString vrstaProdaje;                  // sales type: V wholesale, M retail
    QString oznakaDokumenta;               // document mark: "I"
    std::uint16_t vrstaPrometa = 0;        // the issue transaction kind
    std::uint16_t enota = 0;               // the warehouse the goods leave
    QString prometNaZalogo;                // the kind's stock sign: "+", "-", or blank for none
    platform::DayNumber zakljucenoDoDatuma = platform::kNoDate;  // the warehouse's closed-to date
    // the last closed monthly processing (DatumZakljuceneMesecneObdelave)
    platform::DayNumber datumZakljuceneMesecneObdelave = platform::kNoDate;
    std::uint16_t sifraKalo = 0;           // the shrinkage kind (GLO:KALOSIFRA, "SifraKalo")
    std::uint16_t vrstaPrometaLP = 0;      // the own-consumption kind (GLO:VRSTAPROMETALP, "Vrsta prometa LP")
    bool lastnaPoraba = false;             // the kind is an own-use kind (SFVRPROM:LASTNAPORABA not 0)

    // From the window's document context and the settings, with the warehouse's
    // closed-to date (SFENOTE) and the kind's own-use mark (SFVRPROM) read from the
    // stored records in `data`; a unit or kind that cannot be read gives no date and
    // no own use. The buffers of SFENOTE and SFVRPROM are left as they were.
    static NoteContext build(const shell::DocumentContext& window, const shell::Globals& settings,
                             platform::data::DataContext& data);
    // The same without reading: no closed-to date, no own use.
    static NoteContext of(const shell::DocumentContext& window, const shell::Globals& settings);

    // The document context to hand to a window this one starts.
    shell::DocumentContext document() const;
    // What the stock posting of the note's lines takes of it; its messages belong to
    // `window`, its day is the clock's.
    stock::PostingContext posting(QWidget* window = nullptr) const;

    bool isShrinkage() const { return sifraKalo != 0 && vrstaPrometa == sifraKalo; }
    bool isOwnConsumption() const { return vrstaPrometa == vrstaPrometaLP; }
    // A note dated `date` lies in the closed period of the warehouse (codelists::inClosedPeriod).
    bool isClosed(platform::DayNumber date) const;

    friend bool operator==(const NoteContext&, const NoteContext&) = default;
};

}  // namespace delivery
