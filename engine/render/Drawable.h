#pragma once
// Implemented by components that draw themselves (next to their Component base).
//
// Screen drawables (images, text labels) are drawn when they are under a screen-space canvas: canvases in
// sortingOrder, then scene order; under one canvas in hierarchy order. World drawables (sprites, boxes,
// world-space labels) are drawn first, seen through the main camera, farthest first.
#include <glm/glm.hpp>
#include <optional>

namespace engine {

class DrawContext;

class Drawable {
public:
    enum class Space { Screen, World };
    virtual ~Drawable() = default;
    virtual Space DrawSpace() const = 0;
    // Emits the drawable's quads into the context; called once per frame while it is active and enabled.
    virtual void Draw(DrawContext& context) = 0;
    // Called for every drawable of the frame before any is drawn: makes what Draw will need (a label's glyphs),
    // so that shared textures (glyph pages) change once before the frame's drawing instead of between its draws.
    virtual void Prepare(DrawContext&) {}
    // World drawables: the point whose distance from the camera orders them (none: the object's position).
    virtual std::optional<glm::vec3> SortPoint() const { return std::nullopt; }
};

}  // namespace engine
