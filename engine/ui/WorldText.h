#pragma once
// A text label standing in the world (tile captions): the same rich text as Text, on the layout rectangle
// of an object outside any canvas, in world units (fontSize too), seen through the main camera and
// readable from both sides. Found by GetComponent<Text>() like any label.
#include "engine/ui/Text.h"

namespace engine {

class WorldText : public Text {
public:
    WorldText() {
        fontSize = 0.5f;
        raycastTarget = false;
    }
    const char* TypeName() const override { return "WorldText"; }

    Space DrawSpace() const override { return Space::World; }
    std::optional<glm::vec3> SortPoint() const override;
    static void RegisterType();

protected:
    // Glyphs are drawn at about the size they appear on the screen.
    float PixelScale(DrawContext& context) const override;
    bool DoubleSided() const override { return true; }
};

}  // namespace engine
