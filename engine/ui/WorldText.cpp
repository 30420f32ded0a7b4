#include "engine/ui/WorldText.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawContext.h"

namespace engine {

std::optional<glm::vec3> WorldText::SortPoint() const {
    RectTransform* rt = Rect();
    if (!rt) return std::nullopt;
    return rt->TransformPoint(glm::vec3(rt->GetRect().Center(), 0));
}

float WorldText::PixelScale(DrawContext& ctx) const {
    RectTransform* rt = Rect();
    if (!rt || fontSize <= 0) return 0;
    glm::vec2 c = rt->GetRect().Center();
    glm::vec3 a = ctx.ToScreen(rt->TransformPoint(glm::vec3(c, 0)));
    glm::vec3 b = ctx.ToScreen(rt->TransformPoint(glm::vec3(c.x, c.y + 1, 0)));
    if (a.z <= 0 || b.z <= 0) return 0;
    float perUnit = glm::length(glm::vec2(b) - glm::vec2(a));
    // Whole pixel sizes, in steps of two above 32 px, so that a slowly moving camera rarely relays the text.
    float px = std::clamp(std::round(fontSize * perUnit), 4.0f, 256.0f);
    if (px > 32) px = 2 * std::round(px / 2);
    return px / fontSize;
}

}  // namespace engine
