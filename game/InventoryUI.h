#pragma once
// The deck view: one display-only card view per entry of the run's collection, in collection order, refreshed
// whenever it opens. The views are laid out in rows that fit the holder: the largest scale (up to
// maxCardScale) at which every card fits, so the deck fits whatever it grows to; the wheel flips a card.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/reflect/Template.h"

namespace engine {
class RectTransform;
}
class CardUI;
class PlayData;
class TooltipDisplayUI;

class InventoryUI : public engine::Component {
public:
    const char* TypeName() const override { return "InventoryUI"; }
    static void RegisterType();

    // Keeps the run (it must outlive the panel or be replaced by a later Init) and refreshes the views.
    void Init(PlayData* playData);
    // Opens (refreshing first) when closed, closes when open.
    void Toggle();
    // Refreshes and opens.
    void Show();
    void Hide();

    const std::vector<engine::Ref<CardUI>>& CardsUI() const { return cardsUI; }

    // Set in the scene.
    engine::Ref<engine::RectTransform> cardsHolder;
    engine::TemplateRef cardPrefab;
    engine::Ref<TooltipDisplayUI> customTooltip;
    // Layout of the views inside cardsHolder, in the holder's units.
    glm::vec2 cardSpacing{12.0f, 12.0f};
    float maxCardScale = 0.6f;

private:
    void RefreshCards();
    void LayoutCards();

    PlayData* playData = nullptr;
    std::vector<engine::Ref<CardUI>> cardsUI;
};
