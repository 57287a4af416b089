/*
 * Offers the countries as one list and one form, each declared once on first use and then handed
 * out by reference. The same list declaration serves a caller that wants a pick, through
 * BrowseSFDRZAVE, and a window of its own, through startBrowseSFDRZAVE. Records are edited from
 * the list by UpdateSFDRZAVE, and the caller's continuation is moved on to the window that will
 * answer it.
 */
#include "partners/countries.h"

#include "platform/ui/listview.h"

namespace partners {

using namespace platform::ui;

const ListDeclaration& browseSFDRZAVEList()
{
    // Being static, the declaration outlives the windows opened on it, so no holder has to own it
    // as it must for a list built for one partner.
    static const ListDeclaration list = [] {
        ListDeclaration d;
        d.procedure = QStringLiteral("BrowseSFDRZAVE");
        d.title = QStringLiteral(" ŠIFRANT DRŽAV");
        d.file = QStringLiteral("SFDRZAVE");
        // Both columns name a key of their own, so the list can be ordered by code or by name.
        d.columns = {
            column("Oznaka države", "SFDRZ:OZNAKADRZAVE", "@s5", 13).aligned(Qt::AlignLeft, Qt::AlignCenter)
                .sortedBy("SFDRZ:STEVILKAKLJUC"),
            column("Naziv države", "SFDRZ:NAZIVDRZAVE", "@s30", 30).sortedBy("SFDRZ:NAZIVKLJUC"),
        };
        d.buttons.select = QStringLiteral("&IZBERI");
        d.buttons.close = QStringLiteral("ZAPRI");
        d.form = UpdateSFDRZAVE;
        d.keepsPosition = false;
        return d;
    }();
    return list;
}

const FormDeclaration& updateSFDRZAVEForm()
{
    static const FormDeclaration form = [] {
        FormDeclaration d;
        d.procedure = QStringLiteral("UpdateSFDRZAVE");
        d.file = QStringLiteral("SFDRZAVE");
        d.title = QStringLiteral(" AŽURIRANJE DRŽAV");
        d.tab = QStringLiteral(" PODATKI");
        d.fields = {
            entryField("SFDRZ:OZNAKADRZAVE", "Oznaka:", "@s5")
                .asRequired("Oznaka države", "SFDrz:OznakaDrzave")
                .withRecall(),
            entryField("SFDRZ:NAZIVDRZAVE", "Naziv države:", "@s30")
                .asRequired("Naziv države", "SFDrz:NazivDrzave")
                .withRecall(),
        };
        return d;
    }();
    return form;
}

void BrowseSFDRZAVE(WindowContext& context, Request request, Continuation done)
{
    openList(browseSFDRZAVEList(), context, request, std::move(done));
}

void UpdateSFDRZAVE(WindowContext& context, Request request, Continuation done)
{
    openForm(updateSFDRZAVEForm(), context, request, std::move(done));
}

QWidget* startBrowseSFDRZAVE(WindowContext& context) { return openListChild(browseSFDRZAVEList(), context); }

}  // namespace partners
