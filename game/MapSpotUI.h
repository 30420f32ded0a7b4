#pragma once
// One mission spot of the map: its kind, the battle of a battle spot, the reward entries of a treasure spot,
// its button, its caption and the line object that is shown and hidden with it. Only an initialised, enabled
// spot of a map that is shown, not fading and already on screen before the click reports it.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ESpotType.h"
#include "model/BattleInfo.h"
#include "model/CardReward.h"

class MapSpotUI : public engine::Component {
public:
    using ClickCallback = std::function<void(MapSpotUI*)>;

    const char* TypeName() const override { return "MapSpotUI"; }
    static void RegisterType();

    // Shows the spot (and its line) exactly when `isVisible`, makes it clickable and captioned exactly when
    // `isEnabled`, and keeps the action a click reports to.
    void Init(bool isVisible, bool isEnabled, ClickCallback onClickCallback);
    // Wired to the spot's button: plays the click sound, then reports this spot.
    void OnClick();
    // The sum of the reward entries' amounts as they stand (entries at 0 or below included).
    int32_t TotalCards() const;

    ESpotType spotType = ESpotType::Battle;
    std::shared_ptr<BattleInfo> battleInfo;
    std::vector<CardReward> reward;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> caption;
    engine::Ref<engine::GameObject> crossLine;  // may be none
    ClickCallback onClickCallback;

    bool IsInitialised() const { return initialised; }
    bool IsEnabledSpot() const { return isEnabled; }

private:
    bool TakesClick() const;

    bool initialised = false;
    bool isEnabled = false;
    bool reportedNoSoundPlayer = false;
};
