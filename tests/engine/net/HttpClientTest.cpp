#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// What the site saw of the last request to /echo.
struct Seen {
    std::string method, body, ticket, contentType;
};

// A loopback site that echoes requests and redirects, served on its own thread.
class EchoSite {
public:
    EchoSite() {
        auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            seen = {req.method, req.body, req.get_header_value("X-Ticket"), req.get_header_value("Content-Type")};
            res.set_content(req.method + ":" + req.body, "text/plain");
        };
        server.Get("/echo", echo);
        server.Post("/echo", echo);
        server.Put("/echo", echo);
        server.Get("/away", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
        server.Post("/away", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/target"); });
        server.Get("/target", [this](const httplib::Request&, httplib::Response& res) {
            ++targetHits;
            res.set_content("target", "text/plain");
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "application/octet-stream");
        });
        server.set_keep_alive_max_count(1);  // a kept connection would hold up stop() for seconds
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~EchoSite() {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    Seen LastSeen() {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::atomic<int> targetHits{0};

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    Seen seen;
};

class HttpClientTest : public testsupport::EngineTest {
protected:
    // Steps frames until `done` holds or ten real seconds pass.
    template <class F>
    bool RunUntil(F done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // Sends `request` and runs frames until its answer arrives.
    std::optional<HttpResponse> Fetch(HttpRequest request, HttpClient::ProgressFunc progress = {}) {
        std::optional<HttpResponse> out;
        std::string startError;
        HttpClient::Id id =
            HttpClient::Send(std::move(request), [&](HttpResponse r) { out = std::move(r); }, progress, &startError);
        EXPECT_NE(id, 0u) << startError;
        EXPECT_TRUE(RunUntil([&] { return out.has_value(); }));
        return out;
    }

    EchoSite site;
};

TEST_F(HttpClientTest, MethodBodyAndHeadersReachTheServerAsSent) {
    struct Case {
        std::string method, body;
    };
    for (const Case& c : {Case{"GET", ""}, Case{"POST", "{\"a\":1}"}, Case{"PUT", std::string("b\0y", 3)}}) {
        SCOPED_TRACE(c.method);
        HttpRequest request;
        request.method = c.method;
        request.url = site.Url("/echo");
        request.body = c.body;
        request.headers = {"Content-Type: application/x-test", "X-Ticket: t-123"};
        auto response = Fetch(request);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->outcome, HttpResponse::Outcome::Answered);
        EXPECT_EQ(response->status, 200);
        EXPECT_EQ(response->body, c.method + ":" + c.body);
        Seen seen = site.LastSeen();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.body);
        EXPECT_EQ(seen.ticket, "t-123");
        EXPECT_EQ(seen.contentType, "application/x-test");
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAskedSoAnUnfollowedOneSendsTheHeaderNowhereElse) {
    struct Case {
        std::string method;
        bool follow;
        long status;
        int targetHits;
    };
    for (const Case& c : {Case{"GET", true, 200, 1}, Case{"GET", false, 302, 0}, Case{"POST", false, 302, 0}}) {
        SCOPED_TRACE(c.method + (c.follow ? " following" : " not following"));
        site.targetHits = 0;
        HttpRequest request;
        request.method = c.method;
        request.url = site.Url("/away");
        request.followRedirects = c.follow;
        request.headers = {"X-Ticket: secret"};
        auto response = Fetch(request);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->outcome, HttpResponse::Outcome::Answered);
        EXPECT_EQ(response->status, c.status);
        EXPECT_EQ(site.targetHits, c.targetHits);
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetchedEvenThroughARedirect) {
    for (const std::string& url :
         {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"), site.Url("/to-file")}) {
        SCOPED_TRACE(url);
        HttpRequest request;
        request.url = url;
        request.followRedirects = true;
        auto response = Fetch(request);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->outcome, HttpResponse::Outcome::Failed);
        EXPECT_FALSE(response->ErrorText().empty());
        EXPECT_TRUE(response->body.empty());
    }
}

TEST_F(HttpClientTest, TheSizeCapEndsALongerBodyAndProgressCountsTheBytes) {
    struct Case {
        std::optional<std::int64_t> cap;
        HttpResponse::Outcome outcome;
    };
    using Outcome = HttpResponse::Outcome;
    for (const Case& c : {Case{std::nullopt, Outcome::Answered}, Case{4096, Outcome::Answered},
                          Case{4095, Outcome::TooLarge}, Case{0, Outcome::TooLarge}}) {
        SCOPED_TRACE(c.cap ? std::to_string(*c.cap) : "no cap");
        HttpRequest request;
        request.url = site.Url("/big");
        request.maxResponseBytes = c.cap;
        std::int64_t received = 0, total = 0;
        auto response = Fetch(request, [&](std::int64_t r, std::int64_t t) {
            EXPECT_GE(r, received);
            received = r;
            if (t > 0) total = t;
        });
        ASSERT_TRUE(response);
        EXPECT_EQ(response->outcome, c.outcome);
        EXPECT_LE(static_cast<std::int64_t>(response->body.size()), c.cap.value_or(4096));
        if (c.outcome == Outcome::Answered) {
            EXPECT_EQ(received, 4096);
            EXPECT_EQ(total, 4096);
        }
    }
}

// Each completion cancels the other transfer: whether they end in one poll or in two, only one completes.
TEST_F(HttpClientTest, ATransferCancelledFromACompletionNeverCompletes) {
    int completions = 0;
    HttpClient::Id ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        HttpRequest request;
        request.url = site.Url("/echo");
        ids[i] = HttpClient::Send(request, [&, i](HttpResponse) {
            ++completions;
            HttpClient::Cancel(ids[1 - i]);
        });
        ASSERT_NE(ids[i], 0u);
    }
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }));
    // Both are out of the client now, so nothing is left to complete later.
    EXPECT_FALSE(HttpClient::Cancel(ids[0]));
    EXPECT_FALSE(HttpClient::Cancel(ids[1]));
    Frames(3);
    EXPECT_EQ(completions, 1);
}

}  // namespace
