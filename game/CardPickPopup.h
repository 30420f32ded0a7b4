#pragma once
// The reward pick popup: a title with the pick count and one display-only card view per offered pair; reports
// the pair taken (side A first) or the empty pair. Hides before it reports, so the receiver may show it again.
// The scene gives it at least three views (fewer is a load error of the document).
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "model/CardInfo.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class CardUI;
class TooltipDisplayUI;

// The popup's card views; a document must give at least MinimumCount of them.
struct CardPickViews : std::vector<engine::Ref<CardUI>> {
    static constexpr int MinimumCount = 3;
};

class CardPickPopup : public engine::Component {
public:
    const char* TypeName() const override { return "CardPickPopup"; }
    static void RegisterType();

    using SelectCallback = std::function<void(const CardPair&)>;

    // Fills one view per offered pair (as many as there are views; the other views are hidden with their take
    // buttons), sets the title "Pick a card [index/total]" and shows the popup.
    void Show(const std::vector<CardPair>& cardsToShow, int currentPickIndex, int totaPicks, SelectCallback onSelectCard);
    // Hides, then reports the view's pair. Nothing while no offer is open.
    void OnCardSelected(CardUI* selectedCard);
    // Hides, then reports the empty pair. Nothing while no offer is open.
    void TakeNoCards();
    void Hide();

    // Set in the scene.
    engine::Ref<engine::Text> title;
    CardPickViews cardUIs;
    std::vector<engine::Ref<engine::Button>> takeButtons;
    engine::Ref<TooltipDisplayUI> tooltipDisplay;

private:
    // Takes the receiver of the open offer (none when no offer is open) and hides the popup.
    SelectCallback Close();

    SelectCallback onSelectCard;
};
