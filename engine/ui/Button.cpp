/*
 * Pointer handlers record hover and left-press flags, and ApplyTint turns those flags and the
 * current interactability into a colour on the target graphic. LateUpdate applies it again, which
 * picks up canvas group changes that no handler reports.
 */
#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && CanvasGroup::EffectiveInteractable(GetGameObject()); }

void Button::SetInteractable(bool value) {
    interactable = value;
    ApplyTint();
}

void Button::OnPointerEnter(const PointerEventData&) {
    hovered = true;
    ApplyTint();
}

void Button::OnPointerExit(const PointerEventData&) {
    hovered = false;
    ApplyTint();
}

void Button::OnPointerDown(const PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    pressed = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable() || !IsActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::OnDisable() {
    // A disabled component takes no exit or up event, so old flags would otherwise survive until
    // it is enabled again.
    hovered = pressed = false;
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // A colour other than the last one written came from elsewhere and becomes the new base.
    // Taking the tinted colour as base would darken it each frame: 0.78, then 0.61.
    if (tinted.Get() != g || g->color != written) {
        tinted = Ref<Graphic>(g);
        baseColor = g->color;
    }
    glm::vec4 state = !IsInteractable() ? disabledColor
                      : pressed && hovered ? pressedColor
                      : hovered           ? highlightedColor
                                          : normalColor;
    written = baseColor * state;
    g->color = written;
}

}  // namespace engine
