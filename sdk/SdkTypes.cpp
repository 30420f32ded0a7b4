/*
 * Registers the store login view's type once; later calls do nothing.
 */
#include "sdk/SdkTypes.h"

#include "sdk/store/StoreLoginView.h"

void RegisterSdkTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    sdk::StoreLoginView::RegisterType();
}
