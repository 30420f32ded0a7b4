/*
 * Shows and hides a screen's object, at once or through a fade of its canvas group. Show and Hide
 * both stop the running fade first, so one tween at most belongs to a screen, and both run the
 * callback last, when the new state is in place.
 */
#include "game/BaseScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"

// Null sends Show and Hide down their immediate path even when animate is set. The error is logged
// once per screen.
engine::CanvasGroup* BaseScreen::Group() {
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group && !reportedNoGroup) {
        reportedNoGroup = true;
        engine::Log::Error("BaseScreen on \"" + engine::EscapeControl(GetName()) +
                           "\": no canvas group; the screen is shown and hidden without a fade");
    }
    return group;
}

// The saved flag goes back before a new Hide can save it again. Otherwise a second Hide during a
// fade would save the temporary false and leave the group not interactable for good.
void BaseScreen::StopFade() {
    fade.Kill();
    fade = {};
    fadingOut = false;
    if (savedInput) {
        savedInput = false;
        if (engine::CanvasGroup* group = canvasGroup.Get()) group->interactable = savedInteractable;
    }
}

// A screen shown in frame 10 is not seen in frames 10 and 11, and is seen from frame 12 on.
bool BaseScreen::IsSeen() const {
    if (!GetGameObject().ActiveInHierarchy() || IsFading() || shownFrame < 0) return false;
    // Shown during frame N (or between N and N + 1) is drawn by N's or N + 1's render; input handled in N + 1
    // was given before that.
    return engine::Time::FrameCount() >= shownFrame + 2;
}

void BaseScreen::Show(bool animate, Callback callback) {
    StopFade();
    engine::CanvasGroup* group = Group();
    if (group) group->alpha = animate ? 0.0f : 1.0f;
    GetGameObject().SetActive(true);
    if (animate && group) {
        fade = engine::Tweens::Fade(*group, 1.0f, FadeDuration)
                   .SetEase(engine::Ease::OutCubic)
                   .OnComplete([self = engine::Ref<BaseScreen>(this), callback = std::move(callback)] {
                       if (!self) return;
                       // Cleared before the callback, which may itself call Hide and store a new
                       // tween here.
                       self->fade = {};
                       self->shownFrame = engine::Time::FrameCount();
                       if (callback) callback();
                   });
        return;
    }
    shownFrame = engine::Time::FrameCount();
    if (callback) callback();
}

void BaseScreen::Hide(bool animate, Callback callback) {
    StopFade();
    engine::CanvasGroup* group = Group();
    if (animate && group) {
        savedInput = true;
        savedInteractable = group->interactable;
        group->interactable = false;
        fadingOut = true;
        fade = engine::Tweens::Fade(*group, 0.0f, FadeDuration)
                   .SetEase(engine::Ease::OutCubic)
                   .OnComplete([self = engine::Ref<BaseScreen>(this), callback = std::move(callback)] {
                       // The group may live on another object than the screen.
                       if (!self) return;
                       // Restores the group's input and drops the finished tween before the
                       // callback, which may call Show.
                       self->StopFade();
                       self->GetGameObject().SetActive(false);
                       if (callback) callback();
                   });
        return;
    }
    GetGameObject().SetActive(false);
    if (callback) callback();
}

void BaseScreen::RegisterType() {
    auto builder = engine::reflect::Component<BaseScreen>("BaseScreen");
    ScreenFields(builder);
}
