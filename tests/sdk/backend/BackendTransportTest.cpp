/*
 * Runs client logins, data calls and plain gets over canned, closed-port and loopback HTTP
 * transports, and pins which addresses, requests and answers are refused and with which error
 * code. Replies arrive as callbacks run by the frame loop, so a test starts a call and then runs
 * frames until its callback has set a flag. The transport is static state of BackendClient: a test
 * installs one before its call, and TearDown resets the client. The address checks and the service
 * test leave the client out and call their functions directly.
 */
#include "sdk/backend/BackendTransport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/CurlLibrary.h"
#include "sdk/backend/BackendClient.h"
#include "sdk/backend/BackendService.h"
#include "tests/sdk/support/LoopbackBackend.h"
#include "tests/support/EngineFixture.h"

namespace {

using sdk::BackendClient;
namespace Code = sdk::BackendErrorCode;

// Answers every call with one canned reply, on the next frame.
class CannedTransport : public sdk::BackendTransport {
public:
    explicit CannedTransport(sdk::TransportReply r) : reply(std::move(r)) {}
    // All three kinds of request ignore their arguments, so the reply given to the constructor
    // alone decides the outcome.
    void Call(const std::string&, std::string, const std::string&, ReplyFunc done) override { Answer(done); }
    void Get(const std::string&, ReplyFunc done) override { Answer(done); }
    void Put(const std::string&, std::vector<std::uint8_t>, ReplyFunc done) override { Answer(done); }

private:
    void Answer(ReplyFunc done) {
        // Posting keeps the callback out of the call that sent the request. The reply is copied
        // into the lambda, so it stays valid even if this transport is replaced before the frame
        // runs.
        engine::Engine::Post([done, r = reply] { done(r); });
    }
    sdk::TransportReply reply;
};

class BackendTransportTest : public testsupport::EngineTest {
protected:
    // The client is static and outlives the fixture, so it is reset here to keep one test's
    // transport from reaching the next, and before the engine's own teardown.
    void TearDown() override {
        BackendClient::Reset();
        EngineTest::TearDown();
    }

