#pragma once
// One face of a card view: picture, background by terrain and rarity, cost badge, terrain icon, the side-A
// stain, title and cost labels, and the face's tooltip area. Its event trigger (in the card template) calls the
// five public pointer operations; the pointer-down and pointer-up handlers turn a horizontal swipe on a touch
// device into a flip request.
#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "model/CardInfo.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class DataManager;
class TooltipAreaUI;
class TooltipDisplayUI;

class CardSideUI : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    const char* TypeName() const override { return "CardSideUI"; }
    static void RegisterType();

    // Shortest swipe, in screen units, that flips a card.
    static constexpr float SwipeThreshold = 40.0f;

    using PointerCallback = std::function<void(CardSideUI*, bool isPointerEnter)>;
    using ScrollCallback = std::function<void(bool isClockwise)>;
    using Callback = std::function<void()>;

    // Fills the face with `cardInfo` (required) and keeps the four callbacks of its view.
    void Init(const CardInfoPtr& cardInfo, bool isSideA, const DataManager* dataManager, PointerCallback onPointerCallback,
              ScrollCallback onScrollCallback, Callback onEndDragCallback, Callback onDragCallback,
              TooltipDisplayUI* customTooltip);
    const CardInfoPtr& CardSideInfo() const { return cardInfo; }
    bool IsDragging() const { return isDragging; }

    // Wired to the face's event trigger.
    void OnPointerEnter();
    void OnPointerExit();
    void OnScroll();
    void OnDrag();
    void OnEndDrag();

    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;

    // Set in the card template; the two labels are also found by name ("Title", "Text (TXL)").
    engine::Ref<engine::Image> characterImage;
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::Image> costImage;
    engine::Ref<engine::Image> terrainImage;
    engine::Ref<engine::Image> circleImage;
    engine::Ref<engine::Image> stainImage;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> costText;
    engine::Ref<TooltipAreaUI> tooltipArea;

protected:
    void Awake() override;

private:
    // Finds unset labels by name among the face's labels (inactive ones included); idempotent.
    void EnsureTextReferences();

    CardInfoPtr cardInfo;
    PointerCallback onPointerCallback;
    ScrollCallback onScrollCallback;
    Callback onDragCallback;
    Callback onEndDragCallback;
    bool isDragging = false;
    glm::vec2 pointerDownPosition{0.0f};
    bool textReferencesChecked = false;
};
