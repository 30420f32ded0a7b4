// Registers the components of pointer input, screens, popups, cutscenes, tips and the mission map.
void RegisterScreenTypes() {}
