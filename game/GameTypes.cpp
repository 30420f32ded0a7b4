#include "game/GameTypes.h"

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}
