/*
 * Describes a product picker as data (columns, sort keys, button labels, detail panel) and leaves
 * the running of it to the general list window. SelectARTIKLI adds nothing but the caller's
 * context, request and continuation. The description is shared by all calls, so nothing that
 * belongs to a single call may be put in it.
 */
#include "products/productselect.h"

#include "platform/ui/listview.h"
#include "products/productrows.h"

namespace products {

using namespace platform::ui;

const ListDeclaration& selectARTIKLIList()
{
    // Built by the lambda at the first call and kept until the program ends, so the reference
    // returned below stays valid.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("SelectARTIKLI");
        d.title = QStringLiteral(" ŠIFRANT IZDELKOV");
        d.file = QStringLiteral("ARTIKLI");
        d.sortsColumnsByValue = true;
        // A column with {} for its field gets its text from the relatedBy function. To sort such a
        // column, sortedByRelated names the other file, its key, the ARTIKLI field that leads
        // there and the field to order by: "ME" goes from ARTIKLI:MERSKAENOTA through
        // SFEM:SIFRAKLJUC to SFEM:NAZIVEM.
        d.columns = {
            column("Naziv", "ARTIKLI:NAZIV", "@s60", 40).sortedBy("ARTIKLI:NAZIVKLJUC"),
            column("Koda", "ARTIKLI:EAN", "@s13", 13).sortedBy("ARTIKLI:SIFRAKLJUC"),
            column("Kataloška oznaka", "ARTIKLI:KATALOG", "@s30", 20).sortedBy("ARTIKLI:KATALOGKLJUC"),
            column("", "ARTIKLI:SKUPINA", "@n4B", 4).aligned(Qt::AlignRight).sortedBy("ARTIKLI:SKUPINANAZIVKLJUC"),
            column("Skupina", {}, "@s30", 20).relatedBy(&groupName),
            column("Cena brez DDV", "ARTIKLI:CENABREZDDV", "@n14`2B", 14).aligned(Qt::AlignRight, Qt::AlignRight),
            column("Cena z DDV", "ARTIKLI:CENAZDDV", "@n14`2B", 14)
                .aligned(Qt::AlignRight, Qt::AlignRight)
                .sortedBy("ARTIKLI:CENAKLJUC"),
            column("ME", {}, "@s20", 8)
                .relatedBy(&unitName)
                .sortedByRelated({QStringLiteral("SFEM"), QStringLiteral("SFEM:SIFRAKLJUC"),
                                  {QStringLiteral("ARTIKLI:MERSKAENOTA")}, QStringLiteral("SFEM:NAZIVEM")}),
            column("DDV", {}, "@n8`2~ %~", 10)
                .aligned(Qt::AlignRight, Qt::AlignRight)
                .relatedBy(&vatRate)
                .sortedByRelated({QStringLiteral("SFDDV"), QStringLiteral("SFDDV:SIFRADDVKLJUC"),
                                  {QStringLiteral("ARTIKLI:DAVEK")}, QStringLiteral("SFDDV:STOPNJADDV")}),
            column("Vrsta", "ARTIKLI:VRSTAIZDELKA", "@s1", 5).aligned(Qt::AlignCenter, Qt::AlignCenter)
                .sortedBy("ARTIKLI:BLAGOSTORITEVKLJUC"),
            column("Vnos SN", "ARTIKLI:SNVNOS", "@s1", 7).aligned(Qt::AlignCenter, Qt::AlignCenter),
        };
        // Counted from 1: this is "Naziv", so moving the columns above means checking this number
        // too.
        d.defaultSortColumn = 1;
        d.buttons.select = QStringLiteral("&Izberi");
        // The three editing labels are emptied, which leaves choosing and closing.
        d.buttons.insert = {};
        d.buttons.change = {};
        d.buttons.remove = {};
        d.buttons.close = QStringLiteral("Zapri");
        d.startsAtCallersRecord = true;
        d.selectedColour = QColor(97, 121, 235);
        d.panel = productDisplayPanel();
        return d;
    }();
    return list;
}

void SelectARTIKLI(WindowContext& context, Request request, Continuation done)
{
    openList(selectARTIKLIList(), context, request, std::move(done));
}

}  // namespace products
