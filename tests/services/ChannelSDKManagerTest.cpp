/*
 * Follows a login from the channel manager through the store manager and the store's listener to
 * the callback given to SetLoginCompleteFunc. If a user is already signed in, the callback runs
 * inside Login; otherwise the screen opens and its choice arrives on a later frame. The order of
 * the log lines tells the two routes apart. The managers' instances, the identity fields, the
 * store login and the analytics SDK are static state, so the fixture puts them back to a known
 * start. The channel manager must be initialised before it is asked to log in.
 */
#include "services/ChannelSDKManager.h"

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/reflect/EngineTypes.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "services/AnalyticsManager.h"
#include "services/GameStaticKey.h"
#include "services/QELTSDKManager.h"
#include "services/ServicesTypes.h"
#include "tests/sdk/support/ScriptedLoginScreen.h"
#include "tests/support/EngineFixture.h"

namespace {

using testsupport::Cancel;
using testsupport::SignInAs;
using testsupport::SwitchTo;

// Holds copies of the callback's arguments, so a test can examine them after the callback has
// returned.
struct Outcome {
    bool result;
    std::string uid, uname, paramStr;
};

class ChannelSDKManagerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdk::QeltLogin::Reset();
        sdk::AnalyticsSdk::Reset();
        // The instances and texts outlive a test; clearing them here makes each test independent
        // of the one that ran before.
        ChannelSDKManager::Instance.Reset();
        QELTSDKManager::Instance.Reset();
        ChannelSDKManager::uid = ChannelSDKManager::uName = ChannelSDKManager::uParam = "";
        // Differs from the value that Init sets, so a test can see that Init replaced it.
        ChannelSDKManager::uChannel = "TestChannel";
        engine::Settings::Override("QELT_GAME_ID", "12345");
        engine::Settings::Override("UMENG_CLIENT_ID_ANDROID", "0123456789abcdef01234567");
        // Comes after the overrides, because the keys keep the values of the last load.
        GameStaticKey::Reload();
        screen = std::make_shared<testsupport::ScriptedLoginScreen>();
        sdk::QeltLogin::SetLoginScreen(screen);
    }
    void TearDown() override {
        sdk::QeltLogin::Reset();
        sdk::AnalyticsSdk::Reset();
        EngineTest::TearDown();
    }

    // The channel manager as the start-up scene holds it, with its login button.
    ChannelSDKManager* MakeManager() {
        button = engine::GameObject::Create("LoginBtn");
        auto* object = engine::GameObject::Create("ChannelSDKManager");
        // Inactive while it is put together: activation runs the manager's start-up code, which
        // hides LoginBtn, so the button has to be assigned by then.
        object->SetActive(false);
        auto* manager = object->AddComponent<ChannelSDKManager>();
        manager->LoginBtn = button;
        object->SetActive(true);
        return manager;
    }

    // What the start-up screen does before its login routine asks for the login.
    ChannelSDKManager* StartLikeTheStartUpScreen() {
        ChannelSDKManager* manager = MakeManager();
        ChannelSDKManager::Instance->Init();
        ChannelSDKManager::Instance->SetLoginCompleteFunc(
            [this](bool result, const std::string& uid, const std::string& uname, const std::string& paramStr) {
                outcomes.push_back({result, uid, uname, paramStr});
                // Only a success writes the identity fields, so a failure or an account switch
                // leaves the earlier values in place.
                if (result) {
                    ChannelSDKManager::uid = uid;
                    ChannelSDKManager::uName = uname;
                    ChannelSDKManager::uParam = paramStr;
                }
                // Sent from inside the callback, so its place in the log shows when the callback
                // ran compared with the channel_login event.
                AnalyticsManager::SendEventInternal(std::string("channel_login_complete_") + (result ? "success" : "failed"));
            });
        // Has to follow Init, which sets uChannel to "qelt"; any earlier and the SDK would be
        // started with the fixture's "TestChannel".
        sdk::AnalyticsSdk::Start(GameStaticKey::UMENG_CLIENT_ID_ANDROID, ChannelSDKManager::uChannel);
        AnalyticsManager::SendEventInternal("main_menu_open");
        return manager;
    }

    // Log lines of analytics events and store callbacks, in order.
    std::vector<std::string> Trail() {
        std::vector<std::string> out;
        for (const auto& line : log->Lines()) {
            // A search that may match only at position 0 is a prefix test. "QELT OnLoginFailed"
            // passes, while "QELT Init OnSucceed" is left out, so init answers do not disturb the
            // expected order.
            if (line.text.rfind("AnalyticsManager: ", 0) == 0 || line.text.rfind("QELT On", 0) == 0) out.push_back(line.text);
        }
        return out;
    }

    bool LogHolds(const std::string& text) { return log->Contains(text); }

    std::shared_ptr<testsupport::ScriptedLoginScreen> screen;
    engine::GameObject* button = nullptr;
    std::vector<Outcome> outcomes;
};

