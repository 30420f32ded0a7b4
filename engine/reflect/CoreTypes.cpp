#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterCoreTypes() {}

}  // namespace engine
