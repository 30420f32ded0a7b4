#pragma once
// Opacity and interaction for a subtree of the interface. Opacity multiplies down the hierarchy.
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    CanvasGroup();
    const char* TypeName() const override { return "CanvasGroup"; }

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Product of the alpha of every enabled group on the object and its ancestors.
    static float EffectiveAlpha(const GameObject& object);
    // False when an enabled group on the object or an ancestor is not interactable.
    static bool EffectiveInteractable(const GameObject& object);
    // False when an enabled group on the object or an ancestor does not block ray casts.
    static bool EffectiveBlocksRaycasts(const GameObject& object);
};

}  // namespace engine