TEST_F(ChannelSDKManagerTest, CreationPublishesTheInstanceAndHidesTheLoginButton) {
    ChannelSDKManager* manager = MakeManager();
    EXPECT_EQ(ChannelSDKManager::Instance.Get(), manager);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_FALSE(ChannelSDKManager::IsGlobalChannel());
    EXPECT_FALSE(ChannelSDKManager::isPlovikView);

    EXPECT_EQ(ChannelSDKManager::uChannel, "TestChannel");
    // Activation alone published the instance. Init then sets the channel name and adds the store
    // manager to the same object.
    manager->Init();
    EXPECT_EQ(ChannelSDKManager::uChannel, "qelt");
    ASSERT_TRUE(QELTSDKManager::Instance);
    EXPECT_EQ(&QELTSDKManager::Instance->GetGameObject(), &manager->GetGameObject());
    EXPECT_FALSE(LogHolds("QELT Init")) << "Init does not wait for the store's answer";
    Frames(1);
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "QELT Init OnSucceed"), 1u);
}

TEST_F(ChannelSDKManagerTest, TheSceneDocumentWiresTheLoginButton) {
    // Registered before the load, so that the component type named in the scene text can be found.
    engine::RegisterEngineTypes();
    RegisterServicesTypes();
    std::string content = tempDir + "/content";
    engine::Paths::SetContentDir(content);
    ASSERT_TRUE(engine::WriteFileAtomic(content + "/scenes/start.json", R"({"objects":[
        {"name":"LoginBtn"},
        {"name":"Channel","components":[{"type":"ChannelSDKManager","LoginBtn":"LoginBtn"}]}]})"));
    engine::SceneManager::SetBuildScenes({{"Start", "scenes/start.json"}});
    engine::SceneManager::LoadScene("Start");
    engine::Scene* scene = engine::SceneManager::GetSceneByName("Start");
    // The message is built only when the assertion fails, so taking the front of the error list
    // does no harm on success, when that list may be empty.
    ASSERT_NE(scene, nullptr) << log->Texts(engine::LogLevel::Error).front();
    auto roots = scene->GetRootGameObjects();
    ASSERT_TRUE(ChannelSDKManager::Instance);
    // The scene lists the button first, which makes it root 0. The text "LoginBtn" in the
    // component has been resolved to that object.
    EXPECT_EQ(ChannelSDKManager::Instance->LoginBtn.Get(), roots[0]);
    EXPECT_FALSE(roots[0]->ActiveSelf());
}

TEST_F(ChannelSDKManagerTest, AFailedStoreInitialisationIsOnlyLogged) {
    engine::Settings::Override("QELT_GAME_ID", "98x");
    GameStaticKey::Reload();
    MakeManager()->Init();
    Frames(1);
    // The refusal by the store gives an info line and the malformed setting an error line; neither
    // shows the value itself.
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "QELT Init OnFailed message: "), 1u);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Setting QELT_GAME_ID is malformed"), 1u);
    EXPECT_FALSE(LogHolds("98x"));
}

