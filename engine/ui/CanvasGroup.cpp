/*
 * Combines the canvas groups on an object and its ancestors into one opacity and two flags. Each
 * query walks the parents anew, so a changed group or hierarchy counts from the next call. The
 * constructor connects the renderer's opacity and the fade tweens to these groups.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

namespace engine {

CanvasGroup::CanvasGroup() {
    Renderer::SetOpacityHook(EffectiveAlpha);
    // The clamp stores an ease's overshoot to 1.2 as 1.
    Tweens::SetFadeHook({[](CanvasGroup& g) -> Component& { return g; },
                         [](Component& g) { return static_cast<CanvasGroup&>(g).alpha; },
                         [](Component& g, float a) { static_cast<CanvasGroup&>(g).alpha = std::clamp(a, 0.0f, 1.0f); }});
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float a = 1.0f;
    // Two enabled groups at 0.5 give 0.25; a disabled one leaves the product alone.
    for (const GameObject* o = &object; o; o = o->Parent())
        for (auto* g : o->GetComponents<CanvasGroup>())
            if (g->IsEnabled()) a *= g->alpha;
    return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        for (auto* g : o->GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->interactable) return false;
    return true;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        for (auto* g : o->GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->blocksRaycasts) return false;
    return true;
}

}  // namespace engine
