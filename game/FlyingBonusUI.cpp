/*
 * Places a token at its start and leaves the rest to a delayed tween, whose completion hides the
 * token and runs the caller's action. The action does not depend on the token object still being
 * there.
 */
#include "game/FlyingBonusUI.h"

#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "model/DataManager.h"

void FlyingBonusUI::RunAnimation(EResourceType resourceType, glm::vec3 fromPosition, glm::vec2 toPosition,
                                 float delay, std::function<void()> onCompleteCallback) {
    if (auto* icon = image.Get())
        if (auto* data = DataManager::Instance()) icon->sprite = data->GetResourceSprite(resourceType);
    GetTransform().SetPosition(fromPosition);
    engine::Ref<engine::GameObject> token(&GetGameObject());
    engine::Tweens::Move(GetTransform(), glm::vec3(toPosition.x, toPosition.y, fromPosition.z), FlightTime)
        .SetEase(engine::Ease::InOutCubic)
        .SetDelay(delay)
        .OnComplete([token, action = std::move(onCompleteCallback)] {
            // Hiding comes before the action, so an action that reuses and reactivates this token
            // is not undone.
            if (auto* object = token.Get()) object->SetActive(false);
            if (action) action();
        });
}

void FlyingBonusUI::RegisterType() {
    engine::reflect::Component<FlyingBonusUI>("FlyingBonusUI").Field("image", &FlyingBonusUI::image);
}
