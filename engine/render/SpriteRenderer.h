#pragma once
// A sprite standing in the world: a quad in the object's local x-y plane, pixels / pixelsPerUnit large,
// placed by the sprite's pivot at the object's position, tinted by `color`, seen from both sides.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Component, public Drawable {
public:
    const char* TypeName() const override { return "SpriteRenderer"; }

    std::shared_ptr<Sprite> sprite;
    glm::vec4 color{1.0f};

    Space DrawSpace() const override { return Space::World; }
    void Draw(DrawContext& context) override;
    void Prepare(DrawContext& context) override { if (color.a > 0) context.WillDraw(sprite.get()); }
    static void RegisterType();
};

}  // namespace engine
