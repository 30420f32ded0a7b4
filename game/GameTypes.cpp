/*
 * Runs the five type registrations once per process, models and sounds before the game's own
 * components.
 */
#include "game/GameTypes.h"

#include "model/ModelTypes.h"
#include "sound/SoundTypes.h"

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
