// Registers the components of tooltips, card views, the deck view, the pick popup and the hand.
#include "game/GameTypes.h"

#include <string>

#include "engine/core/RectTransform.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CardHandUI.h"
#include "game/CardPickPopup.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/HandFit.h"
#include "game/InventoryUI.h"
#include "game/TooltipAreaUI.h"
#include "game/TooltipDisplayUI.h"
#include "model/GameBoard.h"

namespace engine::reflect {

// The popup's list has its own type so that this codec, picked by the field's declared type, can
// add a length rule that other lists of card views don't get. Keep the specialization above
// CardPickPopup::RegisterType: C++ requires it to be declared before the first use that would
// instantiate the general template.
template <>
struct Codec<CardPickViews> {
    static void Read(const Json& j, CardPickViews& v, ReadContext& ctx) {
        // Naming the base vector's codec decodes the entries like an ordinary list of references
        // and keeps this function from calling itself.
        Codec<std::vector<Ref<CardUI>>>::Read(j, v, ctx);
        // The count is checked only after a successful read, so an earlier error isn't followed by
        // a misleading one about length. Two views give 2 < 3 and fail with "has 2", an empty list
        // fails too, and three or more pass.
        if (!ctx.Failed() && static_cast<int>(v.size()) < CardPickViews::MinimumCount)
            ctx.Fail("the pick popup needs at least " + std::to_string(CardPickViews::MinimumCount) +
                     " card views, has " + std::to_string(v.size()));
    }
};

}  // namespace engine::reflect

namespace reflect = engine::reflect;

// The quoted strings, here and in the functions below, are the names under which members are
// registered. A C++ member can be renamed freely, but changing its string breaks the data that
// still uses the old name.
void TooltipDisplayUI::RegisterType() {
    reflect::Component<TooltipDisplayUI>("TooltipDisplayUI")
        .Field("textField", &TooltipDisplayUI::textField)
        .Field("followsPointer", &TooltipDisplayUI::followsPointer)
        .Field("minWidth", &TooltipDisplayUI::minWidth, reflect::Min(0))
        .Field("maxWidth", &TooltipDisplayUI::maxWidth, reflect::Min(0))
        .Method("Hide", &TooltipDisplayUI::Hide);
}

void TooltipAreaUI::RegisterType() {
    reflect::Component<TooltipAreaUI>("TooltipAreaUI")
        .Field("tooltipPrefab", &TooltipAreaUI::tooltipPrefab)
        .Field("tooltipPivot", &TooltipAreaUI::tooltipPivot)
        .Field("tooltipHolder", &TooltipAreaUI::tooltipHolder)
        .Field("tooltipType", &TooltipAreaUI::tooltipType)
        .Field("cardUI", &TooltipAreaUI::cardUI)
        .Field("localizationKey", &TooltipAreaUI::localizationKey)
        .Field("resourceType", &TooltipAreaUI::resourceType)
        .Method("ShowTooltip", &TooltipAreaUI::ShowTooltip)
        .Method("HideTooltip", &TooltipAreaUI::HideTooltip);
}

// The five methods are the ones the face's event trigger calls by name. OnPointerDown and
// OnPointerUp aren't listed because they arrive through the handler interfaces. The two label
// fields may stay unset, as the face then looks its labels up by name.
void CardSideUI::RegisterType() {
    reflect::Component<CardSideUI>("CardSideUI")
        .Field("characterImage", &CardSideUI::characterImage)
        .Field("backgroundImage", &CardSideUI::backgroundImage)
        .Field("costImage", &CardSideUI::costImage)
        .Field("terrainImage", &CardSideUI::terrainImage)
        .Field("circleImage", &CardSideUI::circleImage)
        .Field("stainImage", &CardSideUI::stainImage)
        .Field("titleText", &CardSideUI::titleText)
        .Field("costText", &CardSideUI::costText)
        .Field("tooltipArea", &CardSideUI::tooltipArea)
        .Method("OnPointerEnter", &CardSideUI::OnPointerEnter)
        .Method("OnPointerExit", &CardSideUI::OnPointerExit)
        .Method("OnScroll", &CardSideUI::OnScroll)
        .Method("OnDrag", &CardSideUI::OnDrag)
        .Method("OnEndDrag", &CardSideUI::OnEndDrag);
}

