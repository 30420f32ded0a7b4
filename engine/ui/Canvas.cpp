/*
 * Fits a root canvas to the screen by choosing a scale factor, sizing the rectangle in layout
 * units and scaling it back up to pixels.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"

namespace engine {

RectTransform* Canvas::Rect() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

void Canvas::Fit() {
    RectTransform* rect = Rect();
    if (!rect) return;
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    if (referenceResolution.x > 0 && referenceResolution.y > 0)
        scaleFactor = std::min(w / referenceResolution.x, h / referenceResolution.y);
    // Keeps the divisions below valid when the screen has no size or the factor was set to zero or
    // less.
    if (scaleFactor <= 0) scaleFactor = 1.0f;
    if (rect->GetParent()) return;  // a nested canvas keeps its own layout
    rect->pivot = {0.5f, 0.5f};
    // A 1920x1080 screen with a 960x720 reference gives min(2, 1.5) = 1.5, so the canvas is
    // 1280x720 layout units.
    rect->sizeDelta = {w / scaleFactor, h / scaleFactor};
    rect->SetLocalPosition({w / 2, h / 2, 0});
    rect->SetLocalScale({scaleFactor, scaleFactor, scaleFactor});
    rect->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

Canvas* Canvas::Of(const GameObject& object) { return object.GetComponentInParent<Canvas>(); }

}  // namespace engine
