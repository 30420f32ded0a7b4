/*
 * Puts one panel on screen in either of two modes, told apart by followsPointer. Both Show
 * overloads set the mode and the position first, then let Place set pivot, scale and text and
 * activate the object. LateUpdate moves the panel only in pointer mode.
 */
#include "game/TooltipDisplayUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CardLookups.h"

namespace {

void Place(TooltipDisplayUI& panel, glm::vec2 pivot, const std::string& text) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&panel.GetTransform())) rect->pivot = pivot;
    panel.GetTransform().SetLocalScale(glm::vec3(1.0f));
    if (engine::Text* label = panel.textField.Get()) label->text = text;
    // Activated last, so the panel does not appear with its former text.
    panel.GetGameObject().SetActive(true);
}

void FollowPointer(TooltipDisplayUI& panel) {
    glm::vec2 pointer = cardlookups::PointerPosition();
    panel.GetTransform().SetPosition({pointer.x, pointer.y, 0.0f});
}

}  // namespace

void TooltipDisplayUI::Show(engine::Transform* tooltipHolder, glm::vec2 tooltipPivot, const std::string& text) {
    if (text.empty()) return;
    followsPointer = false;
    GetTransform().SetParent(tooltipHolder, false);
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&GetTransform())) rect->anchoredPosition = {0.0f, 0.0f};
    Place(*this, tooltipPivot, text);
}

void TooltipDisplayUI::Show(glm::vec2 tooltipPivot, const std::string& text) {
    if (text.empty()) return;
    followsPointer = true;
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&GetTransform())) rect->pivot = tooltipPivot;
    // Moves the panel now instead of waiting for LateUpdate, so it does not open at its old place.
    FollowPointer(*this);
    Place(*this, tooltipPivot, text);
}

void TooltipDisplayUI::Hide() {
    followsPointer = false;
    GetGameObject().SetActive(false);
}

void TooltipDisplayUI::LateUpdate() {
    // The active check covers a panel switched off by other means than Hide, which leaves
    // followsPointer set.
    if (followsPointer && GetGameObject().ActiveSelf()) FollowPointer(*this);
}
