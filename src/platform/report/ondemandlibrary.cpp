#include "platform/report/ondemandlibrary.h"

#include <dlfcn.h>

namespace platform::report {

namespace {

QString lastLoaderError()
{
    const char* why = dlerror();
    return why ? QString::fromLocal8Bit(why) : QString();
}

}  // namespace

OnDemandLibrary::OnDemandLibrary(const char* soname) : soname_(QString::fromLocal8Bit(soname))
{
    // Bound now, so that a library that does not fit shows here and not at a later call;
    // its names stay out of the program's own (RTLD_LOCAL).
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        error_ = QStringLiteral("knjižnice %1 ni mogoče naložiti: %2").arg(soname_, lastLoaderError());
}

void* OnDemandLibrary::symbol(const char* name) const
{
    if (!handle_)
        return nullptr;
    dlerror();
    void* found = dlsym(handle_, name);
    if (!found)
        error_ = QStringLiteral("v knjižnici %1 ni funkcije %2: %3")
                     .arg(soname_, QString::fromLatin1(name), lastLoaderError());
    return found;
}

}  // namespace platform::report
