#pragma once
// The battle screen: five resource displays (food, gold, army, the opponent's crown authority and crown power)
// and the battle music.
#include <cstdint>

#include <glm/vec3.hpp>

#include "game/BaseScreen.h"
#include "model/Enums.h"

class PlayData;
class StatDisplayUI;

class GameScreenUI : public BaseScreen {
public:
    const char* TypeName() const override { return "GameScreenUI"; }
    static void RegisterType();

    // Starts the battle music (from its start, unless it already plays), then shows the screen.
    void Show(bool animate, Callback callback) override;
    // Writes the five displays from the current battle.
    void UpdateData(const PlayData& playData);
    // The world position of that resource's icon (the tokens' target); the origin for no display.
    glm::vec3 GetResourcePosition(EResourceType targetResource) const;
    // Writes one display; the third value counts only for the crown authority.
    void SetStatValue(EResourceType resourceType, int32_t mainValue, int32_t secondaryValue, int32_t thirdValue);

    engine::Ref<StatDisplayUI> foodDisplay;
    engine::Ref<StatDisplayUI> goldDisplay;
    engine::Ref<StatDisplayUI> armyDisplay;
    engine::Ref<StatDisplayUI> crownHealthDisplay;
    engine::Ref<StatDisplayUI> crownPowerDisplay;

    static constexpr int BattleMusic = 2;  // music table: 0 story, 1 map, 2 battle

private:
    StatDisplayUI* DisplayOf(EResourceType resource) const;
};
