#pragma once
// A scripted player of whole runs on the real game scene, headless, through the engine's synthetic mouse input:
// it clicks through the cutscenes, clicks the current map spot, drags cards onto tiles (turning a card to its
// other face with the wheel first when that face is the one it plays), aiming as a player does: it takes a card
// by a part of it always in sight and drops it on the tile's centre as it looked before the drag; it ends turns,
// takes or declines reward cards and answers the end-of-battle questions, until the run is won (the final
// cutscene asks to quit) or lost (the defeat question; it answers "Try again"). It reads the run's state only to choose; it acts by input alone.
// A run is seeded: the same seed gives the same game and the same choices, so a failing run can be replayed.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/support/GameScene.h"

class CardInfo;
class CardUI;
class TileDisplay;

namespace gametest {

enum class PlayStyle {
    Greedy,    // the best play by a plain score; never pays a stock down to the damage it will take; picks cards
    Careless,  // any legal play at random, ends turns at random, takes or declines offers at random
};

enum class RunOutcome { Won, Lost, Stuck, Broken };

const char* OutcomeName(RunOutcome outcome);

struct RunReport {
    RunOutcome outcome = RunOutcome::Broken;
    int turns = 0;         // turns ended, over every battle
    int battlesWon = 0;
    int plays = 0;         // cards played
    int cardsTaken = 0;    // reward cards taken
    int cardsDeclined = 0;
    int missedDrops = 0;   // drops released over a tile the card fits that did not play it
    int missionIndex = 0;  // when the run ended
    int steps = 0;
    std::vector<int> spotsClicked;  // the mission index at each click on a map spot
    std::string detail;    // what went wrong, for Stuck and Broken
};

class ScriptedRun : public GameScene {
protected:
    struct Options {
        PlayStyle style = PlayStyle::Greedy;
        uint32_t seed = 1;
        int maxSteps = 20000;
        // A run fails as stuck when nothing it can see changes for this many steps (a step is one action or
        // 0.1 s of waiting).
        int watchdogSteps = 400;
    };
    // Loads the game scene and plays one run to its end.
    RunReport PlayRun(const Options& options);

private:
    struct Play {
        CardUI* card = nullptr;
        bool sideB = false;
        TileDisplay* tile = nullptr;
        int score = -1000;
        int amount = 0;
    };

    bool Act();
    bool AnswerQuestion();
    bool PickReward();
    bool ClickCurrentSpot();
    bool PlayTurn();
    Play ChooseGreedy();
    Play ChooseCareless();
    std::vector<Play> LegalPlays();
    bool HandSettled();
    void PlayCard(const Play& play);
    std::string Signature();

    Options options;
    RunReport report;
    std::mt19937 rng;
    bool finalSpotClicked = false;
    bool lost = false;
    int lastTurnSeen = -1;
    std::vector<std::pair<CardUI*, TileDisplay*>> missed;  // drops of this turn that did not play
};

}  // namespace gametest
