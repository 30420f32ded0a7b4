/*
 * Runs the game loop as a chain of callbacks. Start builds the run state and hands the interface
 * its callbacks, then the cutscene leads to the map, and a click there starts a battle, a series
 * of card picks or the ending. In a battle StartNewTurn and OnNextTurn alternate until the run
 * state reports the outcome to OnVictoryLoss, and a win leads back to the map. The handlers share
 * playData, inTurn and battleStarting, so Start has to succeed before they can work. Callbacks
 * that may run later hold an engine::Ref to the manager and do nothing when it no longer resolves.
 */
#include "game/DemoGameManager.h"
#include "game/InventoryUI.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Registry.h"
#include "game/CardHandUI.h"
#include "game/CardPickPopup.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/GameMapUI.h"
#include "game/GameScreenUI.h"
#include "game/GenericPopup.h"
#include "game/MapSpotUI.h"
#include "game/StoryUI.h"
#include "game/TooltipDisplayUI.h"
#include "game/UIManager.h"
#include "model/BattleInfo.h"
#include "model/CardReward.h"
#include "model/DataManager.h"
#include "model/EnglishLocalization.h"
#include "model/GameBoard.h"
#include "model/GameInfo.h"
#include "model/PlayData.h"
#include "model/SfxSink.h"
#include "model/TileDisplay.h"

engine::Ref<DemoGameManager> DemoGameManager::instance;

namespace {
std::string L(const char* key) { return EnglishLocalization::LocalizeEnglish(key); }
}  // namespace

// The cached component is also dropped while it is being destroyed, so callers do not get a dying
// manager. A search that finds nothing stores null, and the next call searches again.
DemoGameManager* DemoGameManager::Instance() {
    DemoGameManager* cached = instance.Get();
    if (!cached || cached->IsDestroying()) {
        cached = engine::FindObjectOfType<DemoGameManager>();
        instance = cached;
    }
    return cached;
}

// Gathers the missing names before reporting, so one error lists them together, for example
// "tooltip, storyUI". The later steps use most of these references without testing them, which is
// why the run depends on this check. The members of uiManager are tested only when uiManager
// itself is set.
bool DemoGameManager::CheckWiring() {
    std::vector<std::string> missing;
    if (!uiManager) missing.push_back("uiManager");
    if (!gameInfo) missing.push_back("gameInfo");
    if (!gameBoard) missing.push_back("gameBoard");
    if (!tooltip) missing.push_back("tooltip");
    if (!storyUI) missing.push_back("storyUI");
    if (UIManager* ui = uiManager.Get()) {
        if (!ui->gameMapUI) missing.push_back("uiManager.gameMapUI");
        if (!ui->gameScreenUI) missing.push_back("uiManager.gameScreenUI");
        if (!ui->cardHandUI) missing.push_back("uiManager.cardHandUI");
        if (!ui->genericPopup) missing.push_back("uiManager.genericPopup");
        if (!ui->cardPickPopup) missing.push_back("uiManager.cardPickPopup");
        if (!ui->inventoryUI) missing.push_back("uiManager.inventoryUI");
    }
    if (!DataManager::Instance()) missing.push_back("a DataManager in the scene");
    if (missing.empty()) return true;
    std::string list;
    for (auto& name : missing) list += (list.empty() ? "" : ", ") + name;
    engine::Log::Error("DemoGameManager: the game scene lacks " + list + "; the run does not start");
    return false;
}

void DemoGameManager::Start() {
    // After a failed check playData stays null, so BattleRunning answers false and OnMissionClick
    // returns at once.
    if (!CheckWiring()) return;
    engine::Ref<DemoGameManager> self(this);
    playData = std::make_unique<PlayData>(*gameInfo, [self](bool isVictory) {
        if (auto* manager = self.Get()) manager->OnVictoryLoss(isVictory);
    });
    uiManager->Init(*playData, [self] {
        if (auto* manager = self.Get()) manager->OnNextTurn();
    });
    uiManager->SetNextTurnInteractable(false);
    storyUI->ShowCutscene(true, [self] {
        if (auto* manager = self.Get()) manager->ShowMap();
    });
}

// The map is shown anew with the mission index of that moment, so a caller that advances the index
// must do so before this call.
void DemoGameManager::ShowMap() {
    engine::Ref<DemoGameManager> self(this);
    uiManager->gameMapUI->Show(playData->currentMissionIndex, [self](MapSpotUI* spot) {
        if (auto* manager = self.Get()) manager->OnMissionClick(spot);
    });
}

bool DemoGameManager::IsCardAffordable(const CardInfo& cardInfo) const {
    return playData && playData->battleData && playData->battleData->IsAffordable(cardInfo);
}

// Battle data that is still held after the battle was decided does not count as running.
bool DemoGameManager::BattleRunning() const {
    return playData && playData->battleData && !playData->battleData->IsBattleOver();
}

