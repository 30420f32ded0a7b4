#include "game/UIManager.h"

#include "engine/reflect/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "model/PlayData.h"

engine::Ref<UIManager> UIManager::instance;

UIManager* UIManager::Instance() {
    UIManager* cached = instance.Get();
    if (!cached || cached->IsDestroying()) {
        cached = engine::FindObjectOfType<UIManager>();
        instance = cached;
    }
    return cached;
}

void UIManager::Awake() {}

void UIManager::Init(PlayData&, std::function<void()> callback) { onNextTurnCallback = std::move(callback); }
void UIManager::UpdateData(const PlayData&) {}
void UIManager::OnNewTurn(PlayData&) {}
void UIManager::DisplayBonus(EResourceType, int, glm::vec3, EResourceType, std::function<void()>) {}
void UIManager::NextTurn() {
    if (onNextTurnCallback) onNextTurnCallback();
}
void UIManager::TryQuitGame() {}
void UIManager::SetNextTurnInteractable(bool value) {
    if (auto* button = nextTurnButton.Get()) button->SetInteractable(value);
}

void UIManager::RegisterType() {
    engine::reflect::Component<UIManager>("UIManager")
        .Field("cardsLeftCounterText", &UIManager::cardsLeftCounterText)
        .Field("flyingBonusPrefab", &UIManager::flyingBonusPrefab)
        .Field("nextTurnButton", &UIManager::nextTurnButton)
        .Method("NextTurn", &UIManager::NextTurn)
        .Method("TryQuitGame", &UIManager::TryQuitGame);
}
