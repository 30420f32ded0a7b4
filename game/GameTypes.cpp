#include "game/GameTypes.h"

#include "model/ModelTypes.h"
#include "sound/SoundTypes.h"

// Each group of the game's components registers itself in its own file.
void RegisterScreenTypes();
void RegisterCardTypes();
void RegisterControllerTypes();

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterModelTypes();
    RegisterSoundTypes();
    RegisterScreenTypes();
    RegisterCardTypes();
    RegisterControllerTypes();
}
