// Whole battles on the authored content, played by rule from code the way the game controller drives them:
// turn start (draw, cooldown countdown), plays that wait for their tokens, end of turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Random.h"
#include "engine/reflect/Assets.h"
#include "model/BattleInfo.h"
#include "model/GameInfo.h"
#include "model/PlayData.h"
#include "tests/model/support/ModelScene.h"
#include "tests/model/support/PlainPlayer.h"

namespace {

class WholeBattleTest : public modeltest::ModelScene {
protected:
    void SetUp() override {
        ModelScene::SetUp();
        MakeCatalogue();
        board = &MakeBoard();
        display = &MakeDisplay(false);
        game = engine::Assets::Load<GameInfo>("model/GameInfo");
        ASSERT_TRUE(game);
        run = std::make_unique<PlayData>(*game, [this](bool won) { outcomes.push_back(won); });
    }

    void StartBattle(const char* address) {
        battle = engine::Assets::Load<BattleInfo>(address);
        ASSERT_TRUE(battle);
        board->SpawnLevel(*battle);
        RunFor(0.5);
        run->StartBattle(*game, *battle);
    }

    // Turn start as the controller does it, with the checks that hold at every turn start.
    void StartTurn(int turn) {
        run->StartNewTurn();
        board->OnNewTurn();
        BattleData& b = *run->battleData;
        ASSERT_EQ(b.turnNumber, turn);
        EXPECT_EQ(run->handCards.size(), static_cast<size_t>(game->numberOfCardsInHand));
        EXPECT_EQ(run->CardsLeftInDeck() + run->handCards.size() <= run->inventoryCards.size(), true);
        const int cap = static_cast<int>(static_cast<float>(b.crownPower) / 100.0f *
                                         static_cast<float>(game->maxPercentOfResourceIncomeFromTotalPower));
        const int dealt = cap > 0 ? std::min(b.crownPower, 3 * cap) : b.crownPower;
        EXPECT_EQ(b.foodDamage + b.goldDamage + b.armyDamage, dealt);
        if (cap > 0) {
            EXPECT_LE(std::max({b.foodDamage, b.goldDamage, b.armyDamage}), cap);
        }
    }

    // Ends the turn and checks the damage and the crown power growth against the state before.
    bool EndTurn() {
        BattleData before = *run->battleData;
        bool over = false;
        run->EndTurn(over);
        BattleData& b = *run->battleData;
        EXPECT_TRUE(run->handCards.empty());
        EXPECT_EQ(b.food, before.food - before.foodDamage);
        EXPECT_EQ(b.gold, before.gold - before.goldDamage);
        EXPECT_EQ(b.army, before.army - before.armyDamage);
        const bool grew = before.turnsLeftForPowerGrow - 1 == 0;
        EXPECT_EQ(b.crownPower, before.crownPower + (grew ? 1 : 0));
        EXPECT_EQ(over, b.food < 1 || b.gold < 1 || b.army < 1);
        return over;
    }

    struct Play {
        CardPair pair;
        bool sideB = false;
        TileDisplay* tile = nullptr;
        int score = -1000;
    };

    // A plain player: authority first, then the stock that is lowest after this turn's damage; never lets a
    // stock fall to the damage it will take.
    Play Choose() {
        BattleData& b = *run->battleData;
        Play best;
        const int stock[3] = {b.food - b.foodDamage, b.gold - b.goldDamage, b.army - b.armyDamage};
        for (const CardPair& pair : run->handCards) {
            for (int side = 0; side < 2; ++side) {
                CardInfoPtr face = side ? pair.value2 : pair.value1;
                if (!face || !b.IsAffordable(*face)) continue;
                const int cost = std::max(0, face->costNum);
                if (stock[static_cast<int>(face->costType)] - cost < 1) continue;
                for (int x = 0; x < board->Size().x; ++x)
                    for (int y = 0; y < board->Size().y; ++y) {
                        TileDisplay* tile = board->TileAt({x, y});
                        if (!tile || tile->IsDead() || !tile->Fits(*face)) continue;
                        const int score = PlainPlayScore(*face, *board, *tile, stock);
                        if (score > best.score) best = {pair, side == 1, tile, score};
                    }
            }
        }
        return best;
    }

