#include "game/GameTypes.h"

#include "game/TitleScreen.h"
#include "model/ModelTypes.h"
#include "sound/SoundTypes.h"

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterModelTypes();
    RegisterSoundTypes();
    TitleScreen::RegisterType();
}
