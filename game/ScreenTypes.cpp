// Registers the components of pointer input, screens, popups, cutscenes, tips and the mission map.
#include "game/GameTypes.h"

#include "game/BaseScreen.h"
#include "game/BoardCameraPlacement.h"
#include "game/DemoPointerSource.h"
#include "game/GameMapUI.h"
#include "game/GenericPopup.h"
#include "game/MapSpotUI.h"
#include "game/StoryUI.h"
#include "game/TipUI.h"

void RegisterScreenTypes() {
    BoardCameraPlacement::RegisterType();
    DemoPointerSource::RegisterType();
    BaseScreen::RegisterType();
    GenericPopup::RegisterType();
    StoryUI::RegisterType();
    TipUI::RegisterType();
    MapSpotUI::RegisterType();
    GameMapUI::RegisterType();
}
