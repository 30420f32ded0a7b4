/*
 * Defines the catalogue's type registration hook, whose body is empty, so calling it does nothing.
 */
#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterCatalogueTypes() {}

}  // namespace engine
