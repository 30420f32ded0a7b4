#pragma once
// The cutscene screen. A cutscene is a list of frame animations, each with one or more captions (slides); the
// frames play by themselves, each click on the screen shows the next caption, then the next animation, and
// after the last caption the screen fades out and runs the caller's end action.
//
// A caption is the text table's entry for the key prefix, the animation index and the slide index
// ("CUTSCENE_INTRO_" 1 0 -> "CUTSCENE_INTRO_10"). Frames are sprite addresses, loaded when their cutscene
// starts (their pixels are read when first drawn, the next frame's ahead of it) and released when their animation is
// over; a frame replaced on screen gives back its texture until its turn comes again. A scene
// document whose cutscene is empty, or whose animation has no frames or loops fewer than one last frame, does
// not load.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/BaseScreen.h"

struct AnimationUI {
    std::vector<std::string> frames;  // sprite addresses, in playing order
    int32_t numberOfSlides = 1;
    // false: all frames loop; true: the frames play once and then only the last numberOfLoopedLastFrames loop
    bool finiteLoop = false;
    int32_t numberOfLoopedLastFrames = 2;

    // The frame after `frameIndex` among `frameCount` frames.
    int32_t NextFrame(int32_t frameIndex, int32_t frameCount) const;
    static void RegisterType();
};

class StoryUI : public BaseScreen {
public:
    const char* TypeName() const override { return "StoryUI"; }
    static void RegisterType();

    // Plays the intro (shown at once) or the victory cutscene (faded in) from its first frame and caption;
    // `onCompleteCallback` runs once, after the last caption has been clicked away and the screen has faded out.
    void ShowCutscene(bool isIntro, std::function<void()> onCompleteCallback);
    // Wired to the screen's click: the next caption while playing; nothing otherwise.
    void OnClick();

    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    std::string introLocalizationKey;
    std::vector<AnimationUI> introCutScene;
    std::string victoryLocalizationKey;
    std::vector<AnimationUI> victoryCutScene;
    float timeForOneFrame = 0.1f;

    // Playback, read-only for others.
    const std::string& LocalizationKey() const { return localizationKey; }
    int32_t CutsceneSlideIndex() const { return cutsceneSlideIndex; }
    int32_t CutsceneIndex() const { return cutsceneIndex; }
    bool IsPlaying() const { return isPlaying; }
    int32_t FrameIndex() const { return frameIndex; }
    float TimeTillNextAnimation() const { return timeTillNextAnimation; }
    // The caption of animation `a`, slide `s` of the cutscene playing.
    std::string Caption(int32_t a, int32_t s) const;

    static constexpr int StoryMusic = 0;

protected:
    void Update() override;

private:
    void PlayNextSlide();
    void LoadFrames();
    void EndCutscene();
    void ReadNextFrameAhead();
    const AnimationUI* CurrentAnimation() const;

    std::string localizationKey;
    std::function<void()> onCompleteCallback;
    int32_t cutsceneSlideIndex = 0;
    int32_t cutsceneIndex = 0;
    const std::vector<AnimationUI>* activeCutscene = nullptr;
    bool isPlaying = false;
    int32_t frameIndex = 0;
    float timeTillNextAnimation = 0;
    // The loaded frames of the cutscene playing, by animation.
    std::vector<std::vector<std::shared_ptr<engine::Sprite>>> loadedFrames;
    engine::Sprite::BackgroundRead nextFrameRead;
    bool nextFrameAhead = false;  // whether the next frame's read has been started
    bool reportedNoSoundPlayer = false;
};
