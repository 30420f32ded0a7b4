/*
 * Maps a time fraction to an eased fraction by closed formulas and converts curves to and from
 * their names. EaseValue handles both ends itself and passes only fractions strictly between 0 and
 * 1 to the formulas. The name table is indexed by the enum's value, so both must keep the same
 * order. Nothing here holds state.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas that meet at height 1. Since n1 is d1 squared, the first reaches exactly 1 at t =
// 1 / d1; the second spans 0.5 / d1 either side of its lowest point, which adds 0.25 to 0.75 and
// gives 1 again.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Needs t within [0, 1]: beyond it the circular curves take the root of a negative number. The
// InOut curves run the In shape in the first half and its mirror image in the second: InOutQuad
// gives 0.125 at 0.25 and 0.875 at 0.75.
float Curve(Ease e, float t) {
    // c3 - c1 is 1, which brings the back curves to 1 at their end; c1 sets how far they
    // overshoot. InBack at 0.5 is about -0.088.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    constexpr float c4 = 2.0f * kPi / 3.0f, c5 = 2.0f * kPi / 4.5f;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8.0f * std::pow(t, 4.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        case Ease::InQuint: return std::pow(t, 5.0f);
        case Ease::OutQuint: return 1.0f - std::pow(1.0f - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * std::pow(t, 5.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
        // Gives about 0.001 at t = 0, not 0, so the caller has to pin that end.
        case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                            : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
        // The sine's phase is chosen so that it is -1 at t = 1, where the power is 1, which makes
        // the result 1.
        case Ease::InElastic: return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
        case Ease::OutElastic: return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                            : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f + 1.0f;
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // Both halves give 0.5 at the middle, because OutBounce(0) is 0.
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached only by a value outside the enum, which then moves linearly.
    return t;
}

// Must follow the enum's order entry for entry. A name left out would shift those after it and
// leave a null pointer at the end, which EaseFromName cannot compare.
constexpr const char* kNames[kEaseCount] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

// The first test is negated so that NaN also gives 0.
float EaseValue(Ease ease, float t) {
    // The exponential curves only approach their ends, and rounding moves the others by an ulp: pin both ends.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return Curve(ease, t);
}

const char* EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : "Linear";
}

// Leaves `out` untouched when the name is unknown, so a caller can preset a default.
bool EaseFromName(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i)
        if (name == kNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

}  // namespace engine
