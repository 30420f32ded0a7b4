// The authored screen templates: wired so that they work, with texts from the text table.
#include <gtest/gtest.h>

#include "engine/reflect/Assets.h"
#include "engine/reflect/Template.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Text.h"
#include "game/GameMapUI.h"
#include "game/GenericPopup.h"
#include "game/StoryUI.h"
#include "game/TipUI.h"
#include "model/EnglishLocalization.h"
#include "tests/game/ScreenFixture.h"

namespace {

// Places authored screens on a 1280 x 720 canvas, where the middle is at (640, 360), and uses them
// through the same input helpers as the screens built in code.
class ScreenTemplates : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine::Screen::SetSize(1280, 720);
        // The base fixture has laid the canvas out for its own screen size, so it is fitted again
        // after the change; otherwise clicks at the new coordinates would miss.
        canvas->Fit();
    }
    // Loads the template at the address, puts a copy under the canvas and returns the first T in
    // it, inactive objects included. Fatal assertions need a function returning void, so failures
    // are recorded with EXPECT and answered with null; callers assert on the result before using
    // it.
    template <class T>
    T* Place(const std::string& address) {
        std::string error;
        auto original = engine::Assets::Load<engine::Template>(address, &error);
        EXPECT_NE(original, nullptr) << error;
        if (!original) return nullptr;
        engine::GameObject* copy = engine::Instantiate(*original, &canvas->GetTransform());
        EXPECT_NE(copy, nullptr) << (log->Texts(engine::LogLevel::Error).empty() ? "" : log->Texts(engine::LogLevel::Error)[0]);
        return copy ? copy->GetComponentInChildren<T>(true) : nullptr;
    }
};

TEST_F(ScreenTemplates, TheQuestionPopupHasTwoAnswersAndABackdropOverEverything) {
    // Placed 300 above the middle, its centre is at y = 360 + 300 = 660, exactly where the test
    // clicks. It stands for whatever lies under an open popup.
    engine::Button* under = MakeButton("Under", {0, 300});
    int underClicks = 0;
    under->onClick.AddListener([&] { ++underClicks; });
    auto* popup = Place<GenericPopup>("ui/screens/QuestionPopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_GE(popup->answerButtons.size(), 2u);
    ASSERT_EQ(popup->answerTexts.size(), popup->answerButtons.size());
    EXPECT_FALSE(popup->IsOpen());

    int quit = 0;
    // Two answers but one callback: the callback belongs to the first answer, YES. NO has none and
    // must still close the popup, leaving quit at 0.
    popup->Show(EnglishLocalization::LocalizeEnglish("QUIT_THE_GAME"),
                {EnglishLocalization::LocalizeEnglish("YES"), EnglishLocalization::LocalizeEnglish("NO")}, {[&] { ++quit; }});
    ClickAt({640, 660});  // the top of the screen, far from the panel
    EXPECT_EQ(underClicks, 0);
    EXPECT_TRUE(popup->IsOpen());
    Click(*popup->answerButtons[1]);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(quit, 0);
    // The same point now reaches the button, which proves that the earlier click was held back by
    // the backdrop and had not just missed.
    ClickAt({640, 660});
    EXPECT_EQ(underClicks, 1);
}

TEST_F(ScreenTemplates, TheMapBringsSixSpotsFromItsOwnDocumentEndingInTheFinalSpot) {
    MakeSoundPlayer();
    auto* map = Place<GameMapUI>("ui/screens/MapScreen");
    ASSERT_NE(map, nullptr);
    std::vector<MapSpotUI*> clicked;
    map->Show(0, [&](MapSpotUI* spot) { clicked.push_back(spot); });
    ASSERT_EQ(map->mapSpots.size(), 6u);
    for (size_t i = 0; i < map->mapSpots.size(); ++i) {
        SCOPED_TRACE(i);
        MapSpotUI* spot = map->mapSpots[i].Get();
        // Fatal, because the lines below dereference the caption and the button.
        ASSERT_TRUE(spot->button && spot->caption && spot->crossLine);
        EXPECT_EQ(spot->caption->text, EnglishLocalization::LocalizeEnglish("CLICK_HERE"));
        if (spot->spotType == ESpotType::Battle) {
            EXPECT_NE(spot->battleInfo, nullptr);
        }
        if (spot->spotType == ESpotType::Treasure) {
            EXPECT_GT(spot->TotalCards(), 0);
        }
        // Comparing the two conditions checks both directions: the last spot is the Victory one,
        // and no earlier spot is.
        EXPECT_EQ(spot->spotType == ESpotType::Victory, i + 1 == map->mapSpots.size());
    }
    Click(*map->mapSpots[1]->button);
    EXPECT_TRUE(clicked.empty());
    Click(*map->mapSpots[0]->button);
    EXPECT_EQ(clicked, std::vector<MapSpotUI*>{map->mapSpots[0].Get()});

    auto* tips = map->GetComponentInChildren<TipUI>(true);
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->GetGameObject().ActiveSelf());
    // The tips are numbered from 0, so with a count of 3 the keys ending in _0, _1 and _2 must
    // exist and _3 must not. A tip added to the table without raising numberOfTips fails the check
    // after the loop.
    for (int n = 0; n < tips->numberOfTips; ++n)
        EXPECT_TRUE(EnglishLocalization::Contains(tips->key + "_" + std::to_string(n))) << n;
    EXPECT_FALSE(EnglishLocalization::Contains(tips->key + "_" + std::to_string(tips->numberOfTips)));
}

