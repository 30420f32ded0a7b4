// Registers the components of the game controller, the interface hub and the battle screen.
void RegisterControllerTypes() {}
