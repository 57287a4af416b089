#include "products/productwindows.h"

#include "products/productselect.h"
#include "products/stockcardchoice.h"
#include "shell/procedures.h"

namespace products {

void installProductWindows()
{
    shell::installEntryProcedure(IzborKarticaArtikla::kProcedure, &startIzborKarticaArtikla);
    shell::installWindowProcedure(u"SelectARTIKLI", SelectARTIKLI);
}

}  // namespace products
