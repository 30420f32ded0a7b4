/*
 * Checks PlayFabStatic's login, title data, user data and events, first against a real backend
 * service on both routes and then against transports that answer inside the call. Outcomes are
 * read from the callbacks, from exact log lines and from the event file the service writes.
 * PlayFabStatic and BackendClient keep static state, so the fixtures reset both between tests.
 * Most tests log in first, since user data and events are refused without a login.
 */
#include "services/PlayFabStatic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/DeviceInfo.h"
#include "services/ChannelSDKManager.h"
#include "tests/sdk/support/BackendFixture.h"
#include "tests/services/support/PlayFabStaticProbe.h"

namespace {

using testsupport::BackendRoute;
using engine::LogLevel;

// The non-ASCII characters are written as byte escapes, so the comparison does not depend on the
// encoding of this source. A hex escape takes in every hex digit that follows it; here a space
// ends it.
const std::string Hello = "Hello PlayFab\xEF\xBC\x81 ";
const std::string ReviewLine = "iosreview_ver\xEF\xBC\x9A +";

class PlayFabStaticTest : public testsupport::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        PlayFabStaticProbe::Reset();
        engine::ApplicationInfo::SetPlatform("LinuxPlayer");
    }
    // One test switches the platform to Android, and the platform is process-wide, so it is put
    // back here as well as in SetUp.
    void TearDown() override {
        PlayFabStaticProbe::Reset();
        engine::ApplicationInfo::SetPlatform("LinuxPlayer");
        BackendTest::TearDown();
    }

    // Logs in like the start-up screen and waits for the title data that the login loads.
    void LogIn(std::function<void(bool)> action = nullptr) {
        // The review line is logged once the title data that follows the login has been dealt
        // with, so waiting for it covers both steps. A review line left in the log from an earlier
        // login would end the wait at once, so clear the log before logging in again.
        PlayFabStatic::Start("device-unique-id", std::move(action));
        ASSERT_TRUE(FramesUntil([&] { return log->Contains(ReviewLine); })) << "the review check never ran";
    }

    // Reads one JSON document per line. The path contains the player id, so a login must come
    // first. A file that does not exist gives an empty list, which is how a test sees that nothing
    // was stored. The ordered JSON type keeps the keys in the order they were written.
    std::vector<nlohmann::ordered_json> StoredEvents() {
        std::ifstream in(options.dataDir + "/players/" + PlayFabStatic::PlayFabID() + "/events.jsonl");
        std::vector<nlohmann::ordered_json> out;
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
        return out;
    }
};

TEST_P(PlayFabStaticTest, OnAndroidALoginKeepsThePlayerIdAndInvokesNoAction) {
    engine::ApplicationInfo::SetPlatform("Android");
    // The title data names this very version, which on another platform would give the action
    // true. That the action is not called is therefore due to Android alone.
    WriteTitleData(R"({"quorbeliosreview_ver": ")" + engine::ApplicationInfo::Version() + R"("})");
    std::vector<bool> actions;
    EXPECT_EQ(PlayFabStatic::PlayFabID(), "");
    LogIn([&](bool ok) { actions.push_back(ok); });
    // A few more frames, so that an action invoked late would still be caught below.
    Settle(5);

    EXPECT_FALSE(PlayFabStatic::PlayFabID().empty());
    EXPECT_TRUE(actions.empty());
    // The whole list is compared, so an extra info line or a changed order fails too.
    EXPECT_EQ(log->Texts(LogLevel::Info),
              (std::vector<std::string>{Hello + PlayFabStatic::PlayFabID(), ReviewLine + engine::ApplicationInfo::Version()}));
    EXPECT_FALSE(PlayFabStaticProbe::Entity().id.empty());
    EXPECT_FALSE(log->Contains("device-unique-id")) << "the custom id is never logged";
}