    // Runs frames, giving the network time between them, until `done` holds; false after 5 s.
    bool FramesUntil(const std::function<bool()>& done) {
        // 2500 rounds of 2 ms make up the 5 s; the frames' own time comes on top. The condition is
        // tested before each frame, so one that already holds costs no frame.
        for (int i = 0; i < 2500 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Tested once more because the last frame of the loop may have made it true.
        return done();
    }

    // Logs in and waits for either outcome. The result is empty after a successful login and also
    // after a timeout, so callers assert that it holds an error before reading it.
    std::optional<sdk::BackendError> LoginError() {
        std::optional<sdk::BackendError> error;
        bool done = false;
        BackendClient::LoginWithCustomId(
            "device", true, [&](const sdk::LoginResult&) { done = true; },
            [&](const sdk::BackendError& e) {
                error = e;
                done = true;
            });
        EXPECT_TRUE(FramesUntil([&] { return done; }));
        return error;
    }
};

TEST_F(BackendTransportTest, ServiceAddressesMustBeHttpsOrOnThisMachine) {
    struct Case {
        const char* address;
        bool accepted;
    } cases[] = {
        {"https://backend.example.com", true},
        {"https://backend.example.com:8443/tilecards/", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:9000", true},
        {"http://[::1]:9000", true},
        {"http://backend.example.com", false},
        {"http://192.168.1.20:8080", false},
        {"http://127.0.0.1.example.com", false},
        {"http://127.1.2.3:81", true},
        {"ftp://backend.example.com", false},
        {"file:///etc/passwd", false},
        {"backend.example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::string error;
        EXPECT_EQ(sdk::CheckServiceAddress(c.address, error), c.accepted);
        // The error text must be filled exactly when the address is refused, so an accepted
        // address leaves it empty.
        EXPECT_EQ(error.empty(), c.accepted);
    }
}

// The library is opened once per process: the threadsafe death-test style runs this in a fresh one.
TEST_F(BackendTransportTest, WithoutTheWebLibraryAServiceAddressIsRefusedNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = [] {
        engine::CurlLibrary::SetName("libtilecards-no-such-curl.so.4");
        std::string error;
        bool accepted = sdk::CheckServiceAddress("https://backend.example.com", error);
        // The child process can hand its result back only through stderr, which EXPECT_EXIT
        // matches. The exit code 0 shows that the missing library came back as an ordinary error,
        // not as a crash.
        std::fprintf(stderr, "accepted %d: %s\n", accepted, error.c_str());
        std::exit(0);
    };
    EXPECT_EXIT(check(), testing::ExitedWithCode(0),
                testing::HasSubstr("accepted 0: the backend address cannot be read: libtilecards-no-such-curl.so.4 "
                                   "could not be loaded: "));
}

// The address is cut at the first '?' or '#'. In the first case the query comes first, so
// "?token=secret#x" goes as a whole.
TEST_F(BackendTransportTest, AddressesAreLoggedWithoutTheirQuery) {
    EXPECT_EQ(sdk::AddressForLog("https://h/content/ab?token=secret#x"), "https://h/content/ab");
    EXPECT_EQ(sdk::AddressForLog("https://h/content/ab#frag"), "https://h/content/ab");
    EXPECT_EQ(sdk::AddressForLog("https://h/plain"), "https://h/plain");
}

TEST_F(BackendTransportTest, AClosedPortFailsEveryRequestWithoutAnAnswer) {
    std::string closed = testsupport::LoopbackBackend::ClosedAddress();
    BackendClient::SetTransport(std::make_shared<sdk::HttpTransport>(closed, 5));
    auto error = LoginError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Code::ConnectionFailed);
    // Status 0 stands for no HTTP answer at all.
    EXPECT_EQ(error->httpStatus, 0);

    std::optional<std::string> failure;
    // Both callbacks fill the same string, so unexpected success also ends the wait and then fails
    // the search below, with "got bytes" printed.
    BackendClient::SimpleGet(closed + "/content/x?token=secret", [&](const auto&) { failure = "got bytes"; },
                             [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(FramesUntil([&] { return failure.has_value(); }));
    EXPECT_NE(failure->find("cannot reach"), std::string::npos) << *failure;
    // The address asked for carries a token in its query, and error text may end up in a log.
    EXPECT_EQ(failure->find("secret"), std::string::npos);
}

TEST_F(BackendTransportTest, OnlyHttpAndHttpsAddressesAreFollowed) {
    // A live server is installed, so the failure below comes from the scheme of the address and
    // not from a backend that cannot be reached.
    testsupport::LoopbackBackend server({tempDir + "/backend", "", ""});
    BackendClient::SetTransport(std::make_shared<sdk::HttpTransport>(server.Address(), 5));
    std::optional<std::string> failure;
    BackendClient::SimpleGet("file:///etc/hostname", [&](const auto&) { failure = "read a local file"; },
                             [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(FramesUntil([&] { return failure.has_value(); }));
    EXPECT_NE(failure->find("only http and https"), std::string::npos) << *failure;
}

// Each reply is a completed exchange, so the fault lies in the body alone. The status does not
// matter: a 500 whose error is a bare string is as much a bad answer as a 200 holding HTML.
TEST_F(BackendTransportTest, AnswersThatAreNotTheServicesAreReportedAsBadAnswers) {
    struct Case {
        const char* name;
        sdk::TransportReply reply;
    } cases[] = {
        {"not JSON", {true, 200, "<html>gateway</html>", {}}},
        {"neither data nor error", {true, 200, R"({"ok": true})", {}}},
        {"error without its fields", {true, 500, R"({"error": "boom"})", {}}},
        {"data without the player id", {true, 200, R"({"data": {"sessionTicket": "t"}})", {}}},
        {"player id of the wrong type", {true, 200, R"({"data": {"playFabId": 7, "sessionTicket": "t"}})", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackendClient::SetTransport(std::make_shared<CannedTransport>(c.reply));
        auto error = LoginError();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, Code::BadAnswer);
        // Some of these bodies carry a session ticket, but a login answer that fails its checks
        // must leave no login behind.
        EXPECT_FALSE(BackendClient::IsLoggedIn());
    }
}

// A size covers the whole unsigned 64-bit range, so 18446744073709551615 (2^64 - 1) passes and -1
// does not. A data version is signed: -3 passes, while 9223372036854775808 (2^63) is one past the
// largest value.
TEST_F(BackendTransportTest, CountsThatAreNotWholeNumbersInRangeAreBadAnswers) {
    // Converting such numbers was undefined (a huge size or data version read as garbage).
    const std::string file = R"({"data": {"files": {"a": {"fileName": "a", "downloadUrl": "u", "size": )";
    struct Case {
        const char* name;
        bool files;  // a file listing, else a data version
        std::string body;
        bool accepted;
    } cases[] = {
        {"size past every integer", true, file + "1e300}}}}", false},
        {"negative size", true, file + "-1}}}}", false},
        {"fractional size", true, file + "1.5}}}}", false},
        {"size", true, file + "18446744073709551615}}}}", true},
        {"data version past every integer", false, R"({"data": {"dataVersion": 1e300}})", false},
        {"data version past a 64-bit integer", false, R"({"data": {"dataVersion": 9223372036854775808}})", false},
        {"data version", false, R"({"data": {"dataVersion": -3}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackendClient::SetTransport(std::make_shared<CannedTransport>(sdk::TransportReply{true, 200, c.body, {}}));
        std::optional<sdk::BackendError> error;
        bool done = false;
        auto failed = [&](const sdk::BackendError& e) {
            error = e;
            done = true;
        };
        // No login comes first: the canned transport answers whatever it is sent, so only the
        // reading of the numbers is tested.
        if (c.files) {
            BackendClient::GetFiles({"e", "t"}, [&](const sdk::GetFilesResult&) { done = true; }, failed);
        } else {
            BackendClient::UpdateUserData({}, [&](const sdk::UpdateUserDataResult&) { done = true; }, failed);
        }
        ASSERT_TRUE(FramesUntil([&] { return done; }));
        // Both callbacks set the flag, so the absence of an error here means the success callback
        // ran.
        EXPECT_EQ(!error, c.accepted);
        if (error) {
            EXPECT_EQ(error->code, Code::BadAnswer) << error->Report();
        }
    }
}

TEST_F(BackendTransportTest, TextThatIsNotUtf8FailsTheCallInsteadOfThrowing) {
    BackendClient::SetTransport(std::make_shared<CannedTransport>(sdk::TransportReply{true, 200, R"({"data": {}})", {}}));
    std::optional<sdk::BackendError> error;
    // The bytes ff and fe never occur in UTF-8, so the request cannot be written as JSON. The
    // canned reply would be a success, so the error can only come from the client refusing its own
    // request.
    EXPECT_NO_THROW(BackendClient::UpdateUserData({{"name", "\xff\xfe"}}, nullptr, [&](const sdk::BackendError& e) { error = e; }));
    EXPECT_FALSE(error) << "not inside the call";
    // The refusal is delivered like a network reply, one frame later, so callers never see their
    // callback run inside the call.
    Frames(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Code::InvalidRequest);
}

TEST_F(BackendTransportTest, AnUnusableAddressSettingFailsCallsAndIsNamedWithoutItsValue) {
    engine::Settings::Override("TILECARDS_BACKEND_ADDRESS", "http://backend.example.com/secret-path");
    // The override is set before the reset, so the login below starts from a fresh client that
    // meets the new setting. The address is plain HTTP to another machine, which the address check
    // refuses.
    BackendClient::Reset();
    auto error = LoginError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Code::ConnectionFailed);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "TILECARDS_BACKEND_ADDRESS"), 1u);
    EXPECT_FALSE(log->Contains("secret-path"));
}

// The service is called directly because the requests are raw text, some with repeated keys or
// broken JSON.
TEST_F(BackendTransportTest, ServiceRefusesRepeatedKeysAndMalformedRequests) {
    sdk::BackendService service({tempDir + "/backend", "", std::string(sdk::BackendService::InProcessBase)});
    auto login = service.Call("login-custom-id", R"({"customId": "d", "createAccount": true})", "");
    ASSERT_EQ(login.status, 200);
    // A genuine ticket is used for the table, so each refusal is due to the request and not to the
    // session.
    std::string ticket = nlohmann::json::parse(login.body)["data"]["sessionTicket"];

    struct Case {
        const char* action;
        const char* request;
        int code;
    } cases[] = {
        {"write-player-event", R"({"eventName": "e", "body": {"k": "1", "k": "2"}})", Code::InvalidRequest},
        {"update-user-data", R"({"data": {"a": "1"}, "data": {"b": "2"}})", Code::InvalidRequest},
        {"update-user-data", R"({"data": {"a": 1}})", Code::InvalidRequest},
        {"write-player-event", R"({"eventName": ""})", Code::InvalidRequest},
        {"write-player-event", "[1, 2]", Code::InvalidRequest},
        {"write-player-event", "{", Code::InvalidRequest},
        {"delete-everything", "{}", Code::UnknownAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto answer = service.Call(c.action, c.request, ticket);
        EXPECT_GE(answer.status, 400);
        EXPECT_EQ(nlohmann::json::parse(answer.body)["error"]["code"], c.code);
    }
    // The reverse case: a well-formed request with a ticket the service never issued.
    EXPECT_EQ(nlohmann::json::parse(service.Call("get-title-data", "{}", "forged").body)["error"]["code"],
              Code::SessionInvalid);
}

}  // namespace

namespace {

// A call's answer past the limit ends the transfer: the call fails with an error naming the limit, and the
// frame loop goes on (no body of that size is kept or parsed).
TEST_F(BackendTransportTest, AnOversizedAnswerFailsTheCallAndTheLoopGoesOn) {
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    // The body is a valid JSON object followed by spaces, which JSON allows, so only its size can
    // make the call fail.
    const std::string huge(static_cast<size_t>(sdk::HttpTransport::MaxCallAnswerBytes) + 4096, ' ');
    server.Post(R"(/api/.*)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"data\": {}}" + huge, "application/json");
    });
    std::thread thread([&] { server.listen_after_bind(); });
    // The port is bound before the thread starts, so its number is already known; this waits up to
    // a second for the server to run.
    for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));

    BackendClient::SetTransport(std::make_shared<sdk::HttpTransport>("http://127.0.0.1:" + std::to_string(port)));
    auto error = LoginError();
    // The server is stopped and joined before the asserts. A failed ASSERT returns at once, and
    // destroying a thread that is still joinable ends the process.
    server.stop();
    thread.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Code::BadAnswer);
    EXPECT_EQ(error->message, "the backend's answer is too large: the answer is larger than 8388608 bytes");
    EXPECT_FALSE(BackendClient::IsLoggedIn());
    const auto frames = engine::Time::FrameCount();
    Frames(3);
    EXPECT_EQ(engine::Time::FrameCount(), frames + 3);
}

}  // namespace
