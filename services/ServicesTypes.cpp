#include "services/ServicesTypes.h"

void RegisterServicesTypes() {
    static bool done = false;
    if (done) return;
    done = true;
}
