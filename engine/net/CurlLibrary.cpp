#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cassert>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct State {
    std::string name = CurlLibrary::DefaultName;
    std::once_flag once;
    std::atomic<bool> started{false};
    CurlApi api;
    const CurlApi* loaded = nullptr;
    std::string error;
};

State& S() {
    static State s;
    return s;
}

std::string LastDlError() {
    const char* text = dlerror();
    return text ? text : "no reason given";
}

// Fills s.api, or s.error.
void Load(State& s) {
    dlerror();
    void* handle = dlopen(s.name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        s.error = s.name + " could not be loaded: " + LastDlError();
    } else {
#define TILECARDS_CURL_BIND(field, symbol)                                                   \
    if (s.error.empty()) {                                                                   \
        dlerror();                                                                           \
        s.api.field = reinterpret_cast<decltype(s.api.field)>(dlsym(handle, #symbol));      \
        if (!s.api.field) s.error = s.name + " has no " #symbol ": " + LastDlError();       \
    }
        TILECARDS_CURL_FUNCTIONS(TILECARDS_CURL_BIND)
#undef TILECARDS_CURL_BIND
        if (!s.error.empty()) {
            dlclose(handle);
        } else if (CURLcode code = s.api.globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            // Once, before any other call, as libcurl asks. The library stays open from here on, whatever the
            // result: what its start registered (exit handlers of the TLS library) must outlive it.
            s.error = s.name + " could not be initialised: " + s.api.easyStrerror(code);
        }
    }
    if (s.error.empty()) {
        s.loaded = &s.api;
    } else {
        s.api = {};
        Log::Error("Web: " + s.error + "; web requests fail and web addresses cannot be read");
    }
}

}  // namespace

const CurlApi* CurlLibrary::Api() {
    auto& s = S();
    s.started = true;
    std::call_once(s.once, [&s] { Load(s); });
    return s.loaded;
}

const std::string& CurlLibrary::Error() {
    Api();
    return S().error;
}

std::optional<CurlLibrary::SchemeHost> CurlLibrary::ReadSchemeAndHost(const std::string& url) {
    const CurlApi* curl = Api();
    if (!curl) return std::nullopt;
    CURLU* parsed = curl->url();
    if (!parsed) return std::nullopt;
    char* scheme = nullptr;
    char* host = nullptr;
    std::optional<SchemeHost> parts;
    if (curl->urlSet(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl->urlGet(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl->urlGet(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK)
        parts = SchemeHost{scheme, host};
    curl->free(scheme);
    curl->free(host);
    curl->urlCleanup(parsed);
    return parts;
}

void CurlLibrary::SetName(std::string name) {
    auto& s = S();
    assert(!s.started && "CurlLibrary::SetName after the library was loaded");
    s.name = std::move(name);
}

}  // namespace engine