    // Plays one card as the controller does and waits for its tokens; checks the cost and the production.
    void PlayCard(const Play& play) {
        CardInfoPtr face = play.sideB ? play.pair.value2 : play.pair.value1;
        BattleData before = *run->battleData;
        const ESpecialAction action = face->specialAction;
        CardInfo probe = *face;
        const int amount = face->HasProduction() ? probe.GetProduction(*board, *play.tile) : 0;
        const size_t held = run->handCards.size();

        FixedCardView& view = MakeCard(play.pair, play.sideB);
        run->CardUsed(view, *play.tile, *board);
        if (action == ESpecialAction::None || action == ESpecialAction::Take2Cards)
            play.tile->LockTile(game->tileCooldown);
        board->CancelHighlightTiles();
        EXPECT_EQ(run->handCards.size(), held - 1 + (action == ESpecialAction::Take2Cards ? 2 : 0));

        BattleData& b = *run->battleData;
        if (face->costNum > 0 && face->costType == EResourceType::Gold) {
            EXPECT_EQ(b.gold, before.gold - face->costNum);
        }
        RunFor(0.4 + 0.15 * std::max(0, amount - 1) + 0.02);
        EXPECT_EQ(display->TokensInFlight(), 0);
        if (outcomes.empty() && probe.productionType == EResourceType::CrownAuthority) {
            EXPECT_EQ(b.crownHealth, before.crownHealth - amount);
        }
        if (probe.productionType == EResourceType::Food) {
            EXPECT_EQ(b.food, before.food + amount - (face->costType == EResourceType::Food ? face->costNum : 0));
        }
        engine::Destroy(&view.GetGameObject());
    }

    GameBoard* board = nullptr;
    TokenDisplay* display = nullptr;
    std::shared_ptr<GameInfo> game;
    std::shared_ptr<BattleInfo> battle;
    std::unique_ptr<PlayData> run;
    std::vector<bool> outcomes;
};

TEST_F(WholeBattleTest, FirstBattleIsWonByPlayingCardsOnTheirTiles) {
    engine::Random::InitState(7);
    StartBattle("battles/Village");
    int turn = 0;
    while (outcomes.empty() && turn < 20) {
        StartTurn(++turn);
        for (int plays = 0; plays < 12 && outcomes.empty(); ++plays) {
            Play play = Choose();
            if (!play.tile || play.score <= 0) break;
            PlayCard(play);
        }
        if (outcomes.empty()) {
            ASSERT_FALSE(EndTurn()) << "lost at turn " << turn;
        }
    }
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_LE(run->battleData->crownHealth, 0);
    EXPECT_EQ(run->currentMissionIndex, 1);
    EXPECT_GE(turn, 2);

    // The next battle starts afresh from the whole collection.
    board->Reset();
    StartBattle("battles/Valley");
    EXPECT_EQ(run->CardsLeftInDeck(), static_cast<int>(run->inventoryCards.size()));
    StartTurn(1);
    EXPECT_EQ(run->battleData->crownHealth, battle->startingCrownAuthority);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(WholeBattleTest, LastBattleIsLostWhenNoCardIsPlayed) {
    engine::Random::InitState(11);
    StartBattle("battles/Castle");
    int turn = 0;
    bool over = false;
    while (!over && turn < 40) {
        StartTurn(++turn);
        EXPECT_TRUE(outcomes.empty());
        over = EndTurn();
    }
    ASSERT_TRUE(over);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    BattleData& b = *run->battleData;
    EXPECT_LT(std::min({b.food, b.gold, b.army}), 1);
    EXPECT_EQ(run->currentMissionIndex, 0);
    // Crown power 3 at 50 % deals three points a turn, one on each stock: four stocks of 4 last four turns.
    EXPECT_EQ(turn, 4);
}

}  // namespace
