#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterAudioTypes() {}

}  // namespace engine
