#pragma once
// The plaque behind a tile's caption, drawn only while the caption's label (this object's text label) holds
// text: a shown, empty caption shows nothing at all rather than an empty plaque.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/SpriteRenderer.h"

class CaptionPlaque : public engine::Component {
public:
    const char* TypeName() const override { return "CaptionPlaque"; }

    // Set in the caption template; authored disabled, so that it never shows before its label has text.
    engine::Ref<engine::SpriteRenderer> plaque;

protected:
    // Late, after the frame's updates and tweens have set the text, before drawing.
    void LateUpdate() override;
};
