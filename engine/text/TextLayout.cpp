/*
 * Places styled elements as glyphs, sprites and underlines, in pixels from the top left of the box
 * with y growing downwards. LayoutText works in passes: it flattens the elements into measured
 * items, cuts these into line ranges, derives metrics and baselines, decides how many lines are
 * shown, and places what is left. Items and ranges point into the caller's elements instead of
 * copying styles, so those elements must not change during the call. CanBreakBefore and
 * IsBreakBetween decide where a line may be cut.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine::text {

namespace {

// Slack in pixels, so that rounding in the summed advances does not wrap or truncate text that
// fits exactly.
constexpr float kEpsilon = 0.01f;

// One unit of layout. `style` and `spriteName` point into the elements given to LayoutText.
struct Item {
    enum class Kind { Char, Sprite, Break } kind;
    char32_t ch = 0;
    const RichStyle* style = nullptr;
    float size = 0;  // pixels
    float advance = 0;
    const std::string* spriteName = nullptr;
};

// Covers the items from `begin` up to but not including `end`. Spaces at the end of a line belong
// to the range, though they do not count in its width.
struct LineRange {
    size_t begin, end;
    const RichStyle* style;       // metrics of an empty line, and its alignment
    const RichStyle* endStyle;    // the line height in effect where the line ends
};

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Characters that may not start a line, such as closing brackets, commas and full stops. The ASCII
// ones matter next to a wide character, since two narrow neighbours are not split anyway.
bool NoBreakBefore(char32_t c) {
    switch (c) {
        case ')': case ']': case '}': case ',': case '.': case '!': case '?': case ':': case ';': case '%':
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF01:
        case 0xFF1F: case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x3015: case 0x3009:
        case 0x300B: case 0x2019: case 0x201D: case 0x2026: case 0x30FC: case 0xFF5E:
            return true;
        default:
            return false;
    }
}

// The counterpart for characters that may not end a line, such as opening brackets and quotes.
bool NoBreakAfter(char32_t c) {
    switch (c) {
        case '(': case '[': case '{':
        case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x3014: case 0x3008: case 0x300A:
        case 0x2018: case 0x201C:
            return true;
        default:
            return false;
    }
}

bool IsSpaceItem(const Item& it) { return it.kind == Item::Kind::Char && IsSpace(it.ch); }

// Sprites break like letters.
char32_t BreakChar(const Item& it) { return it.kind == Item::Kind::Char ? it.ch : U'A'; }

// Needs i >= 1, as it looks at the item before. A break is not allowed before a space, which
// therefore stays at the end of its line, and is allowed after one whatever follows.
bool CanBreakBefore(const std::vector<Item>& items, size_t i) {
    const Item& cur = items[i];
    const Item& prev = items[i - 1];
    if (IsSpaceItem(cur)) return false;
    if (IsSpaceItem(prev)) return true;
    return IsBreakBetween(BreakChar(prev), BreakChar(cur));
}

}  // namespace

bool IsWideCharacter(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Narrow neighbours are held together, so Latin words stay whole; one wide character on either
// side is enough to allow a break, unless the punctuation rules forbid it.
bool IsBreakBetween(char32_t previous, char32_t next) {
    if (!IsWideCharacter(previous) && !IsWideCharacter(next)) return false;
    return !NoBreakBefore(next) && !NoBreakAfter(previous);
}

TextLayout LayoutText(const std::vector<RichElement>& elements, const LayoutBox& box, FontMetrics& metrics,
                      const SpriteAspect& spriteAspect) {
    // A scale of zero or less counts as 1.
    const float scale = box.pixelScale > 0 ? box.pixelScale : 1.0f;
    const float widthPx = box.width * scale;
    const float heightPx = box.height * scale;

    // Flatten into items.
    std::vector<Item> items;
    auto addChars = [&](const std::u32string& text, const RichStyle& st) {
        float size = st.size * scale;
        for (char32_t c : text) {
            Item it{Item::Kind::Char, c, &st, size, metrics.Advance(c, size, st.bold, st.italic), nullptr};
            items.push_back(it);
        }
    };
    for (const RichElement& e : elements) {
        switch (e.kind) {
            case RichElement::Kind::Text:
                addChars(e.text, e.style);
                break;
            case RichElement::Kind::LineBreak:
                items.push_back({Item::Kind::Break, '\n', &e.style, e.style.size * scale, 0, nullptr});
                break;
            case RichElement::Kind::Sprite: {
                // Without a callback, or when it does not know the name, the tag's own text is
                // laid out instead.
                std::optional<float> aspect = spriteAspect ? spriteAspect(e.spriteName) : std::nullopt;
                if (!aspect) {
                    addChars(e.text, e.style);
                    break;
                }
                float size = e.style.size * scale;
                float h = metrics.Ascent(size) + metrics.Descent(size);
                // As tall as the font's ascent plus descent, with the width following the aspect:
                // 16 + 4 pixels at an aspect of 1.5 give a width of 30. A negative aspect counts
                // as 0.
                items.push_back({Item::Kind::Sprite, 0, &e.style, size, std::max(0.0f, *aspect) * h, &e.spriteName});
                break;
            }
        }
    }

    // Break into lines.
    std::vector<LineRange> ranges;
    {
        // SIZE_MAX means that the current line has no place to break yet; `x` is the width of the
        // line so far.
        size_t lineStart = 0, lastBreak = SIZE_MAX;
        float x = 0;
        const RichStyle* previousBreak = nullptr;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            if (it.kind == Item::Kind::Break) {
                // The break item is left out of the range. An empty line has no item to take a
                // style from and uses that of the break.
                ranges.push_back({lineStart, i, lineStart < i ? items[lineStart].style : it.style, it.style});
                previousBreak = it.style;
                lineStart = i + 1;
                x = 0;
                lastBreak = SIZE_MAX;
                continue;
            }
            // Recorded before the width test, so that the line can also be cut right before the
            // current item.
            if (i > lineStart && CanBreakBefore(items, i)) lastBreak = i;
            // With a width of 50 and advances of 10, "ab cdefg" overflows at 'e' and is cut before
            // 'c'; "cd" moves down and `x` restarts at 20. A word without a break is cut at `i`.
            // It loops because the part moved down can still be too wide with this item. Spaces do
            // not trigger a cut but hang over the edge, and `i > lineStart` leaves at least one
            // item on every line, so the loop ends.
            while (box.wrap && !IsSpaceItem(it) && i > lineStart && x + it.advance > widthPx + kEpsilon) {
                size_t cut = (lastBreak != SIZE_MAX && lastBreak > lineStart) ? lastBreak : i;
                ranges.push_back({lineStart, cut, items[lineStart].style, items[cut - 1].style});
                lineStart = cut;
                lastBreak = SIZE_MAX;
                x = 0;
                for (size_t k = cut; k < i; ++k) x += items[k].advance;
            }
            x += it.advance;
        }
        // Text that ends in a break gets a last, empty line in the style of that break; without
        // items there are no lines at all.
        if (lineStart < items.size())
            ranges.push_back({lineStart, items.size(), items[lineStart].style, items.back().style});
        else if (previousBreak)
            ranges.push_back({lineStart, lineStart, previousBreak, previousBreak});
    }

    // Line metrics and baselines.
    TextLayout out;
    struct Metrics {
        float ascent = 0, descent = 0, gap = 0, width = 0;
    };
    std::vector<Metrics> lm(ranges.size());
    for (size_t l = 0; l < ranges.size(); ++l) {
        const LineRange& r = ranges[l];
        Metrics& m = lm[l];
        // Takes the maximum of each measure separately, so in a line of mixed sizes the largest
        // ascent, descent and gap may come from different items.
        auto take = [&](float size) {
            float a = metrics.Ascent(size), d = metrics.Descent(size);
            m.ascent = std::max(m.ascent, a);
            m.descent = std::max(m.descent, d);
            m.gap = std::max(m.gap, metrics.LineHeight(size) - a - d);
        };
        // An empty line has no items to measure, so its height comes from its style.
        if (r.begin == r.end) take(r.style->size * scale);
        // Trailing spaces count for the height but not for the width, or they would shift centred
        // and right-aligned lines.
        size_t visibleEnd = r.end;
        while (visibleEnd > r.begin && IsSpaceItem(items[visibleEnd - 1])) --visibleEnd;
        for (size_t i = r.begin; i < r.end; ++i) {
            take(items[i].size);
            if (i < visibleEnd) m.width += items[i].advance;
        }
    }
    std::vector<float> baselines(ranges.size());
    // Relative line heights refer to the box's base size, not to the sizes used in the line: a
    // natural height of 30 at 80% gives a step of 24.
    const float naturalBase = metrics.LineHeight(box.baseSize * scale);
    for (size_t l = 0; l < ranges.size(); ++l) {
        if (l == 0) {
            baselines[l] = lm[0].ascent;
            continue;
        }
        // The step down to a line is set by the style in which the line before it ended.
        const LineHeight& lh = ranges[l - 1].endStyle->lineHeight;
        // The natural step, used unless a tag sets one: a descent of 4, the larger of the gaps 2
        // and 3, and an ascent of 16 make 23.
        float step = lm[l - 1].descent + std::max(lm[l - 1].gap, lm[l].gap) + lm[l].ascent;
        if (lh.mode == LineHeight::Mode::Absolute) step = lh.value * scale;
        if (lh.mode == LineHeight::Mode::Relative) step = lh.value * naturalBase;
        baselines[l] = baselines[l - 1] + step;
    }

    size_t shown = ranges.size();
    // Keeps lines from the top until one reaches below the box. With bottoms at 20, 43 and 66 and
    // a height of 50, two lines are shown.
    if (box.overflow == TextOverflow::Truncate) {
        shown = 0;
        while (shown < ranges.size() && baselines[shown] + lm[shown].descent <= heightPx + kEpsilon) ++shown;
        out.truncated = shown < ranges.size();
    }
    // Also the way out for empty input. `truncated` is already set, so the caller can tell the two
    // cases apart.
    if (shown == 0) return out;

    float blockHeight = baselines[shown - 1] + lm[shown - 1].descent;
    float offsetY = 0;
    // Alignment uses the lines shown, not those cut off. A block taller than the box gives a
    // negative offset, so it sticks out equally above and below.
    if (box.verticalAlignment == VerticalAlignment::Middle) offsetY = (heightPx - blockHeight) / 2;
    if (box.verticalAlignment == VerticalAlignment::Bottom) offsetY = heightPx - blockHeight;

    float minX = 0, maxX = 0;
    for (size_t l = 0; l < shown; ++l) {
        const LineRange& r = ranges[l];
        const Metrics& m = lm[l];
        float lineX = 0;
        switch (r.style->align) {
            case HorizontalAlignment::Left: break;
            // Negative when the line is wider than the box, as can happen without wrapping.
            case HorizontalAlignment::Center: lineX = (widthPx - m.width) / 2; break;
            case HorizontalAlignment::Right: lineX = widthPx - m.width; break;
        }
        float baseline = offsetY + baselines[l];
        out.lines.push_back({lineX, m.width, baseline, m.ascent, m.descent});
        // The first line sets both bounds; starting from 0 would wrongly take in the left edge
        // when every line is indented.
        if (l == 0 || lineX < minX) minX = lineX;
        if (l == 0 || lineX + m.width > maxX) maxX = lineX + m.width;

        size_t visibleEnd = r.end;
        while (visibleEnd > r.begin && IsSpaceItem(items[visibleEnd - 1])) --visibleEnd;
        float x = lineX;
        // The underline being extended; it is stored once a colour change, an item without
        // underline or the end of the line closes it.
        PlacedUnderline current{};
        bool underlining = false;
        auto endUnderline = [&] {
            if (underlining && current.width > 0) out.underlines.push_back(current);
            underlining = false;
        };
        for (size_t i = r.begin; i < r.end; ++i) {
            const Item& it = items[i];
            if (it.kind == Item::Kind::Sprite) {
                float a = metrics.Ascent(it.size), d = metrics.Descent(it.size);
                out.sprites.push_back({*it.spriteName, x, baseline - a, it.advance, a + d, it.style->color});
            } else if (!IsSpace(it.ch) && it.ch >= 0x20) {
                // Spaces and control characters get no glyph, yet they still move `x` on below.
                out.glyphs.push_back({it.ch, x, baseline, it.size, it.style->bold, it.style->italic, it.style->color});
            }
            // Trailing spaces are not underlined, but spaces between words are.
            bool under = it.style->underline && i < visibleEnd;
            if (under && underlining && current.color != it.style->color) endUnderline();
            if (under && !underlining) {
                underlining = true;
                current = {x, 0, 0, 0, it.style->color};
            }
            if (under) {
                current.width = x + it.advance - current.x;
                // A change of size does not split the underline; the lowest position and the
                // largest thickness win. Size 20 gives 1.6 below the baseline and a thickness of
                // 1.4, while size 10 would give 0.7 and is raised to 1.
                current.top = std::max(current.top, baseline + it.size * 0.08f);
                current.thickness = std::max({current.thickness, 1.0f, it.size * 0.07f});
            } else {
                endUnderline();
            }
            x += it.advance;
        }
        endUnderline();
    }
    // These bounds enclose the lines shown, not the box, and may lie partly outside it.
    out.left = minX;
    out.top = offsetY;
    out.width = maxX - minX;
    out.height = blockHeight;
    return out;
}

}  // namespace engine::text
