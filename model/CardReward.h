#pragma once
// One reward entry of a treasure spot: how many cards it still grants and which faces fit it.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/Enums.h"

class CardInfo;

class CardReward {
public:
    int32_t amountOfCards = 1;
    bool anyCard = true;
    ECardRarity cardRarity = ECardRarity::None;
    std::vector<ETerrainType> terrainTypes;
    std::vector<EResourceType> productionTypes;
    std::vector<ESpecialAction> specialActions;

    // Every non-empty filter must hold; a face that produces nothing never fits a production filter.
    bool IsFitting(const CardInfo& cardInfo) const;

    // Registers the record's fields, so that documents read it with the engine's record codec.
    static void RegisterType();
};
