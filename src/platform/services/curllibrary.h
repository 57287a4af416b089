#pragma once
// The transfer library (libcurl), loaded when a transfer first runs: a program that
// transfers nothing never loads it, nor the many libraries it needs (TLS, SSH,
// Kerberos, LDAP, IDN), so it starts sooner.

#include <QString>

#include <curl/curl.h>

namespace platform {

// The functions of libcurl the transfers call, by their own names.
struct CurlLibrary {
    decltype(&::curl_easy_cleanup) curl_easy_cleanup = nullptr;
    decltype(&::curl_easy_getinfo) curl_easy_getinfo = nullptr;
    decltype(&::curl_easy_init) curl_easy_init = nullptr;
    decltype(&::curl_easy_setopt) curl_easy_setopt = nullptr;
    decltype(&::curl_easy_strerror) curl_easy_strerror = nullptr;
    decltype(&::curl_global_init) curl_global_init = nullptr;
    decltype(&::curl_multi_add_handle) curl_multi_add_handle = nullptr;
    decltype(&::curl_multi_cleanup) curl_multi_cleanup = nullptr;
    decltype(&::curl_multi_info_read) curl_multi_info_read = nullptr;
    decltype(&::curl_multi_init) curl_multi_init = nullptr;
    decltype(&::curl_multi_perform) curl_multi_perform = nullptr;
    decltype(&::curl_multi_poll) curl_multi_poll = nullptr;
    decltype(&::curl_multi_remove_handle) curl_multi_remove_handle = nullptr;
    decltype(&::curl_multi_wakeup) curl_multi_wakeup = nullptr;
    decltype(&::curl_slist_append) curl_slist_append = nullptr;
    decltype(&::curl_slist_free_all) curl_slist_free_all = nullptr;
};

// The library, loaded and initialised on the first call; nullptr when it cannot be
// loaded, lacks a function or does not initialise (`why` then says why).
const CurlLibrary* curlLibrary(QString* why = nullptr);

}  // namespace platform
