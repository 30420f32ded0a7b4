#include "startup/StartupTypes.h"

void RegisterStartupTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}