TEST_P(PlayFabStaticTest, ElsewhereTheActionTellsWhetherTheReviewVersionIsThisVersion) {
    const std::string version = engine::ApplicationInfo::Version();
    struct Case {
        const char* name;
        std::optional<std::string> titleData;  // none: no document
        bool expected;
    } cases[] = {
        {"same version", R"({"quorbeliosreview_ver": ")" + version + R"("})", true},
        {"other version", R"({"quorbeliosreview_ver": "0.0.0-other"})", false},
        {"empty value", R"({"quorbeliosreview_ver": ""})", false},
        {"key absent", R"({"something": "else"})", false},
        {"no title data", std::nullopt, false},
        {"title data unreadable", R"(["not", "an", "object"])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts anew: without clearing the log, LogIn would find the previous case's
        // review line and return too early, and without removing the file "no title data" would
        // read the previous document.
        PlayFabStaticProbe::Reset();
        log->Clear();
        std::filesystem::remove(options.titleDataPath);
        if (c.titleData) WriteTitleData(*c.titleData);
        std::vector<bool> actions;
        LogIn([&](bool ok) { actions.push_back(ok); });
        // Comparing the whole list also checks that the action ran exactly once.
        EXPECT_EQ(actions, std::vector<bool>{c.expected});
    }
    // The log was cleared at the start of each case, so this counts only the last one, whose title
    // data is an array instead of an object.
    EXPECT_EQ(log->Count(LogLevel::Error, "GetTitleData == TitleDataUnavailable"), 1u);
}

TEST_P(PlayFabStaticTest, AFailedLoginIsAnErrorAndGivesTheActionFalse) {
    std::vector<bool> actions;
    // An id of 101 characters is refused as an invalid request, so the failure comes without
    // breaking the connection.
    PlayFabStatic::Start(std::string(101, 'x'), [&](bool ok) { actions.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return !actions.empty(); }));
    EXPECT_EQ(actions, std::vector<bool>{false});
    EXPECT_EQ(log->Count(LogLevel::Error, "InvalidRequest"), 1u);
    EXPECT_EQ(PlayFabStatic::PlayFabID(), "");

    // The start-up screen gives no action: the failure is only logged.
    PlayFabStatic::Start(std::string(101, 'x'), nullptr);
    // The log was not cleared, so the count goes from 1 to 2; with no action given, this is the
    // only sign that the second login has ended.
    ASSERT_TRUE(FramesUntil([&] { return log->Count(LogLevel::Error, "InvalidRequest") == 2; }));
}

TEST_P(PlayFabStaticTest, TitleDataIsEmptyUntilLoadedAndTheCallbackRunsEitherWay) {
    EXPECT_EQ(PlayFabStatic::GetTitleData("quorbeliosreview_ver"), "");
    int calls = 0;
    // The overload taking a key reads what is already loaded, while this one starts a load. Its
    // callback carries no result, so failure shows only in the log.
    PlayFabStatic::GetTitleData([&] { ++calls; });
    ASSERT_TRUE(FramesUntil([&] { return calls == 1; }));
    EXPECT_EQ(log->Count(LogLevel::Error, "GetTitleData == NotLoggedIn"), 1u);

    WriteTitleData(R"({"motd": "welcome"})");
    LogIn();
    EXPECT_EQ(PlayFabStatic::GetTitleData("motd"), "welcome");
    EXPECT_EQ(PlayFabStatic::GetTitleData("missing"), "");

    // A failed load keeps what was loaded before.
    WriteTitleData("{broken");
    // The document on disk is now broken JSON. The callback still runs, and the values of the last
    // good load must stay readable.
    PlayFabStatic::GetTitleData([&] { ++calls; });
    ASSERT_TRUE(FramesUntil([&] { return calls == 2; }));
    EXPECT_EQ(PlayFabStatic::GetTitleData("motd"), "welcome");
}

