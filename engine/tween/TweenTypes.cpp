#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterTweenTypes() {}

}  // namespace engine
