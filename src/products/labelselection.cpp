/*
 * Builds the declaration of a marker list over ARTIKLI and opens it in a window. The declaration
 * is plain data: columns, lookup, captions and buttons, put together once and handed to the shared
 * list code, which does the work. Two of its buttons start label prints of the marked products,
 * and the third shows the stock card.
 */
#include "products/labelselection.h"

#include "products/productcalls.h"
#include "products/productlists.h"
#include "products/productsearch.h"

namespace products {

using namespace platform::ui;

const ListDeclaration& browseARTIKLI_IzbiraList()
{
    // The lambda runs on the first call only, and every later call returns the same object. The
    // reference therefore stays valid for the whole run, and several open windows can share it;
    // nothing may change it afterwards.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseARTIKLI_Izbira");
        d.title = QStringLiteral(" IZDELKI - IZPIS NALEPK");
        d.file = QStringLiteral("ARTIKLI");
        // Must come before the settings below: whatever they assign replaces a value set here, not
        // the other way round.
        stockView(d, CodeLists::None);
        // Fetches the unit's record by the product's MERSKAENOTA; the "EM" column below takes its
        // NAZIVEM from it and so depends on this entry.
        d.lookups = {{.file = QStringLiteral("SFEM"),
                      .key = QStringLiteral("SFEM:SIFRAKLJUC"),
                      .from = {QStringLiteral("ARTIKLI:MERSKAENOTA")}}};
        d.sortsColumnsByValue = true;
        d.columns = {
            column("Naziv izdelka", "ARTIKLI:NAZIV", "@s60", 40).sortedBy("ARTIKLI:NAZIVKLJUC"),
            column("Koda  (EAN)", "ARTIKLI:EAN", "@s13", 13).sortedBy("ARTIKLI:SIFRAKLJUC"),
            column("brez DDV", "ARTIKLI:CENABREZDDV", "@n14`4B", 14).aligned(Qt::AlignRight, Qt::AlignRight),
            column("z DDV", "ARTIKLI:CENAZDDV", "@n14`4B", 14)
                .aligned(Qt::AlignRight, Qt::AlignRight)
                .sortedBy("ARTIKLI:CENAKLJUC"),
            column("Na drobno", "ARTIKLI:MPCENA", "@n14`4B", 14).aligned(Qt::AlignRight, Qt::AlignRight),
            column("ZALOGA", "ZALOGA:ZALOGA", "@n-12`3B", 12).aligned(Qt::AlignRight, Qt::AlignRight),
            column("EM", "SFEM:NAZIVEM", "@s20", 8).sortedByLookup(),
            column("SKLAD.", "ZALOGA:ENOTA", "@n3B", 6).aligned(Qt::AlignCenter, Qt::AlignCenter),
            column("Kataloška oznaka", "ARTIKLI:KATALOG", "@s30", 20).sortedBy("ARTIKLI:KATALOGKLJUC"),
        };
        // Column positions count from 0 here: starting at 2 and spanning 2 puts the heading over
        // "brez DDV" and "z DDV", so moving columns means adjusting it.
        d.columnGroups = {{QStringLiteral("C E N A na debelo"), 2, 2}};
        d.defaultSortColumn = 1;
        d.marker = true;
        d.marksByClick = true;
        d.markAllCaption = QStringLiteral("Izberi vse izdelke:");
        d.buttons.select = QStringLiteral("&Izberi");
        d.buttons.insert = {};
        d.buttons.change = {};
        d.buttons.remove = {};
        d.buttons.close = QStringLiteral(" ZAPRI");
        d.extraButtons = {
            markedPrintButton(QStringLiteral("  NALEPKE     [F7]"), procedure::IzpisNalepkIzbranihIzdelkov, Qt::Key_F7,
                              QStringLiteral("Izpis nalepk s črtno kodo\nin ceno za izbrane izdelke"), true),
            markedPrintButton(QStringLiteral("  NALEPKE     [F8]"), procedure::IzpisNalepkIzbranihIzdelkovManjse,
                              Qt::Key_F8, QStringLiteral("Izpis nalepk brez črtne kode\nz ločenimi številkami v kodi")),
            stockCardButton(QStringLiteral("KARTICA     [F9]"),
                            QStringLiteral("Vpogled in izpis kartice prometa\nza označeni izdelek")),
        };
        return d;
    }();
    return list;
}

QWidget* startBrowseARTIKLI_Izbira(WindowContext& context)
{
    // StartsWith matches the typed text against the beginning of the sorted column, not anywhere
    // inside it.
    return openMarkerWindow(browseARTIKLI_IzbiraList(), context, QueryMode::StartsWith,
                            QStringLiteral("Enter search data and press tab..."));
}

}  // namespace products