TEST_P(PlayFabStaticTest, UserDataIsRefusedBeforeLoginThenWrittenAndRead) {
    std::vector<bool> results;
    PlayFabStatic::SetUserData({{"level", "3"}}, [&](bool ok) { results.push_back(ok); });
    // No frame has run yet, so the refusal came from inside SetUserData. The missing data folder
    // below confirms that the service stored nothing.
    EXPECT_EQ(results, std::vector<bool>{false}) << "at once, with nothing sent";
    EXPECT_FALSE(std::filesystem::exists(options.dataDir));

    // Unlike SetUserData, a read without a login reports its failure through a later callback, so
    // frames have to run.
    PlayFabStatic::GetUserData([&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
    EXPECT_FALSE(results[1]);
    auto info = log->Texts(LogLevel::Info);
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0], "Got error retrieving user data:");
    EXPECT_NE(info[1].find("NotLoggedIn"), std::string::npos);

    LogIn();
    // Drops the login's own lines so that the exact list below holds only those of the read.
    log->Clear();
    PlayFabStatic::GetUserData([&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return results.size() == 3; }));
    // A player with nothing stored gives false although the request itself succeeded: the log
    // holds no error text, and the dictionary stays unset.
    EXPECT_FALSE(results[2]);
    EXPECT_EQ(log->Texts(LogLevel::Info), (std::vector<std::string>{"Got user data:", "No Ancestor"}));
    EXPECT_FALSE(PlayFabStatic::userDataDic);

    PlayFabStatic::SetUserData({{"level", "3"}, {"name", "Ann"}}, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return results.size() == 4; }));
    EXPECT_TRUE(results[3]);
    EXPECT_TRUE(log->Contains("Successfully updated user data"));

    log->Clear();
    PlayFabStatic::GetUserData([&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(FramesUntil([&] { return results.size() == 5; }));
    EXPECT_TRUE(results[4]);
    EXPECT_EQ(log->Texts(LogLevel::Info), (std::vector<std::string>{"Got user data:", "result.Data.Count: 2"}));
    ASSERT_TRUE(PlayFabStatic::userDataDic);
    EXPECT_EQ(PlayFabStatic::userDataDic->at("name").value, "Ann");
}

TEST_P(PlayFabStaticTest, AnEventBodyHoldsTheCallersPairThenTheSixFixedKeysInOrder) {
    ChannelSDKManager::uName = "Ann";
    ChannelSDKManager::uid = "qelt0123";
    ChannelSDKManager::uChannel = "qelt";
    LogIn();
    PlayFabStatic::SendEvent("level_end", "level", "7");
    // The success line is awaited before the file is read, because over HTTP the service handles
    // the event on another thread.
    ASSERT_TRUE(FramesUntil([&] { return log->Contains("Event logged successfully"); }));

    auto events = StoredEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["eventName"], "level_end");
    std::vector<std::string> keys;
    for (auto& [key, value] : events[0]["body"].items()) keys.push_back(key);
    // The caller's pair comes first and the fixed keys follow. The order can be compared only
    // because both the file and the reader keep it.
    EXPECT_EQ(keys, (std::vector<std::string>{"level", "version", "username", "openid", "channel", "playfabid", "dev"}));
    const auto& body = events[0]["body"];
    EXPECT_EQ(body["level"], "7");
    EXPECT_EQ(body["version"], engine::ApplicationInfo::Version());
    EXPECT_EQ(body["username"], "Ann");
    EXPECT_EQ(body["openid"], "qelt0123");
    EXPECT_EQ(body["channel"], "qelt");
    EXPECT_EQ(body["playfabid"], PlayFabStatic::PlayFabID());
    EXPECT_EQ(body["dev"], engine::SystemInfo::DeviceModel() + "|" + engine::SystemInfo::DeviceName() + "|" +
                               engine::SystemInfo::OperatingSystem());
    // These are static fields of another class, put back by hand so that later tests do not see
    // this player.
    ChannelSDKManager::uName = ChannelSDKManager::uid = "";
    ChannelSDKManager::uChannel = "TestChannel";
}

TEST_P(PlayFabStaticTest, AStateThatIsAFixedKeyIsAWarningAndSendsNothing) {
    LogIn();
    for (const char* key : {"version", "username", "openid", "channel", "playfabid", "dev"}) {
        SCOPED_TRACE(key);
        log->Clear();
        PlayFabStatic::SendEvent("e", key, "x");
        // No frame has run since SendEvent, so the key is refused inside the call.
        ASSERT_EQ(log->Texts(LogLevel::Warning).size(), 1u);
        // Finding the text at position 0 means the line starts with it.
        EXPECT_EQ(log->Texts(LogLevel::Warning)[0].rfind("WritePlayerEvent error:", 0), 0u);
        EXPECT_NE(log->Texts(LogLevel::Warning)[0].find(key), std::string::npos);
    }
    // Gives an event that was sent by mistake time to reach the file before the file is checked.
    Settle();
    EXPECT_TRUE(StoredEvents().empty());
}

TEST_P(PlayFabStaticTest, AFailedEventWriteLogsTheMessageAlone) {
    PlayFabStatic::SendEvent("e", "k", "v");
    ASSERT_TRUE(FramesUntil([&] { return log->Count(LogLevel::Error, "Error logging event: ") == 1; }));
    // The line ends with the bare message, without the error's name, code or HTTP status.
    EXPECT_EQ(log->Texts(LogLevel::Error)[0], "Error logging event: this call needs a login first");
}

// A client library may answer inside the call that sends the request (a refusal before any network).
class AnswersAtOnce : public sdk::BackendTransport {
public:
    void Call(const std::string&, std::string, const std::string&, ReplyFunc done) override {
        // The reply is marked as not answered, with status 0 and a reason. It is delivered before
        // Call returns, so whatever the callback needs must be in place before the request is
        // sent.
        done({false, 0, {}, "offline"});
    }
    void Get(const std::string&, ReplyFunc done) override { done({false, 0, {}, "offline"}); }
    void Put(const std::string&, std::vector<std::uint8_t>, ReplyFunc done) override { done({false, 0, {}, "offline"}); }
};

