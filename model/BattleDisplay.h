#pragma once
// What the run state asks of the battle interface: refresh the counters and resource displays, and fly a play's
// production to a display as tokens. The interface hub of the scene implements it.
#include <functional>

#include <glm/vec3.hpp>

#include "model/Enums.h"

class PlayData;

class BattleDisplay {
public:
    virtual ~BattleDisplay() = default;

    // Refreshes the cards-left counter and the five resource displays from the run state.
    virtual void UpdateData(const PlayData& playData) = 0;
    // Sends `amount` tokens showing the icon of `resourceDisplayed` from the world position `from` to the
    // display of `targetResource`: token i leaves i x 0.15 s after the call and flies 0.4 s. Each arriving token
    // runs `onCompleteCallback` once; every token that was sent arrives. An amount of 0 sends nothing.
    virtual void DisplayBonus(EResourceType resourceDisplayed, int amount, glm::vec3 from,
                              EResourceType targetResource, std::function<void()> onCompleteCallback) = 0;

    // The active one in the loaded scenes, or none.
    static BattleDisplay* Instance();
};