TEST_F(ChannelSDKManagerTest, ASignedInUserCompletesInsideLoginBeforeTheChannelLoginEvent) {
    engine::Settings::Override("TILECARDS_STORE_TEST_USER", "Tess");
    // This reset signs the test user in from the setting. It also drops the screen, which is
    // therefore set again.
    sdk::QeltLogin::Reset();
    sdk::QeltLogin::SetLoginScreen(screen);
    StartLikeTheStartUpScreen();

    ChannelSDKManager::Instance->Login();
    ASSERT_EQ(outcomes.size(), 1u) << "the callback runs inside Login";
    EXPECT_TRUE(outcomes[0].result);
    EXPECT_EQ(outcomes[0].uname, "Tess");
    EXPECT_FALSE(outcomes[0].uid.empty());
    EXPECT_FALSE(outcomes[0].paramStr.empty());
    EXPECT_TRUE(screen->openedWith.empty());
    // Login sends channel_login as its last step, so an outcome inside the call is logged before
    // it. There is no listener line, because the store's listener takes no part in this route.
    EXPECT_EQ(Trail(), (std::vector<std::string>{"AnalyticsManager: main_menu_open",
                                                 "AnalyticsManager: channel_login_complete_success",
                                                 "AnalyticsManager: channel_login"}));
    EXPECT_EQ(ChannelSDKManager::uName, "Tess");
    EXPECT_FALSE(LogHolds(outcomes[0].paramStr));
}

TEST_F(ChannelSDKManagerTest, ALoginThroughTheScreenCompletesOnALaterFrame) {
    StartLikeTheStartUpScreen();
    Frames(1);
    ChannelSDKManager::Instance->Login();
    EXPECT_TRUE(outcomes.empty());
    ASSERT_TRUE(screen->open);
    Frames(3);
    EXPECT_TRUE(outcomes.empty()) << "nothing arrives before the player chooses";

    ASSERT_TRUE(screen->Choose(SignInAs("Ann")));
    // Choosing only queues the outcome; the callback needs the next frame.
    EXPECT_TRUE(outcomes.empty());
    Frames(1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].result);
    EXPECT_EQ(outcomes[0].uname, "Ann");
    // The reverse of the signed-in route: channel_login is sent when Login returns, and completion
    // follows the listener's line.
    EXPECT_EQ(Trail(), (std::vector<std::string>{"AnalyticsManager: main_menu_open", "AnalyticsManager: channel_login",
                                                 "QELT OnLoginSucceed user:" + outcomes[0].uid,
                                                 "AnalyticsManager: channel_login_complete_success"}));
    EXPECT_FALSE(LogHolds(outcomes[0].paramStr)) << "the access token is never logged";
}

TEST_F(ChannelSDKManagerTest, FailureAndAccountSwitchReachTheCallerAsFalseWithEmptyTexts) {
    struct Case {
        sdk::QeltLoginChoice choice;
        std::string line;
    } cases[] = {
        {Cancel(), "QELT OnLoginFailed code:1 -message:the player cancelled the login"},
        {SignInAs("  "), "QELT OnLoginFailed code:2 -message:the nickname is not valid"},
        {SwitchTo("Bob"), "QELT OnSwitchUser user:Bob"},
    };
    StartLikeTheStartUpScreen();
    // The rows share one manager and one callback, set once. The switch has to stay last: it signs
    // Bob in, and a further Login would then complete at once without opening the screen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        outcomes.clear();
        // In the first round no frame has run since Init, so a login does not depend on the init
        // answer having been delivered.
        ChannelSDKManager::Instance->Login();
        ASSERT_TRUE(screen->Choose(c.choice));
        Frames(1);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].result);
        // The joined text is empty only if all three parts are.
        EXPECT_EQ(outcomes[0].uid + outcomes[0].uname + outcomes[0].paramStr, "");
        EXPECT_EQ(Trail().back(), "AnalyticsManager: channel_login_complete_failed");
        EXPECT_EQ(log->Count(engine::LogLevel::Info, c.line), 1u);
    }
    EXPECT_EQ(ChannelSDKManager::uid, "") << "a switch leaves the identity fields alone";

    // After the switch Bob is signed in: the next login succeeds at once.
    outcomes.clear();
    ChannelSDKManager::Instance->Login();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].result);
    EXPECT_EQ(outcomes[0].uname, "Bob");
}

