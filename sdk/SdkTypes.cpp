#include "sdk/SdkTypes.h"

void RegisterSdkTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}
