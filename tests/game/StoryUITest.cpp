/*
 * Plays cutscenes and tip panels frame by frame and checks captions, image timing, fades and the
 * end callback. The Cutscenes fixture wires a StoryUI in code: ShowCutscene starts it, each frame
 * step may change the image, and clicks on the frame image move through slides and animations
 * until the closing fade ends. Images are recognised by their sprite's name, so the tests can
 * follow the order of the frames by index. Further tests load scene documents with cutscenes that
 * cannot play and expect load errors, and the last ones click through a TipUI panel.
 */
#include <gtest/gtest.h>

#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventTrigger.h"
#include "game/StoryUI.h"
#include "game/TipUI.h"
#include "model/EnglishLocalization.h"
#include "tests/game/ScreenFixture.h"

namespace {

// Sprites of the real content, standing for cutscene frames.
const std::vector<std::string> kFrames = {"sprites/icons/army",  "sprites/icons/card",   "sprites/icons/church",
                                          "sprites/icons/food",  "sprites/icons/forest", "sprites/icons/gold"};

// Takes the first n names, so n must lie between 0 and the six entries of kFrames.
std::vector<std::string> FirstFrames(int n) { return {kFrames.begin(), kFrames.begin() + n}; }

// The number of looped frames has an effect only together with finiteLoop; otherwise the whole
// animation repeats.
AnimationUI Animation(int frames, int slides = 1, bool finiteLoop = false, int looped = 2) {
    AnimationUI a;
    a.frames = FirstFrames(frames);
    a.numberOfSlides = slides;
    a.finiteLoop = finiteLoop;
    a.numberOfLoopedLastFrames = looped;
    return a;
}

class Cutscenes : public screentest::ScreenTest {
protected:
    // The cutscene screen: its frame image fills the screen and takes the clicks; the caption lies over it.
    void SetUp() override {
        ScreenTest::SetUp();
        engine::GameObject* go = FullScreen("Story");
        // Inactive until ShowCutscene, so the component has its image, text and cutscenes before
        // it first runs.
        go->SetActive(false);
        auto* group = go->AddComponent<engine::CanvasGroup>();
        story = go->AddComponent<StoryUI>();
        story->canvasGroup = group;
        auto* frame = FullScreen("Frame", &go->GetTransform());
        story->image = frame->AddComponent<engine::Image>();
        // Clicks arrive through the event system like a player's. The caption lies over the image,
        // but MakeLabel takes it out of hit testing, so it does not swallow them.
        frame->AddComponent<engine::EventTrigger>()->pointerClick.AddListener([this] { story->OnClick(); });
        story->text = MakeLabel("Caption", &go->GetTransform());
        story->introLocalizationKey = "CUTSCENE_INTRO_";
        story->victoryLocalizationKey = "CUTSCENE_VICTORY_";
        // Tied to the test step so that the number of steps per image is fixed: four of waiting
        // plus the one that changes the image, five in all.
        story->timeForOneFrame = 4 * float(testsupport::kStep);
        // The slide counts 1, 2, 1, 2 make six captions, each taking one click.
        story->introCutScene = {Animation(2, 1), Animation(2, 2), Animation(2, 1), Animation(2, 2)};
        story->victoryCutScene = {Animation(3, 2), Animation(1, 1), Animation(1, 1), Animation(1, 1)};
    }
    std::string Shown() const {
        // Before the first step there may be no sprite yet, which is answered with an empty name
        // so that the first frame counts as a change.
        auto& sprite = story->image->sprite;
        return sprite ? sprite->name : "";
    }
    // Runs `steps` frames and notes each frame index shown, once per change of the image.
    std::vector<int> FramesShown(int steps, std::vector<int>* durations = nullptr) {
        std::vector<int> shown;
        // Only changes from the image on screen at the start are noted; a cutscene whose first
        // frame equals the image already shown would lack that entry.
        std::string last = Shown();
        for (int i = 0; i < steps; ++i) {
            Frames(1);
            std::string now = Shown();
            if (now != last) {
                auto it = std::find(kFrames.begin(), kFrames.end(), now);
                // The position in kFrames serves as the frame's number. A name that is not in the
                // list would give 6, which matches no expected value.
                shown.push_back(int(it - kFrames.begin()));
                if (durations) durations->push_back(0);
                last = now;
            }
            // Runs in the step of the change as well, so a duration starts at 1 and includes the
            // step in which the image appeared.
            if (durations && !durations->empty()) ++durations->back();
        }
        return shown;
    }
    void ClickScreen() { ClickAt({400, 300}); }
    bool Active() const { return story->GetGameObject().ActiveSelf(); }

