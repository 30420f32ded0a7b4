#pragma once
// The hand of cards during a battle: one card view per pair on a shallow arc of slots. Raises the card under the
// pointer and highlights the tiles it may be played on, lets the player drag a card onto a tile, slides away at
// the end of a turn, and publishes the drag state the board reads.
//
// A card is hovered and grabbed over its slot, its resting rectangle (CardSlotUI), which stays where it is
// while the card raises, scales or turns; the cards' own graphics take no ray casts in the hand.
//
// The drag state is always cleared: a drop, HideHand and Reset end a drag; hover reports during a drag are
// ignored; only the card that started the drag can be dropped and played, and only where the controller's drop
// test accepts it (which also refuses a drop while a popup is open).
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/reflect/Template.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "model/CardDragState.h"
#include "model/CardInfo.h"

namespace engine {
class RectTransform;
}
class CardUI;
class DataManager;
class GameBoard;

// The model's view of the hand's static drag state. The hand adds it to its own object when it wakes (the
// hand's static IsDragging and CardInDrag cannot also be the interface's members).
class CardHandDragState : public engine::Component, public CardDragState {
public:
    const char* TypeName() const override { return "CardHandDragState"; }
    bool IsDragging() const override;
    CardView* CardInDrag() const override;
};

class CardHandUI : public engine::Component {
public:
    const char* TypeName() const override { return "CardHandUI"; }
    static void RegisterType();

    // Lays out the hand for `cards` (copied; the caller's list is left as it is), keeping the views already
    // shown: new pairs fly in from the spawn point into the leftmost slots, kept views move to the slots after them.
    void ShowHand(const std::vector<CardPair>& cards, const DataManager* dataManager);
    // Ends any drag, slides the hand away, then destroys its views and calls `callback`.
    void HideHand(std::function<void()> callback);
    // Ends any drag, cancels a pending slide (its callback never runs) and destroys the views at once.
    void Reset();

    // From a view's first accepted drag step to its drop.
    static bool IsDragging() { return isDragging; }
    static CardUI* CardInDrag();

    const std::vector<engine::Ref<CardUI>>& CardsUI() const { return cardsUI; }
    const std::vector<engine::Ref<engine::RectTransform>>& CardSlotsUI() const { return cardSlotsUI; }
    CardUI* HighlightedCard() const;

    // Set in the scene.
    int distanceBetweenCards = 151;
    int cardWidth = 140;
    int cardHandHideMoveDelta = -400;
    float cardHandHideMoveTime = 0.4f;
    float cardVerticalDeltaOffset = 5.0f;
    engine::Ease cardHandHideEaseType = engine::Ease::InCubic;
    float delayBetweenCardsAppearance = 0.3f;
    engine::TemplateRef cardPrefab;
    engine::TemplateRef cardSlotPrefab;
    engine::Ref<engine::RectTransform> cardsHolder;
    engine::Ref<engine::RectTransform> cardsSpawnPoint;
    engine::Ref<engine::RectTransform> cardHighlightHolder;
    engine::Ref<GameBoard> gameBoard;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnPointerHoverCard(CardUI* cardUI, bool isPointerEnter, bool isSideA);
    void OnStartDrag(CardUI* card);
    void OnEndDrag(CardUI* card);
    void HighlightCard(CardUI* cardUI, bool isHighlighted);
    void DestroyCard(CardUI* cardUI);
    // Ends a drag in progress: lowers the raised card, clears the tiles' highlights and the drag state.
    void EndDragState();
    void DestroyAllViews();
    // Gives every slot its card (slot i holds view i) and its size, and takes the views' own ray casts away.
    void BindSlots();
    // gameBoard, or the scene's board when it is not wired.
    GameBoard* Board();

    std::vector<engine::Ref<CardUI>> cardsUI;
    std::vector<engine::Ref<engine::RectTransform>> cardSlotsUI;
    engine::Ref<CardUI> highlightedCard;
    engine::Tween hideTween;
    static bool isDragging;
    static engine::Ref<CardUI> cardInDrag;
};
