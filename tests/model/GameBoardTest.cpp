/*
 * Checks the game board and its tiles in a simulated scene: spawning, neighbours, production
 * bonuses, highlighting, locking, terraforming and reset. A test usually lays out a board with
 * chosen terrain, acts on the board or a tile, and lets scene time pass before measuring a height,
 * because tiles move over time while grid lookups, locks and captions change at once. The expected
 * heights therefore depend on the durations given to RunFor. Tiles that should disappear are
 * watched through engine::Ref, which tests false once the object is gone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"
#include "tests/model/support/ModelScene.h"

namespace {

using modeltest::Layout;
using T = ETerrainType;

class GameBoardTest : public modeltest::ModelScene {
protected:
    void SetUp() override {
        ModelScene::SetUp();
        board = &MakeBoard();
    }
    // The cell must hold a tile, since the result is dereferenced; the streamed coordinates tell
    // which lookup failed.
    TileDisplay& At(int x, int y) {
        TileDisplay* tile = board->TileAt({x, y});
        EXPECT_TRUE(tile) << x << "," << y;
        return *tile;
    }
    static float Height(const TileDisplay& tile) { return tile.GetTransform().GetLocalPosition().y; }
    // Asks IsCaptionShown first because CooldownText is null on a tile that has not needed a
    // caption yet. The "<hidden>" marker keeps a hidden caption distinct from one that is shown
    // but empty.
    static std::string Caption(const TileDisplay& tile) {
        return tile.IsCaptionShown() ? tile.CooldownText()->text : "<hidden>";
    }
    std::vector<glm::ivec2> Locations(const std::vector<TileDisplay*>& tiles) {
        std::vector<glm::ivec2> out;
        for (auto* t : tiles) out.push_back(t->Location());
        return out;
    }

    GameBoard* board = nullptr;
};

TEST_F(GameBoardTest, SpawnedTilesStartBelowTheirCellAndRiseIntoPlace) {
    board->tileDimension = {2, 2};
    board->spacesBetweenTiles = {0.5f, 0.5f};
    // Dimension and spacing are set before this call because spawning turns them into positions.
    // The pitch is 2 + 0.5 = 2.5, so cell (3, 1) lands at x = 3 * 2.5 = 7.5 and z = 1 * 2.5 = 2.5.
    SpawnLayout(*board, {5, 5}, {{T::Forest, {{3, 1}}}});

    ASSERT_EQ(board->Size(), glm::ivec2(5, 5));
    TileDisplay& tile = At(3, 1);
    EXPECT_EQ(tile.TerrainType(), T::Forest);
    EXPECT_EQ(tile.Location(), glm::ivec2(3, 1));
    glm::vec3 start = tile.GetTransform().GetLocalPosition();
    EXPECT_FLOAT_EQ(start.x, 7.5f);
    EXPECT_FLOAT_EQ(start.y, -50.0f);
    EXPECT_FLOAT_EQ(start.z, 2.5f);
    // The holder is shifted back by the four gaps between five rows: -(5 - 1) * 2.5 = -10.
    EXPECT_EQ(board->Holder()->GetLocalPosition(), glm::vec3(0, 0, -10));
    EXPECT_EQ(&tile.GetTransform().GetParent()->GetGameObject(), &board->Holder()->GetGameObject());

    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            TileDisplay& t = At(x, y);
            EXPECT_EQ(t.TerrainType(), (x == 3 && y == 1) ? T::Forest : T::Meadow);
            // A tile may face any of four ways, so the yaw is compared with its own nearest
            // multiple of 90 instead of a fixed angle.
            float yaw = engine::YawDegrees(t.GetTransform().GetLocalRotation());
            float quarter = std::round(yaw / 90.0f) * 90.0f;
            EXPECT_NEAR(yaw, quarter, 0.01f);
        }

    RunFor(0.2 + 0.5 + 0.05);  // the longest delay, then the rise
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) EXPECT_FLOAT_EQ(Height(At(x, y)), 0.0f);
}

TEST_F(GameBoardTest, EachTileDrawsItsRiseDelayBeforeItsTurn) {
    // A seed for which the two orders of the draws give different turns, so the order shows.
    int seed = 1, delayFirst = 0;
    // Draws delay then turn from a seed, reseeds and draws the turn first; the search stops at the
    // first seed where the two results differ. With equal results the test would pass for either
    // order.
    for (;; ++seed) {
        engine::Random::InitState(seed);
        engine::Random::Range(0.0f, 0.2f);
        delayFirst = engine::Random::Range(0, 4);
        engine::Random::InitState(seed);
        const int turnFirst = engine::Random::Range(0, 4);
        if (turnFirst != delayFirst) break;
    }
    // The search has consumed draws, so the generator is seeded again right before spawning. A 1
    // by 1 board leaves a single tile to draw for.
    engine::Random::InitState(seed);
    board->SpawnLevel(LayoutBattle({1, 1}, {}));
    const glm::quat turn = At(0, 0).GetTransform().GetLocalRotation();
    // A quaternion and its negation describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(glm::dot(turn, engine::YawRotation(delayFirst * 90.0f))), 1.0f, 1e-5f);
}

TEST_F(GameBoardTest, NeighboursComeInCrossOrderAndFewerAtTheEdges) {
    SpawnLayout(*board, {3, 3}, {});
    // The order is y + 1, y - 1, x + 1, x - 1. Cells off the board are skipped without leaving a
    // gap, so an index into the result names a fixed direction only where no earlier neighbour is
    // missing.
    EXPECT_EQ(Locations(board->GetNeighbors(At(1, 1))),
              (std::vector<glm::ivec2>{{1, 2}, {1, 0}, {2, 1}, {0, 1}}));
    EXPECT_EQ(Locations(board->GetNeighbors(At(0, 1))), (std::vector<glm::ivec2>{{0, 2}, {0, 0}, {1, 1}}));
    EXPECT_EQ(Locations(board->GetNeighbors(At(2, 2))), (std::vector<glm::ivec2>{{2, 1}, {1, 2}}));
}

TEST_F(GameBoardTest, ProductionAddsTheBonusOfMatchingNeighbours) {
    // Forests around the centre on three sides.
    SpawnLayout(*board, {3, 3}, {{T::Forest, {{1, 2}, {1, 0}, {2, 1}}}});
    struct Case {
        const char* name;
        ESpecialCondition condition;
        ETerrainType near;
        int base;
        EResourceType production, bonus;
        glm::ivec2 tile;
        int expected;
        EResourceType typeAfter;
    };
    // With a bonus of 2 and three forests around the centre, HasTerrain gives 1 + 2 = 3 and
    // ForEachTerrain gives 1 + 3 * 2 = 7. Corner (0, 0) touches only the forest at (1, 0), which
    // gives 1 + 2 = 3.
    const Case cases[] = {
        {"no condition ignores the board", ESpecialCondition::None, T::Forest, 3, EResourceType::Gold,
         EResourceType::Army, {1, 1}, 3, EResourceType::Gold},
        {"has terrain counts once", ESpecialCondition::HasTerrain, T::Forest, 1, EResourceType::Food,
         EResourceType::Food, {1, 1}, 3, EResourceType::Food},
        {"for each counts every one", ESpecialCondition::ForEachTerrain, T::Forest, 1, EResourceType::Food,
         EResourceType::Food, {1, 1}, 7, EResourceType::Food},
        {"a corner has fewer neighbours", ESpecialCondition::ForEachTerrain, T::Forest, 1, EResourceType::Food,
         EResourceType::Food, {0, 0}, 3, EResourceType::Food},
        {"bonus only takes the bonus resource even with nothing nearby", ESpecialCondition::ForEachTerrain,
         T::Lake, 0, EResourceType::Food, EResourceType::Gold, {1, 1}, 0, EResourceType::Gold},
        {"a base production keeps its resource for the bonus", ESpecialCondition::ForEachTerrain, T::Forest, 2,
         EResourceType::Food, EResourceType::Gold, {2, 2}, 4, EResourceType::Food},
    };
    for (const Case& c : cases) {
        // GetProduction can change the face's productionType, as typeAfter records, so a fresh
        // face is built for each case.
        CardInfo face;
        face.specialCondition = c.condition;
        face.specialTerrainType = c.near;
        face.specialBonusNum = 2;
        face.productionNum = c.base;
        face.productionType = c.production;
        face.specialBonusType = c.bonus;
        // The case with base 2 uses a bonus of 1: corner (2, 2) touches two forests, so 2 + 2 * 1
        // = 4.
        if (c.base == 2) face.specialBonusNum = 1;
        EXPECT_EQ(face.GetProduction(*board, At(c.tile.x, c.tile.y)), c.expected) << c.name;
        EXPECT_EQ(face.productionType, c.typeAfter) << c.name;
    }
}

TEST_F(GameBoardTest, HighlightRaisesFittingTilesWithTheirBonusAsCaption) {
    SpawnLayout(*board, {3, 3}, {{T::Forest, {{1, 0}, {1, 2}}}});
    // Lets the spawn rise finish, so that the heights below come from the highlight alone.
    RunFor(1.0);
    CardInfo herd;
    herd.terrain = T::Meadow;
    herd.productionNum = 1;
    herd.specialCondition = ESpecialCondition::ForEachTerrain;
    herd.specialTerrainType = T::Forest;
    herd.specialBonusNum = 1;
    board->HighlightTiles(herd);
    RunFor(0.35);
    // The caption holds the bonus without the base production of 1: the centre touches both
    // forests, the corner (0, 0) only the one at (1, 0).
    EXPECT_EQ(Caption(At(1, 1)), "<color=green>+2</color>");
    EXPECT_EQ(Caption(At(0, 0)), "<color=green>+1</color>");
    EXPECT_FLOAT_EQ(Height(At(1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(Height(At(1, 0)), 0.0f);  // a forest: not raised
    EXPECT_EQ(Caption(At(1, 0)), "<hidden>");

    board->CancelHighlightTiles();
    CardInfo plain;
    plain.terrain = T::Meadow;
    plain.productionNum = 2;
    board->HighlightTiles(plain);
    EXPECT_EQ(Caption(At(1, 1)), "");  // shown, empty

    board->CancelHighlightTiles();
    RunFor(0.35);
    EXPECT_FLOAT_EQ(Height(At(1, 1)), 0.0f);
    EXPECT_EQ(Caption(At(1, 1)), "<hidden>");
}

TEST_F(GameBoardTest, CooldownResettingFaceRaisesOnlyLockedTilesAndKeepsTheirCounters) {
    SpawnLayout(*board, {3, 3}, {});
    RunFor(1.0);
    At(0, 0).LockTile(2);
    CardInfo cleaner;
    cleaner.terrain = T::Meadow;
    // This action reverses the usual choice: locked tiles are the fitting ones and free tiles stay
    // down.
    cleaner.specialAction = ESpecialAction::ResetCooldown;
    cleaner.productionNum = 1;
    board->HighlightTiles(cleaner);
    RunFor(0.35);
    EXPECT_FLOAT_EQ(Height(At(0, 0)), 1.0f);
    EXPECT_EQ(Caption(At(0, 0)), "<sprite name=time>2");
    EXPECT_FLOAT_EQ(Height(At(1, 1)), 0.0f);

    board->CancelHighlightTiles();
    EXPECT_EQ(Caption(At(0, 0)), "<sprite name=time>2");  // a locked tile keeps its counter
    // Highlighting by terrain with false picks the free tiles again, so the locked one must have
    // sunk back to 0 after the cancel.
    board->HighlightTiles(T::Meadow, false);
    RunFor(0.35);
    EXPECT_FLOAT_EQ(Height(At(1, 1)), 1.0f);
    EXPECT_FLOAT_EQ(Height(At(0, 0)), 0.0f);
}

TEST_F(GameBoardTest, LockedTileCountsDownEachTurnAndIsFreeWhenItReachesZero) {
    SpawnLayout(*board, {2, 2}, {});
    TileDisplay& two = At(0, 0);
    TileDisplay& one = At(1, 1);
    // The counter drops by one per OnNewTurn and the tile is free on reaching zero: 2, 1, free for
    // this tile, while the one locked for 1 is free after a single call.
    two.LockTile(2);  // during turn 3
    one.LockTile(1);
    EXPECT_TRUE(two.IsLocked());
    EXPECT_EQ(Caption(two), "<sprite name=time>2");

    board->OnNewTurn();  // turn 4
    EXPECT_EQ(Caption(two), "<sprite name=time>1");
    EXPECT_FALSE(one.IsLocked());
    EXPECT_EQ(Caption(one), "<hidden>");

    board->OnNewTurn();  // turn 5
    EXPECT_FALSE(two.IsLocked());
    EXPECT_EQ(Caption(two), "<hidden>");
    EXPECT_EQ(two.LockDuration(), 0);
}

TEST_F(GameBoardTest, UnlockFreesALockedTileAtOnceAndLeavesAFreeOneAlone) {
    SpawnLayout(*board, {2, 2}, {});
    TileDisplay& tile = At(0, 1);
    // Unlocking a tile that was never locked must not even create a caption text.
    tile.UnlockTile();
    EXPECT_FALSE(tile.IsLocked());
    EXPECT_EQ(tile.CooldownText(), nullptr);

    tile.LockTile(3);
    tile.UnlockTile();
    EXPECT_FALSE(tile.IsLocked());
    EXPECT_EQ(tile.LockDuration(), 0);
    EXPECT_EQ(Caption(tile), "<hidden>");
    CardInfo face;
    face.terrain = T::Meadow;
    EXPECT_TRUE(tile.Fits(face));
}

TEST_F(GameBoardTest, CaptionTextChangesOnlyWhenTheHighlightChanges) {
    SpawnLayout(*board, {2, 2}, {});
    TileDisplay& tile = At(1, 0);
    tile.ToggleHighlight(true, std::string("<color=green>+1</color>"));
    // The highlight is already on, so this call is ignored together with its new text; it would
    // have to be switched off first.
    tile.ToggleHighlight(true, std::string("<color=green>+5</color>"));
    EXPECT_EQ(Caption(tile), "<color=green>+1</color>");

    // Locking replaces a bonus caption by the counter.
    tile.LockTile(2);
    EXPECT_EQ(Caption(tile), "<sprite name=time>2");
    RunFor(0.35);
    EXPECT_FLOAT_EQ(Height(tile), 0.0f);
    // The caption faces the same way whatever the tile's quarter turn.
    float tileYaw = engine::YawDegrees(tile.GetTransform().GetLocalRotation());
    // The caption's parent turns against the tile, so the two yaws add up to a full turn or zero:
    // a tile at 90 needs 270 here.
    float captionYaw = engine::YawDegrees(tile.CooldownText()->GetTransform().GetParent()->GetLocalRotation());
    EXPECT_NEAR(std::fmod(tileYaw + captionYaw, 360.0f), 0.0f, 0.01f);
}

TEST_F(GameBoardTest, TerraformReplacesTheTileAndRemovesTheOldOneLater) {
    modeltest::SfxRecorder& sfx = Sfx();
    SpawnLayout(*board, {3, 3}, {});
    RunFor(1.0);
    TileDisplay& old = At(1, 1);
    old.LockTile(2);
    engine::Ref<TileDisplay> oldRef(&old);
    old.OnTileHoverEnter();
    ASSERT_EQ(TileDisplay::ActiveTile(), &old);

    // The grid cell passes to the new tile within this call, while the old object lives on for a
    // while. That is why both can be compared here, and why the new tile starts without the old
    // one's lock.
    board->Terraform(old, T::Town);
    EXPECT_EQ(sfx.Count(ESfxType::Terraform), 1);
    TileDisplay& fresh = At(1, 1);
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(fresh.TerrainType(), T::Town);
    EXPECT_FALSE(fresh.IsLocked());
    EXPECT_TRUE(old.IsDead());
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);  // a dying tile is no drop target
    // Index 0 is the neighbour at y + 1, here (1, 1), so neighbour lookups already see the
    // replacement.
    EXPECT_EQ(board->GetNeighbors(At(1, 0))[0], &fresh);

    old.OnTileHoverEnter();
    EXPECT_EQ(TileDisplay::ActiveTile(), nullptr);

    // The old tile still exists 0.85 s after the call and is gone by 0.95 s; its reference must
    // not be used beyond that point.
    RunFor(0.85);
    EXPECT_TRUE(oldRef);
    RunFor(0.1);
    EXPECT_FALSE(oldRef);
    RunFor(0.8);
    EXPECT_FLOAT_EQ(Height(fresh), 0.0f);
}

TEST_F(GameBoardTest, ResetRemovesEveryTileAndANewBoardReplacesAnOldOne) {
    SpawnLayout(*board, {3, 3}, {});
    engine::Ref<TileDisplay> first(&At(0, 0));
    // An unusual rotation shows that Reset keeps the holder's pose, which a default one could not
    // prove. The pose is copied beforehand and the holder is asked for again afterwards.
    board->Holder()->SetRotation(engine::YawRotation(30.0f));
    glm::vec3 holderPlace = board->Holder()->GetPosition();
    glm::quat holderTurn = board->Holder()->GetRotation();
    board->Reset();
    EXPECT_EQ(board->TileAt({0, 0}), nullptr);
    EXPECT_EQ(board->Holder()->GetGameObject().GetName(), "holder");
    EXPECT_EQ(board->Holder()->GetPosition(), holderPlace);
    EXPECT_NEAR(std::abs(glm::dot(board->Holder()->GetRotation(), holderTurn)), 1.0f, 1e-5f);
    // The grid is empty as soon as Reset returns, but the tile objects are only gone after a frame
    // has run.
    Frames(1);
    EXPECT_FALSE(first);

    SpawnLayout(*board, {2, 2}, {});
    engine::Ref<TileDisplay> second(&At(1, 1));
    // Spawning again while a board stands clears it first.
    SpawnLayout(*board, {4, 4}, {});
    Frames(1);
    EXPECT_FALSE(second);
    // Exactly 4 * 4 children means that no tile of the 2 by 2 board is left under the holder.
    EXPECT_EQ(board->Holder()->ChildCount(), 16);
    EXPECT_EQ(board->Holder()->GetLocalPosition().z, -(0.2f + 2.0f) * 3);
}

}  // namespace
