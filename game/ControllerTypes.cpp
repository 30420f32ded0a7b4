#include "game/DemoGameManager.h"
#include "game/FlyingBonusUI.h"
#include "game/GameScreenUI.h"
#include "game/GameTypes.h"
#include "game/StatDisplayUI.h"
#include "game/UIManager.h"

// Registers the components of the game controller, the interface hub and the battle screen.
void RegisterControllerTypes() {
    DemoGameManager::RegisterType();
    UIManager::RegisterType();
    GameScreenUI::RegisterType();
    StatDisplayUI::RegisterType();
    FlyingBonusUI::RegisterType();
}
