/*
 * Walks the start screen from store login to the game scene, stepping frames by hand and judging
 * each stage by the log, the loading text, the slider and the open scene. A login success adds a
 * loader; the loader fetches the updatable code and calls its entry point, and then the game scene
 * load replaces the start scene. The catalogue must be written before OpenStartScene, and a user
 * signed in before that call completes without the store screen. Tests with several cases call
 * ResetRoad first in each, so one case's scene and log do not reach the next.
 */
#include "startup/MainMenuManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/net/Browser.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "services/ChannelSDKManager.h"
#include "startup/DriverDll.h"
#include "startup/PrivacyPolicyManager.h"
#include "tests/startup/MainMenuManagerFixture.h"

using engine::LogLevel;
using startup_test::CatalogueContent;
using testsupport::Cancel;
using testsupport::SignInAs;
using Strings = std::vector<std::string>;

namespace {

// Ends in a line break because the loader's own message follows it on the screen. Tests that wait
// for a failure compare only this prefix, then check the whole text.
constexpr const char* UpdateFailed = "Update failed. Please restart the game.\n";
// Logged both when the type is absent and when the type has no Start, as the entry-point cases
// show.
constexpr const char* EntryMissing = "[HybridCLR] HotUpdateEntry.Start was not found; continuing with scene loading.";

class MainMenuManagerTest : public startup_test::StartupRoad {};

}  // namespace

TEST_F(MainMenuManagerTest, ASignedInStoreUserRunsTheRealRoadToTheGameScene) {
    SignedInAtStore("Tess");
    UseBuildContent();
    OpenStartScene();
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    EXPECT_EQ(engine::Application::VSyncCount(), 0);
    EXPECT_EQ(engine::Application::SleepTimeout(), engine::Application::NeverSleep);
    std::vector<float> progress;
    // Added before the first frame, so the list begins with the loader's first value, 0.02.
    LoadingSlider()->onValueChanged.AddListener([&] { progress.push_back(LoadingSlider()->GetValue()); });

    Frames(1);  // the scene starts the screen; the login goes out at the end of the frame
    EXPECT_EQ(LoggedEvents(), (Strings{"main_menu_open", "channel_login_complete_success", "channel_login"}))
        << "the signed-in user completes inside the login request, before its event";
    // The login callback's result must be logged ahead of the event it leads to; LineIndex
    // compares their places in the log.
    EXPECT_LT(LineIndex("ActionFunc: True"), LineIndex("AnalyticsManager: channel_login_complete_success"));
    EXPECT_EQ(LoaderCount(), 1) << "the loader is added before channel_login is sent";
    EXPECT_EQ(ChannelSDKManager::uName, "Tess");
    EXPECT_FALSE(ChannelSDKManager::uid.empty());
    EXPECT_FALSE(ChannelSDKManager::uParam.empty());
    EXPECT_EQ(ChannelSDKManager::uChannel, "qelt");

    ASSERT_TRUE(RunUntil([&] { return GameSceneOpen(); })) << Text();
    EXPECT_EQ(log->Count(LogLevel::Info, "[HotUpdate] HotUpdateEntry.Start: updatable code is running."), 1u);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Start"), nullptr) << "the game scene replaced the start-up scene";
    EXPECT_EQ(RecordedEvents(), (Strings{"main_menu_open", "channel_login_complete_success", "channel_login"}));
    // The indexed reads below need these elements, so a short list must end the test here.
    ASSERT_GE(progress.size(), 5u);
    EXPECT_FLOAT_EQ(progress[0], 0.02f);
    EXPECT_FLOAT_EQ(progress[1], 0.15f);
    // Searches for exactly 1.0. The list starts with 0.02, so the match is not its first element
    // and full - 1 is a valid position, holding the last value before the slider was filled.
    auto full = std::find(progress.begin(), progress.end(), 1.0f);
    ASSERT_NE(full, progress.end()) << "\"Game code loaded.\" fills the slider";
    EXPECT_FLOAT_EQ(*(full - 1), 0.9f);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list of errors.
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << log->Texts(LogLevel::Error).front();
}

