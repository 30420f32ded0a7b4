#pragma once
// A button: its click event runs on a left click while it is interactable. Listeners wired in content and
// those added at run time are kept apart (onClick.RemoveAllListeners leaves the wired ones).
//
// Tint (optional): with a target graphic, the graphic shows the colour it was given times the colour of the
// button's state (normal, highlighted under the pointer, pressed, disabled). A colour that code gives the graphic
// later becomes its new base colour.
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/reflect/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Button : public Component,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    const char* TypeName() const override { return "Button"; }
    static void RegisterType();

    Event onClick;
    Ref<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Its own flag, and no canvas group above it that is not interactable.
    bool IsInteractable() const;
    bool GetInteractable() const { return interactable; }
    void SetInteractable(bool value);

    void OnPointerEnter(const PointerEventData& data) override;
    void OnPointerExit(const PointerEventData& data) override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;

protected:
    void OnEnable() override { ApplyTint(); }
    void OnDisable() override;
    void LateUpdate() override { ApplyTint(); }

private:
    void ApplyTint();

    bool interactable = true;
    bool hovered = false;
    bool pressed = false;
    Ref<Graphic> tinted;  // the graphic the base colour below belongs to
    glm::vec4 baseColor{1.0f};
    glm::vec4 written{1.0f};
};

}  // namespace engine
