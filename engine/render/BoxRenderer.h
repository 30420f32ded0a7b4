#pragma once
// A box in the world (board tiles): `size` in local units around `center`, its sides in `color` shaded by
// a fixed light from above, its top face in `topColor` with `topSprite` on it when one is set (the image's
// top edge towards local +z). Only the faces turned to the camera are drawn.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"

namespace engine {

class BoxRenderer : public Component, public Drawable {
public:
    const char* TypeName() const override { return "BoxRenderer"; }

    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
    glm::vec4 color{1.0f};
    glm::vec4 topColor{1.0f};
    std::shared_ptr<Sprite> topSprite;

    Space DrawSpace() const override { return Space::World; }
    void Draw(DrawContext& context) override;
    void Prepare(DrawContext& context) override { context.WillDraw(topSprite.get()); }
    std::optional<glm::vec3> SortPoint() const override;
    static void RegisterType();
};

}  // namespace engine