// Builds on the plain engine fixture, so there is no backend and each test installs its own
// transport.
class PlayFabStaticFastAnswerTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        sdk::BackendClient::Reset();
        PlayFabStaticProbe::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(PlayFabStaticFastAnswerTest, AnAnswerArrivingInsideStartStillReachesTheAction) {
    sdk::BackendClient::SetTransport(std::make_shared<AnswersAtOnce>());
    std::vector<bool> actions;
    PlayFabStatic::Start("device-unique-id", [&](bool ok) { actions.push_back(ok); });
    // No frames are run: the whole exchange took place inside Start, which must have stored the
    // action before sending the login.
    EXPECT_EQ(actions, std::vector<bool>{false});
    EXPECT_EQ(log->Count(LogLevel::Error, "ConnectionFailed"), 1u);
}

TEST_F(PlayFabStaticFastAnswerTest, AnActionThatStartsAgainKeepsRunningOnItsOwnState) {
    sdk::BackendClient::SetTransport(std::make_shared<AnswersAtOnce>());
    std::vector<std::string> seen;
    std::string name(64, 'n');  // held on the heap by the action
    // The inner Start runs to its end, its action included, while this lambda is still executing.
    // If replacing the kept action destroyed the running one, its captured name would be gone by
    // the next line. The expected order is therefore "retry" first, then the name.
    PlayFabStatic::Start("device-unique-id", [&, name](bool) {
        // A retry from inside the outcome replaces the kept action.
        PlayFabStatic::Start("device-unique-id", [&](bool) { seen.push_back("retry"); });
        seen.push_back(name);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"retry", name}));
}

// Each TEST_P runs once per route, with the route's name at the end of the test name. The TEST_F
// cases are not multiplied.
INSTANTIATE_TEST_SUITE_P(BothRoutes, PlayFabStaticTest, ::testing::Values(BackendRoute::InProcess, BackendRoute::Http),
                         testsupport::RouteName);

}  // namespace

namespace {

// A backend whose every answer is an error with a 100 KB message of many lines.
class AnswersWithAHugeError : public sdk::BackendTransport {
public:
    static std::string Message() {
        std::string m;
        while (m.size() < 100000) m += "line of the backend's message\n";
        // A line has 30 characters, so the loop stops at 3334 lines or 100020 characters, and the
        // end mark brings the message to 100034. The mark shows whether the end of the message got
        // through.
        return m + "END-OF-MESSAGE";
    }
    static std::string Answer() {
        return nlohmann::json{{"error", {{"code", 1001}, {"name", "InternalError"}, {"message", Message()}}}}.dump();
    }
    void Call(const std::string&, std::string, const std::string&, ReplyFunc done) override {
        // Marked as answered, with status 500, so the error is taken from the body and not
        // reported as a failed connection.
        done({true, 500, Answer(), {}});
    }
    void Get(const std::string&, ReplyFunc done) override { done({true, 500, Answer(), {}}); }
    void Put(const std::string&, std::vector<std::uint8_t>, ReplyFunc done) override { done({true, 500, Answer(), {}}); }
};

// The backend's message is outside text: logged on one line, cut, with the count of what was left out.
TEST_F(PlayFabStaticFastAnswerTest, AHugeBackendErrorMessageIsLoggedCutOnOneLine) {
    sdk::BackendClient::SetTransport(std::make_shared<AnswersWithAHugeError>());
    PlayFabStatic::Start("device-unique-id", nullptr);
    auto errors = log->Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    const std::string& line = errors[0];
    // The line breaks of the message must appear as a backslash and an n, which keeps the entry on
    // one line.
    EXPECT_EQ(line.rfind("InternalError (1001), HTTP 500: line of the backend's message\\nline", 0), 0u) << line.substr(0, 80);
    EXPECT_LT(line.size(), 2300u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find("END-OF-MESSAGE"), std::string::npos);
    // The marker " [... " is six characters long, so the number starts at offset 6, and stol stops
    // at the space after it. Rebuilding the tail from that number then checks its whole wording.
    const std::string tail = line.substr(line.rfind(" [... "));
    const long leftOut = std::stol(tail.substr(6));
    EXPECT_EQ(tail, " [... " + std::to_string(leftOut) + " more bytes]");
    // With the line under 2300 bytes, nearly 98000 of the 100034 must be reported as left out.
    EXPECT_GT(leftOut, 90000);
}

}  // namespace
