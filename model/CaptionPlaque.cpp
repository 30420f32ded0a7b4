#include "model/CaptionPlaque.h"

#include "engine/ui/Text.h"

void CaptionPlaque::LateUpdate() {
    engine::SpriteRenderer* sprite = plaque.Get();
    const engine::Text* label = GetComponent<engine::Text>();
    if (!sprite) return;
    const bool shown = label && !label->text.empty();
    if (sprite->IsEnabled() != shown) sprite->SetEnabled(shown);
}
