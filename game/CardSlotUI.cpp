/*
 * Passes pointer events that hit a resting slot on to a face of the card it holds. Hover is kept
 * as state: the enter and exit handlers, a card change, the frame update and disabling all end in
 * SyncHover, which compares the face that should be hovered with the one last told. A press
 * instead pins a face, and the up and drag events follow that face even if the card turns
 * meanwhile.
 */
#include "game/CardSlotUI.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "game/CardHandUI.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"

namespace {

// Calls `call` on every component of `target` that takes the event kind of H, as the event system would.
template <class H, class Call>
void Relay(engine::GameObject* target, Call call) {
    if (!target) return;
    auto takes = [](engine::Component* c) {
        if (!c->IsActiveAndEnabled() || c->IsDestroying() || !dynamic_cast<H*>(c)) return false;
        if (auto* filter = dynamic_cast<engine::IPointerEventFilter*>(c)) return filter->TakesPointerEvent(H::kKind);
        return true;
    };
    // Takers are collected before the first call, because a handler may add or remove components
    // and upset a loop over the live list. Each one is tested again before its call, since an
    // earlier handler may have disabled or destroyed it.
    std::vector<engine::Ref<engine::Component>> takers;
    for (auto& c : target->Components())
        if (takes(c.get())) takers.emplace_back(c.get());
    for (auto& ref : takers)
        if (engine::Component* c = ref.Get(); c && takes(c)) call(*dynamic_cast<H*>(c));
}

}  // namespace

void CardSlotUI::SetCard(CardUI* value) {
    if (card.Get() == value) return;
    card = value;
    // A press belongs to the old card, so its later drag steps must not reach that card through
    // this slot.
    pressedFace = nullptr;
    SyncHover();
}

engine::GameObject* CardSlotUI::FaceToHover() const {
    CardUI* view = card.Get();
    // A drag suppresses the hover but leaves the flag set, so hover returns after the drag if the
    // pointer is still here.
    if (!hovered || !view || view->IsDead() || CardHandUI::IsDragging()) return nullptr;
    CardSideUI* face = view->ActiveCardSide();
    return face ? &face->GetGameObject() : nullptr;
}

void CardSlotUI::SyncHover() {
    engine::GameObject* target = FaceToHover();
    if (hoveredFace.Get() == target) return;
    engine::Ref<engine::GameObject> left = hoveredFace;
    // Stored before any handler runs, so a nested SyncHover finds the new state and doesn't send
    // the same exit twice.
    hoveredFace = target;
    if (engine::GameObject* face = left.Get())
        Relay<engine::IPointerExitHandler>(face, [&](auto& h) { h.OnPointerExit(lastEvent); });
    // The exit handler may have changed the hover, so enter is sent only if this target is still
    // current.
    if (target && hoveredFace.Get() == target)
        Relay<engine::IPointerEnterHandler>(target, [&](auto& h) { h.OnPointerEnter(lastEvent); });
}

engine::GameObject* CardSlotUI::PressedFace() const {
    if (engine::GameObject* face = pressedFace.Get()) return face;
    CardUI* view = card.Get();
    CardSideUI* face = view ? view->ActiveCardSide() : nullptr;
    return face ? &face->GetGameObject() : nullptr;
}

void CardSlotUI::OnPointerEnter(const engine::PointerEventData& data) {
    lastEvent = data;
    hovered = true;
    SyncHover();
}

void CardSlotUI::OnPointerExit(const engine::PointerEventData& data) {
    lastEvent = data;
    hovered = false;
    SyncHover();
}

void CardSlotUI::OnPointerDown(const engine::PointerEventData& data) {
    CardUI* view = card.Get();
    CardSideUI* face = view ? view->ActiveCardSide() : nullptr;
    pressedFace = face ? &face->GetGameObject() : nullptr;
    Relay<engine::IPointerDownHandler>(pressedFace.Get(), [&](auto& h) { h.OnPointerDown(data); });
}

void CardSlotUI::OnPointerUp(const engine::PointerEventData& data) {
    Relay<engine::IPointerUpHandler>(PressedFace(), [&](auto& h) { h.OnPointerUp(data); });
    // A drag ends after the up: the face keeps the press until then.
    if (!data.dragging) pressedFace = nullptr;
}

void CardSlotUI::OnBeginDrag(const engine::PointerEventData& data) {
    Relay<engine::IBeginDragHandler>(PressedFace(), [&](auto& h) { h.OnBeginDrag(data); });
}

void CardSlotUI::OnDrag(const engine::PointerEventData& data) {
    Relay<engine::IDragHandler>(PressedFace(), [&](auto& h) { h.OnDrag(data); });
}

void CardSlotUI::OnEndDrag(const engine::PointerEventData& data) {
    engine::Ref<engine::GameObject> face(PressedFace());
    // Cleared before the relay, because ending the drag may play the card or rebind this slot.
    pressedFace = nullptr;
    Relay<engine::IEndDragHandler>(face.Get(), [&](auto& h) { h.OnEndDrag(data); });
}

void CardSlotUI::OnScroll(const engine::PointerEventData& data) {
    CardUI* view = card.Get();
    CardSideUI* face = view ? view->ActiveCardSide() : nullptr;
    if (face) Relay<engine::IScrollHandler>(&face->GetGameObject(), [&](auto& h) { h.OnScroll(data); });
}

// Flips, drag starts and card deaths don't notify the slot, so it checks every frame.
void CardSlotUI::Update() { SyncHover(); }

void CardSlotUI::OnDisable() {
    hovered = false;
    // With the hover flag down, SyncHover finds no target and sends the last face its exit.
    pressedFace = nullptr;
    SyncHover();
}