bool DemoGameManager::IsPopupOpen() const {
    UIManager* ui = uiManager.Get();
    if (!ui) return false;
    if (GenericPopup* popup = ui->genericPopup.Get(); popup && popup->IsOpen()) return true;
    if (CardPickPopup* pick = ui->cardPickPopup.Get(); pick && pick->GetGameObject().ActiveInHierarchy()) return true;
    return false;
}

bool DemoGameManager::TryUseCard(CardUI* cardUI, TileDisplay* tile) const {
    if (!cardUI || cardUI->IsDestroying()) return false;
    if (!tile || tile->IsDestroying() || tile->IsDead()) return false;
    // The side now facing up is judged, so flipping the card can change the answer for the same
    // tile.
    CardSideUI* shown = cardUI->ActiveCardSide();
    const CardInfo* side = shown ? shown->CardSideInfo().get() : nullptr;
    if (!side) return false;
    if (!IsCardAffordable(*side)) return false;
    if (!tile->Fits(*side)) return false;
    // Only during a turn of a battle not yet decided, and never under a popup that waits for an answer.
    return inTurn && BattleRunning() && !IsPopupOpen();
}

void DemoGameManager::UseCard(CardUI* cardUI, TileDisplay* tile) {
    if (!cardUI || !tile || !BattleRunning()) return;
    CardSideUI* shown = cardUI->ActiveCardSide();
    // The shared pointer keeps the face alive through the calls below.
    CardInfoPtr side = shown ? shown->CardSideInfo() : nullptr;
    if (!side) return;
    // Read before CardUsed, so the decision to lock the tile rests on the face as it was played.
    const ESpecialAction action = side->specialAction;
    // Playing the card may change the board, so the tile is looked up again afterwards and skipped
    // if it is gone.
    engine::Ref<TileDisplay> playedTile(tile);
    playData->CardUsed(*cardUI, *tile, *gameBoard);
    uiManager->cardHandUI->ShowHand(playData->handCards, DataManager::Instance());
    // Only a plain face or one that takes two cards puts the tile on cooldown here; after other
    // special actions the tile is not locked by this method.
    if (action == ESpecialAction::None || action == ESpecialAction::Take2Cards)
        if (TileDisplay* t = playedTile.Get()) t->LockTile(gameInfo->tileCooldown);
    gameBoard->CancelHighlightTiles();
}

void DemoGameManager::DisplayTooltip(const std::string& text) {
    if (auto* panel = tooltip.Get()) panel->Show(glm::vec2(0.0f, 0.0f), text);
}

void DemoGameManager::HideTooltip() {
    if (auto* panel = tooltip.Get()) panel->Hide();
}

void DemoGameManager::OnMissionClick(MapSpotUI* mapSpot) {
    if (!mapSpot || !playData) return;
    switch (mapSpot->spotType) {
        case ESpotType::Battle: {
            // During the 0.1 s and 0.5 s waits of StartBattle neither inTurn nor BattleRunning is
            // true yet, so battleStarting is what blocks a second battle in that time.
            if (battleStarting || inTurn || BattleRunning()) return;  // one battle at a time
            if (!mapSpot->battleInfo) {
                engine::Log::Error("DemoGameManager: the battle spot \"" + mapSpot->GetName() + "\" has no battle");
                return;
            }
            battleStarting = true;
            uiManager->SetNextTurnInteractable(false);
            // The routine begins with a wait, so the map starts hiding and the battle screen
            // starts showing before the board is spawned.
            StartRoutine(StartBattle(mapSpot->battleInfo));
            uiManager->gameMapUI->Hide(true, nullptr);
            uiManager->gameScreenUI->Show(true, nullptr);
            break;
        }
        case ESpotType::Treasure:
            currentCardPickIndex = 0;
            // The total has to be taken before the first pick, because IterateCardReward lowers
            // the amounts in the spot itself.
            totalCardPicks = mapSpot->TotalCards();
            IterateCardReward(mapSpot);
            break;
        case ESpotType::Victory:
            uiManager->gameMapUI->Hide(false, nullptr);
            storyUI->ShowCutscene(false, [] { engine::Application::Quit(); });
            break;
        default:
            break;
    }
}

// The battle is taken as a shared pointer by value, so it stays alive across the waits.
engine::Routine DemoGameManager::StartBattle(std::shared_ptr<BattleInfo> battleInfo) {
    co_await engine::Seconds{BoardSpawnDelay};
    gameBoard->SpawnLevel(*battleInfo);
    co_await engine::Seconds{BattleStartDelay};
    playData->StartBattle(*gameInfo, *battleInfo);
    // Cleared only once the run state holds the battle, so BattleRunning takes over as the guard
    // without a gap.
    battleStarting = false;
    StartNewTurn();
}

