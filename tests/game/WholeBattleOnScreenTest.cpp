// Whole battles of the authored content on the game scene, played with the mouse: cards dragged from the hand
// onto the tiles they fit (turned to their other face with the wheel when that face is better), turns ended
// with the next-turn button, the question of the battle's end answered.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CardHandUI.h"
#include "game/CardSideUI.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/GenericPopup.h"
#include "game/UIManager.h"
#include "model/GameBoard.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"
#include "tests/game/support/GameScene.h"
#include "tests/model/support/PlainPlayer.h"

namespace {

class WholeBattleOnScreenTest : public gametest::GameScene {
protected:
    struct Play {
        CardUI* card = nullptr;
        bool otherFace = false;
        TileDisplay* tile = nullptr;
        int score = 0;
    };

    // The plain player of the model's battle test: authority first, then the stock that is lowest after this
    // turn's damage; never lets a stock fall to the damage it will take.
    Play Choose() {
        BattleData& b = *Run().battleData;
        const int stock[3] = {b.food - b.foodDamage, b.gold - b.goldDamage, b.army - b.armyDamage};
        Play best;
        for (CardUI* card : HandCards()) {
            const CardPair pair = card->GetData();
            for (int side = 0; side < 2; ++side) {
                CardInfoPtr face = side ? pair.value2 : pair.value1;
                if (!face || !b.IsAffordable(*face)) continue;
                const int cost = std::max(0, face->costNum);
                if (stock[static_cast<int>(face->costType)] - cost < 1) continue;
                for (TileDisplay* tile : Tiles()) {
                    if (tile->IsDead() || !tile->Fits(*face)) continue;
                    const int score = PlainPlayScore(*face, Board(), *tile, stock);
                    if (score > best.score) best = {card, (side == 1) != card->IsSideB(), tile, score};
                }
            }
        }
        return best;
    }

    void PlayWithTheMouse(const Play& play) {
        if (play.otherFace) {
            MoveTo(ScreenPointOf(play.card->GetGameObject()), 3);
            engine::Input::Scroll({0.0f, 1.0f});
            RunFor(0.5);
        }
        engine::Ref<CardUI> played(play.card);
        Drag(*play.card, *play.tile);
        ++plays;
        EXPECT_TRUE(!played || played->IsDead()) << "the drop of play " << plays << " was refused";
        RunFor(1.5);  // tokens land, the hand is laid out again
    }

    void EndTurn() {
        Click(Hub().nextTurnButton->GetGameObject());
        RunFor(2.0);  // the hand slides away, the next one is dealt and flies in
    }

    int plays = 0;
};

TEST_F(WholeBattleOnScreenTest, FirstBattleIsWonWithTheMouseAndContinueLeadsToTheNextSpot) {
    engine::Random::InitState(7);
    LoadGame();
    SkipIntro();
    StartCurrentBattle();
    RunFor(1.6);
    GenericPopup& popup = *Hub().genericPopup;
    int turns = 1;
    while (!popup.IsOpen() && turns <= 20) {
        for (int i = 0; i < 12 && !popup.IsOpen(); ++i) {
            Play play = Choose();
            if (!play.card) break;
            PlayWithTheMouse(play);
        }
        if (!popup.IsOpen()) {
            EndTurn();
            ++turns;
        }
    }
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.contentText->text, "'You won this encounter, but the main battle lies ahead. '");
    EXPECT_LE(Run().battleData->crownHealth, 0);
    EXPECT_GE(plays, 3);
    Click(popup.answerButtons[0]->GetGameObject());
    RunFor(0.6);
    EXPECT_EQ(Run().currentMissionIndex, 1);
    EXPECT_TRUE(Hub().gameMapUI->mapSpots[1]->button->IsInteractable());
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
}

TEST_F(WholeBattleOnScreenTest, BattleIsLostWhenTurnsEndWithoutPlaysAndTryAgainLeavesTheGame) {
    engine::Random::InitState(11);
    LoadGame();
    SkipIntro();
    StartCurrentBattle();
    GenericPopup& popup = *Hub().genericPopup;
    int turns = 0;
    while (!popup.IsOpen() && turns < 40) {
        EndTurn();
        ++turns;
    }
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.contentText->text, "You lost because some of your resources reached 0.");
    BattleData& b = *Run().battleData;
    EXPECT_LT(std::min({b.food, b.gold, b.army}), 1);
    EXPECT_EQ(Run().currentMissionIndex, 0);
    Click(popup.answerButtons[0]->GetGameObject());
    Frames(2);
    EXPECT_NE(engine::SceneManager::GetSceneByName("Boot"), nullptr);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
}

}  // namespace
