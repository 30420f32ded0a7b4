/*
 * Plays single turns of PlayData on small hand-made card sets and boards, and checks the hand,
 * pile, resources and win or defeat reports after each step. A test prepares faces and usually a
 * board, creates the run from game, starts a battle, then draws, plays cards or ends the turn.
 * Random draws are scripted where the dealt order matters. Production travels as tokens through a
 * display, so tests either let time pass or use a display whose tokens act within CardUsed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "engine/core/Random.h"
#include "model/BattleInfo.h"
#include "model/GameInfo.h"
#include "model/PlayData.h"
#include "tests/model/support/ModelScene.h"

namespace {

using T = ETerrainType;

class PlayDataTest : public modeltest::ModelScene {
protected:
    // Food, gold and army start at 10, so a cost or gain reads straight off the expected value.
    // Crown power 0 keeps a turn from dealing damage unless a test raises it.
    void SetUp() override {
        ModelScene::SetUp();
        game.numberOfCardsInHand = 5;
        game.startingFood = game.startingGold = game.startingArmy = 10;
        battle.startingCrownAuthority = 10;
        battle.startingCrownPower = 0;
    }
    // n faces "p0".."p(n-1)", each paired with its own reverse "r0"...; the catalogue holds both.
    std::vector<CardInfoPtr> MakeFaces(int n) {
        // fronts[i] is the face numbered i; all also carries the reverses. Call this before Run(),
        // since the PlayData constructor already builds inventoryCards from the starting hand.
        std::vector<CardInfoPtr> fronts, all;
        for (int i = 0; i < n; ++i) {
            auto front = Face("p" + std::to_string(i));
            auto back = Face("r" + std::to_string(i));
            Link(front, back);
            fronts.push_back(front);
            all.push_back(front);
            all.push_back(back);
        }
        MakeCatalogue(all);
        game.startingHand.clear();
        for (auto& f : fronts) game.startingHand.emplace_back(f, 1);
        return fronts;
    }
    // The draws of an identity shuffle: every swap with itself.
    static void KeepOrder(size_t n) { engine::Random::ScriptIntegers(std::deque<int>(n ? n - 1 : 0, -1)); }
    // outcomes gets one entry per report, true for a win. The callback holds this fixture, so the
    // run has to end within the test.
    std::unique_ptr<PlayData> Run() {
        return std::make_unique<PlayData>(game, [this](bool won) { outcomes.push_back(won); });
    }
    static std::vector<std::string> Ids(const std::vector<CardPair>& pairs) {
        std::vector<std::string> out;
        for (auto& p : pairs) out.push_back(p.value1 ? p.value1->id : "-");
        return out;
    }

    GameInfo game;
    BattleInfo battle;
    std::vector<bool> outcomes;
};

TEST_F(PlayDataTest, StartingCollectionPairsEachCopyWithItsReverse) {
    auto x = Face("x"), rx = Face("rx"), y = Face("y"), z = Face("z"), rz = Face("rz"), lost = Face("lost");
    Link(x, rx);
    Link(z, rz);
    MakeCatalogue({x, rx, y, z, rz});
    // Copies add up to 2 + 0 + 1 + 0 + 1 = 4: counts of zero and below add nothing, and a face the
    // catalogue lacks is kept with a null reverse and one logged error.
    game.startingHand = {{x, 2}, {y, 0}, {z, 1}, {x, -1}, {lost, 1}};
    auto run = Run();
    ASSERT_EQ(run->inventoryCards.size(), 4u);
    EXPECT_EQ(run->inventoryCards[0], CardPair(x, rx));
    EXPECT_EQ(run->inventoryCards[1], CardPair(x, rx));
    EXPECT_EQ(run->inventoryCards[2], CardPair(z, rz));
    EXPECT_EQ(run->inventoryCards[3], CardPair(lost, nullptr));  // unknown to the catalogue
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "No card found"), 1u);
    EXPECT_TRUE(run->handCards.empty());
    EXPECT_EQ(run->currentMissionIndex, 0);
}

TEST_F(PlayDataTest, PileIsDrawnFromTheEndOfTheShuffledListAndRebuiltFromWhatIsNotHeld) {
    MakeFaces(7);
    auto run = Run();
    // Must precede StartBattle, which shuffles: seven cards take six draws. The list stays p0 to
    // p6, so the hand gets p6 down to p2.
    KeepOrder(7);
    run->StartBattle(game, battle);
    EXPECT_EQ(run->CardsLeftInDeck(), 7);
    run->StartNewTurn();
    EXPECT_EQ(Ids(run->handCards), (std::vector<std::string>{"p6", "p5", "p4", "p3", "p2"}));
    EXPECT_EQ(run->CardsLeftInDeck(), 2);
    EXPECT_EQ(run->battleData->turnNumber, 1);

    bool over = true;
    run->EndTurn(over);
    EXPECT_FALSE(over);
    EXPECT_TRUE(run->handCards.empty());
    // For the rebuild in the middle of the next draw. p1 and p0 are in hand by then, so five pairs
    // are shuffled, p2 to p6; three are dealt from the end, and p2 and p3 remain.
    KeepOrder(5);
    run->StartNewTurn();  // p1, p0, then the pile is rebuilt from all seven
    EXPECT_EQ(Ids(run->handCards), (std::vector<std::string>{"p1", "p0", "p6", "p5", "p4"}));
    EXPECT_EQ(run->CardsLeftInDeck(), 2);
}

// The hand size is 5, but after the third draw there is no pair left to rebuild the pile from, so
// drawing stops short.
TEST_F(PlayDataTest, DrawingWhenEveryPairIsHeldTakesWhatThereIs) {
    MakeFaces(3);
    auto run = Run();
    run->StartBattle(game, battle);
    run->StartNewTurn();
    EXPECT_EQ(run->handCards.size(), 3u);
    EXPECT_EQ(run->CardsLeftInDeck(), 0);
    std::vector<CardPair> held = run->handCards;
    std::sort(held.begin(), held.end(), [](auto& a, auto& b) { return a.value1->id < b.value1->id; });
    EXPECT_EQ(Ids(held), (std::vector<std::string>{"p0", "p1", "p2"}));
}

TEST_F(PlayDataTest, ReshuffleDuringATurnNeverDealsAHeldPairAgain) {
    auto fronts = MakeFaces(6);
    fronts[0]->specialAction = ESpecialAction::Take2Cards;
    fronts[0]->terrain = T::Forest;
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {2, 2}, {{T::Forest, {{0, 0}}}});
    MakeDisplay(true);
    auto run = Run();
    // The first draw swaps position 0 with position 5, giving p5, p1, p2, p3, p4, p0. The hand
    // takes p0, p4, p3, p2, p1, and p5 stays in the pile.
    engine::Random::ScriptIntegers({5, -1, -1, -1, -1});  // p0 swaps to the end: the top
    run->StartBattle(game, battle);
    run->StartNewTurn();
    ASSERT_EQ(run->handCards.front().value1, fronts[0]);
    ASSERT_EQ(run->CardsLeftInDeck(), 1);

    FixedCardView& card = MakeCard(run->handCards.front());
    // The played pair must leave the hand before its action draws. Only then is p0 free for the
    // rebuild after p5 is taken, and the hand ends at 5 - 1 + 2 = 6.
    run->CardUsed(card, *board.TileAt({0, 0}), board);
    // One from the pile, then the pile is rebuilt from the one pair not held: the face just played.
    EXPECT_EQ(run->handCards.size(), 6u);
    EXPECT_EQ(run->handCards.back().value1, fronts[0]);
    for (auto& f : fronts)
        EXPECT_EQ(std::count(run->handCards.begin(), run->handCards.end(), CardPair(f, f->secondaryCard)), 1);
}

TEST_F(PlayDataTest, CostIsPaidAtOnceAndProductionArrivesTokenByToken) {
    auto fronts = MakeFaces(3);
    CardInfo& farmer = *fronts[0];
    farmer.costNum = 2;
    farmer.costType = EResourceType::Gold;
    farmer.productionNum = 3;
    farmer.productionType = EResourceType::Food;
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {2, 2}, {});
    TokenDisplay& display = MakeDisplay(false);
    modeltest::SfxRecorder& sfx = Sfx();
    auto run = Run();
    run->StartBattle(game, battle);
    run->StartNewTurn();

    // All three pairs are in hand, whatever the shuffle did, and CardUsed finds the one to remove
    // by equality, so this view need not come from handCards.
    FixedCardView& card = MakeCard({fronts[0], fronts[0]->secondaryCard});
    card.GetTransform().SetPosition({4, 5, 6});
    // Taken just before the play: paying adds one refresh and each of the three tokens another,
    // hence + 1 and + 4 below.
    int refreshes = display.refreshes;
    run->CardUsed(card, *board.TileAt({1, 1}), board);
    EXPECT_EQ(run->battleData->gold, 8);
    EXPECT_EQ(run->battleData->food, 10);
    EXPECT_EQ(display.refreshes, refreshes + 1);
    ASSERT_EQ(display.bonuses.size(), 1u);
    EXPECT_EQ(display.bonuses[0].resourceDisplayed, EResourceType::Food);
    EXPECT_EQ(display.bonuses[0].targetResource, EResourceType::Food);
    EXPECT_EQ(display.bonuses[0].amount, 3);
    EXPECT_EQ(display.bonuses[0].from, glm::vec3(4, 5, 6));
    EXPECT_EQ(run->handCards.size(), 2u);

    // The first token lands 0.4 s after the play and the others 0.15 s apart, at 0.55 and 0.7. At
    // 0.41 one has landed, at 0.71 all three.
    RunFor(0.41);
    EXPECT_EQ(run->battleData->food, 11);
    RunFor(0.3);
    EXPECT_EQ(run->battleData->food, 13);
    EXPECT_EQ(sfx.Count(ESfxType::Token), 3);
    EXPECT_EQ(display.refreshes, refreshes + 4);
}

TEST_F(PlayDataTest, FaceWithOnlyANeighbourBonusSendsTokensOfTheBonusResource) {
    auto fronts = MakeFaces(3);
    CardInfo& hunter = *fronts[0];
    // With no production of its own the face still sends tokens. Food is set as the production
    // type so that a mix-up with the bonus resource, gold, would show.
    hunter.productionNum = 0;
    hunter.productionType = EResourceType::Food;
    hunter.specialCondition = ESpecialCondition::HasTerrain;
    hunter.specialTerrainType = T::Forest;
    hunter.specialBonusNum = 2;
    hunter.specialBonusType = EResourceType::Gold;
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {3, 3}, {{T::Forest, {{1, 2}}}});
    TokenDisplay& display = MakeDisplay(false);
    auto run = Run();
    run->StartBattle(game, battle);
    run->StartNewTurn();

    FixedCardView& card = MakeCard({fronts[0], fronts[0]->secondaryCard});
    run->CardUsed(card, *board.TileAt({1, 1}), board);
    ASSERT_EQ(display.bonuses.size(), 1u);
    EXPECT_EQ(display.bonuses[0].targetResource, EResourceType::Gold);
    EXPECT_EQ(display.bonuses[0].amount, 2);
    RunFor(0.4 + 0.15 + 0.02);
    EXPECT_EQ(run->battleData->gold, 12);
    EXPECT_EQ(run->battleData->food, 10);
}

TEST_F(PlayDataTest, AuthorityTokensShowTheCostIconAndWinOnceWhileLaterOnesStillAct) {
    auto fronts = MakeFaces(2);
    CardInfo& archer = *fronts[0];
    archer.costNum = 1;
    archer.costType = EResourceType::Army;
    archer.productionNum = 3;
    archer.productionType = EResourceType::CrownAuthority;
    // Three tokens against an authority of 2 take it to 1, 0 and -1, so the second one wins and
    // the third lands after the victory.
    battle.startingCrownAuthority = 2;
    battle.crownPowerDamage = 1;
    battle.startingCrownPower = 4;
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {1, 1}, {});
    TokenDisplay& display = MakeDisplay(false);
    int indexAtVictory = -1;
    // Declared ahead of the assignment because the callback reads the index through it; during the
    // constructor it is still null.
    std::unique_ptr<PlayData> owned;
    owned = std::make_unique<PlayData>(game, [&](bool won) {
        outcomes.push_back(won);
        indexAtVictory = owned->currentMissionIndex;
    });
    owned->StartBattle(game, battle);
    owned->StartNewTurn();
    owned->CardUsed(MakeCard({fronts[0], fronts[0]->secondaryCard}), *board.TileAt({0, 0}), board);
    EXPECT_EQ(display.bonuses[0].resourceDisplayed, EResourceType::Army);
    EXPECT_EQ(display.bonuses[0].targetResource, EResourceType::CrownAuthority);

    RunFor(0.41);
    EXPECT_TRUE(outcomes.empty());
    RunFor(0.15);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(indexAtVictory, 0);  // the callback runs before the index moves on
    EXPECT_EQ(owned->currentMissionIndex, 1);
    // Read after the win, so the difference comes from the third token alone; the drop of 1 equals
    // crownPowerDamage.
    int power = owned->battleData->crownPower;
    RunFor(0.15);
    EXPECT_EQ(owned->battleData->crownHealth, -1);
    EXPECT_EQ(owned->battleData->crownPower, power - 1);  // the breaking-point step again
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(owned->currentMissionIndex, 1);
}

TEST_F(PlayDataTest, CrownPowerProductionRaisesTheOpponentsPower) {
    auto fronts = MakeFaces(1);
    fronts[0]->productionNum = 2;
    fronts[0]->productionType = EResourceType::CrownPower;
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {1, 1}, {});
    // With true, the production has taken effect by the time CardUsed returns, so the check needs
    // no time to pass.
    MakeDisplay(true);
    auto run = Run();
    run->StartBattle(game, battle);
    run->CardUsed(MakeCard(run->inventoryCards[0]), *board.TileAt({0, 0}), board);
    EXPECT_EQ(run->battleData->crownPower, 2);
}

TEST_F(PlayDataTest, TokensOfAnEarlierBattleChangeNothingInTheNextOne) {
    auto fronts = MakeFaces(1);
    fronts[0]->productionNum = 2;
    fronts[0]->productionType = EResourceType::Gold;
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {1, 1}, {});
    TokenDisplay& display = MakeDisplay(false);
    auto run = Run();
    run->StartBattle(game, battle);
    run->CardUsed(MakeCard(run->inventoryCards[0]), *board.TileAt({0, 0}), board);
    // Starts over while both tokens are in flight. They belong to the previous battle, so the new
    // gold stays at 10 when they land.
    run->StartBattle(game, battle);
    int refreshes = display.refreshes;
    display.Flush();
    EXPECT_EQ(run->battleData->gold, 10);
    EXPECT_EQ(display.refreshes, refreshes);

    // And none act once the run state is gone.
    run->CardUsed(MakeCard(run->inventoryCards[0]), *board.TileAt({0, 0}), board);
    // The tokens outlive the PlayData here. Nothing is left to compare; Flush just has to return
    // without reaching it.
    run.reset();
    display.Flush();
}

// Four faces are fewer than the hand size, so all are in hand, and inventoryCards keeps the
// starting order: entry i shows fronts[i].
TEST_F(PlayDataTest, SpecialActionsOfThePlayedFace) {
    auto fronts = MakeFaces(4);
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {3, 1}, {});
    MakeDisplay(true);
    auto run = Run();
    run->StartBattle(game, battle);
    run->StartNewTurn();

    TileDisplay& resetTile = *board.TileAt({0, 0});
    resetTile.LockTile(2);
    // Pairs point to the shared faces, so CardUsed sees a change made after the hand was dealt.
    fronts[0]->specialAction = ESpecialAction::ResetCooldown;
    run->CardUsed(MakeCard(run->inventoryCards[0]), resetTile, board);
    EXPECT_FALSE(resetTile.IsLocked());

    TileDisplay& changed = *board.TileAt({1, 0});
    fronts[1]->specialAction = ESpecialAction::TransformTerrain;
    fronts[1]->transformIntoTerrain = T::Town;
    // The board hands out the new town at once, while the old tile is marked dead. No frame runs
    // before the next play, so changed still refers to it.
    run->CardUsed(MakeCard(run->inventoryCards[1]), changed, board);
    EXPECT_TRUE(changed.IsDead());
    EXPECT_EQ(board.TileAt({1, 0})->TerrainType(), T::Town);

    // A dying tile takes no card: nothing is paid or removed.
    fronts[2]->costNum = 3;
    size_t held = run->handCards.size();
    run->CardUsed(MakeCard(run->inventoryCards[2]), changed, board);
    EXPECT_EQ(run->battleData->food, 10);
    EXPECT_EQ(run->handCards.size(), held);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "being removed"), 1u);
}

TEST_F(PlayDataTest, PlayedFaceIsTheShownSideAndOnlyTheFirstEqualPairLeavesTheHand) {
    auto fronts = MakeFaces(1);
    CardInfoPtr back = fronts[0]->secondaryCard;
    back->costNum = 4;
    back->costType = EResourceType::Army;
    // Three equal pairs, so a removal of all matches would empty the hand instead of leaving two.
    game.startingHand = {{fronts[0], 3}};
    GameBoard& board = MakeBoard();
    SpawnLayout(board, {1, 1}, {});
    MakeDisplay(true);
    auto run = Run();
    run->StartBattle(game, battle);
    run->StartNewTurn();
    ASSERT_EQ(run->handCards.size(), 3u);
    run->CardUsed(MakeCard({fronts[0], back}, true), *board.TileAt({0, 0}), board);
    EXPECT_EQ(run->battleData->army, 6);
    EXPECT_EQ(run->handCards.size(), 2u);
    // (B, A) is another card: nothing to remove.
    run->CardUsed(MakeCard({back, fronts[0]}), *board.TileAt({0, 0}), board);
    EXPECT_EQ(run->handCards.size(), 2u);
}

TEST_F(PlayDataTest, DefeatIsReportedBeforeEndTurnReturnsAndOnlyOnce) {
    MakeFaces(2);
    game.startingFood = 1;
    // Half of a crown power of 1 truncates to a cap of 0, which counts as no cap, so the whole
    // point is dealt and takes food from 1 to 0 when the turn ends.
    battle.startingCrownPower = 1;
    game.maxPercentOfResourceIncomeFromTotalPower = 50;
    auto run = Run();
    run->StartBattle(game, battle);
    // Set after StartBattle, whose shuffle would otherwise use up the number.
    engine::Random::ScriptIntegers({0});  // the one point hits food
    run->StartNewTurn();
    ASSERT_EQ(run->battleData->foodDamage, 1);
    bool over = false;
    run->EndTurn(over);
    EXPECT_TRUE(over);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_TRUE(run->handCards.empty());

    // In a running battle this would win, taking authority from 10 to -40. After the defeat,
    // neither it nor the second EndTurn adds a report.
    run->battleData->AddResource(EResourceType::CrownAuthority, -50);
    run->EndTurn(over);
    EXPECT_TRUE(over);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

TEST_F(PlayDataTest, ANewBattleStartsWithAnEmptyHandAndTheWholeCollectionInThePile) {
    MakeFaces(8);
    auto run = Run();
    run->StartBattle(game, battle);
    run->StartNewTurn();
    // Takes authority from 10 to 0, which reports the win at once. The hand is left as it is, so
    // emptying it falls to the next StartBattle.
    run->battleData->AddResource(EResourceType::CrownAuthority, -10);  // won in the middle of the turn
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    ASSERT_FALSE(run->handCards.empty());
    run->StartBattle(game, battle);
    EXPECT_TRUE(run->handCards.empty());
    EXPECT_EQ(run->CardsLeftInDeck(), 8);
    run->StartNewTurn();
    EXPECT_EQ(run->handCards.size(), 5u);
    EXPECT_EQ(run->currentMissionIndex, 1);
}

}  // namespace