    StoryUI* story = nullptr;
};

TEST_F(Cutscenes, TheIntroTakesSixClicksThroughItsCaptionsThenFadesOutAndEndsOnce) {
    MakeSoundPlayer();
    int ended = 0;
    story->ShowCutscene(true, [&] {
        ++ended;
        // The screen must already be hidden when the callback runs, so what the callback opens
        // does not share the screen with the story.
        EXPECT_FALSE(Active());
    });
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(story->canvasGroup->alpha, 1.0f);  // the intro is shown at once
    EXPECT_EQ(SoundManager::CurrentMusicSound(), SoundPlayer::MusicEntry(StoryUI::StoryMusic));

    // Each entry is an animation index followed by a slide index: the second animation has two
    // slides, hence 10 and 11.
    const char* captions[] = {"00", "10", "11", "20", "30", "31"};
    for (int click = 0; click < 6; ++click) {
        EXPECT_EQ(story->text->text, EnglishLocalization::LocalizeEnglish(std::string("CUTSCENE_INTRO_") + captions[click]))
            << "before click " << click;
        EXPECT_TRUE(story->IsPlaying());
        ClickScreen();
    }
    EXPECT_FALSE(story->IsPlaying());
    // The last click ends the playing at once, but the screen stays active for the fade.
    EXPECT_TRUE(Active());
    EXPECT_EQ(story->text->text, EnglishLocalization::LocalizeEnglish("CUTSCENE_INTRO_31"));  // kept while fading

    ClickScreen();  // clicks during the fade-out change nothing
    ClickScreen();
    // The index rests one past the last of the four animations. Further clicks must not push it on
    // or end the cutscene a second time.
    EXPECT_EQ(story->CutsceneIndex(), 4);
    EXPECT_EQ(story->CutsceneSlideIndex(), 0);
    EXPECT_EQ(ended, 0);
    RunFor(0.5);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Active());
    // Waits well past the fade to catch a callback that would come again.
    RunFor(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << log->Texts(engine::LogLevel::Error).front();
}

struct FrameCase {
    const char* name;
    int frames;
    bool finiteLoop;
    int looped;
    // Indexes into kFrames in the order in which the images appear.
    std::vector<int> expected;
};

TEST_F(Cutscenes, FramesPlayByTheirLoopRule) {
    const FrameCase cases[] = {
        {"six frames, the last two loop", 6, true, 2, {0, 1, 2, 3, 4, 5, 4, 5, 4, 5, 4}},
        {"three frames, all loop", 3, false, 2, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}},
        {"more looped frames than frames: all loop", 3, true, 5, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}},
        {"every frame loops", 3, true, 3, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same story is used again without a reset. The cases before end on image 4 or 1, so
        // the first image of the next one, 0, is always seen as a change.
        story->introCutScene = {Animation(c.frames, 1, c.finiteLoop, c.looped)};
        story->ShowCutscene(true, nullptr);
        // A frame is shown in the first step, then stays 4 steps of counting down plus the step that shows the next.
        EXPECT_EQ(FramesShown(5 * 11 - 4), c.expected);
    }
}

