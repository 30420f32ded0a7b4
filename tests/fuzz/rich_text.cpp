// Rich text of labels: any text parses and lays out in any box, in bounded time, at finite positions.
// Input: the label's and the box's settings (8 bytes), then the label's text.
#include <cmath>

#include "engine/text/RichText.h"
#include "engine/text/TextLayout.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace engine::text;

// Advances that vary with the character (zero for some, as combining marks have), fixed ascent and descent.
class VaryingMetrics : public FontMetrics {
public:
    float Advance(char32_t c, float size, bool bold, bool) override {
        return (c % 7 == 0 ? 0.0f : 0.3f + static_cast<float>(c % 5) * 0.1f) * size + (bold ? 1.0f : 0.0f);
    }
    float Ascent(float size) override { return 0.8f * size; }
    float Descent(float size) override { return 0.2f * size; }
    float LineHeight(float size) override { return 1.2f * size; }
};

float Pick(std::uint8_t b, std::initializer_list<float> values) { return values.begin()[b % values.size()]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    RichTextDefaults defaults;
    defaults.size = Pick(data[0], {24, 0, 1, 300, 12.5f});
    defaults.align = static_cast<HorizontalAlignment>(data[1] % 3);
    LayoutBox box;
    box.width = Pick(data[2], {400, 0, 1, 30, 1e6f, -5});
    box.height = Pick(data[3], {100, 0, 24, 1e6f});
    box.pixelScale = Pick(data[4], {1, 2, 0.5f, 0.01f});
    box.baseSize = defaults.size;
    box.wrap = data[5] & 1;
    box.verticalAlignment = static_cast<VerticalAlignment>(data[6] % 3);
    box.overflow = (data[5] & 2) ? TextOverflow::Truncate : TextOverflow::Overflow;
    const bool rich = !(data[7] & 1);
    auto text = fuzz::AsText(data + 8, size - 8);

    auto elements = rich ? ParseRichText(text, defaults) : ParsePlainText(text, defaults);
    VaryingMetrics metrics;
    auto aspect = [](const std::string& name) -> std::optional<float> {
        if (name == "food") return 1.0f;
        if (name == "wide") return 4.0f;
        if (name == "flat") return 0.0f;
        return std::nullopt;
    };
    TextLayout layout = LayoutText(elements, box, metrics, aspect);
    for (const auto& glyph : layout.glyphs)
        if (!std::isfinite(glyph.x) || !std::isfinite(glyph.baseline)) __builtin_trap();
    for (const auto& sprite : layout.sprites)
        if (!std::isfinite(sprite.x) || !std::isfinite(sprite.width)) __builtin_trap();
    if (!std::isfinite(layout.width) || !std::isfinite(layout.height)) __builtin_trap();
    (void)ParseColor(text);
    return 0;
}
