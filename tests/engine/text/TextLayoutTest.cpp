#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include "engine/text/Utf8.h"

using namespace engine::text;

namespace {

// Latin characters are half the size wide, East Asian ones the whole size; ascent 0.8, descent 0.2 and
// line height 1.25 of the size. At size 20: 10 px per letter, ascent 16, descent 4, 25 px between lines.
class FakeMetrics : public FontMetrics {
public:
    float Advance(char32_t c, float size, bool, bool) override { return IsWideCharacter(c) ? size : size / 2; }
    float Ascent(float size) override { return size * 0.8f; }
    float Descent(float size) override { return size * 0.2f; }
    float LineHeight(float size) override { return size * 1.25f; }
};

struct Fixture {
    FakeMetrics metrics;
    RichTextDefaults defaults{{1, 1, 1, 1}, 20, HorizontalAlignment::Left};
    LayoutBox box;
    // "time" is square, "wide" twice as wide as high; any other name is unknown.
    SpriteAspect sprites = [](const std::string& n) -> std::optional<float> {
        if (n == "time") return 1.0f;
        if (n == "wide") return 2.0f;
        return std::nullopt;
    };

    Fixture() {
        box.width = 100;
        box.height = 100;
        box.baseSize = 20;
    }
    TextLayout Layout(const std::string& text) {
        return LayoutText(ParseRichText(text, defaults), box, metrics, sprites);
    }
};

// The text of each line, read back from the glyphs (spaces are not glyphs, so gaps show as one blank).
std::vector<std::string> Lines(const TextLayout& t) {
    std::vector<std::string> out(t.lines.size());
    for (auto& g : t.glyphs) {
        size_t line = 0;
        while (line + 1 < t.lines.size() && g.baseline > t.lines[line].baseline + 0.5f) ++line;
        out[line] += EncodeUtf8(std::u32string(1, g.ch));
    }
    return out;
}

}  // namespace

TEST(TextLayoutTest, HorizontalAlignmentPlacesTheLine) {
    struct Case {
        const char* text;
        float firstX;
    };
    const Case cases[] = {
        {"abcd", 0},                        // 40 px wide in a 100 px box
        {"<align=center>abcd", 30},
        {"<align=right>abcd", 60},
        {"<align=right>abcd  ", 60},        // trailing spaces do not count
    };
    for (const Case& c : cases) {
        Fixture f;
        TextLayout t = f.Layout(c.text);
        ASSERT_EQ(t.lines.size(), 1u) << c.text;
        EXPECT_FLOAT_EQ(t.glyphs[0].x, c.firstX) << c.text;
        EXPECT_FLOAT_EQ(t.lines[0].width, 40) << c.text;
        EXPECT_FLOAT_EQ(t.glyphs[0].baseline, 16) << c.text;
    }
}

TEST(TextLayoutTest, WrapsAfterSpacesAndKeepsTheSpaceOnTheEarlierLine) {
    Fixture f;
    f.box.width = 55;  // room for "aa bb" (50 px) but not "aa bb " plus a letter
    TextLayout t = f.Layout("aa bb cc dd");
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"aabb", "ccdd"}));
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_FLOAT_EQ(t.lines[0].width, 50);
    EXPECT_FLOAT_EQ(t.lines[1].baseline - t.lines[0].baseline, 25);
    EXPECT_FLOAT_EQ(t.glyphs[4].x, 0);  // "cc" starts its line
}

TEST(TextLayoutTest, AWordWiderThanTheLineBreaksBetweenCharacters) {
    Fixture f;
    f.box.width = 35;
    TextLayout t = f.Layout("abcdefgh ij");
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"abc", "def", "gh", "ij"}));
}

TEST(TextLayoutTest, WithoutWrappingALineRunsPastTheRectangle) {
    Fixture f;
    f.box.width = 35;
    f.box.wrap = false;
    TextLayout t = f.Layout("abcdefgh ij");
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_FLOAT_EQ(t.width, 110);
}

TEST(TextLayoutTest, EastAsianTextBreaksBetweenCharactersButNotBeforeClosingPunctuation) {
    Fixture f;
    f.box.width = 60;  // three wide characters per line
    EXPECT_EQ(Lines(f.Layout("登录中登录中")), (std::vector<std::string>{"登录中", "登录中"}));
    // "。" may not start a line: the character before it moves down with it.
    EXPECT_EQ(Lines(f.Layout("登录中。好")), (std::vector<std::string>{"登录", "中。好"}));
    // Latin runs inside stay whole.
    EXPECT_EQ(Lines(f.Layout("中abcde")), (std::vector<std::string>{"中", "abcde"}));
}

TEST(TextLayoutTest, LineBreaksAndEmptyLines) {
    Fixture f;
    TextLayout t = f.Layout("a\n\nb\n");
    ASSERT_EQ(t.lines.size(), 4u);  // the trailing break opens an empty last line
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_FLOAT_EQ(t.lines[3].baseline, 16 + 3 * 25);
    EXPECT_FLOAT_EQ(t.height, 16 + 3 * 25 + 4);
    EXPECT_TRUE(f.Layout("").lines.empty());
}

