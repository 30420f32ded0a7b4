/*
 * Turns the layout rectangle and the sprite into one world-space quad. Prepare and Draw both build
 * it through MakeQuad, so the area announced beforehand follows the same rules as the quad drawn.
 * Nothing is drawn without a layout rectangle or when the combined alpha is 0.
 */
#include "engine/ui/Image.h"

#include "engine/reflect/Registry.h"
#include "engine/render/DrawContext.h"

namespace engine {

void Image::Prepare(DrawContext& ctx) {
    if (sprite && color.a * ctx.Alpha() > 0) ctx.WillDraw(sprite.get());  // what Draw skips needs no pixels
    Quad q;
    if (MakeQuad(ctx, q)) ctx.WillCover(q);
}

void Image::Draw(DrawContext& ctx) {
    Quad q;
    if (MakeQuad(ctx, q)) ctx.AddQuad(q);
}

bool Image::MakeQuad(DrawContext& ctx, Quad& q) {
    RectTransform* rt = Rect();
    if (!rt) return false;
    glm::vec4 tint = color;
    tint.a *= ctx.Alpha();
    if (tint.a <= 0) return false;
    // Qualified because the inherited Rect() method hides the type's name here.
    engine::Rect r = rt->GetRect();
    if (sprite && preserveAspect && r.width > 0 && r.height > 0) {
        float spriteAspect = sprite->Aspect(), rectAspect = r.width / r.height;
        // A sprite of aspect 2 in a 100x100 rectangle gets height 50; a pivot.y of 0.5 raises its
        // bottom edge by 25, a pivot.y of 0 leaves it.
        if (spriteAspect > rectAspect) {
            float h = r.width / spriteAspect;
            r.y += (r.height - h) * rt->pivot.y;
            r.height = h;
        } else {
            float w = r.height * spriteAspect;
            r.x += (r.width - w) * rt->pivot.x;
            r.width = w;
        }
    }
    glm::mat4 m = rt->LocalToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    q.corners = {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
    q.color = tint;
    q.texture = sprite.get();
    return true;
}

void Image::RegisterType() {
    reflect::Component<Image>("Image")
        .Field("sprite", &Image::sprite)
        .Field<glm::vec4>("color", &Image::color)
        .Field<bool>("raycastTarget", &Image::raycastTarget)
        .Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace engine