// Scales and durations get a lower bound of zero, while hoverMovement has none because it is an
// offset whose parts may be negative. No method is registered: the hand, the popup and the faces'
// callbacks drive a view from code.
void CardUI::RegisterType() {
    reflect::Component<CardUI>("CardUI")
        .Field("defaultCardScale", &CardUI::defaultCardScale, reflect::Min(0))
        .Field("highlightCardScale", &CardUI::highlightCardScale, reflect::Min(0))
        .Field("hoverMovement", &CardUI::hoverMovement)
        .Field("hoverMoveTime", &CardUI::hoverMoveTime, reflect::Min(0))
        .Field("hoverEaseType", &CardUI::hoverEaseType)
        .Field("appearanceMoveTime", &CardUI::appearanceMoveTime, reflect::Min(0))
        .Field("appearanceEaseType", &CardUI::appearanceEaseType)
        .Field("rotationTime", &CardUI::rotationTime, reflect::Min(0))
        .Field("rotationEaseType", &CardUI::rotationEaseType)
        .Field("cardSideA", &CardUI::cardSideA)
        .Field("cardSideB", &CardUI::cardSideB)
        .Field("canvasGroup", &CardUI::canvasGroup);
}

void InventoryUI::RegisterType() {
    reflect::Component<InventoryUI>("InventoryUI")
        .Field("cardsHolder", &InventoryUI::cardsHolder)
        .Field("cardPrefab", &InventoryUI::cardPrefab)
        .Field("customTooltip", &InventoryUI::customTooltip)
        .Field("cardSpacing", &InventoryUI::cardSpacing)
        .Field("maxCardScale", &InventoryUI::maxCardScale, reflect::Min(0))
        .Method("Toggle", &InventoryUI::Toggle)
        .Method("Show", &InventoryUI::Show)
        .Method("Hide", &InventoryUI::Hide);
}

// Show is left out because it needs a list of pairs and a receiver, which code supplies.
// OnCardSelected takes a card view, so whatever calls it by name must pass the view that was
// chosen. The minimum of three applies to cardUIs alone; takeButtons is a plain vector and has no
// such rule.
void CardPickPopup::RegisterType() {
    reflect::Component<CardPickPopup>("CardPickPopup")
        .Field("title", &CardPickPopup::title)
        .Field("cardUIs", &CardPickPopup::cardUIs)
        .Field("takeButtons", &CardPickPopup::takeButtons)
        .Field("tooltipDisplay", &CardPickPopup::tooltipDisplay)
        .Method("OnCardSelected", &CardPickPopup::OnCardSelected)
        .Method("TakeNoCards", &CardPickPopup::TakeNoCards)
        .Method("Hide", &CardPickPopup::Hide);
}

// cardHandHideMoveDelta must stay without a lower bound of zero, as its default of -400 is
// negative. The hide time and the appearance delay are durations and do have one. gameBoard may be
// left unwired, since the hand then uses the scene's board. Reset is the only method listed: it
// takes no arguments, unlike ShowHand and HideHand.
void CardHandUI::RegisterType() {
    reflect::Component<CardHandUI>("CardHandUI")
        .Field("distanceBetweenCards", &CardHandUI::distanceBetweenCards)
        .Field("cardWidth", &CardHandUI::cardWidth)
        .Field("cardHandHideMoveDelta", &CardHandUI::cardHandHideMoveDelta)
        .Field("cardHandHideMoveTime", &CardHandUI::cardHandHideMoveTime, reflect::Min(0))
        .Field("cardVerticalDeltaOffset", &CardHandUI::cardVerticalDeltaOffset)
        .Field("cardHandHideEaseType", &CardHandUI::cardHandHideEaseType)
        .Field("delayBetweenCardsAppearance", &CardHandUI::delayBetweenCardsAppearance, reflect::Min(0))
        .Field("cardPrefab", &CardHandUI::cardPrefab)
        .Field("cardSlotPrefab", &CardHandUI::cardSlotPrefab)
        .Field("cardsHolder", &CardHandUI::cardsHolder)
        .Field("cardsSpawnPoint", &CardHandUI::cardsSpawnPoint)
        .Field("cardHighlightHolder", &CardHandUI::cardHighlightHolder)
        .Field("gameBoard", &CardHandUI::gameBoard)
        .Method("Reset", &CardHandUI::Reset);
}

// A RegisterType function does nothing until it is called, so a new component of this group needs
// its own line here as well as its definition. CardHandDragState has no line because the hand adds
// it to its own object in code when it wakes.
void RegisterCardTypes() {
    TooltipDisplayUI::RegisterType();
    TooltipAreaUI::RegisterType();
    CardSideUI::RegisterType();
    CardUI::RegisterType();
    InventoryUI::RegisterType();
    CardPickPopup::RegisterType();
    CardHandUI::RegisterType();
    HandFit::RegisterType();
    HandFitSlot::RegisterType();
}
