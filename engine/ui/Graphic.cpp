#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"

namespace engine {

ComponentRegistry& Graphic::Enabled() {
    static ComponentRegistry registry(ComponentSlots::Kind);
    return registry;
}

bool Graphic::HitTest(glm::vec2 p) const {
    RectTransform* rect = Rect();
    if (!rect) return false;
    auto c = rect->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    // Facing: the corners must run clockwise on screen (bottom-left, top-left, top-right) as they do
    // for an unrotated rectangle; a rectangle turned more than 90 degrees about x or y runs the other way.
    glm::vec2 a(c[0]), b(c[1]), d(c[2]);
    float facing = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    if (facing >= 0) return false;
    auto inside = [&](glm::vec2 p0, glm::vec2 p1, glm::vec2 p2) {
        auto cross = [](glm::vec2 u, glm::vec2 v) { return u.x * v.y - u.y * v.x; };
        float s1 = cross(p1 - p0, p - p0), s2 = cross(p2 - p1, p - p1), s3 = cross(p0 - p2, p - p2);
        return (s1 <= 0 && s2 <= 0 && s3 <= 0) || (s1 >= 0 && s2 >= 0 && s3 >= 0);
    };
    glm::vec2 e(c[3]);
    return inside(a, b, d) || inside(a, d, e);
}

}  // namespace engine
