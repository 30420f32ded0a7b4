/*
 * Plays the store login against a scripted screen and checks what the user listener is told, and
 * when. The usual path is to initialise the store, call Login, let the screen make a choice and
 * run a frame, because outcomes arrive on a later frame and not inside the call. The store login
 * is static state that outlives a test, so the fixture resets it before and after. A test that
 * resets it midway must register the listener and the screen again before it logs in.
 */
#include "sdk/store/QeltLogin.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/core/Settings.h"
#include "tests/sdk/support/ScriptedLoginScreen.h"
#include "tests/support/EngineFixture.h"

namespace {

using sdk::QeltLogin;
using testsupport::Cancel;
using testsupport::SignInAs;
using testsupport::SwitchTo;

// Writes every callback it gets as one line.
class Recorder : public sdk::QeltUserListener, public sdk::QeltV2InitListener {
public:
    void OnLoginSucceed(const sdk::QeltUser& user) override {
        calls.push_back("succeed " + user.nick);
        users.push_back(user);
    }
    void OnLoginFailed(int code, const std::string&) override { calls.push_back("failed " + std::to_string(code)); }
    void OnSwitchUser(const sdk::QeltUser& user) override {
        calls.push_back("switch " + user.nick);
        users.push_back(user);
    }
    void OnSucceed() override { calls.push_back("init ok"); }
    void OnFailed(int code, const std::string&) override { calls.push_back("init failed " + std::to_string(code)); }

    std::vector<std::string> calls;
    // Grows only on a success or a switch, so its indexes differ from those of calls once a
    // failure is recorded.
    std::vector<sdk::QeltUser> users;
};

class QeltLoginTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        QeltLogin::Reset();
        recorder = std::make_shared<Recorder>();
        screen = std::make_shared<testsupport::ScriptedLoginScreen>();
        // Init is left to the tests, since one of them needs a store that has a listener and a
        // screen but was not initialised.
        QeltLogin::SetUserListener(recorder);
        QeltLogin::SetLoginScreen(screen);
    }
    void TearDown() override {
        QeltLogin::Reset();
        EngineTest::TearDown();
    }
    // The frame delivers the init answer, which is then cleared so that tests can compare login
    // outcomes alone.
    void Init() {
        QeltLogin::Init("12345", sdk::QeltContext::SCREEN_LANDSCAPE, recorder);
        Frames(1);
        recorder->calls.clear();
    }

    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<testsupport::ScriptedLoginScreen> screen;
};

// Five digits pass in both orientations. An empty key, a key of four digits and one with a letter
// give code 5, and a good key with orientation 2 gives code 6.
TEST_F(QeltLoginTest, InitChecksTheGameIdentifierAndReportsOnTheNextFrame) {
    struct Case {
        const char* appKey;
        int orientation;
        const char* outcome;
    } cases[] = {
        {"12345", sdk::QeltContext::SCREEN_LANDSCAPE, "init ok"},
        {"54321", sdk::QeltContext::SCREEN_PORTRAIT, "init ok"},
        {"", 0, "init failed 5"},
        {"1234", 0, "init failed 5"},
        {"12a45", 0, "init failed 5"},
        {"12345", 2, "init failed 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appKey);
        recorder->calls.clear();
        QeltLogin::Init(c.appKey, c.orientation, recorder);
        EXPECT_TRUE(recorder->calls.empty());
        Frames(1);
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.outcome});
    }
}

