// The authored game scene: static captions equal to the text table, the resource displays and their
// tooltips, and one camera placement that shows the largest authored board whole between the top bar and the
// hand.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Camera.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Assets.h"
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
#include "model/BattleInfo.h"
#include "model/EnglishLocalization.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"
#include "tests/game/support/GameScene.h"

namespace {

class GameSceneContentTest : public gametest::GameScene {
protected:
    // Inactive children are searched too, because a caption may sit in a popup that is still
    // closed.
    static engine::Text* LabelOf(engine::GameObject& object) { return object.GetComponentInChildren<engine::Text>(true); }
};

TEST_F(GameSceneContentTest, StaticCaptionsAreTheTextTablesEntries) {
    LoadGame();
    SkipIntro();  // the map's spots are made when it is first shown
    // An ASSERT inside a lambda leaves only the lambda, so one missing label fails its own check
    // and the others still run.
    auto expect = [](engine::Text* label, const char* key) {
        ASSERT_NE(label, nullptr) << key;
        EXPECT_EQ(label->text, EnglishLocalization::LocalizeEnglish(key)) << key;
    };
    expect(LabelOf(Hub().nextTurnButton->GetGameObject()), "NEXT_TURN");
    CardPickPopup& pick = *Hub().cardPickPopup;
    // Without this check an empty list would let the loop below pass without testing a single
    // caption.
    ASSERT_FALSE(pick.takeButtons.empty());
    for (auto& take : pick.takeButtons) expect(LabelOf(take->GetGameObject()), "TAKE");
    expect(LabelOf(Find("Canvas/Pick Popup/Take None")), "TAKE_NO_CARDS");
    ASSERT_FALSE(Hub().gameMapUI->mapSpots.empty());
    for (auto& spot : Hub().gameMapUI->mapSpots) expect(spot->caption.Get(), "CLICK_HERE");
}

TEST_F(GameSceneContentTest, EachResourceDisplayShowsItsResourceAndDescribesItInItsTooltip) {
    LoadGame();
    GameScreenUI& screen = *Hub().gameScreenUI;
    // The order must be that of the resource type's values, since the index is compared with
    // resourceType: food 0, gold 1, army 2, crown health 3, crown power 4.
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
        EXPECT_EQ(area->resourceType, display->resourceType);
    }
}

TEST_F(GameSceneContentTest, CameraShowsTheLargestAuthoredBoardWholeBetweenTheTopBarAndTheHand) {
    std::shared_ptr<BattleInfo> largest;
    // Every entry of the folder has to load as a battle. The address is the folder plus the file
    // name without its ending, so battles/x.json is asked for as battles/x.
    for (auto& entry : std::filesystem::directory_iterator(std::string(TILECARDS_CONTENT_DIR) + "/battles")) {
        auto battle = engine::Assets::Load<BattleInfo>("battles/" + entry.path().stem().string());
        ASSERT_TRUE(battle) << entry.path();
        // Size means area: a 5 by 4 board (20) replaces a 6 by 3 one (18), though it is narrower.
        // On a tie the board found first stays.
        if (!largest || battle->boardDimension.x * battle->boardDimension.y >
                            largest->boardDimension.x * largest->boardDimension.y)
            largest = battle;
    }
    LoadGame();
    Board().SpawnLevel(*largest);
    // Positions are read only after a second has run, not in the frame of the spawn.
    RunFor(1.0);
    engine::Camera& camera = *engine::Camera::Main();
    // Screen y up: the top bar covers the top 104 pixels, the resting hand the lowest 200.
    for (TileDisplay* tile : Tiles())
        for (float dx : {-1.0f, 1.0f})
            for (float dz : {-1.0f, 1.0f})
                for (float height : {-0.5f, 2.0f}) {  // the tile's foot, and its top when raised during a drag
                    // Eight points per tile: one unit to either side in x and in z, at both
                    // heights.
                    const glm::vec3 corner = tile->GetTransform().GetPosition() + glm::vec3(dx, height, dz);
                    const glm::vec3 screen = camera.WorldToScreenPoint(corner);
                    EXPECT_GT(screen.x, 0.0f);
                    EXPECT_LT(screen.x, 1280.0f);
                    EXPECT_GT(screen.y, 200.0f);
                    // 720 - 104 = 616, so y has to lie strictly between 200 and 616.
                    EXPECT_LT(screen.y, 720.0f - 104.0f);
                }
}

}  // namespace
