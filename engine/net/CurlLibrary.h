#pragma once
// libcurl, opened with dlopen on first use instead of linked, so that a run that makes no web request never
// maps it and its dependencies. The curl headers give the types and constants; every call goes through the
// table that CurlLibrary::Api returns.
#include <curl/curl.h>

#include <optional>
#include <string>

// Each function the program calls: the table's field, then libcurl's symbol.
#define TILECARDS_CURL_FUNCTIONS(X)                 \
    X(globalInit, curl_global_init)                 \
    X(easyInit, curl_easy_init)                     \
    X(easyCleanup, curl_easy_cleanup)               \
    X(easySetopt, curl_easy_setopt)                 \
    X(easyGetinfo, curl_easy_getinfo)               \
    X(easyStrerror, curl_easy_strerror)             \
    X(multiInit, curl_multi_init)                   \
    X(multiCleanup, curl_multi_cleanup)             \
    X(multiAddHandle, curl_multi_add_handle)        \
    X(multiRemoveHandle, curl_multi_remove_handle)  \
    X(multiPerform, curl_multi_perform)             \
    X(multiInfoRead, curl_multi_info_read)          \
    X(slistAppend, curl_slist_append)               \
    X(slistFreeAll, curl_slist_free_all)            \
    X(url, curl_url)                                \
    X(urlCleanup, curl_url_cleanup)                 \
    X(urlSet, curl_url_set)                         \
    X(urlGet, curl_url_get)                         \
    X(free, curl_free)

namespace engine {

struct CurlApi {
#define TILECARDS_CURL_FIELD(field, symbol) decltype(&::symbol) field = nullptr;
    TILECARDS_CURL_FUNCTIONS(TILECARDS_CURL_FIELD)
#undef TILECARDS_CURL_FIELD
};

class CurlLibrary {
public:
    static constexpr const char* DefaultName = "libcurl.so.4";

    // The functions, the library opened and initialised (curl_global_init) by the first call from any thread.
    // nullptr when the library cannot be opened, lacks one of the functions or fails to initialise: Error() then
    // says which and why, and it was logged once.
    static const CurlApi* Api();
    // Why Api() gives nullptr; empty when it does not.
    static const std::string& Error();
    // The scheme and host curl reads in `url`, as curl gives them; none when it reads no URL there, or when the
    // library cannot be used (Api() is then null).
    struct SchemeHost {
        std::string scheme, host;
    };
    static std::optional<SchemeHost> ReadSchemeAndHost(const std::string& url);
    // The library the first Api() opens (tests: one that cannot be loaded). Must be called before that.
    static void SetName(std::string name);
};

}  // namespace engine
