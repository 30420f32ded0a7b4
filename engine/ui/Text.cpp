/*
 * Turns a string into textured quads for glyphs, inline sprites and underlines. Prepare and Draw
 * both take a scale from PixelScale and ask Layout for the placed pieces, so with unchanged
 * settings Draw reuses the layout made in Prepare. Layout works in pixels from the top-left with y
 * down, and Draw converts back to layout units and then to world space. The field registration is
 * a template shared with WorldText.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/render/DrawContext.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/WorldText.h"

namespace engine {

namespace {

// The set lives as long as the program and is shared by all labels, so a name is logged once
// however many labels use it or however often they are laid out again.
void ReportMissingSprite(const std::string& name) {
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        Log::Warning("Text: no inline sprite named \"" + EscapeControl(name) +
                     "\" in the sprite table; its tag is shown as written");
}

template <class T>
void TextFields(reflect::TypeBuilder<T> b) {
    b.template Field<std::string>("text", &T::text)
        .template Field<float>("fontSize", &T::fontSize, reflect::Min(0.0001))
        .template Field<glm::vec4>("color", &T::color)
        .template Field<bool>("raycastTarget", &T::raycastTarget)
        .template Field<text::HorizontalAlignment>("horizontalAlignment", &T::horizontalAlignment)
        .template Field<text::VerticalAlignment>("verticalAlignment", &T::verticalAlignment)
        .template Field<bool>("wordWrapping", &T::wordWrapping)
        .template Field<text::TextOverflow>("overflow", &T::overflow)
        .template Field<bool>("richText", &T::richText)
        .template Field<bool>("cullingEnabled", &T::cullingEnabled)
        .template Field<std::shared_ptr<SpriteTable>>("spriteTable", &T::spriteTable)
        .template Field<std::vector<text::ColorName>>("colorNames", &T::colorNames);
}

}  // namespace

SpriteTable& Text::Sprites() { return spriteTable ? *spriteTable : *SpriteTable::Default(); }

// The returned reference points at the member `cached`, so its contents change with the next call
// that finds a different setting.
const text::TextLayout& Text::Layout(text::FontMetrics& metrics, float pixelScale) {
    RectTransform* rt = Rect();
    glm::vec2 size = rt ? rt->GetRect().Size() : glm::vec2(0);
    // The colour belongs to the key because placed pieces carry their own colours. The table and
    // the metrics are compared by address.
    CacheKey key{fontSize, pixelScale, size.x,   size.y,   color,    horizontalAlignment, verticalAlignment,
                 wordWrapping, richText, overflow, spriteTable.get(), &metrics};
    if (cachedKey && *cachedKey == key && cachedText == text && cachedColorNames == colorNames) return cached;
    text::RichTextDefaults defaults{color, fontSize, horizontalAlignment, &colorNames};
    auto elements = richText ? text::ParseRichText(text, defaults) : text::ParsePlainText(text, defaults);
    text::LayoutBox box;
    box.width = size.x;
    box.height = size.y;
    box.pixelScale = pixelScale;
    box.baseSize = fontSize;
    box.wrap = wordWrapping;
    box.verticalAlignment = verticalAlignment;
    box.overflow = overflow;
    // For each sprite name the callback gives the width-to-height ratio, or nothing when the table
    // lacks it, which leaves the tag as text.
    cached = text::LayoutText(elements, box, metrics, [this](const std::string& name) -> std::optional<float> {
        if (Sprite* s = Sprites().Find(name)) return s->Aspect();
        ReportMissingSprite(name);
        return std::nullopt;
    });
    // Stored after the layout is made, so the key never describes a layout that was not finished.
    cachedKey = key;
    cachedText = text;
    cachedColorNames = colorNames;
    return cached;
}

float Text::PixelScale(DrawContext&) const {
    RectTransform* rt = Rect();
    if (!rt || fontSize <= 0) return 0;
    // Screen canvases: world units are pixels, so the length of the label's up axis is its pixel scale.
    float s = glm::length(glm::vec3(rt->LocalToWorldMatrix()[1]));
    // Rounds the font to whole pixels and derives the scale from that: size 24 at 1.27 is 30.48,
    // becomes 30, and gives 1.25. Below one pixel the result is 0 and callers skip the label.
    float px = std::round(fontSize * s);
    if (px < 1) return 0;
    return px / fontSize;
}

void Text::Prepare(DrawContext& ctx) {
    if (!Rect() || text.empty()) return;
    FontLibrary& fonts = ctx.Fonts();
    if (!fonts.Available()) return;
    float scale = PixelScale(ctx);
    if (scale <= 0) return;
    // The glyphs are requested with the same arguments as in Draw and the results dropped; the
    // call is made so that they are rasterised beforehand.
    for (const text::PlacedGlyph& g : Layout(fonts, scale).glyphs) fonts.GetGlyph(g.ch, g.size, g.bold, g.italic);
}

void Text::Draw(DrawContext& ctx) {
    RectTransform* rt = Rect();
    if (!rt || text.empty() || color.a <= 0) return;
    float alpha = ctx.Alpha();
    if (alpha <= 0) return;
    FontLibrary& fonts = ctx.Fonts();
    if (!fonts.Available()) return;
    float scale = PixelScale(ctx);
    if (scale <= 0) return;
    const text::TextLayout& layout = Layout(fonts, scale);

    // Qualified because inside the class plain Rect names the accessor called above.
    engine::Rect r = rt->GetRect();
    glm::mat4 m = rt->LocalToWorldMatrix();
    auto toWorld = [&](float px, float py) {
        // Divides by the scale to return to layout units and measures down from the top edge: with
        // x = -50, y = -20, height 40 and scale 1.25, pixel (25, 10) becomes (-30, 12).
        return glm::vec3(m * glm::vec4(r.x + px / scale, r.y + r.height - py / scale, 0, 1));
    };
    auto box = [&](float left, float top, float w, float h) {
        return std::array<glm::vec3, 4>{toWorld(left, top + h), toWorld(left, top), toWorld(left + w, top),
                                        toWorld(left + w, top + h)};
    };
    if (cullingEnabled) {
        // Tests the extent of the laid-out text instead of the rectangle, since text may overflow
        // it.
        auto bounds = box(layout.left, layout.top, layout.width, layout.height);
        if (!ctx.IsOnScreen(bounds.data(), bounds.size())) {
            ctx.CountCulled();
            return;
        }
    }
    Quad q;
    q.doubleSided = DoubleSided();
    for (const text::PlacedGlyph& g : layout.glyphs) {
        auto ink = fonts.GetGlyph(g.ch, g.size, g.bold, g.italic);
        if (!ink) continue;
        // The ink's top is measured up from the baseline while y runs down, hence the subtraction:
        // baseline 30 and top 18 put the box at 12.
        q.corners = box(g.x + ink->left, g.baseline - ink->top, ink->width, ink->height);
        q.texture = ink->page;
        q.uv = ink->uv;
        q.color = {g.color.r, g.color.g, g.color.b, g.color.a * alpha};
        ctx.AddQuad(q);
    }
    // The quad is reused and still holds the last glyph's coordinates; sprites and underlines need
    // the full range.
    q.uv = {0, 0, 1, 1};
    for (const text::PlacedSprite& s : layout.sprites) {
        // The layout keeps only names, so the sprite is looked up again, and one no longer found
        // is skipped.
        Sprite* sprite = Sprites().Find(s.name);
        if (!sprite) continue;
        q.corners = box(s.x, s.top, s.width, s.height);
        q.texture = sprite;
        // White keeps the sprite's own colours; only the alpha follows the text, so both fade
        // together.
        q.color = {1, 1, 1, s.color.a * alpha};
        ctx.AddQuad(q);
    }
    // Cleared so that underlines are plain rectangles of their colour instead of showing the last
    // texture.
    q.texture = nullptr;
    for (const text::PlacedUnderline& u : layout.underlines) {
        q.corners = box(u.x, u.top, u.width, u.thickness);
        q.color = {u.color.r, u.color.g, u.color.b, u.color.a * alpha};
        ctx.AddQuad(q);
    }
}

void Text::RegisterType() { TextFields(reflect::Component<Text>("Text")); }

// Here rather than in WorldText.cpp, to share the field list.
void WorldText::RegisterType() { TextFields(reflect::Component<WorldText>("WorldText")); }

}  // namespace engine
