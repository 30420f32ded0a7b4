#pragma once
// A text label: rich text (see engine/text/RichText.h) laid out in the layout rectangle, in the fonts of
// the renderer, tinted by `color`. fontSize is in layout units. Disabling the component hides it.
//
// With cullingEnabled the label is not drawn while its text lies wholly outside the screen. Inline sprites
// come from spriteTable, or from the default table when it is none; a sprite name the table lacks shows
// its tag as written (and is reported once in the log).
#include <memory>
#include <string>

#include "engine/render/Drawable.h"
#include "engine/render/SpriteTable.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic, public Drawable {
public:
    const char* TypeName() const override { return "Text"; }

    std::string text;
    float fontSize = 24.0f;
    text::HorizontalAlignment horizontalAlignment = text::HorizontalAlignment::Left;
    text::VerticalAlignment verticalAlignment = text::VerticalAlignment::Top;
    bool wordWrapping = true;
    text::TextOverflow overflow = text::TextOverflow::Overflow;
    bool richText = true;
    bool cullingEnabled = false;
    std::shared_ptr<SpriteTable> spriteTable;
    // Colours of its own for names in colour tags, for what it is drawn over (tags written elsewhere, such as
    // the model's descriptions, keep their names).
    std::vector<text::ColorName> colorNames;

    // The label laid out at a pixel scale (pixels per layout unit), in pixels from the rectangle's top-left
    // corner, y down. Cached until a setting, the text or the rectangle's size changes.
    const text::TextLayout& Layout(text::FontMetrics& metrics, float pixelScale);
    // The sprite table in use.
    SpriteTable& Sprites();

    Space DrawSpace() const override { return Space::Screen; }
    void Draw(DrawContext& context) override;
    // Lays the label out and rasterises its glyphs.
    void Prepare(DrawContext& context) override;
    static void RegisterType();

protected:
    // Pixels per layout unit where the label is drawn now; 0 when it cannot be seen.
    virtual float PixelScale(DrawContext& context) const;
    virtual bool DoubleSided() const { return false; }

private:
    // The settings the layout was made with; the text and the colour names are kept beside it and compared in
    // place, so that a frame copies no string.
    struct CacheKey {
        float fontSize, pixelScale, width, height;
        glm::vec4 color;
        text::HorizontalAlignment h;
        text::VerticalAlignment v;
        bool wrap, rich;
        text::TextOverflow overflow;
        const SpriteTable* table;
        const void* metrics;
        bool operator==(const CacheKey&) const = default;
    };
    std::optional<CacheKey> cachedKey;
    std::string cachedText;
    std::vector<text::ColorName> cachedColorNames;
    text::TextLayout cached;
};

}  // namespace engine
