/*
 * Runs the engine's type registrations once per process; repeat calls do nothing.
 */
#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterEngineTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a nested call returns at once.
    done = true;
    RegisterCoreTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterTweenTypes();
    RegisterPhysicsTypes();
    RegisterInputTypes();
    RegisterAudioTypes();
    RegisterCatalogueTypes();
}

}  // namespace engine
