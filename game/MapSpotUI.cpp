/*
 * Represents one mission on the map. Init sets what the spot shows and whom it notifies, OnClick
 * passes a click on after TakesClick has accepted it, and the reward amounts are the stock from
 * which the treasure picks are drawn.
 */
#include "game/MapSpotUI.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "game/GameMapUI.h"
#include "sound/SoundPlayer.h"

// Visibility and clickability are separate: a mission ahead is visible but has its button disabled
// and its caption hidden. May be called repeatedly; the latest callback replaces the earlier one.
void MapSpotUI::Init(bool isVisible, bool isEnabled, ClickCallback callback) {
    onClickCallback = std::move(callback);
    initialised = true;
    this->isEnabled = isEnabled;
    if (engine::GameObject* line = crossLine.Get()) line->SetActive(isVisible);
    GetGameObject().SetActive(isVisible);
    if (engine::Button* b = button.Get()) b->SetInteractable(isEnabled);
    if (engine::Text* label = caption.Get()) {
        label->SetEnabled(isEnabled);
        label->GetGameObject().SetActive(isEnabled);
    }
}

bool MapSpotUI::TakesClick() const {
    if (!initialised) return true;  // only the click sound follows
    // Checked here as well as on the button, so a direct call to OnClick obeys the same rule.
    if (!isEnabled || !IsActiveAndEnabled()) return false;
    // The map must be shown, not fading (a spot clicked twice starts nothing twice), and already seen.
    if (const GameMapUI* map = GetComponentInParent<GameMapUI>()) return map->IsSeen();
    // A spot with no map above it depends only on its own state.
    return true;
}

void MapSpotUI::OnClick() {
    if (!TakesClick()) return;
    if (SoundPlayer* player = SoundPlayer::Instance()) {
        player->PlaySound(ESfxType::Click, 0);
    } else if (!reportedNoSoundPlayer) {
        // Reported once per spot, and the click still goes on to the callback.
        reportedNoSoundPlayer = true;
        engine::Log::Error("MapSpotUI on \"" + engine::EscapeControl(GetName()) +
                           "\": no sound player in the open scenes; the click is not heard");
    }
    if (initialised && onClickCallback) onClickCallback(this);
}

// Counts what is left, not what the spot began with: amounts 2 and 1 give 3, and after one pick
// the result is 2.
int32_t MapSpotUI::TotalCards() const {
    int32_t total = 0;
    for (const CardReward& entry : reward) total += entry.amountOfCards;
    return total;
}

void MapSpotUI::RegisterType() {
    engine::reflect::Enum<ESpotType>("ESpotType", {{"Battle", ESpotType::Battle},
                                                   {"Treasure", ESpotType::Treasure},
                                                   {"Victory", ESpotType::Victory}});
    engine::reflect::Component<MapSpotUI>("MapSpotUI")
        .Field("spotType", &MapSpotUI::spotType)
        .Field("battleInfo", &MapSpotUI::battleInfo)
        .Field("reward", &MapSpotUI::reward)
        .Field("button", &MapSpotUI::button)
        .Field("caption", &MapSpotUI::caption)
        .Field("crossLine", &MapSpotUI::crossLine)
        .Method("OnClick", &MapSpotUI::OnClick);
}
