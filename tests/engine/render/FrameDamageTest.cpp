// Where a frame must be redrawn over the last: what came, went, changed its texture or its place in the drawing
// order, and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/FrameDamage.h"

using namespace engine;

namespace {

// A run of a test frame: a name standing for what it draws, and its bounds.
struct TestRun {
    std::string draws;
    PixelArea bounds;
    bool textureChanged = false;
};

std::vector<PixelArea> Damage(const std::vector<TestRun>& now, const std::vector<TestRun>& before, size_t maxAreas = 4) {
    auto runs = [](const std::vector<TestRun>& frame) {
        std::vector<DrawnRun> out;
        for (const TestRun& r : frame) out.push_back({r.bounds, r.textureChanged});
        return out;
    };
    return DamagedAreas(runs(now), runs(before), [&](size_t i, size_t j) { return now[i].draws == before[j].draws; },
                        maxAreas);
}

const PixelArea kA{0, 0, 10, 10}, kB{100, 100, 120, 120}, kC{300, 300, 310, 310}, kD{600, 0, 610, 10};

}  // namespace

TEST(FrameDamage, OnlyWhatCameWentChangedOrMovedInTheOrderIsDamaged) {
    struct Case {
        const char* what;
        std::vector<TestRun> before, now;
        std::vector<PixelArea> damaged;
        bool oneOf = false;  // any one of `damaged` is enough
    };
    const Case cases[] = {
        {"nothing changed", {{"a", kA}, {"b", kB}}, {{"a", kA}, {"b", kB}}, {}},
        {"a run came", {{"a", kA}}, {{"a", kA}, {"b", kB}}, {kB}},
        {"a run went", {{"a", kA}, {"b", kB}}, {{"a", kA}}, {kB}},
        {"a run moved: both places", {{"a", kA}, {"b", kB}}, {{"a", kA}, {"b2", kC}}, {kB, kC}},
        {"a texture's pixels changed", {{"a", kA}, {"b", kB}}, {{"a", kA}, {"b", kB, true}}, {kB}},
        {"two runs swapped in the order: one of them", {{"a", kA}, {"b", kB}}, {{"b", kB}, {"a", kA}}, {kA, kB}, true},
        {"a run came between two kept ones", {{"a", kA}, {"c", kC}}, {{"a", kA}, {"b", kB}, {"c", kC}}, {kB}},
        {"the same drawing twice, one of them gone", {{"a", kA}, {"a", kA}, {"b", kB}}, {{"a", kA}, {"b", kB}}, {kA}},
        {"a run off the screen came", {{"a", kA}}, {{"a", kA}, {"off", {}}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<PixelArea> got = Damage(c.now, c.before);
        if (c.oneOf) {
            ASSERT_EQ(got.size(), 1u) << c.what;
            EXPECT_TRUE(got[0] == c.damaged[0] || got[0] == c.damaged[1]) << c.what;
            continue;
        }
        EXPECT_EQ(got.size(), c.damaged.size()) << c.what;
        for (const PixelArea& want : c.damaged) {
            bool covered = false;
            for (const PixelArea& a : got) covered = covered || a.Union(want) == a;
            EXPECT_TRUE(covered) << c.what << ": an area that changed is not redrawn";
        }
        int64_t size = 0;
        for (const PixelArea& a : got) size += a.Size();
        int64_t wanted = 0;
        for (const PixelArea& a : c.damaged) wanted += a.Size();
        EXPECT_EQ(size, wanted) << c.what << ": more is redrawn than changed";
    }
}

TEST(FrameDamage, OverlappingAreasAreJoinedAndTheirNumberIsCapped) {
    // Two overlapping runs moved: one area over both.
    std::vector<PixelArea> got = Damage({{"a2", {5, 5, 15, 15}}}, {{"a", {0, 0, 10, 10}}});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (PixelArea{0, 0, 15, 15}));

    // Four far-apart runs came: four areas, or one when only one is allowed, covering them all.
    std::vector<TestRun> four = {{"a", kA}, {"b", kB}, {"c", kC}, {"d", kD}};
    EXPECT_EQ(Damage(four, {}).size(), 4u);
    got = Damage(four, {}, 1);
    ASSERT_EQ(got.size(), 1u);
    for (const PixelArea& a : {kA, kB, kC, kD}) EXPECT_EQ(got[0].Union(a), got[0]);

    // Near neighbours cost less joined than drawn apart.
    got = Damage({{"a", {0, 0, 10, 10}}, {"b", {12, 0, 22, 10}}}, {});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (PixelArea{0, 0, 22, 10}));
}

TEST(FrameDamage, ManyScatteredChangesBecomeOneArea) {
    std::vector<TestRun> many;
    for (int i = 0; i < 100; ++i)
        many.push_back({"run" + std::to_string(i), {i * 12, (i % 7) * 100, i * 12 + 5, (i % 7) * 100 + 5}});
    std::vector<PixelArea> got = Damage(many, {}, 16);
    ASSERT_EQ(got.size(), 1u);
    for (const TestRun& r : many) EXPECT_EQ(got[0].Union(r.bounds), got[0]);
}
