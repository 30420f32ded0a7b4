#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterUiTypes() {}

}  // namespace engine
