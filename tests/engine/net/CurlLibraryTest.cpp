#include "engine/net/CurlLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/WebRequest.h"

using namespace engine;
using testing::HasSubstr;

namespace {

size_t Occurrences(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// The library is opened once per process, so each case runs in a fresh one (the threadsafe death-test style
// starts the test executable anew) and tells what it saw on standard error.
void UseEveryRoadWith(const char* library) {
    Log::ResetToDefault();
    CurlLibrary::SetName(library);
    for (int i = 0; i < 2; ++i) {
        std::string error;
        bool called = false;
        HttpRequest request;
        request.url = "http://127.0.0.1:9/";
        HttpClient::Id id = HttpClient::Send(request, [&](HttpResponse) { called = true; }, {}, &error);
        HttpClient::Poll();
        std::fprintf(stderr, "send %d: id %llu, in flight %zu, called %d, error <%s>\n", i,
                     static_cast<unsigned long long>(id), HttpClient::InFlight(), called, error.c_str());
    }
    std::fprintf(stderr, "address read: %d\n", IsWebAddress("https://cdn.example.com/content/"));
    auto web = WebRequest::Get("https://cdn.example.com/content/index.json");
    web->SendWebRequest();
    std::fprintf(stderr, "web request: done %d, connection error %d, error <%s>\n", web->IsDone(),
                 web->GetResult() == WebRequest::Result::ConnectionError, web->Error().c_str());
    std::exit(0);
}

TEST(CurlLibrary, ALibraryThatCannotBeUsedFailsEachSendAndAddressWithItsNameAndIsLoggedOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* library;
        std::string reason;  // what the loader said, as the error quotes it
    } cases[] = {
        {"libtilecards-no-such-curl.so.4",
         "libtilecards-no-such-curl.so.4 could not be loaded: libtilecards-no-such-curl.so.4: cannot open shared "
         "object file"},
        // A library that opens but is not libcurl: its first missing function is named.
        {"libz.so.1", "libz.so.1 has no curl_global_init: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        std::string failed = "The web client cannot run: " + c.reason;
        EXPECT_EXIT(UseEveryRoadWith(c.library), testing::ExitedWithCode(0),
                    testing::AllOf(HasSubstr("send 0: id 0, in flight 0, called 0, error <" + failed),
                                   HasSubstr("send 1: id 0, in flight 0, called 0, error <" + failed),
                                   HasSubstr("address read: 0"),
                                   HasSubstr("web request: done 1, connection error 1, error <" + failed),
                                   testing::ResultOf([](const std::string& err) { return Occurrences(err, "[error] Web: "); },
                                                     1u),
                                   HasSubstr("[error] Web: " + c.reason)));
    }
}

}  // namespace
