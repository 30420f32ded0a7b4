#include "engine/input/Input.h"
#include "engine/reflect/EngineTypes.h"

namespace engine {

// Input has no document types; its frame hook goes in at start-up so the first events are not a frame late.
void RegisterInputTypes() { Input::Install(); }

}  // namespace engine
