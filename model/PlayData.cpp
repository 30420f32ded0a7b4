/*
 * Carries a run through its battles. StartBattle makes the battle state and a fresh pile,
 * StartNewTurn fills the hand from that pile, CardUsed plays faces out of the hand, and EndTurn
 * empties it. The hand holds copies of pairs in inventoryCards, which is filled in the constructor
 * and left alone by the other methods here, so ReshuffleDeck can rebuild the pile from the two
 * whenever it runs out. Production reaches the battle later, through callbacks that first check
 * that the run and the battle are still current.
 */
#include "model/PlayData.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "model/BattleDisplay.h"
#include "model/BattleInfo.h"
#include "model/CardView.h"
#include "model/DataManager.h"
#include "model/GameBoard.h"
#include "model/GameInfo.h"
#include "model/HelperTools.h"
#include "model/SfxSink.h"
#include "model/TileDisplay.h"

namespace {

void Refresh(const PlayData& playData) {
    if (auto* display = BattleDisplay::Instance()) display->UpdateData(playData);
}

bool RemoveFirst(std::vector<CardPair>& list, const CardPair& pair) {
    auto it = std::find(list.begin(), list.end(), pair);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

PlayData::PlayData(const GameInfo& gameInfo, std::function<void(bool)> onVictoryLoss)
    : gameInfo(&gameInfo), onVictoryLoss(std::move(onVictoryLoss)) {
    DataManager* catalogue = DataManager::Instance();
    if (!catalogue) engine::Log::Error("PlayData: no DataManager in the scene; cards have no reverse");
    for (const auto& entry : gameInfo.startingHand) {
        // Each copy becomes a pair of its own, so a count of 3 puts three equal pairs in the
        // collection; a count of 0 or less adds none.
        for (int32_t copy = 0; copy < entry.value2; ++copy) {
            CardInfoPtr reverse = catalogue && entry.value1 ? catalogue->GetSecondaryCard(*entry.value1) : nullptr;
            inventoryCards.emplace_back(entry.value1, reverse);
        }
    }
}

void PlayData::StartBattle(const GameInfo& gameInfo, const BattleInfo& battleInfo) {
    std::weak_ptr<bool> run = alive;
    // The battle state is shared and may outlive the run, so the weak flag is tested before `this`
    // is touched. The callback runs while currentMissionIndex still has the value of the battle
    // just won.
    battleData = std::make_shared<BattleData>(gameInfo, battleInfo, [this, run] {
        if (run.expired()) return;
        if (onVictoryLoss) onVictoryLoss(true);
        currentMissionIndex += 1;
    });
    // The hand view was cleared when the last battle ended; nothing is held into a new battle.
    handCards.clear();
    // Comes after the clearing, so the pile holds the whole collection.
    ReshuffleDeck();
}

void PlayData::ReshuffleDeck() {
    std::vector<CardPair> pile = inventoryCards;
    // Takes out one copy for each held pair: A, A, B with one A in the hand leaves A and B.
    for (const CardPair& held : handCards) RemoveFirst(pile, held);
    HelperTools::Shuffle(pile);
    deckCards = std::move(pile);
}

std::vector<CardPair> PlayData::AddCardsToHand(int32_t numberOfCards) {
    std::vector<CardPair> drawn;
    for (int32_t n = 0; n < numberOfCards; ++n) {
        // Only an empty pile is rebuilt. With 12 pairs and plain hands of 5, the third turn draws
        // the last 2, reshuffles the other 10 and draws 3 more.
        if (deckCards.empty()) ReshuffleDeck();
        // Every owned pair is already in the hand: there is nothing left to draw.
        if (deckCards.empty()) break;
        CardPair top = deckCards.back();
        deckCards.pop_back();
        drawn.push_back(top);
        handCards.push_back(top);
    }
    return drawn;
}

void PlayData::StartNewTurn() {
    assert(battleData && "a turn starts only inside a battle");
    AddCardsToHand(gameInfo->numberOfCardsInHand);
    battleData->OnStartNewTurn();
}

void PlayData::EndTurn(bool& isGameOver) {
    assert(battleData && "a turn ends only inside a battle");
    handCards.clear();
    // Read before OnEndTurn, which may decide the battle itself; read afterwards, a new defeat
    // would look like an old one.
    const bool decided = battleData->IsBattleOver();
    battleData->OnEndTurn(isGameOver);
    if (isGameOver && !decided && onVictoryLoss) onVictoryLoss(false);
}

void PlayData::CardUsed(const CardView& cardUI, TileDisplay& tile, GameBoard& gameBoard) {
    assert(battleData && "cards are played only inside a battle");
    CardInfoPtr shown = cardUI.ShownFace();
    if (!shown) {
        engine::Log::Error("PlayData.CardUsed: the card view shows no face");
        return;
    }
    if (tile.IsDead()) {
        engine::Log::Error("PlayData.CardUsed: a card was dropped on a tile that is being removed");
        return;
    }
    CardInfo& info = *shown;

    if (info.costNum > 0) {
        battleData->AddResource(info.costType, -info.costNum);
        Refresh(*this);
    }

    if (info.HasProduction()) {
        // The amount is worked out before the special action, because TransformTerrain changes the
        // tile it is worked out for.
        int32_t amount = info.GetProduction(gameBoard, tile);
        SendProduction(cardUI, shown, amount);
    }

    if (info.specialAction == ESpecialAction::ResetCooldown) tile.UnlockTile();
    if (info.specialAction == ESpecialAction::TransformTerrain) gameBoard.Terraform(tile, info.transformIntoTerrain);

    // The played pair leaves the hand before Take2Cards draws, so a reshuffle during that draw can
    // bring it back.
    RemoveFirst(handCards, cardUI.GetData());

    if (info.specialAction == ESpecialAction::Take2Cards) {
        AddCardsToHand(2);
        Refresh(*this);
    }
}

std::function<void()> PlayData::TokenAction(std::weak_ptr<BattleData> battle,
                                            std::function<void(BattleData&)> apply) {
    std::weak_ptr<bool> run = alive;
    return [this, run, battle = std::move(battle), apply = std::move(apply)] {
        // The run is tested first because battleData belongs to it.
        if (run.expired()) return;
        auto state = battle.lock();
        // A battle kept alive elsewhere still fails the comparison once the next one has started.
        if (!state || state != battleData) return;
        apply(*state);
        SfxSink::Play(ESfxType::Token, 0.0f);
        Refresh(*this);
    };
}

void PlayData::SendProduction(const CardView& cardUI, const CardInfoPtr& face, int32_t amount) {
    const CardInfo& info = *face;
    BattleDisplay* display = BattleDisplay::Instance();
    if (!display) {
        engine::Log::Error("PlayData.CardUsed: no battle display in the scene; the production is lost");
        return;
    }
    // A negative production sends no token.
    const int tokens = std::max(0, amount);
    // Production of CrownAuthority lowers it: the token's action takes 1 away, where the other
    // resources gain 1.
    if (info.productionType == EResourceType::CrownAuthority) {
        // The tokens show the icon of the face's cost resource.
        display->DisplayBonus(info.costType, tokens, cardUI.WorldPosition(), EResourceType::CrownAuthority,
                              TokenAction(battleData, [](BattleData& state) {
                                  state.AddResource(EResourceType::CrownAuthority, -1);
                              }));
    } else {
        display->DisplayBonus(info.productionType, tokens, cardUI.WorldPosition(), info.productionType,
                              TokenAction(battleData, [face](BattleData& state) {
                                  // The resource as the face reads when the token arrives.
                                  state.AddResource(face->productionType, +1);
                              }));
    }
}
