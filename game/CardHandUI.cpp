/*
 * Runs the player's hand of cards: deals views into slots, raises the card pointed at, and plays
 * or returns a dragged one. ShowHand pairs cardsUI[i] with cardSlotsUI[i] and gives new views
 * callbacks that lead to the hover and drag methods here. The drag state is static, shared by all
 * hands, so hiding, resetting and destroying a hand go through EndDragState.
 */
#include "game/CardHandUI.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "game/CardLookups.h"
#include "game/CardSideUI.h"
#include "game/CardSlotUI.h"
#include "game/CardUI.h"
#include "model/GameBoard.h"
#include "model/HelperTools.h"
#include "model/TileDisplay.h"

bool CardHandUI::isDragging = false;
engine::Ref<CardUI> CardHandUI::cardInDrag;

// Gives access to the static drag state through a component, which Awake adds to the hand's
// object; callers get a CardView instead of a CardUI.
bool CardHandDragState::IsDragging() const { return CardHandUI::IsDragging(); }
CardView* CardHandDragState::CardInDrag() const { return CardHandUI::CardInDrag(); }

CardUI* CardHandUI::CardInDrag() { return cardInDrag.Get(); }

// The board found is kept, so the search is repeated only while the reference is empty. Callers
// test the result for null.
GameBoard* CardHandUI::Board() {
    // A hand placed from a template cannot be wired to the scene's board; it uses the one board of the scene.
    if (!gameBoard) gameBoard = engine::FindObjectOfType<GameBoard>();
    return gameBoard.Get();
}
CardUI* CardHandUI::HighlightedCard() const { return highlightedCard.Get(); }

void CardHandUI::ShowHand(const std::vector<CardPair>& cards, const DataManager* dataManager) {
    std::vector<CardPair> incoming = cards;
    std::vector<engine::Ref<CardUI>> kept;
    for (auto& view : cardsUI)
        if (view && !view->IsDead()) kept.push_back(view);
    // Each live view strikes out one equal entry, so duplicates count: for cards A, A, B and one
    // live view of A, the entries A and B are left to deal and n is 3.
    for (auto& view : kept) {
        auto found = std::find(incoming.begin(), incoming.end(), view->GetData());
        if (found != incoming.end()) incoming.erase(found);
    }
    // The kept views leave the list here so that the pool below, sized to incomingCount, holds
    // only the views for new cards. They are appended again at the end.
    cardsUI.clear();
    // Undoes the vertical slide of HideHand.
    if (auto* own = dynamic_cast<engine::RectTransform*>(&GetTransform())) own->anchoredPosition = {0.0f, 0.0f};

    const int incomingCount = static_cast<int>(incoming.size());
    const int n = incomingCount + static_cast<int>(kept.size());
    HelperTools::NormalizeComponentPool(cardSlotsUI, cardSlotPrefab, cardsHolder.Get(), n);
    const int d = distanceBetweenCards;
    const int h = n / 2;
    // Slots run to the right in steps of d and rise towards the middle: with n = 5, h is 2 and the
    // heights are 0, 1, 2, 1, 0 times cardVerticalDeltaOffset.
    for (int i = 0; i < n && i < static_cast<int>(cardSlotsUI.size()); ++i)
        cardSlotsUI[size_t(i)]->anchoredPosition = {float(i * d), cardVerticalDeltaOffset * float(h - std::abs(i - h))};
    HelperTools::NormalizePool(cardsUI, cardPrefab, cardsHolder.Get(), incomingCount);
    // Moves the holder left by half the row's length: with n = 5 and d = 100 the slots span 0 to
    // 400 and the holder goes to -200, which centres them.
    if (engine::RectTransform* holder = cardsHolder.Get())
        holder->anchoredPosition.x = static_cast<float>(d - n * d) / 2.0f;

    // The callbacks hold a Ref instead of `this`, so a view that outlives the hand calls nothing.
    engine::Ref<CardHandUI> self(this);
    auto slot = [&](int index) -> engine::RectTransform* {
        return index < static_cast<int>(cardSlotsUI.size()) ? cardSlotsUI[size_t(index)].Get() : nullptr;
    };
    for (int k = 0; k < incomingCount && k < static_cast<int>(cardsUI.size()); ++k) {
        CardUI& view = *cardsUI[size_t(k)];
        view.Init(
            incoming[size_t(k)], dataManager,
            [self](CardUI* card, bool enter, bool sideA) {
                if (CardHandUI* hand = self.Get()) hand->OnPointerHoverCard(card, enter, sideA);
            },
            [self](CardUI* card) {
                if (CardHandUI* hand = self.Get()) hand->OnStartDrag(card);
            },
            [self](CardUI* card) {
                if (CardHandUI* hand = self.Get()) hand->OnEndDrag(card);
            },
            nullptr);
        // New cards start one after another: the card at k = 2 waits two delays.
        view.AnimateAppearance(cardsSpawnPoint.Get(), slot(k), delayBetweenCardsAppearance * float(k), true);
    }
    // Kept cards move from where they are to the slots after the new ones, without delay: with two
    // new cards the first kept one goes to slot 2. The append below must keep this same order.
    for (size_t j = 0; j < kept.size(); ++j) {
        CardUI& view = *kept[j];
        view.AnimateAppearance(dynamic_cast<engine::RectTransform*>(&view.GetTransform()),
                               slot(incomingCount + int(j)), 0.0f, false);
    }
    for (auto& view : kept) cardsUI.push_back(view);
    BindSlots();
}