TEST_F(MainMenuManagerTest, ALoginThroughTheStoreScreenReportsWhenThePlayerSignsIn) {
    WriteCatalogue({&entries.runs});
    OpenStartScene();
    Frames(1);
    // Here channel_login comes before any completion: the store opens its screen and the request
    // returns without an answer. With a user already signed in, the order is the reverse.
    EXPECT_EQ(LoggedEvents(), (Strings{"main_menu_open", "channel_login"}));
    EXPECT_TRUE(loginScreen->open);
    EXPECT_EQ(Text(), "登录中...");
    EXPECT_EQ(LoaderCount(), 0);

    ASSERT_TRUE(loginScreen->Choose(SignInAs("Ann")));
    // The third event is the completion. It arrives some frames after the choice, so the test
    // waits for the count rather than for a fixed frame.
    ASSERT_TRUE(RunUntil([&] { return LoggedEvents().size() == 3; }, 10));
    EXPECT_EQ(LoggedEvents().back(), "channel_login_complete_success");
    EXPECT_EQ(ChannelSDKManager::uName, "Ann");
    EXPECT_EQ(LoaderCount(), 1);
    ASSERT_TRUE(RunUntil([&] { return GameSceneOpen(); })) << Text();
    EXPECT_EQ(log->Count(LogLevel::Info, "[EntryRuns] started"), 1u);
}

TEST_F(MainMenuManagerTest, AFailedLoginShowsTheButtonWhosePressesEachAskAgain) {
    WriteCatalogue({&entries.runs});
    OpenStartScene();
    EXPECT_FALSE(LoginButton()->ActiveSelf()) << "hidden by the channel manager";
    Frames(1);
    ASSERT_TRUE(loginScreen->Choose(Cancel()));
    // The cancellation needs a little time to come back from the store before the failure event
    // and the button can be checked.
    Frames(2);
    EXPECT_EQ(LoggedEvents(), (Strings{"main_menu_open", "channel_login", "channel_login_complete_failed"}));
    EXPECT_TRUE(LoginButton()->ActiveSelf());
    EXPECT_EQ(Text(), "登录中...") << "a failed login leaves the text";
    EXPECT_EQ(LoaderCount(), 0);

    PressLoginButton();
    PressLoginButton();  // two presses in one frame: two requests at its end
    // Requests go out at the end of a frame, so one frame is enough for both presses to show in
    // the log.
    Frames(1);
    EXPECT_EQ(LoggedEvents(), (Strings{"main_menu_open", "channel_login", "channel_login_complete_failed",
                                       "channel_login", "channel_login"}));
    // One opening belongs to the cancelled attempt and one to the first of the two presses, which
    // makes 2. The other press logs its event but opens nothing.
    EXPECT_EQ(loginScreen->openedWith.size(), 2u) << "the second request finds the screen open";

    ASSERT_TRUE(loginScreen->Choose(SignInAs("Bo")));
    ASSERT_TRUE(RunUntil([&] { return LoaderCount() == 1; }, 10));
    EXPECT_TRUE(LoginButton()->ActiveSelf()) << "nothing hides the button again";
    ASSERT_TRUE(RunUntil([&] { return GameSceneOpen(); })) << Text();
    // Four login events or more may follow one opening of the menu; asking again must not report
    // the menu as opened again.
    EXPECT_EQ(log->Count(LogLevel::Warning, "AnalyticsManager: main_menu_open"), 1u);
}

TEST_F(MainMenuManagerTest, ASecondLoginSuccessWhileTheLoaderWorksStartsNoSecondLoad) {
    SignedInAtStore("Tess");
    WriteCatalogue({&entries.runs});
    OpenStartScene();
    Frames(1);
    ASSERT_EQ(LoaderCount(), 1);
    // Asks for a login directly, as a press of the button would, while the first loader is still
    // at work.
    Screen()->StartChannelLogin();  // the store answers at once again
    Frames(1);
    // Both successes are reported. The guard against a second load sits behind the event, so
    // analytics counts 2 while the loader count stays at 1.
    EXPECT_EQ(log->Count(LogLevel::Warning, "AnalyticsManager: channel_login_complete_success"), 2u);
    EXPECT_EQ(LoaderCount(), 1);
    EXPECT_EQ(log->Count(LogLevel::Info, "no second load is started"), 1u);
    ASSERT_TRUE(RunUntil([&] { return GameSceneOpen(); })) << Text();
    EXPECT_EQ(log->Count(LogLevel::Info, "[EntryRuns] started"), 1u) << "the entry point runs once";
}

