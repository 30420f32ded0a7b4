#pragma once
// Tweens: one property of an object carried to an end value over time, in the frame's tween phase.
//
//   Tweens::LocalMoveY(tile.GetTransform(), 0.0f, 0.5f).SetEase(Ease::OutElastic).SetDelay(0.1f);
//   Tweens::Fade(group, 1.0f, 0.5f).SetEase(Ease::OutCubic).OnComplete([] { ... });
//
// Timing: a tween's clock starts when it is created; one made during a frame has run 0 s in that frame's tween
// phase (one made between frames has run one step in the next). Setters called right after creation apply.
// Start value: the property's value when the tween is created; with a delay, its value in the first tween phase
// at or after the end of the delay.
// End: in the frame in which delay + duration have passed, the property is set to exactly the end value and the
// completion runs (in that same phase). A duration of 0 or less ends in the first phase after the delay.
// Tweens run whether or not their object is active: a completion runs when its object was deactivated.
// Once the target is gone or going (Destroy was called on it, or a destroy has taken it at the end of a frame)
// the tween ends quietly: the value is no longer written and the completion never runs. A tween given an owner
// ends the same way when the owner is destroyed (never when it is only deactivated), so a completion that uses
// the owner never outlives it.
// Starting a tween never stops another. Each frame, tweens are applied in the order they were started, so on a
// property shared by two running tweens the later-started one wins.
#include <functional>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/tween/Ease.h"

namespace engine {

class CanvasGroup;
class Component;
class GameObject;
class RectTransform;
class Transform;

namespace detail {
struct TweenState;
}

// A handle to a started tween; copies refer to the same tween. An empty or finished handle ignores every call.
class Tween {
public:
    Tween() = default;
    Tween& SetEase(Ease ease);
    // Seconds before the tween takes its start value and starts moving (negative counts as 0). Only before the
    // tween's first tween phase.
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> action);
    // The component whose destruction ends the tween (typically the one that started it and whose members the
    // completion uses).
    Tween& SetOwner(const Component& owner);
    // Stops the tween where it is; its completion does not run.
    void Kill();
    // Neither completed, killed nor ended by the destruction of its target.
    bool IsActive() const;

private:
    friend class Tweens;
    explicit Tween(std::shared_ptr<detail::TweenState> s) : state(std::move(s)) {}
    std::shared_ptr<detail::TweenState> state;
};

class Tweens {
public:
    static Tween Move(Transform& target, glm::vec3 worldPosition, float duration);
    static Tween LocalMove(Transform& target, glm::vec3 localPosition, float duration);
    // Only the local y (height); x and z are left to others.
    static Tween LocalMoveY(Transform& target, float localY, float duration);
    // Only the anchored y of a layout rectangle.
    static Tween AnchorPosY(RectTransform& target, float y, float duration);
    static Tween Scale(Transform& target, float uniformScale, float duration);
    static Tween Scale(Transform& target, glm::vec3 scale, float duration);
    // Turns the local rotation about the vertical axis to `degrees` (absolute), the short way round (half a turn
    // goes the positive way); a tilt or roll the rotation also has is kept.
    static Tween RotateY(Transform& target, float degrees, float duration);
    // The group's alpha, kept within [0, 1].
    static Tween Fade(CanvasGroup& target, float alpha, float duration);

    // A fade reaches its canvas group through the interface layer, which sits above the tweens and installs this
    // with its first canvas group.
    struct FadeHook {
        Component& (*component)(CanvasGroup& group) = nullptr;
        float (*alpha)(Component& group) = nullptr;
        void (*setAlpha)(Component& group, float alpha) = nullptr;
    };
    static void SetFadeHook(const FadeHook& hook);

    // Kills every running tween whose target is on `object` (its transform or one of its components); children
    // keep theirs. Returns how many were killed.
    static int Kill(const GameObject& object);
    // Kills the tweens owned by `owner` (its destruction calls this); costs nothing for a component that owns none.
    static int KillOwnedBy(const Component& owner);
    // Running tweens of `object`, and of everything.
    static int Count(const GameObject& object);
    static int Count();
    // Drops every tween without completions (tests).
    static void Clear();
};

}  // namespace engine