// Ties each slot to the card of the same index, adding the relay component on first use. Slots
// beyond the last card are bound to null, which is how DestroyAllViews, with cardsUI emptied,
// releases them all.
void CardHandUI::BindSlots() {
    for (size_t i = 0; i < cardSlotsUI.size(); ++i) {
        engine::RectTransform* slot = cardSlotsUI[i].Get();
        if (!slot) continue;
        auto* relay = slot->GetComponent<CardSlotUI>();
        if (!relay) relay = slot->GetGameObject().AddComponent<CardSlotUI>();
        CardUI* card = i < cardsUI.size() ? cardsUI[i].Get() : nullptr;
        if (card) {
            // The slot is the card's resting rectangle: the card's own size at its resting scale.
            if (auto* rect = dynamic_cast<engine::RectTransform*>(&card->GetTransform()))
                slot->sizeDelta = rect->sizeDelta * card->defaultCardScale;
            // The card is pointed at through its slot only, wherever its view is raised to.
            if (engine::CanvasGroup* group = card->canvasGroup.Get()) group->blocksRaycasts = false;
        }
        relay->SetCard(card);
    }
}

// Hover is ignored during a drag, so the dragged card stays raised and its tiles stay marked.
void CardHandUI::OnPointerHoverCard(CardUI* cardUI, bool isPointerEnter, bool) {
    if (isDragging || !cardUI) return;
    GameBoard* board = Board();
    if (!isPointerEnter) {
        if (board) board->CancelHighlightTiles();
        HighlightCard(cardUI, false);
        return;
    }
    // An enter can arrive while another card is still raised. That card is lowered and its tiles
    // cleared first, because clearing later would also remove the new card's marks.
    CardUI* raised = highlightedCard.Get();
    if (raised) {
        if (board) board->CancelHighlightTiles();
        engine::Log::Info(engine::Format("{0}", raised->IsHighlighted()));
    }
    HighlightCard(raised, false);
    CardSideUI* side = cardUI->ActiveCardSide();
    if (board && side && side->CardSideInfo()) board->HighlightTiles(*side->CardSideInfo());
    HighlightCard(cardUI, true);
}

void CardHandUI::HighlightCard(CardUI* cardUI, bool value) {
    // A call that would change nothing ends here, so callers may lower a card without asking
    // whether it is raised.
    if (!cardUI || cardUI->IsHighlighted() == value) return;
    // A card that is not in the list gives index == count; it is then not reparented, only logged.
    const auto found = std::find(cardsUI.begin(), cardsUI.end(), engine::Ref<CardUI>(cardUI));
    const int index = static_cast<int>(found - cardsUI.begin());
    const int count = static_cast<int>(cardsUI.size());
    engine::RectTransform* slot = index < static_cast<int>(cardSlotsUI.size()) ? cardSlotsUI[size_t(index)].Get() : nullptr;
    engine::RectTransform* holder = cardHighlightHolder.Get();
    // The shared holder is moved onto the slot before the card becomes its child.
    if (value && holder && slot) {
        holder->SetPosition(slot->GetPosition());
        holder->SetLocalScale(slot->GetLocalScale());
    }
    if (index < count) {
        engine::Transform* parent = value ? static_cast<engine::Transform*>(holder) : slot;
        if (parent) cardUI->GetTransform().SetParent(parent, true);
    } else {
        engine::Log::Warning(engine::Format("Something is wrong: index {0}, cardsUI length {1}", index, count));
    }
    cardUI->ToggleHighlight(value);
    highlightedCard = value ? cardUI : nullptr;
}

