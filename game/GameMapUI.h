#pragma once
// The mission map: plays the map music and shows the spots so that the spots already passed are gone, the
// current one can be clicked and those ahead are shown but cannot be clicked.
//
// The spots come from a document of their own (`spotsTemplate`, copied under `spotsParent` when the map
// wakes), so that a copy of the content can bring another map; their MapSpotUI components, in hierarchy
// order, are the missions in order. A scene may instead wire `mapSpots` itself.
#include <vector>

#include "engine/reflect/Template.h"
#include "game/BaseScreen.h"
#include "game/MapSpotUI.h"

class GameMapUI : public BaseScreen {
public:
    const char* TypeName() const override { return "GameMapUI"; }
    static void RegisterType();

    using BaseScreen::Show;
    // Plays map music (entry 1), initialises every spot for mission `currentIndex` and shows the map at once.
    void Show(int32_t currentIndex, MapSpotUI::ClickCallback onClickCallback);

    // Spot i is mission i.
    std::vector<engine::Ref<MapSpotUI>> mapSpots;
    engine::TemplateRef spotsTemplate;
    engine::Ref<engine::Transform> spotsParent;  // none: the map's own object

    static constexpr int MapMusic = 1;

protected:
    void Awake() override;

private:
    // Copies the spots document once (also before the map's first wake: it starts inactive).
    void BuildSpots();

    bool spotsBuilt = false;
    bool reportedNoSoundPlayer = false;
};
