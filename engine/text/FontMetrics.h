#pragma once
// What text layout needs to know about a font, in pixels, so that layout stays testable without a
// rasteriser. Sizes are font sizes in pixels (the em height). Implemented by the font library of the
// renderer, and by fixed-width fakes in tests.
namespace engine::text {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Horizontal advance of one character.
    virtual float Advance(char32_t c, float size, bool bold, bool italic) = 0;
    // Height above the baseline (positive).
    virtual float Ascent(float size) = 0;
    // Depth below the baseline (positive).
    virtual float Descent(float size) = 0;
    // Natural distance between two baselines; at least Ascent + Descent.
    virtual float LineHeight(float size) = 0;
};

}  // namespace engine::text