TEST_F(Cutscenes, EachFrameStaysAtLeastTheFrameTime) {
    story->timeForOneFrame = 0.2f;
    story->introCutScene = {Animation(3)};
    story->ShowCutscene(true, nullptr);
    std::vector<int> durations;
    // Ten images within 128 steps also limit the time from above: the nine complete durations have
    // to fit in that run, while the loop below checks that none is too short.
    EXPECT_EQ(FramesShown(64 * 2, &durations), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
    durations.pop_back();  // the last one is cut by the end of the run
    for (int steps : durations) EXPECT_GE(steps * testsupport::kStep, 0.2);
}

TEST_F(Cutscenes, ATapMovesOnLikeAClick) {
    engine::Input::SetTouchSupported(true);
    story->ShowCutscene(true, nullptr);
    // The first animation has a single slide, so this tap goes on to the second animation; the
    // next tap stays in it and moves to its second slide.
    TapAt({400, 300});
    EXPECT_EQ(story->CutsceneIndex(), 1);
    TapAt({400, 300});
    EXPECT_EQ(story->CutsceneSlideIndex(), 1);
    EXPECT_EQ(story->text->text, EnglishLocalization::LocalizeEnglish("CUTSCENE_INTRO_11"));
}

TEST_F(Cutscenes, ANewAnimationStartsAtItsFirstFrame) {
    story->introCutScene = {Animation(6, 1), Animation(3, 1)};
    story->ShowCutscene(true, nullptr);
    // Images change in steps 1, 6, 11 and 16, so after 20 steps the fourth is on screen and the
    // frame counter is well away from 0.
    FramesShown(5 * 4);  // frames 0 to 3 of the first animation
    ClickScreen();       // the click's three steps show the second animation's first frame
    EXPECT_EQ(Shown(), kFrames[0]);
    EXPECT_EQ(story->CutsceneIndex(), 1);
}

TEST_F(Cutscenes, TheVictoryCutsceneFadesInFromItsFirstFrameWhateverTheIntroShowed) {
    MakeSoundPlayer();
    story->introCutScene = {Animation(6, 1)};
    story->victoryCutScene = {Animation(4, 1)};
    // The frames run backwards through kFrames, so the right first image, index 5, differs from
    // the intro's last one and from what a frame counter carried over from the intro would pick.
    story->victoryCutScene[0].frames = {kFrames[5], kFrames[4], kFrames[3], kFrames[2]};
    story->ShowCutscene(true, nullptr);
    FramesShown(5 * 3);
    ASSERT_EQ(Shown(), kFrames[2]);

    story->ShowCutscene(false, nullptr);
    // The victory cutscene starts transparent and fades in, unlike the intro, which has full alpha
    // at once.
    EXPECT_FLOAT_EQ(story->canvasGroup->alpha, 0.0f);
    EXPECT_EQ(story->text->text, EnglishLocalization::LocalizeEnglish("CUTSCENE_VICTORY_00"));
    Frames(1);
    EXPECT_EQ(Shown(), kFrames[5]);
    RunFor(0.5);
    EXPECT_FLOAT_EQ(story->canvasGroup->alpha, 1.0f);
}

TEST_F(Cutscenes, ACutsceneStartedDuringTheFadeOutIsNotEndedByIt) {
    story->introCutScene = {Animation(1, 1)};
    int introEnded = 0;
    story->ShowCutscene(true, [&] { ++introEnded; });
    // One animation with one slide, so a single click is enough to start the closing fade.
    ClickScreen();
    ASSERT_FALSE(story->IsPlaying());
    // Started before the fade is over, this has to cancel the rest of it: otherwise the fade would
    // hide the screen and call the intro's callback in the middle of the victory cutscene.
    story->ShowCutscene(false, nullptr);
    RunFor(1);
    EXPECT_EQ(introEnded, 0);
    EXPECT_TRUE(story->IsPlaying());
    EXPECT_TRUE(Active());
}

TEST_F(Cutscenes, FramesAreLoadedWithTheirCutsceneAndReleasedAfterIt) {
    story->introCutScene = {Animation(1, 1)};
    story->ShowCutscene(true, nullptr);
    Frames(1);
    // A weak pointer watches the sprite without keeping it alive, so it expires only when the
    // image, the story and any cache have let go of it.
    std::weak_ptr<engine::Sprite> frame = story->image->sprite;
    ASSERT_FALSE(frame.expired());
    ClickScreen();
    RunFor(0.5);
    EXPECT_TRUE(frame.expired());
}

TEST_F(Cutscenes, ALoopingAnimationKeepsOnlyTheFrameOnScreenUploaded) {
    // Each frame kept uploaded while the animation loops would hold a full-screen texture per frame.
    auto b = std::make_unique<engine::NullBackend>(glm::ivec2(1280, 720));
    // Install takes ownership of the backend; this plain pointer stays valid for the counts below
    // until Uninstall at the end of the test.
    engine::NullBackend* backend = b.get();
    engine::Renderer::Install(std::move(b));
    story->introCutScene = {Animation(4)};
    story->ShowCutscene(true, nullptr);
    Frames(1);
    const size_t settled = backend->LiveTextures();  // the first frame's and the caption's glyphs
    std::vector<std::string> drawn;
    size_t most = 0;
    // One step has run already, so these 45 bring the changes of steps 6, 11 and so on up to 46:
    // nine changes after the first image, ten entries in drawn.
    for (int i = 0; i < 5 * 9; ++i) {
        Frames(1);
        most = std::max(most, backend->LiveTextures());
        if (drawn.empty() || drawn.back() != Shown()) drawn.push_back(Shown());
    }
    // Taken as the highest count over all steps, so a frame that stayed uploaded even for a single
    // step beside the next one would be noticed.
    EXPECT_EQ(most, settled);
    // Every frame comes round again, read anew and drawn at its size.
    EXPECT_EQ(drawn, (std::vector<std::string>{kFrames[0], kFrames[1], kFrames[2], kFrames[3], kFrames[0],
                                               kFrames[1], kFrames[2], kFrames[3], kFrames[0], kFrames[1]}));
    bool frameDrawn = false;
    // Looks for a draw call whose texture has exactly the size of the sprite on screen; calls
    // without a texture are passed over before their size is asked for.
    for (const auto& call : backend->Calls())
        frameDrawn |= call.texture && backend->TextureSize(call.texture) == glm::ivec2(story->image->sprite->Width(),
                                                                                          story->image->sprite->Height());
    EXPECT_TRUE(frameDrawn);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "cannot"), 0u);
    engine::Renderer::Uninstall();
}

