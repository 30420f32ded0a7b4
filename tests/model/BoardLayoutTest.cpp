/*
 * Pins how BoardLayout fills a board: the order of neighbours, the scan order of free cells and
 * the placement limits of towns, lakes and mountains. Most tests build a board through Generate,
 * read it back by cell or by count, and look in the captured log for terrains that did not fit.
 * Where an exact cell matters, integers are scripted just before Generate and act as indices into
 * the free list of that moment. The log keeps its lines until cleared, so a test clears it before
 * counting the errors of a further board.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/Random.h"
#include "model/BattleInfo.h"
#include "model/BoardLayout.h"
#include "tests/support/EngineFixture.h"

namespace {

using Cells = std::vector<glm::ivec2>;

class BoardLayoutTest : public testsupport::EngineTest {
protected:
    // Fills in just the size and the terrain list; the other battle settings keep their defaults.
    // Entries are handled in list order, which several tests rely on.
    TerrainGrid Generate(glm::ivec2 size, std::vector<Set2<ETerrainType, int32_t>> entries) {
        BattleInfo battle;
        battle.boardDimension = size;
        battle.amountOfTerrains = std::move(entries);
        return BoardLayout::GenerateLevel(battle);
    }
    static int Count(const TerrainGrid& grid, ETerrainType terrain) {
        int n = 0;
        for (int x = 0; x < grid.SizeX(); ++x)
            for (int y = 0; y < grid.SizeY(); ++y) n += grid.At(x, y) == terrain;
        return n;
    }
};

TEST_F(BoardLayoutTest, CrossTilesComeInFixedOrderAndStayOnTheBoard) {
    EXPECT_EQ(BoardLayout::GetCrossTiles({0, 0}, {5, 5}), (Cells{{0, 1}, {1, 0}}));
    // The order is y+1, y-1, x+1, x-1, and cells off the board are dropped without changing the
    // order of the rest. From (4,2) on a 5 by 3 board, y=3 and x=5 fall outside, which leaves
    // (4,1) and (3,2).
    EXPECT_EQ(BoardLayout::GetCrossTiles({2, 2}, {5, 5}), (Cells{{2, 3}, {2, 1}, {3, 2}, {1, 2}}));
    EXPECT_EQ(BoardLayout::GetCrossTiles({4, 2}, {5, 3}), (Cells{{4, 1}, {3, 2}}));
    EXPECT_EQ(BoardLayout::GetCrossTiles({0, 0}, {1, 1}), Cells{});
}

TEST_F(BoardLayoutTest, FreeTilesScanXOuterAndSkipBordersOrCorners) {
    TerrainGrid grid(3, 3, ETerrainType::Meadow);
    grid.At(1, 0) = ETerrainType::Forest;
    // A cell counts as free while it is still Meadow, so the forest at (1,0) is absent from all
    // three lists. The first flag skips the border, the second the corners.
    EXPECT_EQ(BoardLayout::GetFreeTiles(grid, false, false),
              (Cells{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(BoardLayout::GetFreeTiles(grid, true, false), (Cells{{1, 1}}));
    EXPECT_EQ(BoardLayout::GetFreeTiles(grid, false, true), (Cells{{0, 1}, {1, 1}, {1, 2}, {2, 1}}));
}

TEST_F(BoardLayoutTest, TownsKeepOffTheBorderAndApartWithinTheirEntry) {
    // A 3 by 3 board has one cell off the border, so one of the two towns is placed and the other
    // is reported.
    TerrainGrid grid = Generate({3, 3}, {{ETerrainType::Town, 2}});
    EXPECT_EQ(grid.At(1, 1), ETerrainType::Town);
    EXPECT_EQ(Count(grid, ETerrainType::Town), 1);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Can't generate Town"), 1u);

    log->Clear();
    // With a width of 2, every cell lies on the border: neither entry finds a place and all 8
    // cells stay Meadow.
    TerrainGrid narrow = Generate({2, 4}, {{ETerrainType::Town, 1}, {ETerrainType::Church, 2}});
    EXPECT_EQ(Count(narrow, ETerrainType::Meadow), 8);
    // One line for the board, with the count of each terrain left out.
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Can't generate Town (1 tile), Church (2 tiles)"), 1u);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Can't generate"), 1u);

    log->Clear();
    // The 36 inner cells cannot hold 100 buildings, yet the shortfall must still come as a single
    // log line.
    TerrainGrid full = Generate({8, 8}, {{ETerrainType::Town, 50}, {ETerrainType::Church, 50}});
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Can't generate"), 1u);
    EXPECT_EQ(Count(full, ETerrainType::Meadow) + Count(full, ETerrainType::Town) + Count(full, ETerrainType::Church), 64);
}

TEST_F(BoardLayoutTest, NeighbourExclusionActsOnlyWithinOneEntry) {
    // Lakes avoid corners; on 3 by 3 the free list is (0,1) (1,0) (1,1) (1,2) (2,1).
    engine::Random::ScriptIntegers({2, 0});
    // Index 2 picks (1,1). The second entry scans again and gets (0,1) (1,0) (1,2) (2,1), where
    // index 0 is (0,1).
    TerrainGrid two = Generate({3, 3}, {{ETerrainType::Lake, 1}, {ETerrainType::Lake, 1}});
    EXPECT_EQ(two.At(1, 1), ETerrainType::Lake);
    EXPECT_EQ(two.At(0, 1), ETerrainType::Lake);  // next to the first: a later entry may touch it

    log->Clear();
    engine::Random::ScriptIntegers({2});
    // With the first lake in the centre, the four other free cells all share an edge with it, so
    // the second lake of this entry has no place left.
    TerrainGrid one = Generate({3, 3}, {{ETerrainType::Lake, 2}});
    EXPECT_EQ(Count(one, ETerrainType::Lake), 1);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Can't generate Lake"), 1u);

    // Unscripted: the lakes of one entry never share an edge.
    for (int seed = 1; seed <= 40; ++seed) {
        engine::Random::InitState(seed);
        TerrainGrid grid = Generate({5, 5}, {{ETerrainType::Lake, 4}});
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                if (grid.At(x, y) == ETerrainType::Lake) {
                    for (glm::ivec2 near : BoardLayout::GetCrossTiles({x, y}, {5, 5}))
                        EXPECT_NE(grid[near], ETerrainType::Lake) << "seed " << seed;
                }
    }
}

TEST_F(BoardLayoutTest, MountainsAvoidCornersButMayTouch) {
    // All four cells of a 2 by 2 board are corners.
    TerrainGrid corners = Generate({2, 2}, {{ETerrainType::Mountain, 1}});
    EXPECT_EQ(Count(corners, ETerrainType::Mountain), 0);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "Can't generate Mountain"), 1u);

    // On a 1 by 4 board the corners are (0,0) and (0,3): two mountains fill the middle and touch.
    engine::Random::ScriptIntegers({0, 0});
    TerrainGrid row = Generate({1, 4}, {{ETerrainType::Mountain, 2}});
    EXPECT_EQ(row.At(0, 1), ETerrainType::Mountain);
    EXPECT_EQ(row.At(0, 2), ETerrainType::Mountain);
}

TEST_F(BoardLayoutTest, CountsAndEntryOrderDecideThePlacement) {
    // Zero and negative counts place nothing and log nothing, and asking for Meadow takes no cells
    // from the others: 25 - 3 - 2 leaves 20.
    TerrainGrid grid = Generate({5, 5}, {{ETerrainType::Forest, 3},
                                         {ETerrainType::Wheatfield, 0},
                                         {ETerrainType::Church, -2},
                                         {ETerrainType::Meadow, 4},
                                         {ETerrainType::Mountain, 2}});
    EXPECT_EQ(Count(grid, ETerrainType::Forest), 3);
    EXPECT_EQ(Count(grid, ETerrainType::Wheatfield), 0);
    EXPECT_EQ(Count(grid, ETerrainType::Church), 0);
    EXPECT_EQ(Count(grid, ETerrainType::Mountain), 2);
    EXPECT_EQ(Count(grid, ETerrainType::Meadow), 20);
    EXPECT_TRUE(log->Lines().empty());

    // The first entry takes the scripted first free cell; the second entry scans again without it.
    engine::Random::ScriptIntegers({0, 0});
    TerrainGrid ordered = Generate({3, 3}, {{ETerrainType::Forest, 1}, {ETerrainType::Wheatfield, 1}});
    EXPECT_EQ(ordered.At(0, 0), ETerrainType::Forest);
    EXPECT_EQ(ordered.At(0, 1), ETerrainType::Wheatfield);
}

}  // namespace