void CardHandUI::OnStartDrag(CardUI* card) {
    cardInDrag = card;
    isDragging = true;
}

void CardHandUI::OnEndDrag(CardUI* card) {
    if (!card) return;
    // A view whose drag never started (not affordable), or one still held after HideHand or Reset ended its drag.
    if (!isDragging || cardInDrag.Get() != card) {
        HighlightCard(card, false);
        return;
    }
    TileDisplay* tile = TileDisplay::ActiveTile();
    // The played view leaves cardsUI and isDragging is cleared before UseCard runs, so whatever
    // that sets off finds neither the card in the hand nor a drag in progress. cardInDrag is
    // cleared only afterwards.
    if (cardlookups::TryUseCard(card, tile)) {
        cardlookups::PlaySound(ESfxType::CardUse);
        DestroyCard(card);
        isDragging = false;
        cardlookups::UseCard(card, tile);
        cardInDrag = nullptr;
        return;
    }
    HighlightCard(card, false);
    cardInDrag = nullptr;
    isDragging = false;
    // Lowered once the drag is over, so the tiles go down to rest and not to their height during a drag.
    if (GameBoard* board = Board()) board->CancelHighlightTiles();
}

// The argument must not be null; OnEndDrag has ruled that out.
void CardHandUI::DestroyCard(CardUI* cardUI) {
    cardUI->DestroyCard();
    std::erase(cardsUI, engine::Ref<CardUI>(cardUI));
}

// Does nothing without a drag, so it can be called repeatedly. The view stays alive, and its own
// later OnEndDrag then takes the branch that only lowers the card.
void CardHandUI::EndDragState() {
    if (!isDragging && !cardInDrag) return;
    HighlightCard(highlightedCard.Get(), false);
    isDragging = false;
    cardInDrag = nullptr;
    if (GameBoard* board = Board()) board->CancelHighlightTiles();
}

// The slots themselves are kept for the next ShowHand; only their cards go.
void CardHandUI::DestroyAllViews() {
    for (auto& view : cardsUI)
        if (CardUI* card = view.Get()) engine::Destroy(&card->GetGameObject());
    cardsUI.clear();
    BindSlots();
}

void CardHandUI::HideHand(std::function<void()> callback) {
    EndDragState();
    auto* own = dynamic_cast<engine::RectTransform*>(&GetTransform());
    if (!own) {
        engine::Log::Error("CardHandUI: the hand has no layout rectangle to slide");
        return;
    }
    engine::Ref<CardHandUI> self(this);
    hideTween = engine::Tweens::AnchorPosY(*own, float(cardHandHideMoveDelta), cardHandHideMoveTime)
                    .SetEase(cardHandHideEaseType)
                    .OnComplete([self, callback = std::move(callback)] {
                        // Old views go before the callback runs, so a callback that deals a new
                        // hand does not lose its cards. The callback runs even if the hand is gone
                        // by then.
                        if (CardHandUI* hand = self.Get()) hand->DestroyAllViews();
                        if (callback) callback();
                    });
}

void CardHandUI::Reset() {
    EndDragState();
    // Killed first, so that a slide still running does not reach its completion and call back
    // after the reset.
    hideTween.Kill();
    DestroyAllViews();
}

void CardHandUI::Awake() {
    if (!GetComponent<CardHandDragState>()) GetGameObject().AddComponent<CardHandDragState>();
}

void CardHandUI::OnDestroy() {
    // The drag state is static: it must not outlive the hand that set it.
    EndDragState();
}
