// The production of a face played on a tile, with its neighbour bonus.
#include "model/CardInfo.h"
#include "model/GameBoard.h"
#include "model/TileDisplay.h"

int32_t CardInfo::GetProduction(const GameBoard& gameBoard, const TileDisplay& tile) {
    int32_t result = productionNum;
    if (specialCondition == ESpecialCondition::None) return result;
    // The face is shared: from now on every reader sees the bonus resource as the production resource.
    if (productionNum == 0) productionType = specialBonusType;
    for (const TileDisplay* near : gameBoard.GetNeighbors(tile)) {
        if (near->TerrainType() != specialTerrainType) continue;
        result += specialBonusNum;
        if (specialCondition == ESpecialCondition::HasTerrain) break;
    }
    return result;
}
