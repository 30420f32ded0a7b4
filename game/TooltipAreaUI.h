#pragma once
// An interface area that knows what its tooltip says (a text key, a card face's description or a resource's
// description) and where to show it. It makes its own panel from a template on first use, unless a panel is
// given to it from outside. Its own panel is hidden when the area is disabled and destroyed with the area (the
// panel lives under the tooltip holder, so it would outlive its area).
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/reflect/Template.h"
#include "model/Enums.h"

namespace engine {
class Transform;
}
class CardSideUI;
class TooltipDisplayUI;

class TooltipAreaUI : public engine::Component {
public:
    const char* TypeName() const override { return "TooltipAreaUI"; }
    static void RegisterType();

    // Shows the area's text (also while locked): under the custom panel's present parent with its present pivot,
    // else under tooltipHolder with tooltipPivot. Makes the area's own panel first when it has none.
    void ShowTooltip();
    // Hides the area's panel; makes none.
    void HideTooltip();
    // Gives the area a panel from outside, for good; none changes nothing.
    void SetCustomTooltip(TooltipDisplayUI* tooltip);
    // Locking hides the tooltip; unlocking shows nothing.
    void ToggleLock(bool isLocked);
    bool IsLocked() const { return isLocked; }
    bool IsCustomTooltip() const { return isCustomTooltip; }
    TooltipDisplayUI* TooltipDisplay() const;

    // Set in the scene or the template that holds the area.
    engine::TemplateRef tooltipPrefab;
    glm::vec2 tooltipPivot{0.5f, 0.0f};
    engine::Ref<engine::Transform> tooltipHolder;
    ETooltipType tooltipType = ETooltipType::None;
    engine::Ref<CardSideUI> cardUI;
    std::string localizationKey;
    EResourceType resourceType = EResourceType::Food;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::string GetText() const;

    engine::Ref<TooltipDisplayUI> tooltipDisplay;
    bool isCustomTooltip = false;
    bool isLocked = false;
};
