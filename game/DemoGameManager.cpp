#include "game/DemoGameManager.h"

#include "engine/reflect/Registry.h"
#include "game/UIManager.h"
#include "model/GameBoard.h"
#include "model/GameInfo.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"

engine::Ref<DemoGameManager> DemoGameManager::instance;

DemoGameManager* DemoGameManager::Instance() {
    DemoGameManager* cached = instance.Get();
    if (!cached || cached->IsDestroying()) {
        cached = engine::FindObjectOfType<DemoGameManager>();
        instance = cached;
    }
    return cached;
}

void DemoGameManager::Awake() {}
void DemoGameManager::OnDestroy() {}

bool DemoGameManager::IsCardAffordable(const CardInfo& cardInfo) const {
    return playData && playData->battleData && playData->battleData->IsAffordable(cardInfo);
}

bool DemoGameManager::TryUseCard(CardUI*, TileDisplay*) const { return false; }
void DemoGameManager::UseCard(CardUI*, TileDisplay*) {}
void DemoGameManager::DisplayTooltip(const std::string&) {}
void DemoGameManager::HideTooltip() {}

void DemoGameManager::OnMissionClick(MapSpotUI*) {}
engine::Routine DemoGameManager::StartBattle(const BattleInfo*) { co_return; }
void DemoGameManager::StartNewTurn() {}
void DemoGameManager::OnNextTurn() {}
void DemoGameManager::OnVictoryLoss(bool) {}
void DemoGameManager::ReturnToTheGlobalMap() {}
void DemoGameManager::IterateCardReward(MapSpotUI*) {}
void DemoGameManager::ShowMap() {}
bool DemoGameManager::BattleRunning() const { return false; }

void DemoGameManager::RegisterType() {
    engine::reflect::Component<DemoGameManager>("DemoGameManager")
        .Field("uiManager", &DemoGameManager::uiManager)
        .Field("gameInfo", &DemoGameManager::gameInfo)
        .Field("gameBoard", &DemoGameManager::gameBoard);
}
