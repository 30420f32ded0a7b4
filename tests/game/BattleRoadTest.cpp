// The controller's battle road on the real game scene, driven through synthetic mouse input: the battle start,
// turns and the next-turn button, the drop test and the tile lock, victory and defeat with their answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/reflect/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/CardHandUI.h"
#include "game/CardSideUI.h"
#include "game/CardPickPopup.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/GameScreenUI.h"
#include "game/GenericPopup.h"
#include "game/StatDisplayUI.h"
#include "game/TooltipDisplayUI.h"
#include "game/UIManager.h"
#include "model/DataManager.h"
#include "model/GameBoard.h"
#include "model/GameInfo.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"
#include "tests/game/support/GameScene.h"

namespace {

using A = ESpecialAction;
using T = ETerrainType;

// Every test begins on the map after the intro, with no battle running. Most then call
// StartCurrentBattle and act through clicks, or call the hub and the manager directly where a
// click could not reach the rule under test.
class BattleRoadTest : public gametest::GameScene {
protected:
    void SetUp() override {
        GameScene::SetUp();
        LoadGame();
        SkipIntro();
    }

    engine::Button& NextTurnButton() { return *Hub().nextTurnButton; }
    GenericPopup& Popup() { return *Hub().genericPopup; }
    // Lists only the buttons now active, in button order. Answer takes an index into all buttons;
    // the two agree because the answers in use fill the first buttons, so in a list of Yes and No,
    // Answer(1) is No.
    std::vector<std::string> Answers() {
        std::vector<std::string> shown;
        for (size_t i = 0; i < Popup().answerButtons.size(); ++i)
            if (Popup().answerButtons[i]->GetGameObject().ActiveSelf()) shown.push_back(Popup().answerTexts[i]->text);
        return shown;
    }
    void Answer(size_t index) { Click(Popup().answerButtons[index]->GetGameObject()); }
    // 0 stands for no battle, so it can't be mistaken for the first turn, which is 1.
    int Turn() { return Run().battleData ? Run().battleData->turnNumber : 0; }

