#pragma once
// The text of a tile's floating caption (a world-space label with rich text and inline sprites). The tile
// shows and hides it by activating its object. Stands in for the engine's world-space text label until that
// is available; the tile only sets and reads the text.
#include <string>

#include "engine/core/Component.h"

class CaptionLabel : public engine::Component {
public:
    const char* TypeName() const override { return "CaptionLabel"; }

    void SetText(const std::string& value) { text = value; }
    const std::string& GetText() const { return text; }

    std::string text;
};
