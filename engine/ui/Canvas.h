#pragma once
// A screen-space canvas: the root of an interface. Its RectTransform covers the screen; world units under it
// are screen pixels, and layout units are pixels divided by scaleFactor. Canvases draw over the world in
// sortingOrder, then scene order; the objects under one draw in hierarchy order.
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace engine {

class Canvas : public Component {
public:
    Canvas();
    const char* TypeName() const override { return "Canvas"; }

    float scaleFactor = 1.0f;
    // With a reference resolution (> 0), scaleFactor follows the screen: min of the width and height ratios.
    glm::vec2 referenceResolution{0.0f, 0.0f};
    int sortingOrder = 0;

    // Places the canvas's RectTransform over the screen (called every frame, and on demand by tests).
    void Fit();
    RectTransform* Rect() const;
    // The canvas an interface object belongs to: the nearest one above it.
    static Canvas* Of(const GameObject& object);

protected:
    void Awake() override { Fit(); }
    void LateUpdate() override { Fit(); }
};

}  // namespace engine
