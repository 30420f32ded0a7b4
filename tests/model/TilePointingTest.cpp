#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"
#include "model/TileInputController.h"
#include "tests/model/support/ModelScene.h"

namespace {

using T = ETerrainType;

class TilePointingTest : public modeltest::ModelScene {
protected:
    void SetUp() override {
        ModelScene::SetUp();
        board = &MakeBoard();
        SpawnLayout(*board, {3, 3}, {{T::Forest, {{0, 0}, {2, 2}}}});
        Tooltip();
        Pointer();
        Drag();
        RunFor(1.0);
        MakeCamera(At(1, 1).GetTransform().GetPosition());
    }
    TileDisplay& At(int x, int y) { return *board->TileAt({x, y}); }
    // Puts the pointer over the tile's centre, or over the screen's corner, where there is no tile.
    void PointAt(TileDisplay* tile) {
        glm::vec3 screen = tile ? engine::Camera::Main()->WorldToScreenPoint(tile->GetTransform().GetPosition())
                                : glm::vec3(0.0f);
        Pointer().position = {screen.x, screen.y};
        RunFor(0.35);
    }
    static float Height(TileDisplay& tile) { return tile.GetTransform().GetLocalPosition().y; }

    GameBoard* board = nullptr;
};

TEST_F(TilePointingTest, HoverWithoutACardShowsTheTerrainTooltipAndRaisesTheTile) {
    PointAt(&At(0, 0));
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(0, 0));
    EXPECT_TRUE(Tooltip().shown);
    EXPECT_EQ(Tooltip().lastText, "<sprite name=forest> Forest");
    EXPECT_FLOAT_EQ(Height(At(0, 0)), 1.0f);

    PointAt(&At(1, 0));  // the exit comes before the enter
    EXPECT_FLOAT_EQ(Height(At(0, 0)), 0.0f);
    EXPECT_EQ(Tooltip().lastText, "<sprite name=meadow> Meadow");
    EXPECT_EQ(Tooltip().hides, 1);

    // With a mouse, a pointer over the interface is over no tile.
    Pointer().overUI = true;
    RunFor(0.35);
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);
    EXPECT_FALSE(Tooltip().shown);
    EXPECT_FLOAT_EQ(Height(At(1, 0)), 0.0f);
}

TEST_F(TilePointingTest, DraggedCardRaisesOnlyTilesItFitsAndShowsNoTooltip) {
    // The hand raises the fitting tiles when the pointer enters the card, before the drag begins.
    auto face = Face("DRAGGED", T::Forest);
    face->productionNum = 1;
    FixedCardView& card = MakeCard({face, nullptr});
    board->HighlightTiles(*face);
    Drag().Drag(&card);
    Pointer().overUI = true;  // a drag casts through the interface
    RunFor(0.35);
    EXPECT_FLOAT_EQ(Height(At(2, 2)), 1.0f);

    PointAt(&At(2, 2));
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(2, 2));
    EXPECT_FLOAT_EQ(Height(At(2, 2)), 2.0f);
    EXPECT_EQ(At(2, 2).CooldownText()->text, "");  // the bonus caption stays during the drag
    EXPECT_TRUE(At(2, 2).IsCaptionShown());

    PointAt(&At(1, 1));  // a meadow: the forest card does not fit it
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(1, 1));
    EXPECT_FLOAT_EQ(Height(At(1, 1)), 0.0f);
    EXPECT_FLOAT_EQ(Height(At(2, 2)), 1.0f);
    EXPECT_TRUE(At(2, 2).IsCaptionShown());
    PointAt(&At(0, 0));
    EXPECT_FLOAT_EQ(Height(At(1, 1)), 0.0f);  // leaving a tile the card does not fit changes nothing
    EXPECT_EQ(Tooltip().displays, 0);
}

TEST_F(TilePointingTest, ARaisedTileIsPointedAtOverItsRestingFootprintSeenAtASlant) {
    // The game's camera: from above and in front, so a raised tile's top moves away from where the tile rested.
    engine::Camera& camera = *engine::Camera::Main();
    camera.GetTransform().SetPosition(At(1, 1).GetTransform().GetPosition() + glm::vec3(0, 15, -12.5f));
    camera.GetTransform().SetLocalEulerAngles({55, 0, 0});
    auto face = Face("DRAGGED", T::Forest);
    FixedCardView& card = MakeCard({face, nullptr});
    board->HighlightTiles(*face);
    Drag().Drag(&card);
    Pointer().overUI = true;
    PointAt(&At(2, 2));  // the far corner's resting centre, the tile still at rest
    for (int frame = 0; frame < 120; ++frame) {
        RunFor(1.0 / 60);
        ASSERT_EQ(TileDisplay::ActiveTile(), &At(2, 2)) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(Height(At(2, 2)), 2.0f);
    // Its raised top is pointed at too.
    const glm::vec3 top = engine::Camera::Main()->WorldToScreenPoint(At(2, 2).GetTransform().GetPosition());
    Pointer().position = {top.x, top.y};
    RunFor(0.35);
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(2, 2));
    EXPECT_FLOAT_EQ(Height(At(2, 2)), 2.0f);
}

TEST_F(TilePointingTest, TouchPointsOnlyWhileTheFingerIsDown) {
    Pointer().touch = true;
    Pointer().overUI = true;
    PointAt(&At(1, 1));
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);
    Pointer().pressed = true;
    RunFor(0.35);
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(1, 1));
    EXPECT_TRUE(Tooltip().shown);
    Pointer().pressed = false;
    RunFor(0.35);
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);
    EXPECT_FALSE(Tooltip().shown);
    EXPECT_FLOAT_EQ(Height(At(1, 1)), 0.0f);
}

TEST_F(TilePointingTest, WaitsForACamera) {
    glm::vec3 above = engine::Camera::Main()->GetTransform().GetPosition();
    PointAt(&At(1, 1));
    PointAt(nullptr);
    engine::Destroy(&engine::Camera::Main()->GetGameObject());
    Frames(1);
    Pointer().position = {640, 360};  // the centre of the screen
    RunFor(0.1);
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);
    MakeCamera(above - glm::vec3(0, 20, 0));
    RunFor(0.1);
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(1, 1));
}

TEST_F(TilePointingTest, KilledTileIgnoresHoverAndItsReplacementIsPointedWhenHit) {
    PointAt(&At(1, 1));
    TileDisplay& old = At(1, 1);
    board->Terraform(old, T::Town);
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);
    RunFor(0.2);
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);  // still under the pointer, but dying

    RunFor(0.8);  // the old tile is gone and the new town has risen under the pointer
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(1, 1));
    EXPECT_EQ(At(1, 1).TerrainType(), T::Town);
    EXPECT_EQ(Tooltip().lastText, "<sprite name=town> Town");
}

TEST_F(TilePointingTest, AfterAResetTheRemovedTileGetsNoExit) {
    PointAt(&At(2, 2));
    int hides = Tooltip().hides;
    board->Reset();
    RunFor(0.1);
    EXPECT_EQ(Tooltip().hides, hides);
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);

    SpawnLayout(*board, {2, 2}, {});
    RunFor(1.0);
    PointAt(&At(0, 1));
    EXPECT_EQ(TileDisplay::ActiveTile(), &At(0, 1));
}

TEST_F(TilePointingTest, TheBoardBringsItsOwnInputController) {
    EXPECT_EQ(board->GetGameObject().GetComponents<TileInputController>().size(), 1u);
}

}  // namespace
