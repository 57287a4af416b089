/*
 * Carries the settings of one delivery-note window as a plain value and converts it for what the
 * window starts. A context comes in through `of`, which only copies, or through `build`, which
 * calls `of` and then adds what has to be read from stored records. From there `document` and
 * `posting` hand parts of it on, and `isClosed` judges a date against the stored closed-to date.
 */
#include "delivery/documentcontext.h"

#include "codelists/warehouses.h"
#include "platform/data/context.h"
#include "shell/globals.h"
#include "shell/recordlookup.h"

namespace delivery {

bool NoteContext::isClosed(platform::DayNumber date) const
{
    return codelists::inClosedPeriod(date, zakljucenoDoDatuma);
}

NoteContext NoteContext::of(const shell::DocumentContext& window, const shell::Globals& settings)
{
    NoteContext c;
    c.vrstaProdaje = window.vrstaProdaje;
    c.oznakaDokumenta = window.oznakaDokumenta;
    c.vrstaPrometa = window.vrstaPrometa;
    c.enota = window.enota;
    c.prometNaZalogo = window.prometNaZalogo;
    c.datumZakljuceneMesecneObdelave = settings.DatumZakljuceneMesecneObdelave;
    c.sifraKalo = settings.KALOSIFRA;
    c.vrstaPrometaLP = settings.VRSTAPROMETALP;
    return c;
}

NoteContext NoteContext::build(const shell::DocumentContext& window, const shell::Globals& settings,
                               platform::data::DataContext& data)
{
    NoteContext c = of(window, settings);
    // Needs `enota`, so it has to follow `of`.
    c.zakljucenoDoDatuma = codelists::closedToDate(data, c.enota);
    const auto kind = shell::readAside(*data.file(u"SFVRPROM"), u"SFVRPROM:PRIMARYKEY", [&c](platform::data::Record& r) {
        r.setText(u"VRSTAPRODAJE", c.vrstaProdaje);
        r.setText(u"OZNAKADOKUMENTA", c.oznakaDokumenta);
        r.setInteger(u"VRSTAPROMETA", c.vrstaPrometa);
    });
    // A kind that was not found leaves this false; a found one sets it for any value other than 0.
    c.lastnaPoraba = kind && kind->integer(u"LASTNAPORABA") != 0;
    return c;
}

shell::DocumentContext NoteContext::document() const
{
    // The closed-to date and the settings' kinds stay behind, so a window started with this builds
    // its own context.
    shell::DocumentContext d;
    d.vrstaProdaje = vrstaProdaje;
    d.oznakaDokumenta = oznakaDokumenta;
    d.vrstaPrometa = vrstaPrometa;
    d.prometNaZalogo = prometNaZalogo;
    d.enota = enota;
    return d;
}

stock::PostingContext NoteContext::posting(QWidget* window) const
{
    stock::PostingContext p;
    p.vrstaProdaje = vrstaProdaje;
    p.oznakaDokumenta = oznakaDokumenta;
    p.vrstaPrometa = vrstaPrometa;
    p.enota = enota;
    p.prometNaZalogo = prometNaZalogo;
    p.kaloSifra = sifraKalo;
    p.vrstaPrometaLP = vrstaPrometaLP;
    p.lastnaPoraba = lastnaPoraba;
    p.window = window;
    return p;
}

}  // namespace delivery
