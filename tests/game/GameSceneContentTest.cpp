// The authored game scene: static captions equal to the text table, the resource displays and their
// tooltips.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CardPickPopup.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/GameScreenUI.h"
#include "game/StatDisplayUI.h"
#include "game/TooltipAreaUI.h"
#include "game/UIManager.h"
#include "model/EnglishLocalization.h"
#include "tests/game/support/GameScene.h"

namespace {

class GameSceneContentTest : public gametest::GameScene {
protected:
    // Searches inactive children too, since captions may sit in parts that are not on screen yet;
    // the result is null if there is no label.
    static engine::Text* LabelOf(engine::GameObject& object) { return object.GetComponentInChildren<engine::Text>(true); }
};

TEST_F(GameSceneContentTest, StaticCaptionsAreTheTextTablesEntries) {
    LoadGame();
    SkipIntro();  // the map's spots are made when it is first shown
    // A failed ASSERT leaves only this lambda, so one missing label is reported by its key and the
    // remaining captions are still checked.
    auto expect = [](engine::Text* label, const char* key) {
        ASSERT_NE(label, nullptr) << key;
        EXPECT_EQ(label->text, EnglishLocalization::LocalizeEnglish(key)) << key;
    };
    expect(LabelOf(Hub().nextTurnButton->GetGameObject()), "NEXT_TURN");
    CardPickPopup& pick = *Hub().cardPickPopup;
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(pick.takeButtons.empty());
    for (auto& take : pick.takeButtons) expect(LabelOf(take->GetGameObject()), "TAKE");
    expect(LabelOf(Find("Canvas/Pick Popup/Take None")), "TAKE_NO_CARDS");
    ASSERT_FALSE(Hub().gameMapUI->mapSpots.empty());
    for (auto& spot : Hub().gameMapUI->mapSpots) expect(spot->caption.Get(), "CLICK_HERE");
}

TEST_F(GameSceneContentTest, EachResourceDisplayShowsItsResourceAndDescribesItInItsTooltip) {
    LoadGame();
    GameScreenUI& screen = *Hub().gameScreenUI;
    // The order matters: each position is compared with the number of the display's resourceType,
    // so goldDisplay at index 1 must hold the resource with value 1. Reordering that enum means
    // reordering this list.
    const engine::Ref<StatDisplayUI>* displays[] = {&screen.foodDisplay, &screen.goldDisplay, &screen.armyDisplay,
                                                    &screen.crownHealthDisplay, &screen.crownPowerDisplay};
    for (int i = 0; i < 5; ++i) {
        StatDisplayUI* display = displays[i]->Get();
        ASSERT_NE(display, nullptr) << i;
        EXPECT_EQ(static_cast<int>(display->resourceType), i);
        ASSERT_TRUE(display->statImage && display->statImage->sprite) << i;
        auto* area = display->GetComponent<TooltipAreaUI>();
        ASSERT_NE(area, nullptr) << i;
        EXPECT_EQ(area->tooltipType, ETooltipType::ResourceDescription);
        // The tooltip area keeps a resource of its own, so it could describe another one than the
        // display shows unless both agree.
        EXPECT_EQ(area->resourceType, display->resourceType);
    }
}

}  // namespace
