// Drops on the largest authored board of the game scene, aimed where a player sees a tile: a raised tile is
// pointed at over its resting footprint as well as over its raised box, so a drop lands wherever the player saw
// the tile, and a drop over a neighbour the card does not fit puts the card back.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Assets.h"
#include "game/CardHandUI.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/MapSpotUI.h"
#include "game/UIManager.h"
#include "model/BattleData.h"
#include "model/BattleInfo.h"
#include "model/DataManager.h"
#include "model/GameBoard.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"
#include "tests/game/support/GameScene.h"

namespace {

class DropOnTileTest : public gametest::GameScene {
protected:
    // The first battle on the castle's 6 x 6 board, with a hand of one meadow card and stocks to pay for it.
    void StartOnTheLargestBoard(int seed) {
        engine::Random::InitState(seed);
        LoadGame();
        SkipIntro();
        ASSERT_FALSE(HasFatalFailure());
        auto castle = engine::Assets::Load<BattleInfo>("battles/Castle");
        ASSERT_TRUE(castle);
        ASSERT_EQ(castle->boardDimension, glm::ivec2(6, 6));
        Hub().gameMapUI->mapSpots.at(0)->battleInfo = castle;
        StartCurrentBattle();
        ASSERT_FALSE(HasFatalFailure());
        RunFor(1.0);  // the board has risen, the hand landed
        BattleData& battle = *Run().battleData;
        battle.food = battle.gold = battle.army = 50;
        auto butcher = engine::Assets::Load<CardInfo>("cards/BUTCHER");
        ASSERT_TRUE(butcher);
        Hub().cardHandUI->Reset();
        Run().handCards = {CardPair(butcher, butcher->secondaryCard)};
        Hub().cardHandUI->ShowHand(Run().handCards, DataManager::Instance());
        RunFor(1.0);
        ASSERT_EQ(HandCards().size(), 1u);
    }
    // A free meadow of row `y` with a right-hand neighbour, made the only tile the card fits (every other meadow
    // is locked), as when a church card is held over a board with one church.
    TileDisplay* OnlyFittingMeadow(int y) {
        TileDisplay* chosen = nullptr;
        for (int x = 0; x + 1 < 6 && !chosen; ++x) {
            TileDisplay* tile = Board().TileAt({x, y});
            if (tile->TerrainType() == ETerrainType::Meadow && !tile->IsLocked()) chosen = tile;
        }
        if (!chosen) return nullptr;
        for (TileDisplay* tile : Tiles())
            if (tile != chosen && tile->TerrainType() == ETerrainType::Meadow && !tile->IsLocked()) tile->LockTile(3);
        return chosen;
    }
    // A point on the tile's box as it stands at `height`: its top centre, or the middle of its face nearest
    // the camera.
    static glm::vec2 PointOn(const TileDisplay& tile, float height, bool frontFace) {
        const engine::Transform& t = tile.GetTransform();
        glm::vec3 local = t.GetLocalPosition();
        local.y = height - (frontFace ? 0.25f : 0.0f);
        if (frontFace) local.z -= 0.98f;  // the board's rows run along +z, away from the camera
        return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(t.GetParent()->TransformPoint(local)));
    }
};

TEST_F(DropOnTileTest, ADropWhereThePlayerSawAFittingTileLandsAndOneOverANeighbourItDoesNotFitReturns) {
    // Where the drag ends, by way of the points before it: the player aims at the tile as it looked before the
    // drag (at rest), or as it stands raised once the card is held (height 1), or follows it up to height 2.
    struct Aim {
        const char* what;
        std::vector<std::pair<float, bool>> path;  // (height, front face) of each point on the tile
        bool neighbour;
    };
    const Aim aims[] = {
        {"its resting centre", {{0.0f, false}}, false},
        {"its raised top", {{1.0f, false}}, false},
        {"its raised front face", {{1.0f, true}}, false},
        {"its top once it stands at its height under a dragged card", {{0.0f, false}, {2.0f, false}}, false},
        {"its front face at that height", {{0.0f, false}, {2.0f, true}}, false},
        {"the neighbour it does not fit", {{0.0f, false}}, true},
    };
    const int rows[] = {0, 5};  // the front row (nearest the camera) and the back row
    const int seed0 = 1;  // the boards are seeded, so a failure can be replayed
    for (int row : rows)
        for (const Aim& aim : aims) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", " << aim.what);
            // A board whose row holds a meadow (the next seeded board when one does not).
            TileDisplay* tile = nullptr;
            for (int attempt = 0; attempt < 20 && !tile; ++attempt) {
                if (attempt > 0) {
                    TearDown();
                    SetUp();
                }
                StartOnTheLargestBoard(seed0 + row * 10 + int(&aim - aims) + 1000 * attempt);
                ASSERT_FALSE(HasFatalFailure());
                tile = OnlyFittingMeadow(row);
            }
            ASSERT_NE(tile, nullptr);
            // The neighbour on the side of the screen's middle: a raised tile seen in perspective grows away
            // from the middle, over its outer neighbour, never over its inner one.
            const bool rightOfMiddle = RestingPointOf(*tile).x > 640.0f;
            const int side = tile->Location().x == 0 ? 1 : tile->Location().x == 5 ? -1 : rightOfMiddle ? -1 : 1;
            TileDisplay* neighbour = Board().TileAt(tile->Location() + glm::ivec2(side, 0));
            std::vector<glm::vec2> points;
            for (auto [height, front] : aim.path) points.push_back(PointOn(aim.neighbour ? *neighbour : *tile, height, front));
            engine::Ref<CardUI> card(HandCards()[0]);
            DragThrough(*card, points);
            if (aim.neighbour) {
                EXPECT_TRUE(card && !card->IsDead()) << "the card was played";
                EXPECT_EQ(HandCards().size(), 1u);
                EXPECT_FALSE(tile->IsLocked());
            } else {
                EXPECT_TRUE(!card || card->IsDead()) << "the drop was refused";
                EXPECT_TRUE(tile->IsLocked());  // the card was played on this tile
            }
            EXPECT_FALSE(CardHandUI::IsDragging());
            TearDown();
            SetUp();
        }
}

}  // namespace
