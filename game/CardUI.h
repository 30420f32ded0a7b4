#pragma once
// The view of one double-sided card: two faces back to back (side A faces the player at 0 degrees, side B at
// 180). Shared by the hand (which gives it hover and drag callbacks), the pick popup and the deck view (which
// give none: the view only displays, flips and shows its tooltips).
//
// A view being destroyed (DestroyCard) shrinks to the end and refuses hover reports, drag steps, the end of a
// drag, flips, raising and lowering and new flights. Init cancels a running flip.
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "model/CardInfo.h"
#include "model/CardView.h"

namespace engine {
class CanvasGroup;
class RectTransform;
}  // namespace engine
class CardSideUI;
class DataManager;
class TooltipDisplayUI;

class CardUI : public engine::Component, public CardView {
public:
    const char* TypeName() const override { return "CardUI"; }
    static void RegisterType();

    using HoverCallback = std::function<void(CardUI*, bool isPointerEnter, bool isSideA)>;
    using DragCallback = std::function<void(CardUI*)>;

    // Fills the view for `cardPair`, side A shown and unrotated. Callbacks may be none (display-only view);
    // `customTooltip` may be none.
    void Init(const CardPair& cardPair, const DataManager* dataManager, HoverCallback onPointerCallback,
              DragCallback onStartDrag, DragCallback onEndDrag, TooltipDisplayUI* customTooltip);
    // (side A's face, side B's face), whichever is shown.
    CardPair GetData() const override;
    CardSideUI* ActiveCardSide() const;
    bool IsHighlighted() const { return isHighlighted; }
    bool IsSideB() const { return isSideB; }
    bool IsAnimatingRotation() const { return isAnimatingRotation; }
    bool IsDragging() const { return isDragging; }
    bool IsDead() const { return isDead; }
    // Side A's title, " - ", side B's title.
    std::string ToString() const;

    // Re-parents the view under targetTransform (keeping its world position), puts it at cardsSpawnPoint, and
    // flies it to where targetTransform is now after `delay`; with animateScale it grows from half size meanwhile.
    // Plays CardPlace when it lands.
    void AnimateAppearance(engine::RectTransform* cardsSpawnPoint, engine::RectTransform* targetTransform, float delay,
                           bool animateScale);
    // Raises (local move to hoverMovement, highlight scale) or lowers (local origin, resting scale).
    void ToggleHighlight(bool isHighlighted);
    // Shrinks the view away over 0.5 s and destroys it.
    void DestroyCard();

    // CardView
    CardInfoPtr ShownFace() const override;
    glm::vec3 WorldPosition() const override;

    // Set in the card template.
    float defaultCardScale = 1.0f;
    float highlightCardScale = 1.2f;
    glm::vec3 hoverMovement{0.0f, 40.0f, 0.0f};
    float hoverMoveTime = 0.2f;
    engine::Ease hoverEaseType = engine::Ease::OutCubic;
    float appearanceMoveTime = 0.2f;
    engine::Ease appearanceEaseType = engine::Ease::OutCubic;
    float rotationTime = 0.3f;
    engine::Ease rotationEaseType = engine::Ease::OutCubic;
    engine::Ref<CardSideUI> cardSideA;
    engine::Ref<CardSideUI> cardSideB;
    engine::Ref<engine::CanvasGroup> canvasGroup;

private:
    void OnHoverCardSide(CardSideUI* cardSide, bool isPointerEnter);
    void OnDrag();
    void OnEndDrag();
    void OnScrollCardSide(bool isClockwise);

    HoverCallback onHoverCallback;
    DragCallback onEndDrag;
    DragCallback onStartDrag;
    bool isHighlighted = false;
    bool isSideB = false;
    bool isAnimatingRotation = false;
    bool isDragging = false;
    bool isDead = false;
    engine::Tween rotationTween;
};
