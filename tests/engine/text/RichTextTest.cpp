/*
 * Checks the parsing of tagged label text into a flat list of elements, each a text run, a sprite
 * or a line break with the style in effect at that point. Most tests parse a short string with the
 * same defaults and then compare styles directly, or turn the list back into one string to see
 * which tags were consumed and which stayed visible. Colour values, plain text parsing and UTF-8
 * decoding are checked on their own.
 */
#include "engine/text/RichText.h"

#include <gtest/gtest.h>

#include "engine/text/Utf8.h"

using namespace engine::text;

namespace {

// White at full alpha leaves tag colours unchanged when multiplied, and size 20 gives round
// percentages, such as 12 for 60%.
RichTextDefaults Defaults() {
    RichTextDefaults d;
    d.color = {1, 1, 1, 1};
    d.size = 20;
    return d;
}

// The characters of every element, in order, with sprites as [name] and breaks as |.
std::string Flatten(const std::vector<RichElement>& elements) {
    // A tag that was understood leaves no trace here, while a rejected one shows up as ordinary
    // text, which is what the tests on malformed input compare.
    std::string out;
    for (auto& e : elements) {
        if (e.kind == RichElement::Kind::Text) out += EncodeUtf8(e.text);
        if (e.kind == RichElement::Kind::Sprite) out += "[" + e.spriteName + "]";
        if (e.kind == RichElement::Kind::LineBreak) out += "|";
    }
    return out;
}

}  // namespace

