#pragma once
// What a drawable draws with during one frame: quads in world space, the opacity of its object and the
// fonts. For screen drawables world units are screen pixels; for world drawables the main camera projects.
#include <array>
#include <glm/glm.hpp>

#include "engine/render/Drawable.h"

namespace engine {

class Camera;
class Component;
class FontLibrary;
class Sprite;

struct Quad {
    // Corners in world space: bottom-left, top-left, top-right, bottom-right (RectTransform::GetWorldCorners).
    std::array<glm::vec3, 4> corners;
    glm::vec4 color{1.0f};                // straight alpha; opacity of the object is NOT applied here
    Sprite* texture = nullptr;            // none: a plain coloured quad
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}; // u0, v0 (top-left of the image), u1, v1
    // A quad whose back is turned to the viewer is dropped unless it is double-sided.
    bool doubleSided = false;
};

class DrawContext {
public:
    virtual ~DrawContext() = default;
    virtual Drawable::Space GetSpace() const = 0;
    // The component being drawn.
    virtual const Component& Current() const = 0;
    // Opacity of the current component's object: the product of its canvas groups.
    virtual float Alpha() = 0;
    virtual FontLibrary& Fonts() = 0;
    // The camera of the world pass (none in the screen pass).
    virtual const Camera* GetCamera() const = 0;
    // Screen pixels (y up) of a world point; z is the distance in front of the camera (0 on a canvas).
    virtual glm::vec3 ToScreen(const glm::vec3& world) const = 0;
    // Whether the screen rectangle around these points overlaps the visible screen (points behind the
    // camera count as visible).
    virtual bool IsOnScreen(const glm::vec3* worldPoints, size_t count) const = 0;
    // Adds a quad; its colour's alpha is multiplied by nothing further.
    virtual void AddQuad(const Quad& quad) = 0;
    // Counts a label skipped by culling, for the frame's statistics.
    virtual void CountCulled() = 0;
    // From Prepare: a sprite Draw will use. Those whose pixels are still in their files are read together.
    virtual void WillDraw(const Sprite*) {}
    // From Prepare: a quad Draw will add that may hide all drawn before it (an image over the whole screen).
    // What it hides is neither read nor drawn.
    virtual void WillCover(const Quad&) {}
};

}  // namespace engine
