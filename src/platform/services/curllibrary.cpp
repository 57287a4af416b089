#include "platform/services/curllibrary.h"

#include <dlfcn.h>

namespace platform {
namespace {

// The library's name with its interface version: the one the headers describe.
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    QString why;  // empty when every function was found and the library initialised
};

template <class Function>
void resolve(void* handle, const char* name, Function& into, QString& why)
{
    into = reinterpret_cast<Function>(dlsym(handle, name));
    if (!into && why.isEmpty())
        why = QStringLiteral("%1 lacks %2").arg(QString::fromLatin1(kLibraryName), QString::fromLatin1(name));
}

Loaded load()
{
    Loaded loaded;
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        loaded.why = QString::fromLocal8Bit(dlerror());
        return loaded;
    }
    CurlLibrary& l = loaded.library;
    resolve(handle, "curl_easy_cleanup", l.curl_easy_cleanup, loaded.why);
    resolve(handle, "curl_easy_getinfo", l.curl_easy_getinfo, loaded.why);
    resolve(handle, "curl_easy_init", l.curl_easy_init, loaded.why);
    resolve(handle, "curl_easy_setopt", l.curl_easy_setopt, loaded.why);
    resolve(handle, "curl_easy_strerror", l.curl_easy_strerror, loaded.why);
    resolve(handle, "curl_global_init", l.curl_global_init, loaded.why);
    resolve(handle, "curl_multi_add_handle", l.curl_multi_add_handle, loaded.why);
    resolve(handle, "curl_multi_cleanup", l.curl_multi_cleanup, loaded.why);
    resolve(handle, "curl_multi_info_read", l.curl_multi_info_read, loaded.why);
    resolve(handle, "curl_multi_init", l.curl_multi_init, loaded.why);
    resolve(handle, "curl_multi_perform", l.curl_multi_perform, loaded.why);
    resolve(handle, "curl_multi_poll", l.curl_multi_poll, loaded.why);
    resolve(handle, "curl_multi_remove_handle", l.curl_multi_remove_handle, loaded.why);
    resolve(handle, "curl_multi_wakeup", l.curl_multi_wakeup, loaded.why);
    // Once for the program, before any handle (the library's rule); it stays loaded
    // for the program's life.
    if (loaded.why.isEmpty()) {
        if (const CURLcode code = l.curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
            loaded.why = QStringLiteral("%1 does not initialise (%2)")
                             .arg(QString::fromLatin1(kLibraryName), QString::fromUtf8(l.curl_easy_strerror(code)));
    }
    return loaded;
}

}  // namespace

const CurlLibrary* curlLibrary(QString* why)
{
    static const Loaded loaded = load();
    if (!loaded.why.isEmpty()) {
        if (why)
            *why = loaded.why;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace platform
