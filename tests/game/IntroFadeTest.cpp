// The intro's closing fade on the game scene: no click given during the fade, or as the map appears, reaches
// the map; the map takes the clicks given once it is on screen.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/GameScreenUI.h"
#include "game/MapSpotUI.h"
#include "game/StoryUI.h"
#include "game/UIManager.h"
#include "tests/game/support/GameScene.h"

namespace {

class IntroFadeTest : public gametest::GameScene {
protected:
    // Clicks the intro's captions away but the last one, and answers where the first spot will be.
    glm::vec2 FirstSpotPoint() {
        LoadGame();
        SkipIntro();
        return ScreenPointOf(Hub().gameMapUI->mapSpots[0]->button->GetGameObject());
    }
    void ToTheLastCaption(glm::vec2 pointer) {
        LoadGame();
        StoryUI* story = Manager().storyUI.Get();
        for (int i = 0; i < 5; ++i) Click(story->GetGameObject());
        Click(pointer);  // the last caption goes: the closing fade starts
        ASSERT_FALSE(story->IsPlaying());
    }
    bool BattleStarted() { return Manager().IsInTurn() || Hub().gameScreenUI->GetGameObject().ActiveSelf(); }
};

TEST_F(IntroFadeTest, AClickDuringTheClosingFadeStartsNothingAndTheShownMapTakesTheNext) {
    const glm::vec2 spot = FirstSpotPoint();
    struct Case {
        double pressAt;     // seconds into the fade
        double releaseAt;
    };
    for (const Case c : {Case{0.0, 0.02}, Case{0.25, 0.3}, Case{0.45, 0.48}, Case{0.1, 0.7}, Case{0.4, 0.6}}) {
        SCOPED_TRACE(testing::Message() << "press at " << c.pressAt << " s, release at " << c.releaseAt << " s");
        ToTheLastCaption(spot);
        RunFor(c.pressAt);
        engine::Input::PressMouse();
        RunFor(c.releaseAt - c.pressAt);
        engine::Input::ReleaseMouse();
        RunFor(1.0);
        EXPECT_TRUE(Hub().gameMapUI->GetGameObject().ActiveInHierarchy());
        EXPECT_FALSE(BattleStarted());
    }
    // A click given as the fade ends, handled in the first frame after the map appeared, before it was drawn.
    {
        SCOPED_TRACE("a click as the map appears");
        ToTheLastCaption(spot);
        for (int frame = 0; frame < 120 && !Hub().gameMapUI->GetGameObject().ActiveInHierarchy(); ++frame) Frames(1);
        ASSERT_TRUE(Hub().gameMapUI->GetGameObject().ActiveInHierarchy());
        engine::Input::PressMouse();
        engine::Input::ReleaseMouse();
        Frames(1);
        RunFor(1.0);
        EXPECT_FALSE(BattleStarted());
    }
    Click(spot);
    RunFor(0.7);
    EXPECT_TRUE(BattleStarted());
}

}  // namespace
