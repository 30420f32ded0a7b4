/*
 * Connects the two faces of a card to one view that flips, flies, rises, follows the pointer and
 * finally shrinks away. Init hands each face small callbacks that lead back here, where the view
 * checks its state before it animates or reports to its owner. The flags isDead, isDragging and
 * isAnimatingRotation decide which requests are refused, and isSideB decides which face counts as
 * shown.
 */
#include "game/CardUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/CanvasGroup.h"
#include "game/CardLookups.h"
#include "game/CardSideUI.h"

void CardUI::Init(const CardPair& cardPair, const DataManager* dataManager, HoverCallback onPointerCallback,
                  DragCallback startDrag, DragCallback endDrag, TooltipDisplayUI* customTooltip) {
    // A flip still turning would otherwise end on the face of the previous card.
    rotationTween.Kill();
    // A flip clears this flag when it completes; the one just killed may never get there, and a
    // flag left set would block every later flip.
    isAnimatingRotation = false;
    isSideB = false;
    GetTransform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    onEndDrag = std::move(endDrag);
    onStartDrag = std::move(startDrag);
    onHoverCallback = std::move(onPointerCallback);

    // The faces keep their callbacks beyond this call, so these hold a Ref and do nothing once the
    // view is gone.
    engine::Ref<CardUI> self(this);
    auto initSide = [&](CardSideUI* side, const CardInfoPtr& info, bool isSideA) {
        if (!side) return;
        side->Init(
            info, isSideA, dataManager,
            [self](CardSideUI* face, bool enter) {
                if (CardUI* view = self.Get()) view->OnHoverCardSide(face, enter);
            },
            [self](bool clockwise) {
                if (CardUI* view = self.Get()) view->OnScrollCardSide(clockwise);
            },
            [self] {
                if (CardUI* view = self.Get()) view->OnEndDrag();
            },
            [self] {
                if (CardUI* view = self.Get()) view->OnDrag();
            },
            customTooltip);
    };
    initSide(cardSideA.Get(), cardPair.value1, true);
    initSide(cardSideB.Get(), cardPair.value2, false);
}

CardPair CardUI::GetData() const {
    CardSideUI* a = cardSideA.Get();
    CardSideUI* b = cardSideB.Get();
    return CardPair(a ? a->CardSideInfo() : nullptr, b ? b->CardSideInfo() : nullptr);
}

// Follows isSideB, which changes when a flip starts, so the new face already counts as shown while
// the card is still turning.
CardSideUI* CardUI::ActiveCardSide() const { return isSideB ? cardSideB.Get() : cardSideA.Get(); }

CardInfoPtr CardUI::ShownFace() const {
    CardSideUI* side = ActiveCardSide();
    return side ? side->CardSideInfo() : nullptr;
}

glm::vec3 CardUI::WorldPosition() const { return GetTransform().GetPosition(); }

std::string CardUI::ToString() const {
    CardPair pair = GetData();
    return (pair.value1 ? pair.value1->Title() : "") + " - " + (pair.value2 ? pair.value2->Title() : "");
}

void CardUI::AnimateAppearance(engine::RectTransform* cardsSpawnPoint, engine::RectTransform* targetTransform,
                               float delay, bool animateScale) {
    if (isDead || !cardsSpawnPoint || !targetTransform) return;
    const glm::vec3 start = cardsSpawnPoint->GetPosition();
    GetTransform().SetParent(targetTransform, true);
    // Set after the re-parenting, so that the flight starts at the spawn point whatever the new
    // parent's transform is.
    GetTransform().SetPosition(start);
    if (animateScale) {
        GetTransform().SetLocalScale(glm::vec3(0.5f));
        // The growth does not wait for `delay`: with a move time of 0.2 s and a delay of 0.3 s,
        // the card is full size before it sets off.
        engine::Tweens::Scale(GetTransform(), defaultCardScale, appearanceMoveTime).SetEase(appearanceEaseType);
    }
    engine::Tweens::Move(GetTransform(), targetTransform->GetPosition(), appearanceMoveTime)
        .SetEase(appearanceEaseType)
        .SetDelay(delay)
        .OnComplete([] { cardlookups::PlaySound(ESfxType::CardPlace); });
}

void CardUI::ToggleHighlight(bool value) {
    if (isDead || value == isHighlighted) return;
    isHighlighted = value;
    // Lowering goes to the local origin, so the parent's position is the resting place. With the
    // defaults, raising moves to (0, 40, 0) at scale 1.2.
    engine::Tweens::LocalMove(GetTransform(), value ? hoverMovement : glm::vec3(0.0f), hoverMoveTime)
        .SetEase(hoverEaseType);
    engine::Tweens::Scale(GetTransform(), value ? highlightCardScale : defaultCardScale, hoverMoveTime)
        .SetEase(hoverEaseType);
}

void CardUI::DestroyCard() {
    if (isDead) return;
    isDead = true;
    // Running tweens are stopped before the shrink is created; in the reverse order the shrink
    // would be killed too.
    engine::Tweens::Kill(GetGameObject());
    engine::Ref<engine::GameObject> self(&GetGameObject());
    engine::Tweens::Scale(GetTransform(), 0.0f, 0.5f).SetEase(engine::Ease::OutCubic).OnComplete([self] {
        if (engine::GameObject* object = self.Get()) {
            object->SetActive(false);
            engine::Destroy(object);
        }
    });
}

void CardUI::OnHoverCardSide(CardSideUI* cardSide, bool isPointerEnter) {
    if (isDead || !onHoverCallback) return;
    // Called through a copy, because the receiver may call Init on this view and so replace the
    // stored function while it runs.
    HoverCallback callback = onHoverCallback;
    callback(this, isPointerEnter, cardSide == cardSideA.Get());
}

void CardUI::OnDrag() {
    if (isDead || !onStartDrag) return;
    // Only the first step of a drag plays the sound and reports the start; the later ones just
    // move the card.
    if (!isDragging) {
        cardlookups::PlaySound(ESfxType::CardDrag);
        DragCallback callback = onStartDrag;
        callback(this);
    }
    isDragging = true;
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0.2f;
    const glm::vec2 pointer = cardlookups::PointerPosition();
    GetTransform().SetPosition({pointer.x, pointer.y, 0.0f});
}

void CardUI::OnEndDrag() {
    if (!onEndDrag || isDead) return;
    cardlookups::PlaySound(ESfxType::CardDrag);
    DragCallback callback = onEndDrag;
    // The receiver still sees IsDragging() as true here.
    callback(this);
    isDragging = false;
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 1.0f;
}

void CardUI::OnScrollCardSide(bool) {
    if (isDead || isAnimatingRotation || isDragging) return;
    cardlookups::PlaySound(ESfxType::CardFlip);
    isAnimatingRotation = true;
    // The direction is ignored: either way A turns to 180 degrees and B back to 0.
    isSideB = !isSideB;
    engine::Ref<CardUI> self(this);
    rotationTween = engine::Tweens::RotateY(GetTransform(), isSideB ? 180.0f : 0.0f, rotationTime)
                        .SetEase(rotationEaseType)
                        .OnComplete([self] {
                            if (CardUI* view = self.Get()) view->isAnimatingRotation = false;
                        });
}
