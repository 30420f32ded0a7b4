#pragma once
// The authored settings of a run.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/Set2.h"

class CardInfo;

class GameInfo {
public:
    int32_t numberOfCardsInHand = 0;
    int32_t tileCooldown = 0;
    // The starting collection: a face and its number of copies.
    std::vector<Set2<std::shared_ptr<CardInfo>, int32_t>> startingHand;
    int32_t startingFood = 0;
    int32_t startingGold = 0;
    int32_t startingArmy = 0;
    // Cap of the damage points one resource can take, in percent of the crown power.
    int32_t maxPercentOfResourceIncomeFromTotalPower = 50;
};
