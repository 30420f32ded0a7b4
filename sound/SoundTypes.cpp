#include "sound/SoundTypes.h"

void RegisterSoundTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}