TEST_F(ChannelSDKManagerTest, ListenerLinesShowTheCodeAndEscapeTheStoresTexts) {
    MakeManager()->Init();
    // The proxies are called directly, which allows codes and texts that the scripted screen
    // cannot bring about.
    QELTSDKManager::QeltUserListenerProxy proxy(QELTSDKManager::Instance.Get());
    proxy.OnLoginFailed(7, "network down");
    // The line break is logged as a backslash and an n, and the escape character below as the text
    // \x1b, so one callback stays one readable line.
    proxy.OnLoginFailed(-3, "two\nlines");
    proxy.OnSwitchUser({"id", "Eve\x1b[2J", "qelt", "token"});
    QELTSDKManager::QeltInitListenerProxy init(QELTSDKManager::Instance.Get());
    init.OnFailed(9, "bad key");
    // Compares the whole list. The store's own init answer is missing from it because no frame has
    // run.
    EXPECT_EQ(log->Texts(engine::LogLevel::Info),
              (std::vector<std::string>{"QELT OnLoginFailed code:7 -message:network down",
                                        "QELT OnLoginFailed code:-3 -message:two\\nlines",
                                        "QELT OnSwitchUser user:Eve\\x1b[2J", "QELT Init OnFailed message: bad key"}));
}

TEST_F(ChannelSDKManagerTest, WithoutACallbackOutcomesAreOnlyLoggedAndALaterLoginTakesThePendingOne) {
    ChannelSDKManager* manager = MakeManager();
    manager->Init();
    // No callback has been set, and the outcome must still pass through the listener without one.
    manager->Login();
    ASSERT_TRUE(screen->Choose(SignInAs("Ann")));
    Frames(1);
    EXPECT_EQ(log->Count(engine::LogLevel::Info, "QELT OnLoginSucceed user:"), 1u);

    // A second request while the screen is still open redirects its outcome to the newer callback.
    std::vector<std::string> got;
    // Ann has to be signed out, or the next Login would complete at once. The reset also undoes
    // the initialisation, hence the second Init.
    sdk::QeltLogin::Reset();
    sdk::QeltLogin::SetLoginScreen(screen);
    manager->Init();
    manager->SetLoginCompleteFunc([&](bool, const std::string&, const std::string&, const std::string&) { got.push_back("first"); });
    manager->Login();
    manager->SetLoginCompleteFunc([&](bool, const std::string&, const std::string&, const std::string&) { got.push_back("second"); });
    // Opens no second screen. The single cancel goes to the callback that is set when it arrives,
    // so "first" is never recorded.
    manager->Login();
    ASSERT_TRUE(screen->Choose(Cancel()));
    Frames(1);
    EXPECT_EQ(got, std::vector<std::string>{"second"});
}

TEST_F(ChannelSDKManagerTest, ACallbackThatLogsInAgainKeepsRunningOnItsOwnState) {
    ChannelSDKManager* manager = MakeManager();
    manager->Init();
    std::vector<std::string> seen;
    std::string name(64, 'n');  // held on the heap by the callback
    int retries = 0;
    // The name is captured by value and so lives inside the callback. Reading it after the nested
    // Login checks that the running callback was not destroyed or replaced underneath itself.
    manager->SetLoginCompleteFunc([&, name](bool result, const std::string&, const std::string&, const std::string&) {
        // The counter goes from 0 to 1 on the first outcome, which logs in again, and to 2 on the
        // second, which does not, so the recursion ends after one retry.
        if (retries++ == 0) manager->Login();  // one retry, from inside the outcome
        seen.push_back(name + (result ? "+" : "-"));
    });

    // Through the store's listener: a cancel, retried on the screen.
    manager->Login();
    ASSERT_TRUE(screen->Choose(Cancel()));
    Frames(1);
    // Accepted only because the retry inside the callback opened the screen again during the last
    // frame.
    ASSERT_TRUE(screen->Choose(SignInAs("Ann")));
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{name + "-", name + "+"}));

    // Inside Login: Ann is signed in, so the outcome and its retry both complete at once.
    seen.clear();
    retries = 0;
    // The retry runs nested within the first outcome, so the inner call adds its entry before the
    // outer one does.
    manager->Login();
    EXPECT_EQ(seen, (std::vector<std::string>{name + "+", name + "+"}));
}

}  // namespace
