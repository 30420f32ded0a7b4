#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterInputTypes() {}

}  // namespace engine
