#pragma once
// The scene's interface hub: the references to every screen, popup and view the controller drives; refreshes
// the cards-left counter and the resource displays, shows the hand at a turn start, runs the next-turn action,
// opens the quit question, and sends the flying tokens of a played card's production. The model's BattleDisplay.
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/reflect/Template.h"
#include "model/BattleDisplay.h"

class CardHandUI;
class CardPickPopup;
class FlyingBonusUI;
class GameMapUI;
class GameScreenUI;
class GenericPopup;
class InventoryUI;
class PlayData;

namespace engine {
class Button;
class Text;
}  // namespace engine

class UIManager : public engine::Component, public BattleDisplay {
public:
    const char* TypeName() const override { return "UIManager"; }
    static void RegisterType();

    // The hub of the open scenes (searched again once the cached one is destroyed), or none.
    static UIManager* Instance();

    // The deck view takes the run state and is refreshed; the next-turn action is kept.
    void Init(PlayData& playData, std::function<void()> onNextTurnCallback);
    // The cards-left counter and the five resource displays.
    void UpdateData(const PlayData& playData) override;
    // A turn start: the hand is shown, the counters refreshed, the next-turn button made interactable.
    void OnNewTurn(PlayData& playData);
    // Tokens leave 0.15 s apart and fly 0.4 s; each arrival runs the action once per unit it carries. At most
    // MaxTokens fly for one delivery: a larger amount is shared out among them, the first ones carrying one
    // unit more. Flights are never cancelled.
    void DisplayBonus(EResourceType resourceDisplayed, int amount, glm::vec3 from, EResourceType targetResource,
                      std::function<void()> onCompleteCallback) override;
    // The next-turn button's click: makes the button non-interactable and runs the next-turn action.
    void NextTurn();
    // Opens the quit question (Yes quits, No closes); never over a question already open.
    void TryQuitGame();
    // The next-turn button's state (the controller disables it outside a turn).
    void SetNextTurnInteractable(bool value);

    // Scene wiring.
    engine::Ref<CardPickPopup> cardPickPopup;
    engine::Ref<CardHandUI> cardHandUI;
    engine::Ref<engine::Text> cardsLeftCounterText;
    engine::Ref<InventoryUI> inventoryUI;
    engine::Ref<GameScreenUI> gameScreenUI;
    engine::TemplateRef flyingBonusPrefab;
    engine::Ref<engine::Button> nextTurnButton;
    engine::Ref<GameMapUI> gameMapUI;
    engine::Ref<GenericPopup> genericPopup;

    // The token pool, in creation order (tests read it).
    const std::vector<engine::Ref<FlyingBonusUI>>& FlyingBonuses() const { return flyingBonuses; }

    static constexpr float TokenInterval = 0.15f;
    static constexpr int MaxTokens = 30;

private:
    static engine::Ref<UIManager> instance;
    std::function<void()> onNextTurnCallback;
    std::vector<engine::Ref<FlyingBonusUI>> flyingBonuses;
};