TEST_F(ScreenTemplates, EveryCutsceneCaptionIsInTheTextTableAndTheIntroEndsAfterSixClicks) {
    auto* story = Place<StoryUI>("ui/screens/StoryScreen");
    ASSERT_NE(story, nullptr);
    auto slides = [](const std::vector<AnimationUI>& cutscene) {
        std::vector<int> out;
        for (auto& a : cutscene) out.push_back(a.numberOfSlides);
        return out;
    };
    // One click is needed per slide, so 1 + 2 + 1 + 2 gives the six clicks made below.
    EXPECT_EQ(slides(story->introCutScene), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(slides(story->victoryCutScene), (std::vector<int>{2, 1, 1, 1}));
    // A caption's key is the prefix, the animation's index and the slide's index: the second slide
    // of the second intro animation ends in 11. Changing a slide count therefore needs matching
    // entries in the text table.
    for (auto [prefix, cutscene] : {std::pair{story->introLocalizationKey, &story->introCutScene},
                                    std::pair{story->victoryLocalizationKey, &story->victoryCutScene}})
        for (size_t a = 0; a < cutscene->size(); ++a)
            for (int s = 0; s < (*cutscene)[a].numberOfSlides; ++s)
                EXPECT_TRUE(EnglishLocalization::Contains(prefix + std::to_string(a) + std::to_string(s))) << prefix << a << s;

    // The test ends by demanding an empty error log, and a story without a sound player logs an
    // error.
    MakeSoundPlayer();
    int ended = 0;
    story->ShowCutscene(true, [&] { ++ended; });
    Frames(1);
    EXPECT_NE(story->image->sprite, nullptr);
    for (int click = 0; click < 6; ++click) ClickAt({640, 360});
    // The sixth click only starts the closing fade; the end callback and the hiding come when it
    // is over.
    RunFor(0.5);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(story->GetGameObject().ActiveSelf());
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << log->Texts(engine::LogLevel::Error).front();
}

// Every caption fits the frame in at most two lines; the intro's wrap with more than one word on the last line.
TEST_F(ScreenTemplates, CutsceneCaptionsFitTheFrameAndNoIntroCaptionEndsWithAWordAlone) {
    auto* story = Place<StoryUI>("ui/screens/StoryScreen");
    ASSERT_NE(story, nullptr);
    engine::FontLibrary fonts;
    // The widths below are measured with real fonts, so without them there is nothing to compare.
    if (!fonts.Available()) GTEST_SKIP() << "the Debian font packages are not installed";
    engine::Text& caption = *story->text;
    const float frameWidth = 960.0f;
    for (auto [prefix, cutscene] : {std::pair{story->introLocalizationKey, &story->introCutScene},
                                    std::pair{story->victoryLocalizationKey, &story->victoryCutScene}})
        for (size_t a = 0; a < cutscene->size(); ++a)
            for (int s = 0; s < (*cutscene)[a].numberOfSlides; ++s) {
                caption.text = EnglishLocalization::LocalizeEnglish(prefix + std::to_string(a) + std::to_string(s));
                const engine::text::TextLayout& layout = caption.Layout(fonts, 1.0f);
                const std::string& text = caption.text;
                // Leaves 40 units of the frame's width free, so a line may be at most 920 wide.
                EXPECT_LE(layout.width, frameWidth - 40.0f) << text;
                EXPECT_LE(layout.lines.size(), 2u) << text;
                // The rule about a lone last word concerns wrapped intro captions only; a caption
                // on one line or one of the victory cutscene has passed all its checks here.
                if (layout.lines.size() < 2 || prefix != story->introLocalizationKey) continue;
                float lastWord = 0.0f;
                // Adds up the advances of the characters after the last space. If the text has no
                // space, npos + 1 wraps to 0 and the whole text counts as the last word.
                for (size_t i = text.find_last_of(' ') + 1; i < text.size(); ++i)
                    lastWord += fonts.Advance(char32_t(text[i]), caption.fontSize, false, false);
                // A last line holding just that word is as wide as the word, for example 80
                // against 80, and fails; with another word before it the line is clearly wider.
                // The extra 1 absorbs small rounding differences.
                EXPECT_GT(layout.lines.back().width, lastWord + 1.0f) << "one word alone on the last line of: " << text;
            }
}

}  // namespace
