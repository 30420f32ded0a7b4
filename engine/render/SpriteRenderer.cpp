/*
 * Turns a sprite into one world-space quad per Draw, sized in local units, moved by the object's
 * matrix and handed to the DrawContext.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/DrawContext.h"

namespace engine {

void SpriteRenderer::Draw(DrawContext& ctx) {
    if (!sprite || sprite->Width() == 0) return;
    glm::vec4 tint = color;
    tint.a *= ctx.Alpha();
    float w = static_cast<float>(sprite->Width()) / sprite->pixelsPerUnit;
    float h = static_cast<float>(sprite->Height()) / sprite->pixelsPerUnit;
    // The pivot lands on the local origin: 200x100 pixels at 100 per unit with pivot (0.5, 0.5)
    // span -1..1 by -0.5..0.5.
    float x0 = -sprite->pivot.x * w, y0 = -sprite->pivot.y * h;
    glm::mat4 m = GetTransform().LocalToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    Quad q;
    // Bottom-left, top-left, top-right, bottom-right.
    q.corners = {at(x0, y0), at(x0, y0 + h), at(x0 + w, y0 + h), at(x0 + w, y0)};
    q.color = tint;
    q.texture = sprite.get();
    q.doubleSided = true;
    ctx.AddQuad(q);
}

void SpriteRenderer::RegisterType() {
    reflect::Component<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color);
}

}  // namespace engine
