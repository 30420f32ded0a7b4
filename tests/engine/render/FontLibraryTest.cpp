/*
 * Checks the glyphs, metrics and atlas pages of FontLibrary against the fonts installed on the
 * machine. Most tests ask the fixture's library, which is new for each test, and compare glyphs by
 * the alpha bytes copied out of their page, so the place a glyph was packed at doesn't matter. The
 * last two tests fill pages until a second one is needed, then check that glyphs don't overlap and
 * that pages over the limit go at the start of a frame.
 */
#include "engine/render/FontLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The ink of a glyph as alpha bytes read from its atlas page.
std::vector<uint8_t> Ink(const FontLibrary::Glyph& g) {
    // The uv rectangle is a fraction of the page, so multiplying by the page size gives pixels,
    // and rounding keeps a small float error from losing a row or column. The high edges are
    // exclusive. Pixels take four bytes with alpha last: for the pixel at (2, 1) it is byte (1 * n
    // + 2) * 4 + 3.
    const int n = FontLibrary::kPageSize;
    int x0 = static_cast<int>(std::lround(g.uv.x * n)), y0 = static_cast<int>(std::lround(g.uv.y * n));
    int x1 = static_cast<int>(std::lround(g.uv.z * n)), y1 = static_cast<int>(std::lround(g.uv.w * n));
    std::vector<uint8_t> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.push_back(g.page->Pixels()[(static_cast<size_t>(y) * n + x) * 4 + 3]);
    return out;
}

class FontLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so missing fonts give skipped
        // tests instead of failures.
        if (!fonts.Available()) GTEST_SKIP() << "the Debian font packages are not installed";
    }
    FontLibrary fonts;
};

}  // namespace

TEST_F(FontLibraryTest, ChineseCharactersComeFromTheFallbackFaceInsteadOfMissingGlyphBoxes) {
    // U+E000 is in neither face: it draws the Latin face's missing-glyph box.
    auto box = fonts.GetGlyph(0xE000, 24, false, false);
    ASSERT_TRUE(box);
    for (char32_t c : std::u32string(U"登录中")) {
        auto g = fonts.GetGlyph(c, 24, false, false);
        ASSERT_TRUE(g);
        // A character found in no face would come out as the same box, pixel for pixel.
        EXPECT_NE(Ink(*g), Ink(*box));
        EXPECT_NEAR(fonts.Advance(c, 24, false, false), 24, 1.5f);  // a full-width character
        EXPECT_GT(g->height, 12);
    }
}

TEST_F(FontLibraryTest, BoldAndItalicUseFacesOfTheirOwn) {
    auto regular = fonts.GetGlyph('W', 32, false, false);
    auto bold = fonts.GetGlyph('W', 32, true, false);
    // A thin upright stroke shows the slant best, since leaning makes its ink box clearly wider.
    auto italic = fonts.GetGlyph('l', 32, false, true);
    auto upright = fonts.GetGlyph('l', 32, false, false);
    ASSERT_TRUE(regular && bold && italic && upright);
    EXPECT_GT(fonts.Advance('W', 32, true, false), fonts.Advance('W', 32, false, false));
    EXPECT_NE(Ink(*regular), Ink(*bold));
    EXPECT_GT(italic->width, upright->width + 2);  // slanted
    // Chinese bold still draws (the fallback face made bold by FreeType).
    EXPECT_TRUE(fonts.GetGlyph(U'登', 32, true, false));
}

TEST_F(FontLibraryTest, SpacesAdvanceButLeaveNoInk) {
    // A character with nothing to draw gives an empty result, so layout has to take its width from
    // Advance and not from the glyph.
    EXPECT_FALSE(fonts.GetGlyph(' ', 24, false, false));
    EXPECT_GT(fonts.Advance(' ', 24, false, false), 4);
    EXPECT_NEAR(fonts.Advance('\t', 24, false, false), 4 * fonts.Advance(' ', 24, false, false), 0.01f);
}

TEST_F(FontLibraryTest, MetricsFollowTheSize) {
    EXPECT_NEAR(fonts.Ascent(48), 2 * fonts.Ascent(24), 1.0f);
    EXPECT_NEAR(fonts.Descent(48), 2 * fonts.Descent(24), 1.0f);
    EXPECT_GE(fonts.LineHeight(24), fonts.Ascent(24) + fonts.Descent(24));
    // A size between whole pixels scales the metrics of the nearest one.
    EXPECT_NEAR(fonts.Advance('a', 20.4f, false, false), fonts.Advance('a', 20, false, false) * 1.02f, 1e-3f);
}