TEST_F(MainMenuManagerTest, ALoginSuccessAfterAFailedLoadRunsTheRoadAgainToTheGameScene) {
    struct Case {
        const char* name;
        // A null assembly leaves the catalogue without a manifest, so the loader fails. In the
        // second case the entry point runs, but "objects" is a number where the scene file needs a
        // list, so the scene load fails instead.
        CatalogueContent failing;
        const char* shown;  // once the first load has failed
    } cases[] = {
        {"the loader failed", {nullptr}, UpdateFailed},
        {"the game scene failed", {&entries.runs, R"({"objects": 5})"}, "Scene loading failed. Please restart the game."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRoad();
        SignedInAtStore("Tess");
        WriteCatalogue(c.failing);
        OpenStartScene();
        // rfind with position 0 matches only at the start of the text. The first case needs this,
        // because the loader's message follows the advice.
        ASSERT_TRUE(RunUntil([&] { return Text().rfind(c.shown, 0) == 0; }, 400)) << Text();
        // Lets the failed attempt finish completely, so the next login meets a settled screen and
        // not a load that is still ending.
        Frames(5);
        // The content is mended; the player switches account at the store.
        if (c.failing.assembly)
            tilecards_test::WriteText(catalogueRoot + "/scenes/Game.json", R"({"objects": [{"name": "GameRoot"}]})");
        else
            WriteCatalogue({&entries.runs});
        // The same screen is used again without reopening the scene, so whatever marks a load as
        // running must have been cleared by the failure.
        Screen()->StartChannelLogin();
        ASSERT_TRUE(RunUntil([&] { return GameSceneOpen(); }, 600)) << Text();
        // Shows that the failed load was not mistaken for one in progress.
        EXPECT_EQ(log->Count(LogLevel::Info, "no second load is started"), 0u);
    }
}

TEST_F(MainMenuManagerTest, ALoaderFailureShowsTheAdviceAndTheMessageAndStops) {
    SignedInAtStore("Tess");
    WriteCatalogue({nullptr});  // no manifest in the catalogue
    OpenStartScene();
    ASSERT_TRUE(RunUntil([&] { return Text().rfind(UpdateFailed, 0) == 0; }, 200)) << Text();
    EXPECT_EQ(Text(), std::string(UpdateFailed) + "HybridCLR manifest was not found at address 'hybridclr/manifest'.");
    // 0.15 is also the second value of a successful run, so the failure came after that step and
    // nothing reset or filled the slider.
    EXPECT_FLOAT_EQ(SliderValue(), 0.15f) << "the slider keeps the last progress";
    // Runs well past the failure to show that the road has stopped: no scene opens later and the
    // message is not overwritten.
    Frames(60);
    EXPECT_FALSE(GameSceneOpen());
    EXPECT_EQ(Text(), std::string(UpdateFailed) + "HybridCLR manifest was not found at address 'hybridclr/manifest'.");
}

// Separates an absent entry point, which is tolerated, from one that exists but cannot be called
// or throws, which stops the road. An absent type or Start gives a warning and the game still
// loads; the other cases keep the start scene and show the reason under the advice.
TEST_F(MainMenuManagerTest, TheEntryPointEitherRunsIsSkippedWithAWarningOrStopsTheRoadWithItsMessage) {
    struct Case {
        const char* name;
        const startup_test::Bytes* assembly;
        bool gameLoads;
        std::string shown;  // the loading text once the road has settled (empty: the game scene replaced it)
    } cases[] = {
        {"no type", &entries.noType, true, ""},
        {"no Start", &entries.noStart, true, ""},
        {"throws", &entries.throws, false, std::string(UpdateFailed) + "System.InvalidOperationException: entry broke"},
        {"overloaded", &entries.overloaded, false,
         std::string(UpdateFailed) + "HotUpdateEntry declares more than one public static Start."},
        {"takes a parameter", &entries.withParameter, false,
         std::string(UpdateFailed) + "HotUpdateEntry.Start takes parameters; it must take none."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRoad();
        SignedInAtStore("Tess");
        WriteCatalogue({c.assembly});
        OpenStartScene();
        // Either outcome ends the wait, so a case that takes the wrong branch fails on the checks
        // below with a clear value instead of running out of time.
        bool settled = RunUntil([&] { return GameSceneOpen() || Text().rfind(UpdateFailed, 0) == 0; }, 400);
        ASSERT_TRUE(settled) << Text();
        // Gives a scene load that wrongly follows a failure time to show itself.
        Frames(10);
        EXPECT_EQ(GameSceneOpen(), c.gameLoads);
        // True counts as one warning and false as none, so a failing entry point must not also be
        // reported as missing.
        EXPECT_EQ(log->Count(LogLevel::Warning, EntryMissing), c.gameLoads ? 1u : 0u);
        if (!c.gameLoads) {
            EXPECT_EQ(Text(), c.shown);
            EXPECT_EQ(log->Count(LogLevel::Error, "[HybridCLR] HotUpdateEntry.Start"), 1u);
        }
    }
}

TEST_F(MainMenuManagerTest, TheGameSceneLoadShowsItsCompletionOverNinetyPercentAsAPercentage) {
    SignedInAtStore("Tess");
    WriteCatalogue({&entries.runs});
    OpenStartScene();
    std::vector<std::pair<std::string, float>> shown;  // each frame, as drawn
    startup_test::FrameWatch watch([&] {
        // The screen goes away with the start scene, so it is tested before its text is read. The
        // percent sign picks out the scene-load stage from the earlier loading messages.
        if (Screen() && Text().find('%') != std::string::npos) shown.emplace_back(Text(), SliderValue());
    });
    ASSERT_TRUE(RunUntil([&] { return GameSceneOpen(); }));
    ASSERT_FALSE(shown.empty());
    // The slider was filled when the game code finished loading, so the scene load has to start it
    // again from zero.
    EXPECT_EQ(shown.front(), std::make_pair(std::string("0.00%"), 0.0f));
    // One to three digits, a point and exactly two decimals: "0.00%" and "100.00%" fit, "5%" does
    // not.
    const std::regex percent(R"(\d{1,3}\.\d\d%)");
    for (const auto& [text, value] : shown) {
        EXPECT_TRUE(std::regex_match(text, percent)) << text;
        // Two decimals can differ from the true value by half of the last digit. A slider at
        // 0.33333 would show 33.33%, which is 0.0033 away and inside the 0.005 allowed.
        EXPECT_NEAR(std::stof(text), value * 100.0f, 0.005f) << text;
    }
    // A local scene is read and activated over the two frames after the load begins: the screen shows its
    // start for those frames, then the game scene replaces it.
    EXPECT_LE(shown.size(), 2u);
}

TEST_F(MainMenuManagerTest, AFailedGameSceneLoadIsLoggedAndShownOnce) {
    SignedInAtStore("Tess");
    // The assembly is still good, so the loader succeeds and the failure can come only from the
    // scene load.
    WriteCatalogue({&entries.runs, std::nullopt});  // the catalogue has no "Game"
    OpenStartScene();
    ASSERT_TRUE(RunUntil([&] { return Text() == "Scene loading failed. Please restart the game."; }, 400)) << Text();
    // A retry or a repeated report in these frames would raise the error count above 1.
    Frames(30);
    EXPECT_EQ(log->Count(LogLevel::Error, "Failed to load Catalog scene: Game"), 1u);
    EXPECT_EQ(Text(), "Scene loading failed. Please restart the game.");
    // The start scene has to stay open, because it carries the text that tells the player what
    // happened.
    EXPECT_NE(engine::SceneManager::GetSceneByName("Start"), nullptr);
}

TEST_F(MainMenuManagerTest, DisplaysSkipADestroyedSliderOrTextLabel) {
    // keepText says which widget survives: true destroys the slider, false destroys the label. The
    // road must reach the game scene in both cases.
    for (bool keepText : {true, false}) {
        SCOPED_TRACE(keepText ? "no slider" : "no text label");
        ResetRoad();
        SignedInAtStore("Tess");
        WriteCatalogue({&entries.runs});
        OpenStartScene();
        // These references read as empty once their object is destroyed, so the code below can
        // test them before use.
        engine::Ref<engine::Slider> slider = LoadingSlider();
        engine::Ref<engine::Text> label = LoadingText();
        engine::Destroy(keepText ? static_cast<engine::Object*>(&slider->GetGameObject()) : &label->GetGameObject());
        // Lies below the slider's range, so a listener that never ran cannot be mistaken for
        // progress.
        float highest = -1;
        if (slider) slider->onValueChanged.AddListener([&] { highest = std::max(highest, slider->GetValue()); });
        std::string lastText;
        ASSERT_TRUE(RunUntil([&] {
            // Copied on every pass, because the label disappears with the start scene and could
            // not be read after the wait.
            if (label) lastText = label->text;
            return GameSceneOpen();
        }));
        if (keepText) {
            EXPECT_EQ(lastText, "0.00%");
        } else {
            EXPECT_FLOAT_EQ(highest, 1.0f);
        }
        EXPECT_EQ(log->Count(LogLevel::Error), keepText ? 0u : 1u) << "only the start step names the missing label";
    }
}

TEST_F(MainMenuManagerTest, TheFilingLinkOpensItsSettingInTheBrowser) {
    std::string script = tempDir + "/opener.sh", record = tempDir + "/opened.txt";
    // Stands in for the browser: it writes each argument it receives on a line of its own to the
    // record file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << "'\n";
    ::chmod(script.c_str(), 0755);
    engine::Browser::SetOpener(script);
    WriteCatalogue({&entries.runs});
    OpenStartScene();
    auto* link = engine::FindObjectOfType<engine::Button>(true);
    for (auto* button : engine::FindObjectsOfType<engine::Button>(true))
        if (button->GetName() == "FilingLink") link = button;
    // The search starts from some button and replaces it on a name match, so this check is what
    // proves that the wanted one was found.
    ASSERT_EQ(link->GetName(), "FilingLink");

    link->onClick.Invoke();
    EXPECT_EQ(log->Count(LogLevel::Error, "no website-filing lookup page is set (setting TILECARDS_WEB_FILING_URL)"), 1u);

    // Set after the scene is open, and the next press uses it: the address is looked up at the
    // press and not when the screen is built.
    engine::Settings::Override("TILECARDS_WEB_FILING_URL", "https://beian.example.cn/lookup");
    link->onClick.Invoke();
    // The opener is a separate process, so the record is complete only after it exits. 2000 rounds
    // of 2 ms limit the wait to roughly four seconds.
    for (int i = 0; i < 2000 && engine::Browser::RunningCount() > 0; ++i) {
        engine::Browser::Reap();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::stringstream opened;
    opened << std::ifstream(record).rdbuf();
    EXPECT_EQ(opened.str(), "https://beian.example.cn/lookup\n");
    // The opener is shared by the whole process, so later tests would otherwise run this script.
    engine::Browser::SetOpener("xdg-open");
}

TEST_F(MainMenuManagerTest, TheScenesPrivacyPanelIsWiredAndItsConsentSurvivesARestart) {
    WriteCatalogue({&entries.runs});
    OpenStartScene();
    auto* panel = PrivacyPolicyManager::Instance.Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->Enable()) << "not on the start-up road: hidden until asked";
    int calls = 0;
    // No consent is stored yet, so the panel opens and holds the callback until the button is
    // pressed.
    panel->Show([&] { ++calls; });
    ASSERT_TRUE(panel->Enable());
    engine::Button* accept = nullptr;
    for (auto* button : engine::FindObjectsOfType<engine::Button>())
        if (button->GetName() == "AcceptButton") accept = button;
    ASSERT_NE(accept, nullptr);
    accept->onClick.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(panel->Enable());

    ResetRoad();  // a new run of the program on the same preference file
    WriteCatalogue({&entries.runs});
    OpenStartScene();
    // The earlier panel pointer belongs to the run that ended, so Instance is read again. The
    // stored consent makes Show call back at once, which takes calls from 1 to 2.
    PrivacyPolicyManager::Instance->Show([&] { ++calls; });
    EXPECT_EQ(calls, 2) << "consent given in the earlier run";
    EXPECT_FALSE(PrivacyPolicyManager::Instance->Enable());
}
