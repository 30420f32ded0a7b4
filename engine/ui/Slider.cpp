/*
 * Keeps a number within a range and shows it as the right anchor of a fill rectangle. Pointer
 * input becomes a fraction, then a value, and goes through SetValue, which clamps, moves the fill
 * and then notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/CanvasGroup.h"

namespace engine {

float Slider::Clamp(float v) const {
    // The bounds may be given in reverse; std::clamp needs them ordered.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float before = value;
    SetValueWithoutNotify(v);
    // Compares the stored results, so pushing past an end already reached notifies no one.
    if (value != before) onValueChanged.Invoke();
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clamp(v);
    UpdateFill();
}

float Slider::GetNormalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Works for a reversed range too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) { SetValue(minValue + (maxValue - minValue) * fraction); }

void Slider::UpdateFill() {
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = GetNormalizedValue();
    }
}

void Slider::SetFromPointer(const PointerEventData& data) {
    if (data.button != PointerButton::Left || !interactable || !CanvasGroup::EffectiveInteractable(GetGameObject()))
        return;
    RectTransform* area = nullptr;
    // The fill's anchor is a fraction of its parent, so measuring there puts the fill's edge under
    // the pointer.
    if (RectTransform* fill = fillRect.Get()) area = dynamic_cast<RectTransform*>(fill->GetParent());
    if (!area) area = dynamic_cast<RectTransform*>(&GetTransform());
    if (!area) return;
    auto corners = area->GetWorldCorners();  // bottom-left, top-left, top-right, bottom-right
    glm::vec2 a(corners[0]), b(corners[3]);
    glm::vec2 axis = b - a;
    float length2 = glm::dot(axis, axis);
    if (length2 <= 0.0f) return;
    // Projects the pointer onto the bottom edge, which also suits a rotated slider: an edge from
    // (100, 50) to (300, 50) and a pointer at (150, 80) give 10000 / 40000 = 0.25.
    SetNormalizedValue(std::clamp(glm::dot(data.position - a, axis) / length2, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEventData& data) { SetFromPointer(data); }
void Slider::OnDrag(const PointerEventData& data) { SetFromPointer(data); }

}  // namespace engine
