#pragma once
// One production token: shows a resource icon, flies from a played card to a resource display and, on arrival,
// hides itself and runs its action (which changes the battle by one unit).
#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "model/Enums.h"

namespace engine {
class Image;
}

class FlyingBonusUI : public engine::Component {
public:
    const char* TypeName() const override { return "FlyingBonusUI"; }
    static void RegisterType();

    // Starts a flight after `delay` seconds, 0.4 s long, from `fromPosition` (world) to `toPosition` at the
    // same depth. An earlier flight of this token is not cancelled: every started flight ends and runs its own
    // action once, also when the token was deactivated or reused meanwhile.
    void RunAnimation(EResourceType resourceType, glm::vec3 fromPosition, glm::vec2 toPosition, float delay,
                      std::function<void()> onCompleteCallback);

    engine::Ref<engine::Image> image;

    static constexpr float FlightTime = 0.4f;
};
