#pragma once
// The board's terrain generation and grid geometry: the pure steps of GameBoard.
#include <vector>

#include <glm/vec2.hpp>

#include "model/Enums.h"
#include "model/Grid2.h"

class BattleInfo;

using TerrainGrid = Grid2<ETerrainType>;

class BoardLayout {
public:
    // A random terrain grid of the battle's size: Meadow everywhere, then each entry of amountOfTerrains in
    // order takes its cells from the free Meadow cells ("Can't generate {0}" for each tile that finds none).
    static TerrainGrid GenerateLevel(const BattleInfo& battleInfo);
    // The Meadow cells in scan order (x outer, y inner), without the border and/or the four corners.
    static std::vector<glm::ivec2> GetFreeTiles(const TerrainGrid& level, bool ignoreEdgeTiles,
                                                bool ignoreCornerTiles);
    // The in-bounds edge neighbours in the order (x, y+1), (x, y-1), (x+1, y), (x-1, y).
    static std::vector<glm::ivec2> GetCrossTiles(glm::ivec2 tile, glm::ivec2 dimension);
    static bool IsInDimension(glm::ivec2 tile, glm::ivec2 dimension);
};
