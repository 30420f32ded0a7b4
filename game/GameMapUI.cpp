/*
 * Builds the list of mission spots once, then on each showing sets every spot's state from its
 * position in the list relative to the current mission. The click callback is passed through to
 * the spots, which decide themselves when to run it.
 */
#include "game/GameMapUI.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"

void GameMapUI::Awake() { BuildSpots(); }

void GameMapUI::BuildSpots() {
    if (spotsBuilt) return;
    // Set before the copy is attempted, so a failed copy is not retried and the wired spots, if
    // there are some, stay in use.
    spotsBuilt = true;
    if (!spotsTemplate) return;
    engine::Transform* parent = spotsParent ? spotsParent.Get() : &GetTransform();
    engine::GameObject* copy = engine::Instantiate(spotsTemplate, parent);
    if (!copy) return;  // Instantiate logged the error
    if (!mapSpots.empty())
        engine::Log::Warning("GameMapUI on \"" + engine::EscapeControl(GetName()) +
                             "\": both spots and a spots document are given; the document's spots are used");
    mapSpots.clear();
    for (MapSpotUI* spot : copy->GetComponentsInChildren<MapSpotUI>(true)) mapSpots.emplace_back(spot);
    if (mapSpots.empty())
        engine::Log::Error("GameMapUI on \"" + engine::EscapeControl(GetName()) + "\": its spots document holds no spot");
}

void GameMapUI::Show(int32_t currentIndex, MapSpotUI::ClickCallback onClickCallback) {
    BuildSpots();
    if (SoundPlayer::Instance()) {
        if (auto music = SoundPlayer::MusicEntry(MapMusic)) SoundManager::Play(music, 0, false);
    } else if (!reportedNoSoundPlayer) {
        reportedNoSoundPlayer = true;
        engine::Log::Error("GameMapUI on \"" + engine::EscapeControl(GetName()) +
                           "\": no sound player in the open scenes; the map music is not played");
    }
    for (size_t i = 0; i < mapSpots.size(); ++i) {
        MapSpotUI* spot = mapSpots[i].Get();
        // An empty entry is skipped but keeps its place, so the spots after it keep their mission
        // numbers.
        if (!spot) continue;
        int32_t index = static_cast<int32_t>(i);
        // With currentIndex 2, spots 0 and 1 are hidden, spot 2 is visible and clickable, and spot
        // 3 is visible only.
        spot->Init(index >= currentIndex, index == currentIndex, onClickCallback);
    }
    Show(false, nullptr);
}

void GameMapUI::RegisterType() {
    auto builder = engine::reflect::Component<GameMapUI>("GameMapUI");
    ScreenFields(builder)
        .Field("mapSpots", &GameMapUI::mapSpots)
        .Field("spotsTemplate", &GameMapUI::spotsTemplate, engine::reflect::BuiltWithDocument{})
        .Field("spotsParent", &GameMapUI::spotsParent);
}
