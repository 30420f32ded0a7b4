/*
 * Forwards to ChannelSDKManager::RegisterType on the first call; a static flag skips later ones.
 */
#include "services/ServicesTypes.h"

#include "services/ChannelSDKManager.h"

void RegisterServicesTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    ChannelSDKManager::RegisterType();
}
