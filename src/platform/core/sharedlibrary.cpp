#include "platform/core/sharedlibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(const char* name) : name_(QString::fromLatin1(name))
{
    // Never closed: what was made through the library may outlive any one user of it.
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        why_ = QString::fromLocal8Bit(dlerror());
}

void* SharedLibrary::find(const char* symbol)
{
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, symbol);
    if (!found)
        fail(QStringLiteral("%1 lacks %2").arg(name_, QString::fromLatin1(symbol)));
    return found;
}

void SharedLibrary::fail(const QString& why)
{
    if (why_.isEmpty())
        why_ = why;
}

}  // namespace platform
