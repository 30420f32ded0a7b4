// The tile caption template: its plaque is drawn only while its label holds text, so a shown, empty caption
// (a raised tile whose card gains no bonus there) shows nothing.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"
#include "tests/model/support/ModelScene.h"

namespace {

using T = ETerrainType;

class CaptionPlaqueTest : public modeltest::ModelScene {
protected:
    // The caption's plaque is drawn: the caption is shown and its plaque enabled.
    static bool PlaqueDrawn(TileDisplay& tile) {
        engine::Text* label = tile.CooldownText();
        if (!label || !label->GetGameObject().ActiveInHierarchy()) return false;
        auto* plaque = label->GetGameObject().GetComponentInChildren<engine::SpriteRenderer>(true);
        return plaque && plaque->IsActiveAndEnabled();
    }
};

TEST_F(CaptionPlaqueTest, AnEmptyCaptionDrawsNoPlaqueAndACaptionWithTextDoes) {
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {3, 3}, {{T::Forest, {{0, 0}}}});
    RunFor(1.0);
    CardInfo herd;  // one more food for each forest beside its meadow
    herd.terrain = T::Meadow;
    herd.productionNum = 1;
    herd.specialCondition = ESpecialCondition::ForEachTerrain;
    herd.specialTerrainType = T::Forest;
    herd.specialBonusNum = 1;
    board.HighlightTiles(herd);
    Frames(1);
    TileDisplay& beside = *board.TileAt({1, 0});
    TileDisplay& far = *board.TileAt({2, 2});
    ASSERT_TRUE(beside.IsCaptionShown() && far.IsCaptionShown());
    EXPECT_EQ(beside.CooldownText()->text, "<color=green>+1</color>");
    EXPECT_EQ(far.CooldownText()->text, "");
    EXPECT_TRUE(PlaqueDrawn(beside));
    EXPECT_FALSE(PlaqueDrawn(far));

    board.CancelHighlightTiles();
    far.LockTile(2);  // the counter fills the same caption
    Frames(1);
    EXPECT_TRUE(PlaqueDrawn(far));
}

}  // namespace
