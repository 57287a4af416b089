/*
 * Registers the product windows with the shell under the names by which they are started. It has
 * to run before one of these names is looked up, and a name changed here must change at its
 * callers too.
 */
#include "products/productwindows.h"

#include "products/groupproducts.h"
#include "products/labelselection.h"
#include "products/productsearch.h"
#include "products/productselect.h"
#include "products/stockcardchoice.h"
#include "shell/procedures.h"

namespace products {

void installProductWindows()
{
    shell::installEntryProcedure(IzborKarticaArtikla::kProcedure, &startIzborKarticaArtikla);
    shell::installEntryProcedure(u"BrowseARTIKLI_Izbira", &startBrowseARTIKLI_Izbira);
    shell::installEntryProcedure(u"BrowseARTIKLIVsebina", &startBrowseARTIKLIVsebina);
    shell::installWindowProcedure(u"SelectARTIKLI", SelectARTIKLI);
    shell::installWindowProcedure(OknoGrupeArtikli::kProcedure, OknoGrupeArtikliProcedure);
}

}  // namespace products
