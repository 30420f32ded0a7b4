#pragma once
// Base of the full screens (map, battle screen, cutscenes): shows and hides the screen's object at once or
// with a 0.5 s ease-out-cubic fade of its canvas group, then runs the caller's action.
//
// A Show or Hide stops the fade still running on the same screen; the stopped fade runs no completion. While
// a screen fades out it takes no click, and nothing under it does either: its group still blocks ray casts, so
// a press lands on the closing screen, but is not interactable. Show gives the group back the values it had.
#include <functional>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"

class BaseScreen : public engine::Component {
public:
    using Callback = std::function<void()>;
    static constexpr float FadeDuration = 0.5f;

    const char* TypeName() const override { return "BaseScreen"; }
    static void RegisterType();

    // Hide first, then Show: the order of the virtual slots.
    // Fades to 0 (animate) and then deactivates, or deactivates at once; then runs `callback` if present.
    virtual void Hide(bool animate, Callback callback);
    // Activates at opacity 0 and fades to 1 (animate), or at full opacity; then runs `callback` if present.
    virtual void Show(bool animate, Callback callback);

    // A fade of Show or Hide is running.
    bool IsFading() const { return fade.IsActive(); }
    // A Hide fade is running: the screen takes no clicks.
    bool IsFadingOut() const { return fadingOut && fade.IsActive(); }
    // Shown at full opacity, not fading, and drawn before the frame whose input is handled now: a click given
    // before the player could see the screen (in the frame it appears in) is not the screen's.
    bool IsSeen() const;

    engine::Ref<engine::CanvasGroup> canvasGroup;

protected:
    // Registers the fields of BaseScreen on a derived screen's type.
    template <class T, template <class> class Builder>
    static Builder<T>& ScreenFields(Builder<T>& builder) {
        return builder.Field("canvasGroup", static_cast<engine::Ref<engine::CanvasGroup> T::*>(&BaseScreen::canvasGroup));
    }

private:
    engine::CanvasGroup* Group();
    void StopFade();

    engine::Tween fade;
    bool fadingOut = false;
    long long shownFrame = -1;  // the frame in which the screen last became shown (its fade in ended)
    bool savedInput = false;  // the group's input flags below were saved by a Hide fade
    bool savedInteractable = true;
    bool reportedNoGroup = false;
};
