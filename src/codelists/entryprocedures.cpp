/*
 * Registers two start procedures with the shell, each under the name by which its window is
 * called.
 */
#include "codelists/entryprocedures.h"

#include "codelists/unitpartnerlinks.h"
#include "codelists/vatrates.h"
#include "shell/procedures.h"

namespace codelists {

void installEntryProcedures()
{
    shell::installEntryProcedure(u"BrowseSFDDV", &startBrowseSFDDV);
    shell::installEntryProcedure(u"BrowseSFENPAR", &startBrowseSFENPAR);
}

}  // namespace codelists
