/*
 * Opens libcurl at run time and fills a table of function pointers through which transfers call
 * it. curlLibrary() runs loadCurl() on its first call and keeps the outcome, good or bad, in a
 * static, so later calls do not try a failed load again. loadCurl() looks up the names first,
 * initialises the library only if that gave no reason for failure, and hands any reason on with
 * the table.
 */
#include "platform/services/curllibrary.h"

#include "platform/core/sharedlibrary.h"

namespace platform {
namespace {

// The library's name with its interface version: the one the headers describe.
constexpr const char* kLibraryName = "libcurl.so.4";

LibraryFunctions<CurlLibrary> loadCurl()
{
    SharedLibrary so(kLibraryName);
    LibraryFunctions<CurlLibrary> loaded;
    CurlLibrary& l = loaded.functions;
    so.resolve("curl_easy_cleanup", l.curl_easy_cleanup);
    so.resolve("curl_easy_getinfo", l.curl_easy_getinfo);
    so.resolve("curl_easy_init", l.curl_easy_init);
    so.resolve("curl_easy_setopt", l.curl_easy_setopt);
    so.resolve("curl_easy_strerror", l.curl_easy_strerror);
    so.resolve("curl_global_init", l.curl_global_init);
    so.resolve("curl_multi_add_handle", l.curl_multi_add_handle);
    so.resolve("curl_multi_cleanup", l.curl_multi_cleanup);
    so.resolve("curl_multi_info_read", l.curl_multi_info_read);
    so.resolve("curl_multi_init", l.curl_multi_init);
    so.resolve("curl_multi_perform", l.curl_multi_perform);
    so.resolve("curl_multi_poll", l.curl_multi_poll);
    so.resolve("curl_multi_remove_handle", l.curl_multi_remove_handle);
    so.resolve("curl_multi_wakeup", l.curl_multi_wakeup);
    so.resolve("curl_slist_append", l.curl_slist_append);
    so.resolve("curl_slist_free_all", l.curl_slist_free_all);
    // Once for the program, before any handle (the library's rule).
    if (so.why().isEmpty()) {
        // After a failed lookup these pointers may still be null, hence the check above. A failure
        // here is recorded through fail(), so why() must be read after this step.
        if (const CURLcode code = l.curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
            so.fail(QStringLiteral("%1 does not initialise (%2)")
                        .arg(QString::fromLatin1(kLibraryName), QString::fromUtf8(l.curl_easy_strerror(code))));
    }
    loaded.why = so.why();
    return loaded;
}

}  // namespace

const CurlLibrary* curlLibrary(QString* why)
{
    // Initialisation of a local static runs once even when several threads arrive together; the
    // others wait until the library is ready.
    static const LibraryFunctions<CurlLibrary> loaded = loadCurl();
    return loaded.get(why);
}

}  // namespace platform
