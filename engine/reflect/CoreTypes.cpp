/*
 * Connects scene loading to the document reader and makes the camera and two UI components known
 * to the registry by name, so that the "components" entries of a document can create them. The
 * texts are the names that documents use, so renaming one breaks the documents that contain it.
 */
#include "engine/reflect/DocumentReader.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/core/Camera.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void RegisterCoreTypes() {
    reflect::InstallDocumentLoader();
    reflect::Component<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView, reflect::Range{1, 179})
        .Field("nearClipPlane", &Camera::nearClipPlane, reflect::Min(0.0001))
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("isMain", &Camera::isMain);
    reflect::Component<Canvas>("Canvas")
        .Field("scaleFactor", &Canvas::scaleFactor, reflect::Min(0.001))
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("sortingOrder", &Canvas::sortingOrder);
    reflect::Component<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha, reflect::Range{0, 1})
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace engine
