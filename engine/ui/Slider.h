#pragma once
// A horizontal slider: a value between minValue and maxValue, shown by a fill rectangle whose right anchor
// follows the value (left to right). While interactable, pressing or dragging on it with the left button sets
// the value from the pointer's place along the fill's parent rectangle (its own rectangle when it has no fill).
#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"
#include "engine/reflect/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
public:
    const char* TypeName() const override { return "Slider"; }
    static void RegisterType();

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    bool interactable = true;
    Ref<RectTransform> fillRect;
    // Runs after the value changed (not when it was set to what it already was).
    Event onValueChanged;

    float GetValue() const { return value; }
    // Clamped to [minValue, maxValue] (rounded with wholeNumbers); updates the fill.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction of the range (0 when the range is empty).
    float GetNormalizedValue() const;
    void SetNormalizedValue(float fraction);

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

protected:
    void Awake() override { SetValueWithoutNotify(value); }
    void OnEnable() override { UpdateFill(); }

private:
    float Clamp(float v) const;
    void UpdateFill();
    void SetFromPointer(const PointerEventData& data);

    float value = 0.0f;
};

}  // namespace engine