TEST(TextLayoutTest, InlineSpritesSpanTheLineAndAdvanceLikeCharacters) {
    Fixture f;
    f.box.width = 200;
    TextLayout t = f.Layout("a<sprite name=time>b<size=40><sprite name=wide></size>");
    ASSERT_EQ(t.sprites.size(), 2u);
    // The big sprite raises the line: ascent 32 at size 40.
    float baseline = 32;
    EXPECT_FLOAT_EQ(t.lines[0].baseline, baseline);
    const PlacedSprite& time = t.sprites[0];
    EXPECT_EQ(time.name, "time");
    EXPECT_FLOAT_EQ(time.x, 10);
    EXPECT_FLOAT_EQ(time.height, 20);  // ascent 16 + descent 4
    EXPECT_FLOAT_EQ(time.width, 20);
    EXPECT_FLOAT_EQ(time.top, baseline - 16);
    EXPECT_FLOAT_EQ(t.glyphs[1].x, 30);  // "b" after the sprite
    const PlacedSprite& wide = t.sprites[1];
    EXPECT_FLOAT_EQ(wide.x, 40);
    EXPECT_FLOAT_EQ(wide.height, 40);
    EXPECT_FLOAT_EQ(wide.width, 80);
    EXPECT_FLOAT_EQ(wide.top, 0);
}

TEST(TextLayoutTest, ASpriteWithAnUnknownNameShowsItsTagAsWritten) {
    Fixture f;
    f.box.width = 300;
    TextLayout t = f.Layout("<sprite name=nosuch>1");
    EXPECT_TRUE(t.sprites.empty());
    EXPECT_EQ(Lines(t)[0], "<spritename=nosuch>1");
}

TEST(TextLayoutTest, ASpriteAndTheNumberAfterItStayOnOneLine) {
    Fixture f;
    f.box.width = 45;
    TextLayout t = f.Layout("ab <sprite name=time>12");
    ASSERT_EQ(t.sprites.size(), 1u);
    EXPECT_FLOAT_EQ(t.sprites[0].x, 0);
    EXPECT_FLOAT_EQ(t.sprites[0].top, 25);  // second line
}

TEST(TextLayoutTest, LineHeightTagSetsTheDistanceToTheNextBaseline) {
    struct Case {
        const char* text;
        float step;
    };
    const Case cases[] = {
        {"a\nb", 25},
        {"<line-height=40>a\nb", 40},
        {"<line-height=50%>a\nb", 12.5f},
        {"<line-height=40>a</line-height>\nb", 25},  // closed before the break
    };
    for (const Case& c : cases) {
        Fixture f;
        TextLayout t = f.Layout(c.text);
        ASSERT_EQ(t.lines.size(), 2u) << c.text;
        EXPECT_FLOAT_EQ(t.lines[1].baseline - t.lines[0].baseline, c.step) << c.text;
    }
}

TEST(TextLayoutTest, VerticalAlignmentAndTruncation) {
    struct Case {
        VerticalAlignment align;
        TextOverflow overflow;
        size_t lines;
        float top;
    };
    // Three lines are 16 + 25 + 25 + 4 = 70 px high in a 60 px box; two lines are 45 px.
    const Case cases[] = {
        {VerticalAlignment::Top, TextOverflow::Overflow, 3, 0},
        {VerticalAlignment::Middle, TextOverflow::Overflow, 3, -5},
        {VerticalAlignment::Bottom, TextOverflow::Overflow, 3, -10},
        {VerticalAlignment::Top, TextOverflow::Truncate, 2, 0},
        {VerticalAlignment::Bottom, TextOverflow::Truncate, 2, 15},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.box.height = 60;
        f.box.verticalAlignment = c.align;
        f.box.overflow = c.overflow;
        TextLayout t = f.Layout("a\nb\nc");
        EXPECT_EQ(t.lines.size(), c.lines);
        EXPECT_FLOAT_EQ(t.top, c.top);
        EXPECT_FLOAT_EQ(t.lines[0].baseline, c.top + 16);
        EXPECT_EQ(t.truncated, c.lines < 3);
    }
}

TEST(TextLayoutTest, UnderlinesRunAcrossSpacesSplitByColourAndSkipTrailingSpaces) {
    Fixture f;
    TextLayout t = f.Layout("x<u>ab cd<color=red>e </u>");
    ASSERT_EQ(t.underlines.size(), 2u);
    EXPECT_FLOAT_EQ(t.underlines[0].x, 10);
    EXPECT_FLOAT_EQ(t.underlines[0].width, 50);  // "ab cd"
    EXPECT_EQ(t.underlines[1].color, glm::vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(t.underlines[1].width, 10);  // "e" without the trailing space
    EXPECT_GT(t.underlines[0].top, t.lines[0].baseline);
}

TEST(TextLayoutTest, PixelScaleScalesEveryPosition) {
    Fixture f;
    f.box.pixelScale = 2;
    f.box.width = 30;  // 60 px: six letters
    TextLayout t = f.Layout("<align=right>abc");
    ASSERT_EQ(t.glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(t.glyphs[0].size, 40);
    EXPECT_FLOAT_EQ(t.glyphs[0].x, 0);  // 3 letters of 20 px fill the 60 px line
    EXPECT_FLOAT_EQ(t.lines[0].baseline, 32);
}
