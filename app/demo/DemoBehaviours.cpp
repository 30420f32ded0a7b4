/*
 * Starts short tweens in answer to input: one behaviour fades a canvas group when called, while
 * the other casts a ray from the pointer each frame and moves its object only when the hover state
 * changes. Both describe their fields to the reflection registry through one guarded registration
 * call.
 */
#include "app/demo/DemoBehaviours.h"

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Registry.h"
#include "engine/tween/Tween.h"

namespace app {

void PanelFader::Toggle() {
    engine::CanvasGroup* group = panel.Get();
    if (!group) return;
    // The current alpha decides, so a call in mid-fade at 0.3 fades back in. Raycast blocking
    // switches at once, not when the fade ends.
    bool hide = group->alpha > 0.5f;
    group->blocksRaycasts = !hide;
    engine::Tweens::Fade(*group, hide ? 0.0f : 1.0f, duration).SetEase(engine::Ease::OutCubic);
}

void PanelFader::RegisterType() {
    engine::reflect::Component<PanelFader>("PanelFader")
        .Field("panel", &PanelFader::panel)
        .Field("duration", &PanelFader::duration, engine::reflect::Min(0))
        .Method("Toggle", &PanelFader::Toggle);
}

void HoverRise::Update() {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    // The rest height is taken once, before any rise; reading it again in mid-move would make the
    // object drift.
    if (!restKnown) {
        restY = GetTransform().GetLocalPosition().y;
        restKnown = true;
    }
    engine::RaycastHit hit;
    bool over = engine::Physics::RaycastFromScreen(*camera, engine::Input::MousePosition(), hit) &&
                hit.FindComponentInParent<HoverRise>() == this;
    if (over == raised) return;
    raised = over;
    engine::Tweens::Kill(GetGameObject());
    engine::Tweens::LocalMoveY(GetTransform(), restY + (over ? height : 0.0f), duration)
        .SetEase(engine::Ease::OutCubic);
}

void HoverRise::RegisterType() {
    engine::reflect::Component<HoverRise>("HoverRise")
        .Field("height", &HoverRise::height)
        .Field("duration", &HoverRise::duration, engine::reflect::Min(0));
}

void RegisterDemoTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    PanelFader::RegisterType();
    HoverRise::RegisterType();
}

}  // namespace app
