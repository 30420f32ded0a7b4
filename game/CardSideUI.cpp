/*
 * Turns one CardInfo into the pictures and labels of a card face and passes pointer events on to
 * whoever set the face up. Init stores the data and four callbacks; the pointer handlers test
 * their conditions and call them, so flipping and moving the card is left to the receiver. The
 * label lookup runs from Awake or from Init, whichever comes first. The isDragging flag links the
 * handlers: a drag step sets it, the end of the drag clears it, and in between a pointer release
 * does not count as a swipe.
 */
#include "game/CardSideUI.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CardLookups.h"
#include "game/DemoInputHelper.h"
#include "game/TooltipAreaUI.h"
#include "model/DataManager.h"

void CardSideUI::Awake() { EnsureTextReferences(); }

void CardSideUI::EnsureTextReferences() {
    if (textReferencesChecked) return;
    // Set before the search, so a face that lacks a label is searched and reported once, not on
    // every Init.
    textReferencesChecked = true;
    if (!titleText || !costText) {
        for (engine::Text* label : GetGameObject().GetComponentsInChildren<engine::Text>(true)) {
            const std::string& name = label->GetGameObject().GetName();
            // A label set in the template wins over one found by name, and of several with the
            // same name the first is taken.
            if (!titleText && name == "Title")
                titleText = label;
            else if (!costText && name == "Text (TXL)")
                costText = label;
        }
    }
    if (engine::Text* label = titleText.Get()) label->cullingEnabled = true;
    if (engine::Text* label = costText.Get()) label->cullingEnabled = true;
    if (!titleText || !costText)
        engine::Log::Error(engine::Format("CardSideUI {0}: the face has no {1} label", GetName(),
                                          !titleText ? "\"Title\"" : "\"Text (TXL)\""));
}

namespace {
void Enable(engine::Component* component, bool enabled) {
    if (component) component->SetEnabled(enabled);
}
void SetSprite(engine::Image* image, SpriteRef sprite) {
    if (image) image->sprite = std::move(sprite);
}
}  // namespace

void CardSideUI::Init(const CardInfoPtr& info, bool isSideA, const DataManager* dataManager,
                      PointerCallback pointerCallback, ScrollCallback scrollCallback, Callback endDragCallback,
                      Callback dragCallback, TooltipDisplayUI* customTooltip) {
    EnsureTextReferences();
    onPointerCallback = std::move(pointerCallback);
    onScrollCallback = std::move(scrollCallback);
    onEndDragCallback = std::move(endDragCallback);
    onDragCallback = std::move(dragCallback);
    cardInfo = info;
    // With no card, the callbacks are already replaced, but labels, sprites and tooltip keep their
    // former state.
    if (!cardInfo) {
        engine::Log::Error(engine::Format("CardSideUI {0}: no card side to show", GetName()));
        return;
    }
    if (engine::Text* label = titleText.Get()) label->text = cardInfo->Title();
    // A cost of 0 or less hides circle, icon and number together; a cost of 3 shows them with the
    // text "3".
    const bool hasCost = cardInfo->costNum > 0;
    Enable(circleImage.Get(), hasCost);
    Enable(costImage.Get(), hasCost);
    Enable(costText.Get(), hasCost);
    Enable(stainImage.Get(), isSideA);
    if (hasCost) {
        if (engine::Text* label = costText.Get()) label->text = std::to_string(cardInfo->costNum);
        if (dataManager) SetSprite(costImage.Get(), dataManager->GetResourceSprite(cardInfo->costType));
    }
    SetSprite(characterImage.Get(), cardInfo->characterSprite);
    if (dataManager) {
        SetSprite(terrainImage.Get(), dataManager->GetTerrainSprite(cardInfo->terrain));
        SetSprite(backgroundImage.Get(), dataManager->GetCardBackgroundSprite(cardInfo->terrain, cardInfo->rarity));
    } else {
        cardlookups::ReportMissing("CardSideUI", "DataManager", false);
    }
    if (TooltipAreaUI* area = tooltipArea.Get()) area->SetCustomTooltip(customTooltip);
}

void CardSideUI::OnPointerEnter() {
    if (onPointerCallback) onPointerCallback(this, true);
}

void CardSideUI::OnPointerExit() {
    if (onPointerCallback) onPointerCallback(this, false);
}

void CardSideUI::OnScroll() {
    // A delta of exactly 0 is reported as false, like a negative one.
    if (onScrollCallback) onScrollCallback(DemoInputHelper::ScrollDeltaY() > 0);
}

void CardSideUI::OnDrag() {
    if (!cardInfo || !cardlookups::IsCardAffordable(*cardInfo)) return;
    isDragging = true;
    // Drag steps repeat, so the lock is toggled only while it is not yet held.
    if (TooltipAreaUI* area = tooltipArea.Get(); area && !area->IsLocked()) area->ToggleLock(true);
    if (onDragCallback) onDragCallback();
}

void CardSideUI::OnEndDrag() {
    if (onEndDragCallback) onEndDragCallback();
    if (TooltipAreaUI* area = tooltipArea.Get(); area && area->IsLocked()) area->ToggleLock(false);
    isDragging = false;
}

void CardSideUI::OnPointerDown(const engine::PointerEventData& data) { pointerDownPosition = data.position; }

void CardSideUI::OnPointerUp(const engine::PointerEventData& data) {
    if (!cardlookups::IsTouchDevice() || isDragging) return;
    const glm::vec2 d = data.position - pointerDownPosition;
    // A move of (50, 10) is about 51 long and mostly horizontal, so it flips with true; (30, 10)
    // is too short and (10, 60) is too steep. Equal x and y do not flip.
    if (glm::length(d) >= SwipeThreshold && std::abs(d.x) > std::abs(d.y) && onScrollCallback) onScrollCallback(d.x > 0);
}
