/*
 * Installs the document scene builder and registers Camera with its fields; documents refer to
 * both by these strings, so changing one breaks the documents that use it.
 */
#include "engine/reflect/DocumentReader.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/core/Camera.h"
#include "engine/reflect/Registry.h"

namespace engine {

void RegisterCoreTypes() {
    reflect::InstallDocumentLoader();
    reflect::Component<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView, reflect::Range{1, 179})
        .Field("nearClipPlane", &Camera::nearClipPlane, reflect::Min(0.0001))
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("isMain", &Camera::isMain);
}

}  // namespace engine
