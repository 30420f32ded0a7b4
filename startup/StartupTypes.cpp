#include "startup/StartupTypes.h"

#include "startup/DriverDll.h"

void RegisterStartupTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    DriverDll::RegisterType();
}
