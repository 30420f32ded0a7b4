/*
 * Each face's corners are built in local space from its normal and two in-plane axes, moved to
 * world space and added as a quad with the face's brightness already in its colour. All six faces
 * are added each time; the quads stay single-sided, which is what lets the ones turned away be
 * dropped.
 */
#include "engine/render/BoxRenderer.h"

#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/DrawContext.h"

namespace engine {

void BoxRenderer::Draw(DrawContext& ctx) {
    float alpha = ctx.Alpha();
    struct Face {
        glm::vec3 normal, up;
        float light;
    };
    static const Face faces[] = {
        {{0, 1, 0}, {0, 0, 1}, 1.0f},   {{0, 0, -1}, {0, 1, 0}, 0.72f}, {{-1, 0, 0}, {0, 1, 0}, 0.85f},
        {{1, 0, 0}, {0, 1, 0}, 0.6f},   {{0, 0, 1}, {0, 1, 0}, 0.5f},   {{0, -1, 0}, {0, 0, 1}, 0.4f},
    };
    glm::mat4 m = GetTransform().LocalToWorldMatrix();
    glm::vec3 half = size * 0.5f;
    for (const Face& f : faces) {
        // right x up = normal, so the corners run clockwise seen from outside.
        glm::vec3 right = glm::cross(f.normal, f.up);
        // The axes sum to ±1 per component, so half scales them to a corner: at size 1 the top
        // face's (-1, -1) gives (-0.5, 0.5, -0.5).
        auto at = [&](float r, float u) {
            return glm::vec3(m * glm::vec4(center + (f.normal + right * r + f.up * u) * half, 1));
        };
        bool top = f.normal.y > 0;
        Quad q;
        q.corners = {at(-1, -1), at(-1, 1), at(1, 1), at(1, -1)};
        glm::vec4 base = top ? topColor : color;
        // Light dims only the colour; the object's opacity must go in here, as AddQuad applies
        // none.
        q.color = {glm::vec3(base) * f.light, base.a * alpha};
        q.texture = top ? topSprite.get() : nullptr;
        ctx.AddQuad(q);
    }
}

std::optional<glm::vec3> BoxRenderer::SortPoint() const { return GetTransform().TransformPoint(center); }

void BoxRenderer::RegisterType() {
    reflect::Component<BoxRenderer>("BoxRenderer")
        .Field("size", &BoxRenderer::size)
        .Field("center", &BoxRenderer::center)
        .Field("color", &BoxRenderer::color)
        .Field("topColor", &BoxRenderer::topColor)
        .Field("topSprite", &BoxRenderer::topSprite);
}

}  // namespace engine
