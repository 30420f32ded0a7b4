// Whole runs of the game scene played by the scripted player: a careful player wins the authored road, a
// careless one loses it; and, when asked through the environment, many seeded runs in a row (tests/soak/run.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/Log.h"
#include "tests/game/player/ScriptedPlayer.h"

namespace {

using gametest::PlayStyle;
using gametest::RunOutcome;
using gametest::RunReport;

class WholeRunTest : public gametest::ScriptedRun {
protected:
    RunReport Play(PlayStyle style, uint32_t seed) {
        Options o;
        o.style = style;
        o.seed = seed;
        return PlayRun(o);
    }
    static std::string Describe(const RunReport& r) {
        return std::string(gametest::OutcomeName(r.outcome)) + " at mission " + std::to_string(r.missionIndex) +
               " after " + std::to_string(r.turns) + " turns, " + std::to_string(r.steps) + " steps; " + r.detail;
    }
};

TEST_F(WholeRunTest, CarefulPlayerWinsTheRoadSpotBySpot) {
    const RunReport r = Play(PlayStyle::Greedy, 3);
    ASSERT_EQ(r.outcome, RunOutcome::Won) << Describe(r) << Errors();
    EXPECT_EQ(r.battlesWon, 3);
    // Every spot is reached once, in order: each battle won and each treasure spent moves the road on by one.
    EXPECT_EQ(r.spotsClicked, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_GE(r.cardsTaken, 1);
    EXPECT_EQ(r.missedDrops, 0) << "drops over a tile the card fits were refused";
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
}

TEST_F(WholeRunTest, CarelessPlayerLosesAndTryAgainLeavesTheRun) {
    const RunReport r = Play(PlayStyle::Careless, 3);
    ASSERT_EQ(r.outcome, RunOutcome::Lost) << Describe(r) << Errors();
    EXPECT_LT(r.battlesWon, 3);
    EXPECT_EQ(r.missedDrops, 0) << "drops over a tile the card fits were refused";
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << Errors();
}

// Many runs, one seed after another: TILECARDS_SOAK_RUNS runs from TILECARDS_SOAK_SEED on, alternating the
// careful and the careless player. One line per run; the test fails on a stuck or broken run or an error line.
TEST_F(WholeRunTest, SoakRuns) {
    const char* runs = std::getenv("TILECARDS_SOAK_RUNS");
    if (!runs) GTEST_SKIP() << "set TILECARDS_SOAK_RUNS (tests/soak/run.sh)";
    const char* first = std::getenv("TILECARDS_SOAK_SEED");
    const uint32_t seed0 = first ? static_cast<uint32_t>(std::strtoul(first, nullptr, 10)) : 1u;
    const int count = std::atoi(runs);
    for (int i = 0; i < count; ++i) {
        const uint32_t seed = seed0 + static_cast<uint32_t>(i);
        const PlayStyle style = seed % 2 ? PlayStyle::Greedy : PlayStyle::Careless;
        log->Clear();
        const RunReport r = Play(style, seed);
        std::cout << "RUN seed=" << seed << " style=" << (style == PlayStyle::Greedy ? "greedy" : "careless")
                  << " outcome=" << gametest::OutcomeName(r.outcome) << " mission=" << r.missionIndex
                  << " battles=" << r.battlesWon << " turns=" << r.turns << " plays=" << r.plays
                  << " missed=" << r.missedDrops << " taken=" << r.cardsTaken << " declined=" << r.cardsDeclined << " steps=" << r.steps << "\n";
        for (const std::string& line : log->Texts(engine::LogLevel::Error))
            std::cout << "ERROR seed=" << seed << " " << line << "\n";
        if (!r.detail.empty()) std::cout << "DETAIL seed=" << seed << " " << r.detail << "\n";
        std::cout.flush();
        EXPECT_TRUE(r.outcome == RunOutcome::Won || r.outcome == RunOutcome::Lost) << "seed " << seed;
        EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << "seed " << seed;
    }
}

}  // namespace
