#pragma once
// An interface image: a sprite stretched over the layout rectangle and tinted by `color`, or a plain
// rectangle of `color` when there is no sprite. Disabling the component hides it. With preserveAspect the
// sprite keeps its proportions inside the rectangle, placed by the rectangle's pivot.
#include <memory>

#include "engine/render/DrawContext.h"
#include "engine/render/Drawable.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic, public Drawable {
public:
    const char* TypeName() const override { return "Image"; }

    std::shared_ptr<Sprite> sprite;
    bool preserveAspect = false;

    Space DrawSpace() const override { return Space::Screen; }
    void Draw(DrawContext& context) override;
    void Prepare(DrawContext& context) override;
    static void RegisterType();

private:
    // The quad Draw adds; false when nothing is drawn.
    bool MakeQuad(DrawContext& context, Quad& quad);
};

}  // namespace engine
