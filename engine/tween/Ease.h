#pragma once
// The standard easing curves, named as content writes them ("Linear", "InSine", "OutElastic", ...).
#include <string>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The eased fraction of t, which is clamped to [0, 1]. Exactly 0 at t = 0 and exactly 1 at t = 1 for every
// curve; back and elastic curves leave [0, 1] in between.
float EaseValue(Ease ease, float t);

// Name <-> value, for content and messages. EaseFromName is exact (case matters); false for an unknown name.
const char* EaseName(Ease ease);
bool EaseFromName(std::string_view name, Ease& out);

// Every curve, in declaration order (for registration and tests).
constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

}  // namespace engine
