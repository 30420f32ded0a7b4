#pragma once
// The authored settings of one battle.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "model/Enums.h"
#include "model/Set2.h"

class BattleInfo {
public:
    glm::ivec2 boardDimension{5, 5};
    // Terrains placed on the board with their tile counts, in the order they choose their cells.
    std::vector<Set2<ETerrainType, int32_t>> amountOfTerrains;
    int32_t startingCrownAuthority = 10;
    // Authority thresholds; reaching one costs the opponent crownPowerDamage of crown power.
    std::vector<int32_t> crownAuthorityBreakingPoints;
    int32_t crownPowerDamage = 2;
    int32_t startingCrownPower = 1;
    int32_t crownPowerGrowthDuration = 5;
    int32_t minCrownPowerGrowthDuration = 2;
    // Every this many turns the growth interval shrinks by 1; 0 means never.
    int32_t crownPowerGrowthAccelerationDuration = 0;

    // The first breaking point, in array order, strictly below `currentCrownAuthorith`; 0 when there is none.
    int32_t GetNextCrownBreakingPoint(int32_t currentCrownAuthorith) const {
        for (int32_t point : crownAuthorityBreakingPoints)
            if (point < currentCrownAuthorith) return point;
        return 0;
    }
};