TEST_F(Cutscenes, AMissingSoundPlayerIsLoggedOnce) {
    story->ShowCutscene(true, nullptr);
    // The second cutscene meets the same missing player, but the error must not be repeated, and
    // the story plays on without sound.
    story->ShowCutscene(false, nullptr);
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "no sound player"), 1u);
    EXPECT_TRUE(story->IsPlaying());
}

class CutsceneDocuments : public screentest::ScreenTest {};

// A cutscene that could not play is refused while the scene loads, with a message naming the field
// and the index. The last two cases mark the limits: too many looped frames are accepted, and a
// count of 0 matters only with a finite loop.
TEST_F(CutsceneDocuments, CutscenesThatCannotPlayAreLoadErrors) {
    struct Case {
        const char* name;
        const char* intro;
        const char* error;  // empty: the scene loads
    };
    const Case cases[] = {
        {"an empty cutscene", "[]", "introCutScene: a cutscene needs at least one animation"},
        {"an animation without frames", R"([{"frames": ["a/b"]}, {"frames": []}])",
         "introCutScene[1].frames: an animation needs at least one frame"},
        {"a finite loop of no frame", R"([{"frames": ["a/b", "a/c"], "finiteLoop": true, "numberOfLoopedLastFrames": 0}])",
         "numberOfLoopedLastFrames: a finite loop needs at least one looped last frame"},
        {"a frame address that is none", R"([{"frames": ["../up"]}])", "frames[0]: "},
        {"more looped frames than frames", R"([{"frames": ["a/b", "a/c"], "finiteLoop": true, "numberOfLoopedLastFrames": 7}])", ""},
        {"a looped count of 0 without a finite loop", R"([{"frames": ["a/b"], "numberOfLoopedLastFrames": 0}])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::Clear();
        // Each case counts its messages, so those of the case before have to be gone.
        log->Clear();
        // Only the intro varies; the victory cutscene is valid in every case, so an error can come
        // only from the intro. No image is written for its address a/b, and the scene loads all
        // the same.
        std::string doc = std::string(R"({"objects": [{"name": "Story", "components": [{"type": "StoryUI", "introCutScene": )") +
                          c.intro + R"(, "victoryCutScene": [{"frames": ["a/b"]}]}]}]})";
        engine::Scene* scene = LoadSceneText(doc);
        if (*c.error) {
            EXPECT_EQ(scene, nullptr);
            ASSERT_EQ(log->Count(engine::LogLevel::Error, c.error), 1u)
                << (log->Texts(engine::LogLevel::Error).empty() ? "" : log->Texts(engine::LogLevel::Error).front());
            // The same failure also has to name the scene document, again in exactly one message.
            EXPECT_EQ(log->Count(engine::LogLevel::Error, "fixture.json"), 1u);
        } else {
            EXPECT_NE(scene, nullptr);
        }
    }
}

class Tips : public screentest::ScreenTest {
protected:
    TipUI* MakeTips(int count) {
        engine::GameObject* panel = &Panel("Tips", {0, 0}, {300, 120}, nullptr, false)->GetGameObject();
        // Inactive until the test turns it on, because the first tip is chosen on waking and needs
        // the key, the count and the label by then.
        panel->SetActive(false);
        panel->AddComponent<engine::Image>();
        auto* tips = panel->AddComponent<TipUI>();
        panel->AddComponent<engine::EventTrigger>()->pointerClick.AddListener([tips] { tips->DisplayNextTip(); });
        tips->tipText = MakeLabel("Text", &panel->GetTransform());
        tips->key = "tutorial_tips";  // the key is upper-cased
        tips->numberOfTips = count;
        return tips;
    }
    // The expected text is a bold prefix and the table's entry under the upper-cased key, so
    // Tip(1) looks up TUTORIAL_TIPS_1.
    static std::string Tip(int n) {
        return "<b>TIP:</b> " + EnglishLocalization::LocalizeEnglish("TUTORIAL_TIPS_" + std::to_string(n));
    }
};

TEST_F(Tips, TheFirstTipShowsOnWakingAndEachClickShowsTheNextUntilThePanelHides) {
    TipUI* tips = MakeTips(3);
    tips->GetGameObject().SetActive(true);
    EXPECT_EQ(tips->tipText->text, Tip(0));
    ClickAt({400, 300});
    EXPECT_EQ(tips->tipText->text, Tip(1));
    ClickAt({400, 300});
    EXPECT_EQ(tips->tipText->text, Tip(2));
    EXPECT_TRUE(tips->GetGameObject().ActiveSelf());
    // The click on the last tip does not start again at the first: currentTip moves on to 3, equal
    // to the count, and the panel hides.
    ClickAt({400, 300});
    EXPECT_FALSE(tips->GetGameObject().ActiveSelf());
    EXPECT_EQ(tips->currentTip, 3);
}

TEST_F(Tips, APanelWithoutTipsHidesOnWaking) {
    TipUI* tips = MakeTips(0);
    // With a count of 0 there is no tip to show, so the panel turns itself off during its own
    // activation; no frame has to run before the check.
    tips->GetGameObject().SetActive(true);
    EXPECT_FALSE(tips->GetGameObject().ActiveSelf());
}

}  // namespace
