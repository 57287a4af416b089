/*
 * Holds the one shared set of print proposals, built on first use.
 */
#include "shell/printproposals.h"

namespace shell {

PrintProposals& printProposals()
{
    static PrintProposals instance;
    return instance;
}

}  // namespace shell
