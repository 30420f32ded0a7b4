// The deadline of a window's opening: one warning naming the step after 5 s, the end after 15 s, whatever the
// frames' rhythm (a frame may come late, or never between the two marks).
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/OpeningDeadline.h"

using namespace engine;
using V = OpeningDeadline::Verdict;

TEST(OpeningDeadline, WarnsOnceThenEndsWhateverTheFramesRhythm) {
    struct Case {
        const char* name;
        std::vector<double> checks;
        std::vector<V> verdicts;
    } cases[] = {
        {"frames every second", {0, 1, 4.99, 5, 6, 10, 14.99, 15}, {V::Wait, V::Wait, V::Wait, V::Warn, V::Wait, V::Wait, V::Wait, V::End}},
        {"one late frame past the warning", {0.1, 7}, {V::Wait, V::Warn}},
        {"no frame between the marks", {1, 16}, {V::Wait, V::End}},
        {"still asked after the end", {15, 20}, {V::End, V::End}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpeningDeadline deadline;
        std::vector<V> got;
        for (double t : c.checks) got.push_back(deadline.Check(t));
        EXPECT_EQ(got, c.verdicts);
    }
}

TEST(OpeningDeadline, ItsMessagesNameTheStepAndTheTime) {
    std::string warning = OpeningDeadline::WarningText(OpeningStep::CreatingRenderer, 5.02);
    EXPECT_NE(warning.find("creating the renderer"), std::string::npos) << warning;
    EXPECT_NE(warning.find("5 s"), std::string::npos) << warning;
    std::string end = OpeningDeadline::EndText(OpeningStep::WarmingUp, 15.3);
    EXPECT_NE(end.find("warming up the renderer"), std::string::npos) << end;
    EXPECT_NE(end.find("15 s"), std::string::npos) << end;
    EXPECT_NE(end.find("the program ends"), std::string::npos) << end;
}