// Each face is one font set to the size and style asked, so what was asked before must not leak into a glyph.
TEST_F(FontLibraryTest, AGlyphIsTheSameWhateverSizesAndStylesWereAskedBefore) {
    struct Ask {
        char32_t c;
        float size;
        bool bold, italic;
    };
    // The requests mix sizes, weights, slants and both scripts, so a setting left behind by one
    // would show in the next.
    const Ask asks[] = {{'g', 20, false, false}, {'W', 40, true, false}, {U'登', 30, true, true},
                        {'g', 20, false, true},  {'g', 33, false, false}, {U'中', 20, false, false}};
    for (const Ask& a : asks) {
        FontLibrary fresh;
        auto expected = fresh.GetGlyph(a.c, a.size, a.bold, a.italic);
        float advance = fresh.Advance(a.c, a.size, a.bold, a.italic), ascent = fresh.Ascent(a.size);
        ASSERT_TRUE(expected);
        FontLibrary used;  // has seen every other ask first
        // Comparing addresses leaves out just the entry under test.
        for (const Ask& before : asks)
            if (&before != &a) used.GetGlyph(before.c, before.size, before.bold, before.italic);
        auto g = used.GetGlyph(a.c, a.size, a.bold, a.italic);
        ASSERT_TRUE(g);
        EXPECT_EQ(Ink(*g), Ink(*expected)) << static_cast<uint32_t>(a.c) << " at " << a.size;
        EXPECT_EQ(g->top, expected->top);
        EXPECT_EQ(g->left, expected->left);
        EXPECT_EQ(used.Advance(a.c, a.size, a.bold, a.italic), advance);
        EXPECT_EQ(used.Ascent(a.size), ascent);
    }
}

TEST_F(FontLibraryTest, GlyphsFillNewPagesWithoutOverlapping) {
    struct Placed {
        Sprite* page;
        glm::vec4 uv;
    };
    std::vector<Placed> placed;
    // 35 sizes from 60 to 196 with three characters each make 105 glyphs, which is more than one
    // page holds.
    for (int size = 60; size < 200; size += 4)
        for (char32_t c : std::u32string(U"Wg登")) {
            auto g = fonts.GetGlyph(c, static_cast<float>(size), false, false);
            ASSERT_TRUE(g);
            EXPECT_GE(g->uv.x, 0);
            EXPECT_LE(g->uv.z, 1);
            placed.push_back({g->page, g->uv});
        }
    EXPECT_GE(fonts.Pages().size(), 2u);
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            // Glyphs on different pages may have the same coordinates.
            if (placed[i].page != placed[j].page) continue;
            const glm::vec4 &a = placed[i].uv, &b = placed[j].uv;
            // Two rectangles are apart if one ends where the other starts, or before, on either
            // axis. Sharing an edge is fine because the high edges are exclusive.
            bool apart = a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
}

TEST_F(FontLibraryTest, PagesBeyondTheLimitAreDroppedBeforeTheNextFrameAndGlyphsComeBack) {
    fonts.maxPages = 1;
    for (int size = 60; size < 300 && fonts.Pages().size() < 2; size += 2)
        for (char32_t c : std::u32string(U"Wg登")) fonts.GetGlyph(c, static_cast<float>(size), false, false);
    ASSERT_EQ(fonts.Pages().size(), 2u);
    // A weak pointer watches the page without keeping it alive, so it also shows whether something
    // else still holds the page.
    std::weak_ptr<Sprite> old = fonts.Pages()[0];
    fonts.BeginFrame();
    // Going over the limit drops every page, not just the surplus one.
    EXPECT_TRUE(fonts.Pages().empty());
    EXPECT_TRUE(old.expired());
    auto g = fonts.GetGlyph('W', 60, false, false);
    ASSERT_TRUE(g);
    // The glyph is drawn again on a new first page, so a Glyph's raw page pointer must not be kept
    // across BeginFrame.
    EXPECT_EQ(g->page, fonts.Pages()[0].get());
    fonts.BeginFrame();  // within the limit: nothing changes
    EXPECT_EQ(fonts.Pages().size(), 1u);
}
