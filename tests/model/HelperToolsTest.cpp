#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "model/HelperTools.h"
#include "tests/support/EngineFixture.h"

namespace {

using HelperToolsTest = testsupport::EngineTest;

TEST_F(HelperToolsTest, ShuffleSwapsEachPositionWithOneFromItselfToTheEnd) {
    // Scripted draws are clamped into the range asked, so 99 shows the top of each range and -1 its bottom.
    std::vector<char> list{'a', 'b', 'c'};
    engine::Random::ScriptIntegers({99, 99});
    HelperTools::Shuffle(list);
    EXPECT_EQ(std::string(list.begin(), list.end()), "cab");  // swap 0<->2, then 1<->2

    list = {'a', 'b', 'c'};
    engine::Random::ScriptIntegers({-1, -1, 7});
    HelperTools::Shuffle(list);
    EXPECT_EQ(std::string(list.begin(), list.end()), "abc");  // each draw from i: unchanged
    // Exactly n - 1 draws: the third scripted value is still there for the next draw.
    EXPECT_EQ(engine::Random::Range(0, 10), 7);
}

TEST_F(HelperToolsTest, ShuffleOfTwoDrawsOnceAndOfOneDrawsNothing) {
    std::vector<int> two{1, 2};
    engine::Random::ScriptIntegers({1, 5});
    HelperTools::Shuffle(two);
    EXPECT_EQ(two, (std::vector<int>{2, 1}));
    std::vector<int> one{1};
    HelperTools::Shuffle(one);
    std::vector<int> none;
    HelperTools::Shuffle(none);
    EXPECT_EQ(engine::Random::Range(0, 10), 5);
}

TEST_F(HelperToolsTest, LocalizeOnlyTurnsUnderscoresIntoBlanks) {
    EXPECT_EQ(HelperTools::Localize("Next_turn_NOW!"), "Next turn NOW!");
    EXPECT_EQ(HelperTools::Localize(""), "");
}

}  // namespace