void DemoGameManager::StartNewTurn() {
    if (!BattleRunning()) return;
    playData->StartNewTurn();
    gameBoard->OnNewTurn();
    // Set after the run state and the board have moved on, but before the interface refreshes, so
    // anything that asks during the refresh sees a running turn.
    inTurn = true;
    uiManager->OnNewTurn(*playData);
}

void DemoGameManager::OnNextTurn() {
    if (!inTurn || !BattleRunning()) return;
    // Cleared first, so a second next-turn action or a card drop while the hand is hiding is
    // refused.
    inTurn = false;
    bool isGameOver = false;
    playData->EndTurn(isGameOver);
    uiManager->UpdateData(*playData);
    // A decided battle keeps its hand as it is and gets no further turn; OnVictoryLoss handles
    // what follows.
    if (isGameOver) return;
    engine::Ref<DemoGameManager> self(this);
    // Held weakly, so the pending callback does not prolong the battle's life. The expired test
    // matters because an expired pointer locks to null, which would equal a run state without a
    // battle.
    std::weak_ptr<BattleData> battle = playData->battleData;
    uiManager->cardHandUI->HideHand([self, battle] {
        DemoGameManager* manager = self.Get();
        // A turn starts only in the battle whose turn ended, while it is not decided.
        if (manager && manager->playData && !battle.expired() && battle.lock() == manager->playData->battleData)
            manager->StartNewTurn();
    });
}

void DemoGameManager::OnVictoryLoss(bool isVictory) {
    inTurn = false;
    uiManager->SetNextTurnInteractable(false);
    SfxSink::Play(isVictory ? ESfxType::Victory : ESfxType::GameOver, 0);
    engine::Ref<DemoGameManager> self(this);
    if (isVictory) {
        uiManager->genericPopup->Show(L("VICTORY_TEXT"), {L("CONTINUE")}, {[self] {
                                          if (auto* manager = self.Get()) manager->ReturnToTheGlobalMap();
                                      }});
    } else {
        // Answers and actions are paired by position: the first loads scene 0 instead of replaying
        // the battle on this run state, the second quits.
        uiManager->genericPopup->Show(L("LOSS_TEXT"), {L("TRY_AGAIN"), L("QUIT")},
                                      {[] { engine::SceneManager::LoadScene(0); }, [] { engine::Application::Quit(); }});
    }
}

// Does not advance the mission index; the map shows whatever index the run state holds by now. The
// map appears at once, while the battle screen animates out.
void DemoGameManager::ReturnToTheGlobalMap() {
    ShowMap();
    gameBoard->Reset();
    uiManager->cardHandUI->Reset();
    tooltip->Hide();
    uiManager->gameScreenUI->Hide(true, nullptr);
}

// Handles one pick per call and continues from the popup's callback until no entry has cards left.
// With amounts 0 and 2, the first entry is skipped, the second is offered twice, and the third
// call advances the mission and shows the map.
void DemoGameManager::IterateCardReward(MapSpotUI* mapSpot) {
    CardReward* entry = nullptr;
    for (CardReward& candidate : mapSpot->reward)
        if (candidate.amountOfCards >= 1) {
            entry = &candidate;
            break;
        }
    if (!entry) {
        ++playData->currentMissionIndex;
        ShowMap();
        return;
    }
    // Taken off before the popup opens, so each round uses up one pick even if the player ends up
    // with no card.
    --entry->amountOfCards;
    DataManager* data = DataManager::Instance();
    std::vector<CardPair> offer = data ? data->GetRandomCards(3, entry) : std::vector<CardPair>{};
    engine::Ref<DemoGameManager> self(this);
    engine::Ref<MapSpotUI> spot(mapSpot);
    // The popup gets a zero-based pick index: with three picks in total it receives 0, 1 and 2.
    uiManager->cardPickPopup->Show(offer, currentCardPickIndex, totalCardPicks, [self, spot](const CardPair& newCard) {
        DemoGameManager* manager = self.Get();
        if (!manager) return;
        manager->OnNewCardPicked(newCard);
        if (MapSpotUI* s = spot.Get()) manager->IterateCardReward(s);
    });
    ++currentCardPickIndex;
}

void DemoGameManager::OnNewCardPicked(const CardPair& newCard) {
    // An empty pair adds nothing to the collection, though its pick is already spent.
    if (IsEmptyPair(newCard)) return;
    playData->inventoryCards.push_back(newCard);
}

void DemoGameManager::RegisterType() {
    engine::reflect::Component<DemoGameManager>("DemoGameManager")
        .Field("uiManager", &DemoGameManager::uiManager)
        .Field("gameInfo", &DemoGameManager::gameInfo)
        .Field("gameBoard", &DemoGameManager::gameBoard)
        .Field("tooltip", &DemoGameManager::tooltip)
        .Field("storyUI", &DemoGameManager::storyUI);
}