TEST_F(QeltLoginTest, TheLoginScreensChoiceReachesTheListenerOnALaterFrame) {
    Init();
    // The script answers inside Open, so the choice is already made when Login returns, and the
    // outcome still has to wait for a frame.
    screen->script = SignInAs("Ann");
    QeltLogin::Login();
    EXPECT_TRUE(recorder->calls.empty()) << "never inside the call that opened the screen";
    Frames(1);
    ASSERT_EQ(recorder->calls, std::vector<std::string>{"succeed Ann"});
    EXPECT_FALSE(screen->open);

    // A copy, because the second sign-in grows the vector and could leave a reference dangling.
    const sdk::QeltUser ann = recorder->users[0];
    EXPECT_TRUE(std::regex_match(ann.accessToken, std::regex("[0-9a-f]{64}")));
    ASSERT_TRUE(QeltLogin::GetUser());
    EXPECT_EQ(QeltLogin::GetUser()->userId, ann.userId);

    // Signing in again as the same nickname keeps the user id and issues a new token.
    QeltLogin::Login();
    // A signed-in user does not stop Login from opening the screen, which is told the current
    // nickname.
    EXPECT_EQ(screen->openedWith.back(), "Ann");
    Frames(2);
    ASSERT_EQ(recorder->users.size(), 2u);
    EXPECT_EQ(recorder->users[1].userId, ann.userId);
    EXPECT_NE(recorder->users[1].accessToken, ann.accessToken);
}

TEST_F(QeltLoginTest, EachChoiceOfTheScreenHasItsOutcome) {
    struct Case {
        sdk::QeltLoginChoice choice;
        const char* outcome;
        const char* signedIn;  // the user afterwards, or empty
    } cases[] = {
        {SignInAs("Ann"), "succeed Ann", "Ann"},
        {SignInAs("李雷"), "succeed 李雷", "李雷"},
        {SwitchTo("Bob"), "switch Bob", "Bob"},
        {Cancel(), "failed 1", ""},
        {SignInAs("   "), "failed 2", ""},
        {SignInAs(""), "failed 2", ""},
        {SignInAs("bad\nname"), "failed 2", ""},
        {SignInAs(std::string(25, 'x')), "failed 2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        // Signs out the user of the row before; otherwise the rows that fail would still find
        // someone signed in.
        QeltLogin::Reset();
        QeltLogin::SetUserListener(recorder);
        QeltLogin::SetLoginScreen(screen);
        Init();
        QeltLogin::Login();
        ASSERT_TRUE(screen->open);
        ASSERT_TRUE(screen->Choose(c.choice));
        Frames(1);
        EXPECT_EQ(recorder->calls, std::vector<std::string>{c.outcome});
        EXPECT_EQ(QeltLogin::GetUser() ? QeltLogin::GetUser()->nick : "", c.signedIn);
    }
}

TEST_F(QeltLoginTest, LoginFailsWithoutInitialisationOrScreenAndOpensOneScreenAtATime) {
    QeltLogin::Login();
    Frames(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed 3"});

    Init();
    QeltLogin::Login();
    // The second call neither opens a screen nor adds an outcome: one cancel gives exactly one
    // failure.
    QeltLogin::Login();
    EXPECT_EQ(screen->openedWith.size(), 1u);
    ASSERT_TRUE(screen->Choose(Cancel()));
    Frames(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed 1"});

    recorder->calls.clear();
    QeltLogin::SetLoginScreen(nullptr);
    QeltLogin::Login();
    Frames(1);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"failed 4"});
}

TEST_F(QeltLoginTest, TheTestUserSettingSignsAUserInAtStart) {
    engine::Settings::Override("TILECARDS_STORE_TEST_USER", "Tess");
    // The setting takes effect in Reset, so the override has to come first.
    QeltLogin::Reset();
    auto user = QeltLogin::GetUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->nick, "Tess");
    EXPECT_FALSE(user->userId.empty());
    EXPECT_FALSE(user->accessToken.empty());

    engine::Settings::Override("TILECARDS_STORE_TEST_USER", "Te\x1b[31mss");
    QeltLogin::Reset();
    EXPECT_FALSE(QeltLogin::GetUser());
    // A name with a control character signs nobody in. The warning names the setting but leaves
    // the raw value out of the log.
    EXPECT_EQ(log->Count(engine::LogLevel::Warning, "TILECARDS_STORE_TEST_USER"), 1u);
    EXPECT_FALSE(log->Contains("Te\x1b"));
}

}  // namespace
