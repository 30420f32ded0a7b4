/*
 * Does the arithmetic of a battle's turns. OnStartNewTurn rolls the damage, AddResource changes
 * stocks in between, and OnEndTurn subtracts what was rolled, so a turn needs the calls in that
 * order. Victory is checked at each resource change, defeat only at the end of a turn. Both share
 * isBattleOver, so whichever comes first shuts out the other.
 */
#include "model/BattleData.h"

#include <algorithm>
#include <vector>

#include "model/BattleInfo.h"
#include "model/CardInfo.h"
#include "model/GameInfo.h"
#include "engine/core/Random.h"

BattleData::BattleData(const GameInfo& gameInfo, const BattleInfo& battleInfo, std::function<void()> onVictory)
    : battleInfo(&battleInfo), gameInfo(&gameInfo), onVictory(std::move(onVictory)) {
    isBattleOver = false;
    turnNumber = 0;
    food = gameInfo.startingFood;
    gold = gameInfo.startingGold;
    army = gameInfo.startingArmy;
    crownHealth = battleInfo.startingCrownAuthority;
    // With breaking points 7 and 3 and a starting authority of 10, this is 7.
    nextCrownHealth = battleInfo.GetNextCrownBreakingPoint(crownHealth);
    crownPower = battleInfo.startingCrownPower;
    turnsLeftForPowerGrow = battleInfo.crownPowerGrowthDuration;
    turnsTotalForPowerGrow = battleInfo.crownPowerGrowthDuration;
    turnsLeftForDecayOfTotalTurnsForPowerGrow = battleInfo.crownPowerGrowthAccelerationDuration;
}

void BattleData::AddResource(EResourceType resource, int32_t value) {
    switch (resource) {
        case EResourceType::Food: food += value; break;
        case EResourceType::Gold: gold += value; break;
        case EResourceType::Army: army += value; break;
        case EResourceType::CrownAuthority: crownHealth += value; break;
        case EResourceType::CrownPower: crownPower += value; break;
    }
    // The victory callback runs inside this call, before crown power is reduced below.
    CheckVictory();
    // Tested after a change to any resource. One call takes one step of power even when it passes
    // several points: from 10 to 2 with points 7 and 3 costs crownPowerDamage once.
    if (battleInfo && crownHealth <= nextCrownHealth) {
        nextCrownHealth = battleInfo->GetNextCrownBreakingPoint(crownHealth);
        crownPower = std::max(0, crownPower - battleInfo->crownPowerDamage);
        // Power has just dropped, so the damage is rolled again; otherwise OnEndTurn would still
        // take the amount dealt for the higher power.
        RecalculateDamage();
    }
}

void BattleData::CheckVictory() {
    if (crownHealth <= 0 && !isBattleOver) {
        // Set before the callback, so that a callback which changes resources cannot report the
        // victory twice.
        isBattleOver = true;
        if (onVictory) onVictory();
    }
}

// Deals crownPower points one by one to randomly drawn resources, each leaving the pool when it
// reaches the cap. Power 10 at 50 % gives a cap of 5.
void BattleData::RecalculateDamage() {
    foodDamage = 0;
    goldDamage = 0;
    armyDamage = 0;
    // Single precision with the division first, so that e.g. 53 at 100 % gives 52.
    float power = static_cast<float>(crownPower);
    float percent = static_cast<float>(gameInfo ? gameInfo->maxPercentOfResourceIncomeFromTotalPower : 50);
    float share = power / 100.0f;
    int32_t cap = static_cast<int32_t>(share * percent);

    std::vector<EResourceType> pool{EResourceType::Food, EResourceType::Gold, EResourceType::Army};
    for (int32_t point = 0; point < crownPower; ++point) {
        // Every resource has taken its cap: the points left over are not dealt.
        if (pool.empty()) break;
        int index = engine::Random::Range(0, static_cast<int>(pool.size()));
        EResourceType resource = pool[static_cast<size_t>(index)];
        int32_t& damage = resource == EResourceType::Food   ? foodDamage
                          : resource == EResourceType::Gold ? goldDamage
                                                            : armyDamage;
        damage += 1;
        // A cap of 0 is never matched, since damage is at least 1 here: power 1 at 50 % still
        // deals its point.
        if (damage == cap) pool.erase(pool.begin() + index);
    }
}

void BattleData::OnEndTurn(bool& isGameOver) {
    food -= foodDamage;
    gold -= goldDamage;
    army -= armyDamage;

    turnsLeftForPowerGrow -= 1;
    if (battleInfo && battleInfo->crownPowerGrowthAccelerationDuration != 0) {
        turnsLeftForDecayOfTotalTurnsForPowerGrow -= 1;
        // With growth 5, acceleration 3 and minimum 2, the interval becomes 4 after three turns, 3
        // after six and 2 after nine, then stays. This runs before the growth step, so a reset in
        // the same turn already uses the shorter interval.
        if (turnsLeftForDecayOfTotalTurnsForPowerGrow == 0) {
            turnsTotalForPowerGrow =
                std::max(turnsTotalForPowerGrow - 1, battleInfo->minCrownPowerGrowthDuration);
            turnsLeftForDecayOfTotalTurnsForPowerGrow = battleInfo->crownPowerGrowthAccelerationDuration;
        }
    }
    if (turnsLeftForPowerGrow == 0) {
        // The damage was taken above, so the added point counts from the next roll on.
        crownPower += 1;
        turnsLeftForPowerGrow = turnsTotalForPowerGrow;
    }

    bool lost = IsLost();
    isGameOver = lost || isBattleOver;
    if (lost) isBattleOver = true;
}

bool BattleData::IsLost() const { return army < 1 || food < 1 || gold < 1; }

// The comparison is strict: a stock of 5 pays a cost of 4 but not 5. A cost in a crown resource
// can never be paid.
bool BattleData::IsAffordable(const CardInfo& cardInfo) const {
    switch (cardInfo.costType) {
        case EResourceType::Food: return food > cardInfo.costNum;
        case EResourceType::Gold: return gold > cardInfo.costNum;
        case EResourceType::Army: return army > cardInfo.costNum;
        default: return false;
    }
}

void BattleData::OnStartNewTurn() {
    turnNumber += 1;
    RecalculateDamage();
}
