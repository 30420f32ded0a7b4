#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterPhysicsTypes() {}

}  // namespace engine