TEST(RichTextTest, ColorTagsSplitRunsAndRestoreTheOuterColour) {
    // The closing tags unwind one level at a time: after the green run, d is red again, and e is
    // back to the white of the defaults.
    auto e = ParseRichText("a<color=red>b<color=#00FF0080>c</color>d</color>e", Defaults());
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].style.color, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(e[1].style.color, glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(e[2].style.color.g, 1.0f, 1e-6);
    EXPECT_NEAR(e[2].style.color.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(e[3].style.color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(e[4].style.color, glm::vec4(1, 1, 1, 1));
}

TEST(RichTextTest, TagColourAlphaMultipliesTheLabelAlpha) {
    RichTextDefaults d = Defaults();
    d.color = {1, 1, 1, 0.5f};
    // The first alpha is 0.5 * 128 / 255, about 0.251. The green tag is never closed and holds to
    // the end of the text.
    auto e = ParseRichText("<color=#FF000080>x</color><color=green>y", d);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(e[0].style.color.a, 0.5f * 128 / 255.0f, 1e-6);
    EXPECT_NEAR(e[1].style.color.a, 0.5f, 1e-6);
}

TEST(RichTextTest, ColourValues) {
    struct Case {
        const char* value;
        std::optional<glm::vec4> expected;
    };
    const Case cases[] = {
        {"red", glm::vec4(1, 0, 0, 1)},
        {"GREEN", glm::vec4(0, 1, 0, 1)},
        {"yellow", glm::vec4(1, 1, 0, 1)},
        {"#336699", glm::vec4(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1)},
        {"#ffffff00", glm::vec4(1, 1, 1, 0)},
        {"#12345", std::nullopt},
        {"#GG0000", std::nullopt},
        {"pink", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = ParseColor(c.value);
        // Fatal, because the loop below reads the expected value and may do so only when both
        // sides have one.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.value;
        if (got) {
            for (int k = 0; k < 4; ++k) EXPECT_NEAR((*got)[k], (*c.expected)[k], 1e-6) << c.value;
        }
    }
}

TEST(RichTextTest, SizesAreAbsoluteOrPercentOfTheLabelSizeAndNest) {
    auto e = ParseRichText("a<size=60%>b<size=40>c</size>d</size>e<size=\"150%\">f", Defaults());
    ASSERT_EQ(Flatten(e), "abcdef");
    std::vector<float> sizes;
    for (auto& x : e) sizes.push_back(x.style.size);
    // 60% of 20 is 12, the absolute 40 replaces it, and each closing tag returns to the size
    // before: 12, then 20. The last tag gives 150% of 20, which is 30.
    EXPECT_EQ(sizes, (std::vector<float>{20, 12, 40, 12, 20, 30}));
}

TEST(RichTextTest, BoldItalicUnderlineCountNestedTags) {
    // The inner closing tag takes the bold count from 2 to 1, so y is still bold and joins x in
    // one run. Tag names match in any letter case.
    auto e = ParseRichText("<b><B>x</b>y</b>z<i><u>w</u></i>", Defaults());
    ASSERT_EQ(Flatten(e), "xyzw");
    ASSERT_EQ(e.size(), 3u);  // x and y share one style
    EXPECT_TRUE(e[0].style.bold);
    EXPECT_FALSE(e[1].style.bold);
    EXPECT_TRUE(e[2].style.italic);
    EXPECT_TRUE(e[2].style.underline);
}

TEST(RichTextTest, AlignAndLineHeightTagsSetTheirValuesUntilClosed) {
    // The tags close in a different order from nesting: align ends while the line height of 30 is
    // still open. Each kind therefore keeps its own stack, and c is left-aligned but still 30
    // high.
    auto e = ParseRichText("<align=center><line-height=80%>a</line-height><line-height=30>b</align>c",
                           Defaults());
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].style.align, HorizontalAlignment::Center);
    EXPECT_EQ(e[0].style.lineHeight, (LineHeight{LineHeight::Mode::Relative, 0.8f}));
    EXPECT_EQ(e[1].style.lineHeight, (LineHeight{LineHeight::Mode::Absolute, 30}));
    EXPECT_EQ(e[2].style.align, HorizontalAlignment::Left);
    EXPECT_EQ(e[2].style.lineHeight, (LineHeight{LineHeight::Mode::Absolute, 30}));
}

TEST(RichTextTest, SpriteTagsTakeBareOrQuotedNames) {
    auto e = ParseRichText("<sprite name=time>3 <sprite name=\"crown power\"><sprite NAME='gold'>", Defaults());
    EXPECT_EQ(Flatten(e), "[time]3 [crown power][gold]");
    ASSERT_EQ(e[0].kind, RichElement::Kind::Sprite);
    EXPECT_EQ(EncodeUtf8(e[0].text), "<sprite name=time>");  // kept for an unknown name
}

TEST(RichTextTest, UnknownOrMalformedTagsAreShownAsWritten) {
    const char* cases[] = {
        "<foo>",           "<color=pink>",      "<color>",         "<size=abc>",     "<size=0>",
        "<size=-4>",       "<align=middle>",    "<b=1>",           "<sprite>",       "<sprite index=1>",
        "<sprite name=>",  "<sprite name=a b>", "</foo>",          "<>",             "<line-height=x%>",
    };
    for (const char* tag : cases) {
        // The letters on both sides show that a rejected tag neither swallows its neighbours nor
        // loses a character.
        std::string text = std::string("x") + tag + "y";
        EXPECT_EQ(Flatten(ParseRichText(text, Defaults())), text) << tag;
    }
}

TEST(RichTextTest, StrayAnglesAndUnmatchedClosingTags) {
    EXPECT_EQ(Flatten(ParseRichText("a < b > c", Defaults())), "a < b > c");
    // The first angle bracket starts no valid tag and stays as text, yet the real tag after it is
    // still recognised.
    EXPECT_EQ(Flatten(ParseRichText("1 <2 <b>x</b>", Defaults())), "1 <2 x");
    EXPECT_EQ(Flatten(ParseRichText("open <", Defaults())), "open <");
    // A tag never spans a line break.
    EXPECT_EQ(Flatten(ParseRichText("<b\n>", Defaults())), "<b|>");
    // Closing tags of known kinds without an opening are dropped and change nothing.
    auto e = ParseRichText("a</color></b></size>b", Defaults());
    // A dropped closing tag does not even split the run, so a and b form one element.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(EncodeUtf8(e[0].text), "ab");
    EXPECT_EQ(e[0].style.size, 20);
}

TEST(RichTextTest, LineBreaksCarryTheStyleInEffect) {
    auto e = ParseRichText("a\r\n<size=40>\nb", Defaults());
    // The carriage return and line feed together make one break. The break before the size tag
    // keeps 20, the one after it has 40.
    EXPECT_EQ(Flatten(e), "a||b");
    ASSERT_EQ(e[1].kind, RichElement::Kind::LineBreak);
    EXPECT_EQ(e[1].style.size, 20);
    EXPECT_EQ(e[2].style.size, 40);
}

TEST(RichTextTest, TheCrownAuthorityLine) {
    auto e = ParseRichText(
        "(<sprite name=crownpower><color=green>-2</color> <size=60%><u>WHEN</u></size> "
        "<sprite name=crownauthority>15)",
        Defaults());
    EXPECT_EQ(Flatten(e), "([crownpower]-2 WHEN [crownauthority]15)");
    // The exact match works because the size and underline tags cut WHEN off from the spaces
    // around it.
    auto when = std::find_if(e.begin(), e.end(), [](auto& x) { return EncodeUtf8(x.text) == "WHEN"; });
    ASSERT_NE(when, e.end());
    EXPECT_TRUE(when->style.underline);
    EXPECT_FLOAT_EQ(when->style.size, 12);
}

TEST(RichTextTest, PlainTextKeepsTagsButBreaksLines) {
    EXPECT_EQ(Flatten(ParsePlainText("<b>x</b>\ny", Defaults())), "<b>x</b>|y");
}

TEST(RichTextTest, MalformedUtf8DecodesAsReplacementCharacters) {
    std::u32string got = DecodeUtf8("a\xC3(\xE7\x99\xBB\xF0\x9F");
    // C3 expects a continuation byte but meets a bracket, so it becomes one replacement and the
    // bracket survives. E7 99 BB is a complete sequence for 0x767B. The cut-off F0 9F gives two
    // replacements, one per byte.
    EXPECT_EQ(got, (std::u32string{U'a', 0xFFFD, U'(', 0x767B, 0xFFFD, 0xFFFD}));
    EXPECT_EQ(EncodeUtf8(DecodeUtf8("登录中...")), "登录中...");
}

TEST(RichTextTest, ALabelsOwnColourNamesComeBeforeTheBuiltInOnes) {
    const std::vector<ColorName> own = {{"Yellow", {0.5f, 0.4f, 0.1f, 1}}, {"ink", {0.1f, 0.1f, 0.1f, 1}}};
    RichTextDefaults d = Defaults();
    // The defaults hold a pointer to the list, so the list has to outlive the parse.
    d.colorNames = &own;
    auto e = ParseRichText("<color=yellow>a</color><color=INK>b</color><color=red>c</color><color=pink>d</color>", d);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].style.color, own[0].color);
    EXPECT_EQ(e[1].style.color, own[1].color);
    EXPECT_EQ(e[2].style.color, glm::vec4(1, 0, 0, 1)) << "names it does not define keep their colour";
    // pink is in neither list, so its tag joins d as text and the closing tag after it, having no
    // opening, is dropped.
    EXPECT_EQ(Flatten(e), "abc<color=pink>d");
}
