#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterRenderTypes() {}

}  // namespace engine
