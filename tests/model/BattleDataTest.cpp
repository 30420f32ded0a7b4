/*
 * Drives a BattleData through stock changes, turn starts and turn ends and checks the numbers it
 * keeps. The fixture holds the settings; a test adjusts them first and then builds the battle from
 * them, and a callback counts the victories reported. Damage is rolled when a turn starts and
 * taken from the stocks when it ends, so tests that need exact damages either script the random
 * draws or write the damage fields themselves. Losing is returned through the flag of OnEndTurn,
 * while winning arrives through the callback during AddResource.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "model/BattleData.h"
#include "model/BattleInfo.h"
#include "model/CardInfo.h"
#include "model/GameInfo.h"
#include "tests/support/EngineFixture.h"

namespace {

class BattleDataTest : public testsupport::EngineTest {
protected:
    // The three stocks get different values, so a resource taken for another shows up in the
    // results. Tests that need other thresholds, power or growth set them before they build the
    // battle.
    void SetUp() override {
        EngineTest::SetUp();
        game.startingFood = 5;
        game.startingGold = 6;
        game.startingArmy = 7;
        battle.startingCrownAuthority = 10;
        battle.startingCrownPower = 1;
    }
    // The callback holds a pointer to the fixture, and all battles built in one test add to the
    // same counter.
    BattleData Start() {
        return BattleData(game, battle, [this] { ++victories; });
    }

    GameInfo game;
    BattleInfo battle;
    int victories = 0;
};

// The first breaking point, 12, lies above the starting authority of 10 and is passed over, so 8
// is the next one. Both the turns left and the total start at the growth duration of 4. No damage
// exists until a turn starts.
TEST_F(BattleDataTest, StartTakesStocksAuthorityAndFirstBreakingPointBelowIt) {
    battle.crownAuthorityBreakingPoints = {12, 8, 4};
    battle.startingCrownPower = 3;
    battle.crownPowerGrowthDuration = 4;
    battle.crownPowerGrowthAccelerationDuration = 6;
    BattleData data = Start();
    EXPECT_EQ(data.food, 5);
    EXPECT_EQ(data.gold, 6);
    EXPECT_EQ(data.army, 7);
    EXPECT_EQ(data.crownHealth, 10);
    EXPECT_EQ(data.nextCrownHealth, 8);
    EXPECT_EQ(data.crownPower, 3);
    EXPECT_EQ(data.turnsLeftForPowerGrow, 4);
    EXPECT_EQ(data.turnsTotalForPowerGrow, 4);
    EXPECT_EQ(data.turnsLeftForDecayOfTotalTurnsForPowerGrow, 6);
    EXPECT_EQ(data.foodDamage + data.goldDamage + data.armyDamage, 0);
}

// Authority goes 10, 8, 4, 0 and meets a threshold each time, so power goes 5, 3, 1 and then stops
// at 0 instead of reaching -1.
TEST_F(BattleDataTest, BreakingPointsCostCrownPowerInTurnAndVictoryIsReportedOnce) {
    battle.crownAuthorityBreakingPoints = {8, 4};
    battle.crownPowerDamage = 2;
    battle.startingCrownPower = 5;
    // The victory is reported before the breaking point it reaches costs crown power.
    const BattleData* self = nullptr;
    // A value of -1 would mean the callback never ran, since the power itself does not fall below
    // 0.
    int powerAtVictory = -1;
    // Built directly instead of through Start(), because this callback has to read the battle it
    // belongs to. The pointer is filled in only after construction, so this relies on the
    // constructor reporting no victory.
    BattleData data(game, battle, [&] {
        ++victories;
        powerAtVictory = self->crownPower;
    });
    self = &data;
    ASSERT_EQ(data.nextCrownHealth, 8);

    data.AddResource(EResourceType::CrownAuthority, -2);
    EXPECT_EQ(data.crownPower, 3);
    EXPECT_EQ(data.nextCrownHealth, 4);

    data.AddResource(EResourceType::CrownAuthority, -4);
    EXPECT_EQ(data.crownPower, 1);
    // With the list used up the next threshold is 0, so the hit that wins the battle also counts
    // as reaching a breaking point.
    EXPECT_EQ(data.nextCrownHealth, 0);
    EXPECT_EQ(victories, 0);

    data.AddResource(EResourceType::CrownAuthority, -4);
    EXPECT_EQ(victories, 1);
    EXPECT_EQ(powerAtVictory, 1);
    EXPECT_EQ(data.crownPower, 0);  // never below 0

    // The battle stays usable after the victory: every change repeats the breaking-point step, no new report.
    data.crownPower = 3;
    // Authority and threshold are both 0 here, so even a change of food runs the breaking-point
    // step and takes the power from 3 to 1.
    data.AddResource(EResourceType::Food, 1);
    EXPECT_EQ(data.food, 6);
    EXPECT_EQ(data.crownPower, 1);
    data.AddResource(EResourceType::CrownAuthority, -1);
    // Authority is not held at 0: a hit after the victory takes it to -1.
    EXPECT_EQ(data.crownHealth, -1);
    EXPECT_EQ(victories, 1);
}

// The list is searched in its own order for the first entry below the authority. From 10 that is
// 4, so 8 is passed over for good, and from 3 nothing is lower and the answer is 0.
TEST_F(BattleDataTest, BreakingPointsInAscendingOrderUseOnlyTheFirstBelowTheAuthority) {
    battle.crownAuthorityBreakingPoints = {4, 8};
    battle.startingCrownPower = 5;
    BattleData data = Start();
    EXPECT_EQ(data.nextCrownHealth, 4);
    data.AddResource(EResourceType::CrownAuthority, -2);  // 8: not a threshold any more
    EXPECT_EQ(data.crownPower, 5);
    EXPECT_EQ(battle.GetNextCrownBreakingPoint(3), 0);
}

// The power of 2 is dealt as two points of damage at the start of the turn. Reaching 8 drops the
// power to 0, and the damage already rolled for this turn must follow without waiting for the next
// turn.
TEST_F(BattleDataTest, BreakingPointRerollsTheDamageAtOnce) {
    battle.crownAuthorityBreakingPoints = {8};
    battle.crownPowerDamage = 2;
    battle.startingCrownPower = 2;
    BattleData data = Start();
    data.OnStartNewTurn();
    EXPECT_EQ(data.foodDamage + data.goldDamage + data.armyDamage, 2);
    data.AddResource(EResourceType::CrownAuthority, -2);
    EXPECT_EQ(data.crownPower, 0);
    EXPECT_EQ(data.foodDamage + data.goldDamage + data.armyDamage, 0);
}

// Scripted draws of 0 always pick the first resource left in the pool, so the damages show the cap.
TEST_F(BattleDataTest, DamageCapIsSinglePrecisionPercentOfCrownPower) {
    struct Case {
        int power, percent, food, gold, army;
    };
    // The cap is power / 100 * percent with the fraction dropped: 3 at 50% gives 1.5, so 1.
    // Drawing 0 each time fills food, then gold, then army, which makes 5 at cap 2 come out as 2,
    // 2, 1. Dividing first matters for 106 at 50%: single precision lands just under 53, the cap
    // is 52, and the last 2 points go to the army.
    const Case cases[] = {
        {1, 50, 1, 0, 0},     // cap 0: every point may land anywhere
        {4, 20, 4, 0, 0},     // cap 0 with more power: no resource ever leaves the pool
        {2, 50, 1, 1, 0},     // cap 1
        {3, 50, 1, 1, 1},     // cap 1: one point on each resource
        {5, 50, 2, 2, 1},     // cap 2
        {10, 50, 5, 5, 0},    // cap 5
        {53, 100, 52, 1, 0},  // 53 / 100 * 100 in single precision is 52
        {106, 50, 52, 52, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power << " at " << c.percent << "%");
        game.maxPercentOfResourceIncomeFromTotalPower = c.percent;
        battle.startingCrownPower = c.power;
        BattleData data = Start();
        // Each point of power takes one draw, so the script holds as many zeros as there is power.
        engine::Random::ScriptIntegers(std::deque<int>(static_cast<size_t>(c.power), 0));
        data.OnStartNewTurn();
        EXPECT_EQ(data.foodDamage, c.food);
        EXPECT_EQ(data.goldDamage, c.gold);
        EXPECT_EQ(data.armyDamage, c.army);
    }
}

// A draw is an index into the resources still in the pool and not a fixed resource number. Once a
// resource leaves, the ones behind it move up.
TEST_F(BattleDataTest, DamageRollDrawsAPositionInThePoolThatIsLeft) {
    game.maxPercentOfResourceIncomeFromTotalPower = 50;
    battle.startingCrownPower = 4;  // cap 2
    BattleData data = Start();
    // Pool F G A: 2 -> army; F G A: 2 -> army (capped, leaves); F G: 1 -> gold; F G: 0 -> food.
    engine::Random::ScriptIntegers({2, 2, 1, 0});
    data.OnStartNewTurn();
    EXPECT_EQ(data.armyDamage, 2);
    EXPECT_EQ(data.goldDamage, 1);
    EXPECT_EQ(data.foodDamage, 1);
    EXPECT_EQ(data.turnNumber, 1);
}

// 4 at 49% is 1.96, so the cap is 1 and only 3 of the 4 points are dealt.
TEST_F(BattleDataTest, PointsLeftOverOnceEveryResourceIsCappedAreNotDealt) {
    game.maxPercentOfResourceIncomeFromTotalPower = 49;
    battle.startingCrownPower = 4;  // cap 1: three points fit, the fourth finds no resource
    BattleData data = Start();
    engine::Random::ScriptIntegers({0, 0, 0, 0});
    data.OnStartNewTurn();
    EXPECT_EQ(data.foodDamage, 1);
    EXPECT_EQ(data.goldDamage, 1);
    EXPECT_EQ(data.armyDamage, 1);

    // Unscripted: still never more than the cap on any resource.
    battle.startingCrownPower = 40;
    game.maxPercentOfResourceIncomeFromTotalPower = 10;  // cap 4
    BattleData strong = Start();
    // Forty points are far more than the 12 that fit under three caps of 4, so every resource
    // fills up whatever is drawn and exact values can be expected without a script.
    strong.OnStartNewTurn();
    EXPECT_EQ(strong.foodDamage, 4);
    EXPECT_EQ(strong.goldDamage, 4);
    EXPECT_EQ(strong.armyDamage, 4);
}

// A stock of 1 is the least that survives: 3 - 2 = 1 goes on, 1 - 1 = 0 loses, and one stock at 0
// is enough. The damages are written by hand, so no turn has to be started first.
TEST_F(BattleDataTest, EndOfTurnSubtractsDamageAndLosesBelowOne) {
    struct Case {
        int food, gold, army, foodDamage, goldDamage, armyDamage;
        bool lost;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, false},
        {1, 1, 1, 1, 0, 0, true},
        {3, 1, 1, 0, 1, 0, true},
        {3, 3, 1, 2, 2, 1, true},
        {3, 3, 2, 2, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.food << "/" << c.gold << "/" << c.army);
        BattleData data = Start();
        data.food = c.food;
        data.gold = c.gold;
        data.army = c.army;
        data.foodDamage = c.foodDamage;
        data.goldDamage = c.goldDamage;
        data.armyDamage = c.armyDamage;
        bool over = false;
        data.OnEndTurn(over);
        EXPECT_EQ(over, c.lost);
        // The subtraction is carried out in full in the losing cases too.
        EXPECT_EQ(data.food, c.food - c.foodDamage);
        EXPECT_EQ(data.gold, c.gold - c.goldDamage);
        EXPECT_EQ(data.army, c.army - c.armyDamage);
        // The damage stays as rolled.
        EXPECT_EQ(data.foodDamage, c.foodDamage);
    }
}

TEST_F(BattleDataTest, DecidedBattleReportsNoSecondOutcome) {
    // Lost first: a later authority hit at 0 is no victory.
    BattleData lost = Start();
    lost.food = 1;
    lost.foodDamage = 1;
    bool over = false;
    lost.OnEndTurn(over);
    ASSERT_TRUE(over);
    // This takes the authority from 10 to -10, which would be a victory if the battle were not
    // already lost.
    lost.AddResource(EResourceType::CrownAuthority, -20);
    EXPECT_EQ(victories, 0);
    EXPECT_TRUE(lost.IsBattleOver());

    // Won first: the end of the turn says the battle is over whatever the stocks say.
    BattleData won = Start();
    won.AddResource(EResourceType::CrownAuthority, -10);
    ASSERT_EQ(victories, 1);
    // The lost battle left the flag true, so it has to be reset or the last check would pass
    // without OnEndTurn setting it.
    over = false;
    won.OnEndTurn(over);
    EXPECT_TRUE(over);
}

TEST_F(BattleDataTest, CrownPowerGrowsEveryIntervalWhichShrinksWithAcceleration) {
    // Plays the given number of turn ends on a fresh battle. It records the ends, counted from 1,
    // at which the power rose, and the interval in force after each end. Results are appended, so
    // the caller clears both lists between runs.
    auto run = [&](int ends, std::vector<int>& growthEnds, std::vector<int>& totals) {
        BattleData data = Start();
        for (int end = 1; end <= ends; ++end) {
            int before = data.crownPower;
            bool over = false;
            data.OnEndTurn(over);
            if (data.crownPower > before) growthEnds.push_back(end);
            totals.push_back(data.turnsTotalForPowerGrow);
        }
    };

    battle.crownPowerGrowthDuration = 5;
    battle.crownPowerGrowthAccelerationDuration = 0;
    std::vector<int> growth, totals;
    run(15, growth, totals);
    // An acceleration duration of 0 leaves the interval at 5 throughout.
    EXPECT_EQ(growth, (std::vector<int>{5, 10, 15}));

    battle.crownPowerGrowthAccelerationDuration = 3;
    battle.minCrownPowerGrowthDuration = 2;
    growth.clear();
    totals.clear();
    run(13, growth, totals);
    // The interval loses one turn at every third end until it reaches the minimum of 2.
    EXPECT_EQ(totals, (std::vector<int>{5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2}));
    // A countdown already running is not shortened; the new interval applies from the next growth.
    // After end 5 the interval is 4, so the next growth is at 9; by then it is 2, which gives 11
    // and 13.
    EXPECT_EQ(growth, (std::vector<int>{5, 9, 11, 13}));

    battle.crownPowerGrowthDuration = 0;
    battle.crownPowerGrowthAccelerationDuration = 0;
    growth.clear();
    totals.clear();
    run(10, growth, totals);
    // A growth duration of 0 turns growth off; it does not mean growth at every end.
    EXPECT_TRUE(growth.empty());
}

// Paying must leave at least 1 in the stock, the same limit below which a turn end loses the
// battle. Gold 3 therefore pays 2 but not 3. The crown values are no stocks and are refused even
// at a cost of 0 or less.
TEST_F(BattleDataTest, AffordableOnlyWhenTheStockStaysAtOneOrMore) {
    struct Case {
        EResourceType type;
        int cost;
        bool affordable;
    };
    // Stocks: food 5, gold 3, army 1.
    const Case cases[] = {
        {EResourceType::Gold, 3, false},
        {EResourceType::Gold, 2, true},
        {EResourceType::Food, 4, true},
        {EResourceType::Food, 5, false},
        {EResourceType::Army, 0, true},
        {EResourceType::CrownAuthority, 0, false},
        {EResourceType::CrownPower, -5, false},
    };
    BattleData data = Start();
    data.food = 5;
    data.gold = 3;
    data.army = 1;
    for (const Case& c : cases) {
        CardInfo face;
        face.costType = c.type;
        face.costNum = c.cost;
        EXPECT_EQ(data.IsAffordable(face), c.affordable) << EnumName(c.type) << " " << c.cost;
    }
    // At 0 the stock is already below the limit, so a card that names no cost number is refused as
    // well.
    data.army = 0;
    CardInfo free;
    free.costType = EResourceType::Army;
    EXPECT_FALSE(data.IsAffordable(free));
}

}  // namespace
