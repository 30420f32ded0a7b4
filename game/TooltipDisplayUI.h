#pragma once
// A tooltip panel with one rich-text label: shown fixed under a holder with a pivot, or at the pointer and
// following it every frame (after the ordinary updates); hidden on request.
//
// The panel takes the width its text needs between minWidth and maxWidth (its label keeps the template's
// margins) and the height of the wrapped lines, and it is kept whole on the screen: after the pivot and follow
// rules have placed it, every frame, it is moved the least distance that brings it inside the screen's edges.
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

class TooltipDisplayUI : public engine::Component {
public:
    const char* TypeName() const override { return "TooltipDisplayUI"; }
    static void RegisterType();

    // Shows `text` under `tooltipHolder` at its origin, with the pivot given, at scale 1; stops following.
    // An empty text changes nothing (a shown panel keeps its text and place).
    void Show(engine::Transform* tooltipHolder, glm::vec2 tooltipPivot, const std::string& text);
    // Shows `text` at the pointer and follows it until hidden; the parent stays. An empty text changes nothing.
    void Show(glm::vec2 tooltipPivot, const std::string& text);
    void Hide();

    // Set in the panel's template.
    engine::Ref<engine::Text> textField;
    bool followsPointer = false;
    // Layout units; a maxWidth of 0 keeps the template's size whatever the text.
    float minWidth = 0.0f;
    float maxWidth = 0.0f;

protected:
    void LateUpdate() override;

private:
    // What both ways of showing share: pivot, scale 1, the text, the fitted size and place, then active.
    void Present(glm::vec2 tooltipPivot, const std::string& text);
    void FitToText();
    void Place();
};