    // A hand-built card view under the hand's holder, showing `face` on side A.
    CardUI& MakeCard(CardInfoPtr face) {
        engine::GameObject* object = engine::Instantiate(Hub().cardHandUI->cardPrefab, &Hub().GetTransform());
        auto* view = object->GetComponent<CardUI>();
        view->Init({face, face}, DataManager::Instance(), nullptr, nullptr, nullptr, nullptr);
        return *view;
    }
    // The price is always in gold, and with the default of 0 the card can be paid for without
    // touching the stocks. The target terrain is set on every face but matters only to the terrain
    // change.
    static CardInfoPtr Face(T terrain, A action, int cost = 0) {
        auto face = std::make_shared<CardInfo>();
        face->id = "TEST";
        face->terrain = terrain;
        face->specialAction = action;
        face->transformIntoTerrain = T::Forest;
        face->costType = EResourceType::Gold;
        face->costNum = cost;
        return face;
    }
    // Returns null when no tile matches, which callers must check before use.
    TileDisplay* FirstTile(T terrain, bool locked = false) {
        for (TileDisplay* tile : Tiles())
            if (tile->TerrainType() == terrain && tile->IsLocked() == locked) return tile;
        return nullptr;
    }
};

TEST_F(BattleRoadTest, BattleStartSpawnsTheBoardAtATenthAndStartsTheFirstTurnAtSixTenths) {
    ASSERT_FALSE(Hub().gameMapUI->mapSpots.empty()) << Errors();
    auto& spot = *Hub().gameMapUI->mapSpots[0];
    Click(spot.button->GetGameObject());
    const double clicked = engine::Time::GameTime();  // the time of the frame the click was delivered in
    // The checks stand on either side of two deadlines, 0.1 s and 0.6 s: no tiles at 0.09 but
    // tiles at 0.11, no battle at 0.59 but a running turn by 0.63. Single frames keep the
    // overshoot of each wait small.
    auto since = [&] { return engine::Time::GameTime() - clicked; };
    while (since() < 0.09) Frames(1);
    EXPECT_TRUE(Tiles().empty());
    while (since() < 0.11) Frames(1);
    EXPECT_FALSE(Tiles().empty());
    // The tiles exist for half a second before the battle data does, so code running in between
    // can't count on battleData.
    EXPECT_EQ(Run().battleData, nullptr);

    // Pressed during the start, the next-turn button is not interactable and ends nothing.
    EXPECT_FALSE(NextTurnButton().IsInteractable());
    Click(NextTurnButton().GetGameObject());
    while (since() < 0.59) Frames(1);
    EXPECT_EQ(Run().battleData, nullptr);
    EXPECT_FALSE(Manager().IsInTurn());
    while (since() < 0.63) Frames(1);
    ASSERT_NE(Run().battleData, nullptr);
    EXPECT_EQ(Turn(), 1);
    EXPECT_TRUE(Manager().IsInTurn());
    EXPECT_TRUE(NextTurnButton().IsInteractable());
    EXPECT_EQ(HandCards().size(), size_t(Manager().gameInfo->numberOfCardsInHand));
    // Both screens have faded: the map is gone, the battle screen fully shown.
    EXPECT_FALSE(Hub().gameMapUI->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Hub().gameScreenUI->GetGameObject().ActiveSelf());
    // Compared with the deck after the first hand is drawn, so the counter has to be written after
    // the draw.
    EXPECT_EQ(Hub().cardsLeftCounterText->text, std::to_string(Run().CardsLeftInDeck()));
    EXPECT_EQ(Hub().gameScreenUI->foodDisplay->mainStatText->text, std::to_string(Run().battleData->food));
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
}

TEST_F(BattleRoadTest, NextTurnPressedTwiceEndsOneTurnAndComesBackWithTheNextTurn) {
    StartCurrentBattle();
    Click(NextTurnButton().GetGameObject());
    EXPECT_FALSE(NextTurnButton().IsInteractable());
    EXPECT_FALSE(Manager().IsInTurn());
    Click(NextTurnButton().GetGameObject());
    Hub().NextTurn();  // even a call around the button is ignored outside a turn
    // The next turn starts once the hand has slid away, so the wait follows the hand's own setting
    // instead of a fixed time.
    RunFor(Hub().cardHandUI->cardHandHideMoveTime + 0.1);
    // Three requests were made, two clicks and a call, and only the first counted; otherwise the
    // turn would be past 2.
    EXPECT_EQ(Turn(), 2);
    EXPECT_TRUE(NextTurnButton().IsInteractable());
    EXPECT_EQ(HandCards().size(), size_t(Manager().gameInfo->numberOfCardsInHand));
}

TEST_F(BattleRoadTest, DropTestRefusesAndAcceptsInOrder) {
    StartCurrentBattle();
    // Paying has to leave at least 1 in the stock: with 5 gold a price of 5 is refused and a price
    // of 4 accepted.
    Run().battleData->gold = 5;
    TileDisplay* meadow = FirstTile(T::Meadow);
    ASSERT_NE(meadow, nullptr);
    // This loop and the next keep the last match. The locked tile must differ from `meadow`, so
    // the board needs two meadows.
    TileDisplay* other = nullptr;
    for (TileDisplay* tile : Tiles())
        if (tile->TerrainType() != T::Meadow) other = tile;
    ASSERT_NE(other, nullptr);
    TileDisplay* locked = nullptr;
    for (TileDisplay* tile : Tiles())
        if (tile->TerrainType() == T::Meadow && tile != meadow) locked = tile;
    ASSERT_NE(locked, nullptr);
    locked->LockTile(2);

    struct Case {
        const char* what;
        CardInfoPtr face;
        TileDisplay* tile;
        bool accepted;
    };
    // The refused rows each differ from a playable drop in one respect. A cooldown reset turns the
    // lock rule around: it is refused on a free tile and accepted on a locked one.
    const Case cases[] = {
        {"no tile under the pointer", Face(T::Meadow, A::None), nullptr, false},
        {"another terrain", Face(T::Meadow, A::None), other, false},
        {"a locked tile", Face(T::Meadow, A::None), locked, false},
        {"a free tile for a cooldown reset", Face(T::Meadow, A::ResetCooldown), meadow, false},
        {"not affordable", Face(T::Meadow, A::None, 5), meadow, false},
        {"accepted", Face(T::Meadow, A::None, 4), meadow, true},
        {"a cooldown reset on a locked tile", Face(T::Meadow, A::ResetCooldown), locked, true},
    };
    for (const Case& c : cases) {
        CardUI& card = MakeCard(c.face);
        // TryUseCard only answers and changes nothing on the tile: the meadow accepted here is
        // still free for the checks that follow.
        EXPECT_EQ(Manager().TryUseCard(&card, c.tile), c.accepted) << c.what;
    }
    EXPECT_FALSE(Manager().TryUseCard(nullptr, meadow));

    // Refused under an open question or pick, and on a battle that has ended.
    CardUI& card = MakeCard(Face(T::Meadow, A::None));
    Hub().TryQuitGame();
    // The same card and tile are accepted again once the question is closed, so the open question
    // alone caused the refusal. The card pick below is tested in the same way.
    EXPECT_FALSE(Manager().TryUseCard(&card, meadow));
    Answer(1);
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_TRUE(Manager().TryUseCard(&card, meadow));
    CardPickPopup& pick = *Hub().cardPickPopup;
    const CardPair offer(Face(T::Forest, A::None), Face(T::Lake, A::None));
    pick.Show({offer, offer, offer}, 0, 1, [](const CardPair&) {});
    EXPECT_FALSE(Manager().TryUseCard(&card, meadow));
    pick.TakeNoCards();
    EXPECT_TRUE(Manager().TryUseCard(&card, meadow));
    // Takes far more authority than the crown has, which wins the battle.
    Run().battleData->AddResource(EResourceType::CrownAuthority, -1000);
    EXPECT_FALSE(Manager().TryUseCard(&card, meadow));
}

TEST_F(BattleRoadTest, PlayedTileIsLockedUnlessTheFaceSaysOtherwise) {
    StartCurrentBattle();
    // Read from the game's settings, so the test follows a change of the cooldown.
    const int cooldown = Manager().gameInfo->tileCooldown;
    struct Case {
        A action;
        bool lockedBefore;
        bool lockedAfter;
    };
    const Case cases[] = {
        {A::None, false, true},          {A::Take2Cards, false, true}, {A::NoCooldown, false, false},
        {A::ResetCooldown, true, false}, {A::TransformTerrain, false, false},
    };
    // The rows share one board, and a tile locked by one row is skipped by the next. Three free
    // meadows are enough: the first two rows lock one each, and the last three can use the third,
    // which stays or becomes free until the terrain change replaces it.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        TileDisplay* tile = nullptr;
        for (TileDisplay* t : Tiles())
            if (t->TerrainType() == T::Meadow && !t->IsLocked() && !t->IsDead()) tile = t;
        ASSERT_NE(tile, nullptr);
        // A cooldown reset is accepted only on a locked tile, so the lock has to come before
        // TryUseCard.
        if (c.lockedBefore) tile->LockTile(cooldown);
        CardUI& card = MakeCard(Face(T::Meadow, c.action));
        ASSERT_TRUE(Manager().TryUseCard(&card, tile));
        Manager().UseCard(&card, tile);
        if (c.action == A::TransformTerrain) {
            EXPECT_TRUE(tile->IsDead());
            // The old tile is marked dead while the board already holds its successor at the same
            // place. Its location is read here, before more frames run.
            TileDisplay* replaced = Board().TileAt(tile->Location());
            ASSERT_NE(replaced, tile);
            EXPECT_FALSE(replaced->IsLocked());
        } else {
            EXPECT_EQ(tile->IsLocked(), c.lockedAfter);
            if (c.lockedAfter) {
                EXPECT_EQ(tile->LockDuration(), cooldown);
            }
        }
        RunFor(0.5);
    }
}

