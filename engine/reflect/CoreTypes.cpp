#include "engine/reflect/DocumentReader.h"
#include "engine/reflect/EngineTypes.h"

namespace engine {

void RegisterCoreTypes() { reflect::InstallDocumentLoader(); }

}  // namespace engine
