#pragma once
// Places parsed rich text in a label's rectangle: lines, wrapping, alignment, inline sprites, underlines.
//
// Coordinates are pixels with the origin at the rectangle's top-left corner, x to the right and y DOWN.
// Wrapping breaks after spaces and between East Asian characters (not before closing punctuation such as
// "，。！？" or after opening brackets); a word wider than the line breaks between characters. Spaces at a
// wrap stay at the end of their line and do not count for its alignment.
// An inline sprite spans the line's ascent and descent at its size (its width follows its aspect ratio)
// and sits on the baseline like a character.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/FontMetrics.h"
#include "engine/text/RichText.h"

namespace engine::text {

enum class TextOverflow {
    Overflow,  // lines past the rectangle's bottom are still shown
    Truncate,  // only the lines that fit in the rectangle's height are shown
};

struct LayoutBox {
    float width = 0;   // the rectangle, in layout units
    float height = 0;
    float pixelScale = 1;  // pixels per layout unit
    float baseSize = 24;   // the label's font size, in layout units (for relative line heights)
    bool wrap = true;
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    TextOverflow overflow = TextOverflow::Overflow;
};

struct PlacedGlyph {
    char32_t ch;
    float x;         // pen position
    float baseline;
    float size;      // font size in pixels
    bool bold, italic;
    glm::vec4 color;
};

struct PlacedSprite {
    std::string name;
    float x, top, width, height;
    glm::vec4 color;
};

struct PlacedUnderline {
    float x, top, width, thickness;
    glm::vec4 color;
};

struct PlacedLine {
    float x, width;  // left edge after alignment, and width without trailing spaces
    float baseline, ascent, descent;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // visible characters only (no spaces)
    std::vector<PlacedSprite> sprites;
    std::vector<PlacedUnderline> underlines;
    std::vector<PlacedLine> lines;
    // The block of shown lines: left, top, width, height.
    float left = 0, top = 0, width = 0, height = 0;
    bool truncated = false;  // lines were left out to fit the height
};

// Width over height of a named sprite, or none when no sprite has that name (the tag is then shown as
// written).
using SpriteAspect = std::function<std::optional<float>(const std::string& name)>;

TextLayout LayoutText(const std::vector<RichElement>& elements, const LayoutBox& box, FontMetrics& metrics,
                      const SpriteAspect& spriteAspect);

// Whether a line may break before `next` when `previous` comes before it (spaces aside).
bool IsBreakBetween(char32_t previous, char32_t next);
bool IsWideCharacter(char32_t c);

}  // namespace engine::text
