#pragma once
// The state of one run: the collection, the draw pile, the hand, the current battle and the mission index.
// Applies played faces (cost, production sent as tokens, special action, removal from the hand) and reports
// victory and defeat through one callback. Nothing of it is saved.
//
// The hand (handCards) is always the true hand: every pair the player holds, in draw order. There is no
// discard pile: a reshuffle builds the pile from the whole collection minus the hand.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/BattleData.h"
#include "model/CardInfo.h"

class BattleInfo;
class CardView;
class GameBoard;
class GameInfo;
class TileDisplay;

class PlayData {
public:
    std::vector<CardPair> inventoryCards;
    std::vector<CardPair> handCards;
    // The current battle; empty until the first battle starts. Production tokens hold it weakly, so a token
    // that arrives after the next battle started changes nothing.
    std::shared_ptr<BattleData> battleData;
    int32_t currentMissionIndex = 0;

    // Builds the collection from the starting hand, each copy paired with its reverse from the catalogue.
    // `gameInfo` must outlive the run state.
    PlayData(const GameInfo& gameInfo, std::function<void(bool)> onVictoryLoss);
    // The actions it hands out refer to it: it stays where it was made.
    PlayData(const PlayData&) = delete;
    PlayData& operator=(const PlayData&) = delete;

    // A new battle state with the settings given, an empty hand and the draw pile reshuffled.
    void StartBattle(const GameInfo& gameInfo, const BattleInfo& battleInfo);
    // Draws the turn's hand, then counts the turn and rolls its damage.
    void StartNewTurn();
    // Applies the face that `cardUI` shows, played on `tile` of `gameBoard`. A dead tile takes no card.
    void CardUsed(const CardView& cardUI, TileDisplay& tile, GameBoard& gameBoard);
    // Drops the hand and applies the end of the turn; on a defeat the callback runs (with false) before this
    // returns. `isGameOver` is also true, with no second report, when the battle was already decided.
    void EndTurn(bool& isGameOver);

    int32_t CardsLeftInDeck() const { return static_cast<int32_t>(deckCards.size()); }

protected:
    // The draw pile; its back is the top.
    std::vector<CardPair> deckCards;
    const GameInfo* gameInfo = nullptr;
    std::function<void(bool)> onVictoryLoss;

private:
    void ReshuffleDeck();
    // Draws up to `numberOfCards` pairs into the hand, reshuffling when the pile runs out; stops early when
    // every owned pair is already in the hand. Returns the pairs drawn, in draw order.
    std::vector<CardPair> AddCardsToHand(int32_t numberOfCards);
    void SendProduction(const CardView& cardUI, const CardInfoPtr& face, int32_t amount);
    // Runs a token's action only while this run state exists and `battle` is still its current battle.
    std::function<void()> TokenAction(std::weak_ptr<BattleData> battle, std::function<void(BattleData&)> apply);

    // Expires with the run state; the actions handed out check it before they touch the run.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
