#pragma once
// The tile animations the board and its tiles start: a local height move and a uniform scale, each with an
// ease, a delay and an optional completion, and cancelling every animation of an object. Starting one never
// cancels another; overlapping ones on one property resolve in start order; a completion runs once the time
// is up (the value is then exactly the end value), never for an object that has been destroyed.
//
// This is the model's own small animator until the engine's tweens are available; the calls stay the same.
#include <functional>

namespace engine {
class GameObject;
}

// Standard easing functions, by name in content.
enum class TileEase : int { Linear = 0, OutCubic = 1, InOutCubic = 2, OutElastic = 3, InExpo = 4, OutExpo = 5 };

// The eased fraction of `t` in [0, 1]; exact at both ends.
float EaseValue(TileEase ease, float t);

class TileMotion {
public:
    static void MoveLocalY(engine::GameObject& object, float to, float duration, TileEase ease, float delay = 0.0f,
                           std::function<void()> onComplete = {});
    static void Scale(engine::GameObject& object, float to, float duration, TileEase ease, float delay = 0.0f,
                      std::function<void()> onComplete = {});
    static void KillAll(engine::GameObject& object);
    // Animations running on the object (tests).
    static int RunningCount(const engine::GameObject& object);
};
