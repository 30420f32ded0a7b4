#pragma once
// The scene's game controller: drives one run from the intro cutscene to the final spot. It owns the run state,
// shows the mission map, starts battles (two fixed waits), starts and ends turns, answers whether a card may be
// dragged and dropped, applies played cards, shows the victory and defeat questions, takes the player back to the
// map, runs the treasure picks, and shows the board's terrain tooltip. One per game scene, placed on an
// always-active root; its wake-up step runs after the scene's other components are awake (it reads them).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "model/BoardTooltip.h"
#include "model/CardInfo.h"

class BattleInfo;
class CardUI;
class GameBoard;
class GameInfo;
class MapSpotUI;
class PlayData;
class StoryUI;
class TileDisplay;
class TooltipDisplayUI;
class UIManager;

class DemoGameManager : public engine::Component, public BoardTooltip {
public:
    const char* TypeName() const override { return "DemoGameManager"; }
    static void RegisterType();

    // The controller of the open scenes (searched again once the cached one is destroyed), or none.
    static DemoGameManager* Instance();

    // Whether the current battle can pay for the face; false before the run's first battle.
    bool IsCardAffordable(const CardInfo& cardInfo) const;
    // Whether the card may be played on the tile now: both present, affordable, the tile locked exactly when the
    // face resets cooldowns, same terrain; also a battle in a turn and not over, and no popup open. No side effects.
    bool TryUseCard(CardUI* cardUI, TileDisplay* tile) const;
    // Applies a card that passed TryUseCard (called while its view shrinks away).
    void UseCard(CardUI* cardUI, TileDisplay* tile);
    // The board's tooltip at the pointer (pivot (0, 0)), following it; and hiding it.
    void DisplayTooltip(const std::string& text) override;
    void HideTooltip() override;

    // The run state; none before the wake-up step.
    PlayData* GetPlayData() const { return playData.get(); }
    // A turn is running: cards can be played and the next-turn action ends it.
    bool IsInTurn() const { return inTurn; }
    // A popup that waits for an answer (question or card pick) is open.
    bool IsPopupOpen() const;

    // Scene wiring.
    engine::Ref<UIManager> uiManager;
    std::shared_ptr<GameInfo> gameInfo;
    engine::Ref<GameBoard> gameBoard;
    engine::Ref<TooltipDisplayUI> tooltip;
    engine::Ref<StoryUI> storyUI;

    // Seconds of the battle start: before the board is spawned, and then before the first turn.
    static constexpr float BoardSpawnDelay = 0.1f;
    static constexpr float BattleStartDelay = 0.5f;

protected:
    // The wake-up step runs when the scene starts, once every component of the loaded scene is awake.
    void Start() override;

private:
    void OnMissionClick(MapSpotUI* mapSpot);
    engine::Routine StartBattle(std::shared_ptr<BattleInfo> battleInfo);
    void StartNewTurn();
    void OnNextTurn();
    void OnVictoryLoss(bool isVictory);
    void ReturnToTheGlobalMap();
    void IterateCardReward(MapSpotUI* mapSpot);
    void OnNewCardPicked(const CardPair& newCard);
    void ShowMap();
    // A battle has started in the run state and is not decided yet.
    bool BattleRunning() const;
    bool CheckWiring();

    static engine::Ref<DemoGameManager> instance;
    std::unique_ptr<PlayData> playData;
    int32_t totalCardPicks = 0;
    int32_t currentCardPickIndex = 0;
    bool inTurn = false;
    bool battleStarting = false;
};
