#include "game/DemoGameManager.h"
#include "game/UIManager.h"

// Registers the components of the game controller, the interface hub and the battle screen.
void RegisterControllerTypes() {
    DemoGameManager::RegisterType();
    UIManager::RegisterType();
}
