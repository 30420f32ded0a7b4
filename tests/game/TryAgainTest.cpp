// "Try again" after a lost battle replaces the game scene by a fresh one: a drag that was under way when the run
// ended leaves no drag state behind (the hand's state is shared by every hand), and the new run plays its music
// and its cards.
#include <gtest/gtest.h>

#include "engine/audio/AudioChannel.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/CardHandUI.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/GenericPopup.h"
#include "game/UIManager.h"
#include "model/BattleData.h"
#include "model/GameBoard.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "tests/game/support/GameScene.h"

namespace {

// Clicks a button from inside a frame, as the event system does, while the mouse is busy elsewhere.
class PressInFrame : public engine::Component {
public:
    engine::Ref<engine::Button> button;

protected:
    void Update() override {
        if (engine::Button* b = button.Get()) {
            button = nullptr;
            b->onClick.Invoke();
        }
    }
};

class TryAgainTest : public gametest::GameScene {
protected:
    void SetUp() override {
        GameScene::SetUp();
        // The game scene itself is the first of the build: "Try again" loads it again.
        engine::SceneManager::SetBuildScenes({{"Game", "scenes/Game.json"}});
    }
    // A card of the hand and a tile it can be played on now, or none.
    std::pair<CardUI*, TileDisplay*> AnyPlay() {
        for (CardUI* card : HandCards())
            for (TileDisplay* tile : Tiles())
                if (Manager().TryUseCard(card, tile)) return {card, tile};
        return {nullptr, nullptr};
    }
};

TEST_F(TryAgainTest, ADragUnderWayEndsWithTheRunAndTheNewRunPlaysMusicAndCards) {
    LoadGame();
    SkipIntro();
    StartCurrentBattle();
    ASSERT_FALSE(HasFatalFailure());
    RunFor(1.0);
    const std::vector<CardUI*> hand = HandCards();
    ASSERT_FALSE(hand.empty());

    // A drag begins and is still held when the turn ends in a defeat.
    const glm::vec2 from = ScreenPointOf(hand[0]->GetGameObject());
    MoveTo(from, 3);
    engine::Input::PressMouse();
    Frames(1);
    for (int i = 1; i <= 6; ++i) MoveTo(from + glm::vec2(0.0f, 20.0f * float(i)), 1);
    ASSERT_TRUE(CardHandUI::IsDragging());
    BattleData& battle = *Run().battleData;
    battle.food = 1;
    battle.foodDamage = 1;
    Hub().NextTurn();
    Frames(2);
    GenericPopup& popup = *Hub().genericPopup;
    ASSERT_TRUE(popup.IsOpen());
    ASSERT_EQ(popup.answerButtons.size() >= 1, true);
    // "Try again", the mouse still held on the card.
    engine::GameObject::Create("Presser")->AddComponent<PressInFrame>()->button = popup.answerButtons[0];
    Frames(3);
    engine::Input::ReleaseMouse();
    Frames(2);

    ASSERT_NE(DemoGameManager::Instance(), nullptr) << Errors();
    EXPECT_FALSE(CardHandUI::IsDragging());
    EXPECT_EQ(CardHandUI::CardInDrag(), nullptr);
    EXPECT_EQ(Run().currentMissionIndex, 0);
    EXPECT_EQ(Run().battleData, nullptr);

    SkipIntro();
    ASSERT_FALSE(HasFatalFailure());
    SoundPlayer* player = SoundPlayer::Instance();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->musicSource);
    EXPECT_TRUE(player->musicSource->IsPlaying());
    EXPECT_NE(SoundManager::CurrentMusicSound(), nullptr);

    // The new run's hand takes drags again.
    StartCurrentBattle();
    ASSERT_FALSE(HasFatalFailure());
    RunFor(1.0);
    auto [card, tile] = AnyPlay();
    ASSERT_NE(card, nullptr);
    const size_t held = HandCards().size();
    // The deal is random: a face that takes two cards leaves one more in the hand than it took.
    const bool takesTwo = card->ShownFace()->specialAction == ESpecialAction::Take2Cards;
    Drag(*card, *tile);
    RunFor(0.6);
    EXPECT_EQ(HandCards().size(), held - 1 + (takesTwo ? 2 : 0));
    EXPECT_FALSE(CardHandUI::IsDragging());
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
}

}  // namespace
