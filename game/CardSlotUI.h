#pragma once
// A slot of the hand: the resting rectangle of the card it holds, where that card is hovered, grabbed, dragged
// and turned. The slot does not move when its card raises, scales or turns, so a pointer that stays on it keeps
// the card hovered. It is hit like an image but draws nothing, and relays the pointer's events to the face its
// card shows (the hand's cards take no ray casts of their own). When the card turns to its other face under a
// still pointer, the face left gets an exit and the face shown an enter. While a card of the hand is dragged no
// face is hovered through a slot.
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

class CardUI;

class CardSlotUI : public engine::Graphic,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerExitHandler,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler,
                   public engine::IScrollHandler {
public:
    const char* TypeName() const override { return "CardSlotUI"; }

    // The card that rests in this slot, or none; a hovered slot moves the hover to its new card at once.
    void SetCard(CardUI* card);
    CardUI* Card() const { return card.Get(); }
    bool IsHovered() const { return hovered; }

    void OnPointerEnter(const engine::PointerEventData& data) override;
    void OnPointerExit(const engine::PointerEventData& data) override;
    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;
    void OnBeginDrag(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;
    void OnScroll(const engine::PointerEventData& data) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    // The face object of the card that should have the pointer now, or none.
    engine::GameObject* FaceToHover() const;
    // Sends exit to the face that had the pointer and enter to the one that should, when they differ.
    void SyncHover();
    // The face that took the press (the drag's face), else the face shown.
    engine::GameObject* PressedFace() const;

    engine::Ref<CardUI> card;
    engine::Ref<engine::GameObject> hoveredFace;
    engine::Ref<engine::GameObject> pressedFace;
    engine::PointerEventData lastEvent;
    bool hovered = false;
};
