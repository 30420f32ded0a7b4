#include "model/ModelTypes.h"

void RegisterModelTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}
