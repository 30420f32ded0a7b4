#include <gtest/gtest.h>

#include "game/BaseScreen.h"
#include "tests/game/ScreenFixture.h"

namespace {

class Screens : public screentest::ScreenTest {
protected:
    // A full screen with its canvas group and a button in its middle; behind it, a button of the scene.
    void SetUp() override {
        ScreenTest::SetUp();
        // Both buttons sit at {0, 0}, so one click position can reach either of them, and the two
        // counters tell which one took it.
        behind = MakeButton("Behind", {0, 0});
        behind->onClick.AddListener([this] { ++behindClicks; });
        engine::GameObject* go = FullScreen("Screen");
        group = go->AddComponent<engine::CanvasGroup>();
        screen = go->AddComponent<BaseScreen>();
        screen->canvasGroup = group;
        onScreen = MakeButton("OnScreen", {0, 0}, &go->GetTransform());
        onScreen->onClick.AddListener([this] { ++screenClicks; });
        // Starting inactive means a test that finds the screen active knows that Show did it.
        go->SetActive(false);
    }
    bool Active() const { return screen->GetGameObject().ActiveSelf(); }

    BaseScreen* screen = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Button* onScreen = nullptr;
    engine::Button* behind = nullptr;
    int screenClicks = 0, behindClicks = 0;
};

TEST_F(Screens, WithoutAnimationTheChangeAndTheActionHappenInTheCall) {
    bool shown = false;
    screen->Show(false, [&] {
        shown = true;
        EXPECT_TRUE(Active());
        EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    });
    EXPECT_TRUE(shown);

    bool hidden = false;
    screen->Hide(false, [&] {
        hidden = true;
        EXPECT_FALSE(Active());
    });
    EXPECT_TRUE(hidden);
    screen->Show(false, nullptr);  // an empty action is skipped
    screen->Hide(false, nullptr);
    EXPECT_FALSE(Active());
}

TEST_F(Screens, AnimatedShowFadesInAndRunsTheActionAtFullOpacity) {
    int calls = 0;
    screen->Show(true, [&] {
        ++calls;
        EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    });
    EXPECT_TRUE(Active());
    // The screen is active from the call on, but starts fully transparent.
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    RunFor(0.25);
    EXPECT_EQ(calls, 0);
    EXPECT_GT(group->alpha, 0.5f);  // ease-out: past half way at half time
    EXPECT_LT(group->alpha, 1.0f);
    RunFor(0.25);
    EXPECT_EQ(calls, 1);
    // The extra second shows that a finished fade does not run its action again.
    RunFor(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(Screens, AnimatedHideStaysActiveUntilTheFadeEnds) {
    screen->Show(false, nullptr);
    int calls = 0;
    screen->Hide(true, [&] {
        ++calls;
        EXPECT_FALSE(Active());
    });
    // The fade lasts 0.5 s; stopping one step short and then running one frame pins the end to
    // that frame.
    RunFor(0.5 - testsupport::kStep);
    EXPECT_TRUE(Active());
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

// After "Continue" the map is shown at once while its fade-out may still run: the old fade must not
// deactivate the screen shown again, nor run its action.
TEST_F(Screens, AShowDuringAFadeOutStopsItAndItsAction) {
    screen->Show(false, nullptr);
    int hideCalls = 0;
    screen->Hide(true, [&] { ++hideCalls; });
    // 0.2 s into the 0.5 s fade, so the fade-out is still running when Show comes.
    RunFor(0.2);
    screen->Show(false, nullptr);
    RunFor(1);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(hideCalls, 0);
    EXPECT_FALSE(screen->IsFading());
}

TEST_F(Screens, AHideDuringAFadeInStopsItAndItsAction) {
    int showCalls = 0, hideCalls = 0;
    screen->Show(true, [&] { ++showCalls; });
    RunFor(0.2);
    screen->Hide(true, [&] { ++hideCalls; });
    RunFor(1);
    EXPECT_FALSE(Active());
    EXPECT_EQ(showCalls, 0);
    EXPECT_EQ(hideCalls, 1);
}

TEST_F(Screens, AFadingOutScreenTakesNoClicksNorLetsThemThroughUntilItIsGone) {
    screen->Show(false, nullptr);
    Click(*onScreen);
    ASSERT_EQ(screenClicks, 1);

    screen->Hide(true, nullptr);
    Click(*onScreen);
    EXPECT_EQ(screenClicks, 1);
    EXPECT_EQ(behindClicks, 0);  // what lies under the closing screen is not reached either

    // A press during the fade released once the screen is gone clicks nothing.
    const glm::vec2 middle = CenterOf(dynamic_cast<engine::RectTransform*>(&behind->GetTransform()));
    engine::Input::SetMousePosition(middle);
    Frames(1);
    engine::Input::PressMouse();
    Frames(1);
    RunFor(0.5);
    ASSERT_FALSE(Active());
    engine::Input::ReleaseMouse();
    Frames(1);
    EXPECT_EQ(behindClicks, 0);

    Click(*behind);
    EXPECT_EQ(behindClicks, 1);
    screen->Show(true, nullptr);
    Click(*onScreen);
    EXPECT_EQ(screenClicks, 2);
    EXPECT_EQ(behindClicks, 1);
}

TEST_F(Screens, AScreenWithoutCanvasGroupIsLoggedOnceAndChangesAtOnce) {
    screen->canvasGroup = nullptr;
    int calls = 0;
    screen->Show(true, [&] { ++calls; });
    EXPECT_TRUE(Active());
    screen->Hide(true, [&] { ++calls; });
    EXPECT_FALSE(Active());
    EXPECT_EQ(calls, 2);
    // Two animated calls without a group leave one error in the log, not two.
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "no canvas group"), 1u);
}

}  // namespace
