/*
 * Decides what a tooltip says, where it hangs and who owns its panel, and leaves the display
 * itself to TooltipDisplayUI. ShowTooltip finds or makes the panel, picks holder and pivot, and
 * passes on the text that GetText builds at that moment. isCustomTooltip settles ownership: only a
 * panel made here is hidden with the area and destroyed by it.
 */
#include "game/TooltipAreaUI.h"

#include <cctype>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "game/CardSideUI.h"
#include "game/TooltipDisplayUI.h"
#include "model/EnglishLocalization.h"

TooltipDisplayUI* TooltipAreaUI::TooltipDisplay() const { return tooltipDisplay.Get(); }

void TooltipAreaUI::ShowTooltip() {
    if (!tooltipDisplay) {
        if (isCustomTooltip) return;  // the panel given from outside is gone
        engine::GameObject* copy = engine::Instantiate(tooltipPrefab, &GetTransform());
        TooltipDisplayUI* made = copy ? copy->GetComponentInChildren<TooltipDisplayUI>(true) : nullptr;
        if (!made) {
            // A copy without a panel would stay under the area, and each further call would add
            // another.
            if (copy) engine::Destroy(copy);
            engine::Log::Error(engine::Format("TooltipAreaUI {0}: the tooltip template makes no TooltipDisplayUI",
                                              GetName()));
            return;
        }
        tooltipDisplay = made;
    }
    TooltipDisplayUI& panel = *tooltipDisplay;
    engine::Transform* holder = tooltipHolder.Get();
    glm::vec2 pivot = tooltipPivot;
    if (isCustomTooltip) {
        // A custom panel stays where its owner put it, so its present parent and pivot are handed
        // back to it.
        holder = panel.GetTransform().GetParent();
        if (auto* rect = dynamic_cast<engine::RectTransform*>(&panel.GetTransform())) pivot = rect->pivot;
    } else if (!holder) {
        holder = &GetTransform();
    }
    panel.Show(holder, pivot, GetText());
}

void TooltipAreaUI::HideTooltip() {
    if (TooltipDisplayUI* panel = tooltipDisplay.Get()) panel->Hide();
}

void TooltipAreaUI::SetCustomTooltip(TooltipDisplayUI* tooltip) {
    if (!tooltip) return;
    // The area's own panel is destroyed before the reference is overwritten, as nothing here could
    // reach it afterwards. A panel given from outside earlier is just replaced.
    if (!isCustomTooltip)
        if (TooltipDisplayUI* own = tooltipDisplay.Get()) engine::Destroy(&own->GetGameObject());
    tooltipDisplay = tooltip;
    isCustomTooltip = true;
}

void TooltipAreaUI::ToggleLock(bool value) {
    if (isLocked == value) return;
    isLocked = value;
    if (isLocked) HideTooltip();
}

std::string TooltipAreaUI::GetText() const {
    switch (tooltipType) {
        case ETooltipType::None:
            return EnglishLocalization::LocalizeEnglish(localizationKey);
        case ETooltipType::CardDescription: {
            CardSideUI* face = cardUI.Get();
            // An empty text makes Show do nothing, so a face without card info opens no tooltip.
            if (!face || !face->CardSideInfo()) return "";
            return face->CardSideInfo()->GetDescription();
        }
        case ETooltipType::ResourceDescription: {
            std::string name = EnumName(resourceType);
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return EnglishLocalization::LocalizeEnglish("TOOLTIP_" + name);
        }
    }
    return "";
}

void TooltipAreaUI::OnDisable() {
    if (!isCustomTooltip) HideTooltip();
}

void TooltipAreaUI::OnDestroy() {
    // A custom panel belongs to whoever supplied it.
    if (isCustomTooltip) return;
    if (TooltipDisplayUI* own = tooltipDisplay.Get()) engine::Destroy(&own->GetGameObject());
}
