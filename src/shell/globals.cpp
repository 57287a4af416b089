/*
 * Builds the single shared object on the first call to globals().
 */
#include "shell/globals.h"

namespace shell {

Globals& globals()
{
    static Globals instance;
    return instance;
}

}  // namespace shell
