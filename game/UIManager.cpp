/*
 * Passes the run state down to the views and the player's next-turn press back up through the
 * callback that Init stores. OnNewTurn enables the button and NextTurn disables it, so a turn is
 * bracketed by the two. A view reference that is none is skipped. DisplayBonus splits an amount
 * over pooled tokens, and the arrivals report back unit by unit.
 */
#include "game/UIManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CardHandUI.h"
#include "game/CardPickPopup.h"
#include "game/FlyingBonusUI.h"
#include "game/GameMapUI.h"
#include "game/GameScreenUI.h"
#include "game/GenericPopup.h"
#include "game/InventoryUI.h"
#include "model/DataManager.h"
#include "model/EnglishLocalization.h"
#include "model/HelperTools.h"
#include "model/PlayData.h"

engine::Ref<UIManager> UIManager::instance;

UIManager* UIManager::Instance() {
    UIManager* cached = instance.Get();
    // A failed search stores none, so the next call searches again.
    if (!cached || cached->IsDestroying()) {
        cached = engine::FindObjectOfType<UIManager>();
        instance = cached;
    }
    return cached;
}

void UIManager::Init(PlayData& playData, std::function<void()> callback) {
    if (auto* inventory = inventoryUI.Get()) inventory->Init(&playData);
    onNextTurnCallback = std::move(callback);
}

void UIManager::UpdateData(const PlayData& playData) {
    if (auto* counter = cardsLeftCounterText.Get()) counter->text = std::to_string(playData.CardsLeftInDeck());
    if (auto* screen = gameScreenUI.Get()) screen->UpdateData(playData);
}

void UIManager::OnNewTurn(PlayData& playData) {
    if (auto* hand = cardHandUI.Get()) hand->ShowHand(playData.handCards, DataManager::Instance());
    UpdateData(playData);
    SetNextTurnInteractable(true);
}

void UIManager::DisplayBonus(EResourceType resourceDisplayed, int amount, glm::vec3 from, EResourceType targetResource,
                             std::function<void()> onCompleteCallback) {
    const glm::vec3 to = gameScreenUI ? gameScreenUI->GetResourcePosition(targetResource) : glm::vec3(0.0f);
    // With an amount of 0 or less the loop below does not run: nothing is divided by zero, and the
    // completion action is not called.
    const int tokens = std::min(amount, MaxTokens);
    HelperTools::NormalizePool(flyingBonuses, flyingBonusPrefab, &GetTransform(), tokens);
    for (int i = 0; i < tokens && i < static_cast<int>(flyingBonuses.size()); ++i) {
        // An amount of 70 over 30 tokens gives 2 each with 10 left over: the first 10 carry 3, the
        // other 20 carry 2, and 30 + 40 is 70 again.
        const int units = amount / tokens + (i < amount % tokens ? 1 : 0);
        // The action is captured by copy because an arrival can come after this call has returned.
        // It must not be empty when a token carries several units, since calling an empty
        // std::function throws.
        auto arrive = units == 1 ? onCompleteCallback : [onCompleteCallback, units] {
            for (int unit = 0; unit < units; ++unit) onCompleteCallback();
        };
        // Token 0 leaves at once; the last of 30 leaves after 29 x 0.15 = 4.35 s.
        flyingBonuses[size_t(i)]->RunAnimation(resourceDisplayed, from, glm::vec2(to.x, to.y),
                                               static_cast<float>(i) * TokenInterval, std::move(arrive));
    }
}

void UIManager::NextTurn() {
    // Pressed once per turn: the button comes back with the next turn start.
    SetNextTurnInteractable(false);
    // Runs after the button is disabled: if the action starts the next turn directly, OnNewTurn's
    // enabling is the last word. In the reverse order the button would stay disabled for that
    // turn.
    if (onNextTurnCallback) onNextTurnCallback();
}

void UIManager::TryQuitGame() {
    GenericPopup* popup = genericPopup.Get();
    if (!popup || popup->IsOpen()) return;  // never over a question that waits for its answer
    // Two labels but one action: only the first answer, Yes, has something to run.
    popup->Show(EnglishLocalization::LocalizeEnglish("QUIT_THE_GAME"),
                {EnglishLocalization::LocalizeEnglish("YES"), EnglishLocalization::LocalizeEnglish("NO")},
                {[] { engine::Application::Quit(); }});
}

void UIManager::SetNextTurnInteractable(bool value) {
    if (auto* button = nextTurnButton.Get()) button->SetInteractable(value);
}

void UIManager::RegisterType() {
    engine::reflect::Component<UIManager>("UIManager")
        .Field("cardPickPopup", &UIManager::cardPickPopup)
        .Field("cardHandUI", &UIManager::cardHandUI)
        .Field("cardsLeftCounterText", &UIManager::cardsLeftCounterText)
        .Field("inventoryUI", &UIManager::inventoryUI)
        .Field("gameScreenUI", &UIManager::gameScreenUI)
        .Field("flyingBonusPrefab", &UIManager::flyingBonusPrefab)
        .Field("nextTurnButton", &UIManager::nextTurnButton)
        .Field("gameMapUI", &UIManager::gameMapUI)
        .Field("genericPopup", &UIManager::genericPopup)
        .Method("NextTurn", &UIManager::NextTurn)
        .Method("TryQuitGame", &UIManager::TryQuitGame);
}
