/*
 * Runs web requests against a small HTTP server on the loopback interface and checks how each one
 * ends: success, protocol error, connection error or refused data. The server answers on its own
 * thread, while the test thread steps engine frames until the request reports that it is done. A
 * request is configured between Get and SendWebRequest, and its result, status, text and error are
 * read after completion. The last tests cover a coroutine that waits for an answer, a timeout and
 * an abort.
 */
#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include "tests/support/Loopback.h"
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// A small web site on a loopback port, served on its own thread.
class LoopbackSite {
public:
    // The routes are registered before the listening thread starts, so no request can meet a
    // half-filled route table. Binding happens here on the constructing thread, which makes the
    // port known before Url() is first called. The final loop waits up to 500 * 2 ms = 1 s for the
    // server to run.
    LoopbackSite() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, \xe4\xb8\x96\xe7\x95\x8c", "text/plain; charset=utf-8");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // Answers after at most 300 * 10 ms = 3 s, far beyond the 0.2 s timeout it is used with.
        // Checking the flag on each turn lets the destructor cut the wait short.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 300 && !stopping; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server.set_keep_alive_max_count(1);  // a kept connection would hold up stop() for seconds
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The flag is set first so that a /slow handler leaves its loop within about 10 ms. The join
    // comes last and is required: destroying a std::thread that is still joinable terminates the
    // program.
    ~LoopbackSite() {
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    static std::string ClosedUrl() { return testsupport::ClosedLoopbackAddress() + "/"; }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because the test thread writes it while a server thread reads it.
    std::atomic<bool> stopping{false};
};

class WebRequests : public testsupport::EngineTest {
protected:
    // Steps frames (with a short real pause each) until the request is done or ten real seconds pass.
    bool RunUntilDone(const WebRequest& request) {
        // A steady clock keeps the limit unaffected by changes of the system time. Reaching the
        // deadline gives false, which callers turn into a test failure instead of a hang.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return request.IsDone();
    }
    LoopbackSite site;
};

class Fetcher : public Component {
public:
    std::shared_ptr<WebRequest> request;
    std::vector<std::string> seen;
    // The url is taken by value so that the coroutine keeps its own copy across the suspension.
    // The request goes into a member so that the test can poll it from outside.
    Routine Fetch(std::string url) {
        request = WebRequest::Get(url);
        seen.push_back("sent");
        co_await request->SendWebRequest();
        seen.push_back(request->GetResult() == WebRequest::Result::Success ? "ok:" + request->Text() : "failed");
    }
};

}  // namespace

TEST_F(WebRequests, OutcomesOfAnswersAndFailuresAreToldApart) {
    using R = WebRequest::Result;
    // The status is that of the last answer received: /moved ends with the 200 of its target,
    // /to-file keeps the 302 because its target is refused, and a closed port gives 0. An empty
    // errorFragment means that the error must be empty too.
    struct Case {
        std::string url;
        R result;
        long status;
        std::string text;
        std::string errorFragment;
    } cases[] = {
        {site.Url("/hello"), R::Success, 200, "hello, \xe4\xb8\x96\xe7\x95\x8c", ""},
        {site.Url("/moved"), R::Success, 200, "hello, \xe4\xb8\x96\xe7\x95\x8c", ""},
        {site.Url("/missing"), R::ProtocolError, 404, "no such page", "404"},
        {site.Url("/to-file"), R::ConnectionError, 302, "", "not supported"},
        {site.Url("/big"), R::DataProcessingError, 200, "", "larger than 1024 bytes"},
        {LoopbackSite::ClosedUrl(), R::ConnectionError, 0, "", "connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url);
        // The 4096 bytes of /big exceed this limit, while the greeting of 13 bytes stays far below
        // it.
        request->maxResponseBytes = 1024;
        request->SendWebRequest();
        ASSERT_TRUE(RunUntilDone(*request));
        EXPECT_EQ(request->GetResult(), c.result);
        EXPECT_EQ(request->ResponseCode(), c.status);
        // What Text() holds after an oversized answer is deliberately left open here.
        if (c.result != R::DataProcessingError) {
            EXPECT_EQ(request->Text(), c.text);
        }
        if (c.errorFragment.empty()) {
            EXPECT_EQ(request->Error(), "");
        } else {
            EXPECT_NE(request->Error().find(c.errorFragment), std::string::npos) << request->Error();
        }
    }
    EXPECT_EQ(WebRequest::InFlightCount(), 0u);
}

TEST_F(WebRequests, AddressesOtherThanHttpAndHttpsCompleteAtOnceWithoutATransfer) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "javascript:alert(1)", "http://", "http:host/x",
                            "https://exa mple.com/", "http://127.0.0.1/\r\nHost: x", ""}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(IsWebAddress(url));
        auto request = WebRequest::Get(url);
        // No frame is stepped between sending and the checks, so a refused address must be
        // complete when SendWebRequest returns.
        auto op = request->SendWebRequest();
        EXPECT_TRUE(op->IsDone());
        EXPECT_EQ(request->GetResult(), WebRequest::Result::ConnectionError);
        EXPECT_EQ(request->Error(), "Only http and https addresses can be requested");
    }
    EXPECT_EQ(WebRequest::InFlightCount(), 0u);
    // The scheme is matched without regard to case, as the second address shows.
    for (const char* url : {"http://127.0.0.1:8080/a?b=c#d", "HTTPS://example.com", "https://beian.example.cn/"})
        EXPECT_TRUE(IsWebAddress(url)) << url;
}

TEST_F(WebRequests, ARoutineResumesInTheFrameTheAnswerArrives) {
    auto* fetcher = GameObject::Create("Fetcher")->AddComponent<Fetcher>();
    // StartRoutine runs the body up to its first wait at once, so "sent" is recorded before any
    // frame.
    fetcher->StartRoutine(fetcher->Fetch(site.Url("/hello")));
    EXPECT_EQ(fetcher->seen, std::vector<std::string>{"sent"}) << "the request does not block the first step";
    ASSERT_TRUE(RunUntilDone(*fetcher->request));
    // RunUntilDone steps no further frame once the request is done, so a second entry here means
    // the routine resumed within that very frame.
    ASSERT_EQ(fetcher->seen.size(), 2u) << "resumed in the same frame as the completion";
    EXPECT_EQ(fetcher->seen[1], "ok:hello, \xe4\xb8\x96\xe7\x95\x8c");
}

TEST_F(WebRequests, ATimeoutOrAnAbortEndsTheTransferAsAConnectionError) {
    auto timed = WebRequest::Get(site.Url("/slow"));
    timed->timeoutSeconds = 0.2;
    timed->SendWebRequest();
    auto aborted = WebRequest::Get(site.Url("/slow"));
    auto op = aborted->SendWebRequest();
    Frames(2);
    EXPECT_EQ(WebRequest::InFlightCount(), 2u);
    aborted->Abort();
    // Abort completes the operation during the call itself; no frame has run since.
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(aborted->GetResult(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(aborted->Error(), "Request aborted");
    ASSERT_TRUE(RunUntilDone(*timed));
    EXPECT_EQ(timed->GetResult(), WebRequest::Result::ConnectionError);
    // The missing first letter lets the check match both "Timeout" and "timeout".
    EXPECT_NE(timed->Error().find("imeout"), std::string::npos) << timed->Error();
    EXPECT_EQ(WebRequest::InFlightCount(), 0u);
}
