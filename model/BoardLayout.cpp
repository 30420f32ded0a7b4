#include "model/BoardLayout.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "model/BattleInfo.h"
#include "engine/core/Random.h"

TerrainGrid BoardLayout::GenerateLevel(const BattleInfo& battleInfo) {
    const glm::ivec2 dimension = battleInfo.boardDimension;
    TerrainGrid grid(dimension.x, dimension.y, ETerrainType::Meadow);
    // Tiles left unplaced, by terrain in the order they ran out: reported in one line for the board.
    std::vector<std::pair<ETerrainType, int>> unplaced;
    for (const auto& entry : battleInfo.amountOfTerrains) {
        const ETerrainType terrain = entry.value1;
        const bool edges = terrain == ETerrainType::Town || terrain == ETerrainType::Church;
        const bool corners = terrain == ETerrainType::Lake || terrain == ETerrainType::Mountain;
        const bool keepApart =
            terrain == ETerrainType::Lake || terrain == ETerrainType::Town || terrain == ETerrainType::Church;
        std::vector<glm::ivec2> free = GetFreeTiles(grid, edges, corners);
        for (int32_t n = 0; n < entry.value2; ++n) {
            if (free.empty()) {
                auto it = std::find_if(unplaced.begin(), unplaced.end(), [&](auto& u) { return u.first == terrain; });
                if (it == unplaced.end()) unplaced.emplace_back(terrain, 1);
                else ++it->second;
                continue;
            }
            int index = engine::Random::Range(0, static_cast<int>(free.size()));
            glm::ivec2 chosen = free[static_cast<size_t>(index)];
            grid[chosen] = terrain;
            free.erase(free.begin() + index);
            if (keepApart) {
                for (glm::ivec2 near : GetCrossTiles(chosen, dimension)) {
                    auto it = std::find(free.begin(), free.end(), near);
                    if (it != free.end()) free.erase(it);
                }
            }
        }
    }
    if (!unplaced.empty()) {
        std::string what;
        for (auto& [terrain, count] : unplaced)
            what += (what.empty() ? "" : ", ") + engine::Format("{0} ({1} {2})", EnumName(terrain), count,
                                                                 count == 1 ? "tile" : "tiles");
        engine::Log::Error("Can't generate " + what + ": no free cell left for them, they stay Meadow");
    }
    return grid;
}

std::vector<glm::ivec2> BoardLayout::GetFreeTiles(const TerrainGrid& level, bool ignoreEdgeTiles,
                                                  bool ignoreCornerTiles) {
    std::vector<glm::ivec2> free;
    const int lastX = level.SizeX() - 1;
    const int lastY = level.SizeY() - 1;
    for (int x = 0; x <= lastX; ++x) {
        for (int y = 0; y <= lastY; ++y) {
            // Meadow doubles as the mark of an unused cell.
            if (level.At(x, y) != ETerrainType::Meadow) continue;
            if (ignoreEdgeTiles && (x == 0 || x == lastX || y == 0 || y == lastY)) continue;
            const bool corner = (x == 0 || x == lastX) && (y == 0 || y == lastY);
            if (ignoreCornerTiles && corner) continue;
            free.push_back({x, y});
        }
    }
    return free;
}

std::vector<glm::ivec2> BoardLayout::GetCrossTiles(glm::ivec2 tile, glm::ivec2 dimension) {
    std::vector<glm::ivec2> cross;
    for (glm::ivec2 p : {glm::ivec2{tile.x, tile.y + 1}, glm::ivec2{tile.x, tile.y - 1},
                         glm::ivec2{tile.x + 1, tile.y}, glm::ivec2{tile.x - 1, tile.y}})
        if (IsInDimension(p, dimension)) cross.push_back(p);
    return cross;
}

// The upper bound is exclusive: a dimension of 5 accepts 0 to 4.
bool BoardLayout::IsInDimension(glm::ivec2 tile, glm::ivec2 dimension) {
    return tile.x >= 0 && tile.x < dimension.x && tile.y >= 0 && tile.y < dimension.y;
}
