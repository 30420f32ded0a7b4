/*
 * Registers the start-up component types; the static flag makes every call after the first return
 * without registering them again.
 */
#include "startup/StartupTypes.h"

#include "startup/DontDestory.h"
#include "startup/DriverDll.h"
#include "startup/MainMenuManager.h"
#include "startup/PrivacyPolicyManager.h"

void RegisterStartupTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    PrivacyPolicyManager::RegisterType();
    DontDestory::RegisterType();
    DriverDll::RegisterType();
    MainMenuManager::RegisterType();
}