TEST_F(BattleRoadTest, VictoryDuringTheSlideStartsNoTurnAndContinueReturnsToTheMap) {
    StartCurrentBattle();
    Click(NextTurnButton().GetGameObject());
    // Two frames leave the hand in the middle of its slide: the turn has ended and the next hasn't
    // begun.
    Frames(2);
    ASSERT_FALSE(Popup().IsOpen());
    Run().battleData->AddResource(EResourceType::CrownAuthority, -1000);  // as the last token of a play would
    // The question opens inside AddResource itself, with no frame in between.
    ASSERT_TRUE(Popup().IsOpen());
    EXPECT_EQ(Popup().contentText->text, "'You won this encounter, but the main battle lies ahead. '");
    EXPECT_EQ(Answers(), (std::vector<std::string>{"Continue"}));
    // The mission moves on at the victory, before Continue is pressed.
    EXPECT_EQ(Run().currentMissionIndex, 1);
    RunFor(1.0);
    EXPECT_EQ(Turn(), 1);  // the slide ended, and no turn of the won battle started
    EXPECT_FALSE(NextTurnButton().IsInteractable());

    Answer(0);
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_TRUE(Hub().gameMapUI->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Tiles().empty());
    EXPECT_TRUE(HandCards().empty());
    EXPECT_FALSE(Manager().tooltip->GetGameObject().ActiveSelf());
    // The map is active and the tiles and cards are gone at once, but the battle screen has to
    // fade first and is switched off only after this wait.
    RunFor(0.6);
    EXPECT_FALSE(Hub().gameScreenUI->GetGameObject().ActiveSelf());
    auto& spots = Hub().gameMapUI->mapSpots;
    EXPECT_FALSE(spots[0]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(spots[1]->button->IsInteractable());
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
}

TEST_F(BattleRoadTest, DefeatOpensItsQuestionBeforeTheRefreshAndStartsNoTurn) {
    StartCurrentBattle();
    BattleData& battle = *Run().battleData;
    // Ending the turn takes the damage from the food: 1 - 1 = 0, and a stock at 0 loses the
    // battle.
    battle.food = 1;
    battle.foodDamage = 1;
    Click(NextTurnButton().GetGameObject());
    ASSERT_TRUE(Popup().IsOpen());
    EXPECT_EQ(Popup().contentText->text, "You lost because some of your resources reached 0.");
    EXPECT_EQ(Answers(), (std::vector<std::string>{"Try again", "Quit"}));
    EXPECT_EQ(Hub().gameScreenUI->foodDisplay->mainStatText->text, "0");  // the final values
    // Counted while the question is open, to be compared after a second in which a slide would
    // have emptied the hand.
    const size_t held = HandCards().size();
    RunFor(1.0);
    EXPECT_EQ(Turn(), 1);
    EXPECT_EQ(HandCards().size(), held);  // the hand does not slide away
    EXPECT_FALSE(NextTurnButton().IsInteractable());

    Answer(1);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    // The quit request belongs to the application, not to the scene, so it is cleared here to keep
    // it out of later tests.
    engine::Application::ClearQuit();
}

TEST_F(BattleRoadTest, TryAgainLoadsTheFirstSceneOfTheBuildInPlaceOfTheGame) {
    StartCurrentBattle();
    // Writing the field directly only prepares the defeat; it is found when the turn ends.
    Run().battleData->army = 0;
    Click(NextTurnButton().GetGameObject());
    ASSERT_TRUE(Popup().IsOpen());
    Answer(0);
    // The scene change needs frames to take effect, so the scenes are looked up only after two of
    // them.
    Frames(2);
    EXPECT_NE(engine::SceneManager::GetSceneByName("Boot"), nullptr);
    EXPECT_EQ(engine::SceneManager::GetSceneByName("Game"), nullptr);
    // The dragging state is static and outlives the scene's objects, so it must not stay set after
    // the change.
    EXPECT_FALSE(CardHandUI::IsDragging());
}

TEST_F(BattleRoadTest, QuitQuestionNoClosesYesQuitsAndItNeverReplacesAnOpenQuestion) {
    Click("Canvas/Quit Button");
    ASSERT_TRUE(Popup().IsOpen());
    EXPECT_EQ(Popup().contentText->text, "Quit the game?");
    EXPECT_EQ(Answers(), (std::vector<std::string>{"Yes", "No"}));
    Answer(1);
    EXPECT_FALSE(Popup().IsOpen());
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    StartCurrentBattle();
    Run().battleData->AddResource(EResourceType::CrownAuthority, -1000);
    Hub().TryQuitGame();  // the popup's backdrop stops the button; not even a call replaces the question
    EXPECT_EQ(Answers(), (std::vector<std::string>{"Continue"}));

    // Continue closes the victory question; only then can the quit question open, where answer 0
    // means Yes.
    Answer(0);
    Hub().TryQuitGame();
    Answer(0);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    engine::Application::ClearQuit();
}

}  // namespace
