#pragma once
// The state of one battle: the player's stocks, the opponent's crown authority and power, this turn's damage
// and the counters of crown power growth. Decides victory (authority at or below 0) and defeat (a stock below 1
// after the end-of-turn damage); each battle reports at most one of them, once.
#include <cstdint>
#include <functional>

#include "model/Enums.h"

class BattleInfo;
class CardInfo;
class GameInfo;

class BattleData {
public:
    int32_t food = 0;
    int32_t gold = 0;
    int32_t army = 0;
    int32_t crownHealth = 0;
    int32_t nextCrownHealth = 0;
    int32_t crownPower = 0;
    int32_t turnsLeftForPowerGrow = 0;
    int32_t turnsTotalForPowerGrow = 0;
    int32_t turnsLeftForDecayOfTotalTurnsForPowerGrow = 0;
    int32_t foodDamage = 0;
    int32_t goldDamage = 0;
    int32_t armyDamage = 0;
    int32_t turnNumber = 0;
    const BattleInfo* battleInfo = nullptr;
    const GameInfo* gameInfo = nullptr;

    // Every field 0 and no settings: a state that no battle uses.
    BattleData() = default;
    // The battle start: full stocks, the starting authority and power, no damage yet. The settings must outlive
    // the battle.
    BattleData(const GameInfo& gameInfo, const BattleInfo& battleInfo, std::function<void()> onVictory);

    // Adds the signed `value` to the resource (no bound), then runs the victory check and the breaking-point step.
    void AddResource(EResourceType resource, int32_t value);
    // Applies this turn's damage and crown power growth. `isGameOver` is true on a defeat, and also when the
    // battle was already decided (won or lost) before: a finished battle never goes on to another turn.
    void OnEndTurn(bool& isGameOver);
    // Whether the face's cost can be paid now: the stock must stay at 1 or more.
    bool IsAffordable(const CardInfo& cardInfo) const;
    // Counts the turn and rolls this turn's damage.
    void OnStartNewTurn();
    // True once the battle has been won or lost.
    bool IsBattleOver() const { return isBattleOver; }

private:
    void CheckVictory();
    void RecalculateDamage();
    bool IsLost() const;

    std::function<void()> onVictory;
    bool isBattleOver = false;
};
