#include "game/StoryUI.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Registry.h"
#include "model/EnglishLocalization.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"

// With 5 frames of which the last 2 loop, first is 3: frames run 0 1 2 3 4, then 3 4 3 4, because
// the step after 4 wraps to 0 and is raised to 3. When more frames are to loop than exist, first
// is negative and all of them loop. No frames gives 0.
int32_t AnimationUI::NextFrame(int32_t frame, int32_t frameCount) const {
    if (frameCount <= 0) return 0;
    if (!finiteLoop) return (frame + 1) % frameCount;
    // At least one looped frame: with none, the index would run past the last frame.
    int32_t first = frameCount - std::max(numberOfLoopedLastFrames, 1);
    if (frame < first) return frame + 1;
    return std::max(first, (frame + 1) % frameCount);
}

std::string StoryUI::Caption(int32_t a, int32_t s) const {
    return EnglishLocalization::LocalizeEnglish(localizationKey + std::to_string(a) + std::to_string(s));
}

// Null before the first ShowCutscene and once cutsceneIndex has passed the last animation, so
// callers have to check.
const AnimationUI* StoryUI::CurrentAnimation() const {
    if (!activeCutscene || cutsceneIndex < 0 || cutsceneIndex >= static_cast<int32_t>(activeCutscene->size()))
        return nullptr;
    return &(*activeCutscene)[static_cast<size_t>(cutsceneIndex)];
}

namespace {

// A frame's sprite, only its header read (its pixels are read when first drawn); none, with `error` set, when its
// file cannot be read.
std::shared_ptr<engine::Sprite> LoadFrame(const std::string& address, std::string& error) {
    std::string path = engine::Assets::FilePath(address, ".png", error);
    std::shared_ptr<engine::Sprite> sprite = path.empty() ? nullptr : engine::Sprite::LoadFile(path, error);
    if (sprite) sprite->name = address;
    return sprite;
}

}  // namespace

void StoryUI::LoadFrames() {
    nextFrameRead = {};
    loadedFrames.clear();
    for (const AnimationUI& animation : *activeCutscene) {
        auto& sprites = loadedFrames.emplace_back();
        for (const std::string& address : animation.frames) {
            std::string error;
            std::shared_ptr<engine::Sprite> sprite = LoadFrame(address, error);
            if (!sprite)
                engine::Log::Error("StoryUI: cutscene frame \"" + engine::EscapeControl(address) +
                                   "\" cannot be loaded: " + error);
            sprites.push_back(std::move(sprite));
        }
    }
}

void StoryUI::ShowCutscene(bool isIntro, std::function<void()> callback) {
    if (SoundPlayer::Instance()) {
        if (auto music = SoundPlayer::MusicEntry(StoryMusic)) SoundManager::Play(music, 0, false);
    } else if (!reportedNoSoundPlayer) {
        reportedNoSoundPlayer = true;
        engine::Log::Error("StoryUI on \"" + engine::EscapeControl(GetName()) +
                           "\": no sound player in the open scenes; the story music is not played");
    }
    localizationKey = isIntro ? introLocalizationKey : victoryLocalizationKey;
    // Points into this component's own list, so that list must not be changed while the cutscene
    // runs.
    activeCutscene = isIntro ? &introCutScene : &victoryCutScene;
    onCompleteCallback = std::move(callback);
    cutsceneSlideIndex = cutsceneIndex = frameIndex = 0;
    // With no time left to wait, the next Update draws frame 0 at once.
    timeTillNextAnimation = 0;
    LoadFrames();
    if (activeCutscene->empty()) {
        // Scene documents cannot hold one; a cutscene made in code may.
        engine::Log::Error("StoryUI on \"" + engine::EscapeControl(GetName()) + "\": the " +
                           (isIntro ? "intro" : "victory") + " cutscene is empty; it ends at once");
        isPlaying = false;
        // With no caption to click away there is no fade: the end action runs inside this call,
        // before ShowCutscene returns.
        EndCutscene();
        return;
    }
    if (engine::Text* label = text.Get()) label->text = Caption(0, 0);
    isPlaying = true;
    Show(!isIntro, nullptr);
}

void StoryUI::OnClick() {
    // isPlaying is already false during the fade-out, so clicks then cannot step past the end or
    // start a second Hide.
    if (isPlaying) PlayNextSlide();
}

void StoryUI::PlayNextSlide() {
    ++cutsceneSlideIndex;
    const AnimationUI* animation = CurrentAnimation();
    if (animation && cutsceneSlideIndex < animation->numberOfSlides) {
        if (engine::Text* label = text.Get()) label->text = Caption(cutsceneIndex, cutsceneSlideIndex);
        return;
    }
    cutsceneSlideIndex = 0;
    ++cutsceneIndex;
    if (cutsceneIndex >= static_cast<int32_t>(activeCutscene->size())) {
        isPlaying = false;
        Hide(true, [self = engine::Ref<StoryUI>(this)] {
            if (self) self->EndCutscene();
        });
        return;
    }
    // The animation left is not shown again: its frames go (the one on screen stays until replaced).
    nextFrameRead = {};
    if (static_cast<size_t>(cutsceneIndex - 1) < loadedFrames.size())
        std::vector<std::shared_ptr<engine::Sprite>>().swap(loadedFrames[static_cast<size_t>(cutsceneIndex - 1)]);
    frameIndex = 0;
    timeTillNextAnimation = 0;
    if (engine::Text* label = text.Get()) label->text = Caption(cutsceneIndex, 0);
}

void StoryUI::EndCutscene() {
    nextFrameRead = {};
    loadedFrames.clear();
    if (engine::Image* frame = image.Get()) frame->sprite = nullptr;
    auto callback = std::move(onCompleteCallback);
    onCompleteCallback = nullptr;
    if (callback) callback();
    // The end action may have started another cutscene on this screen.
    if (!isPlaying) GetGameObject().SetActive(false);
}

void StoryUI::Update() {
    if (!isPlaying) return;
    if (timeTillNextAnimation > 0) {
        timeTillNextAnimation -= engine::Time::DeltaTime();
        ReadNextFrameAhead();
        return;
    }
    const AnimationUI* animation = CurrentAnimation();
    if (!animation || static_cast<size_t>(cutsceneIndex) >= loadedFrames.size()) return;
    auto& sprites = loadedFrames[static_cast<size_t>(cutsceneIndex)];
    int32_t count = static_cast<int32_t>(sprites.size());
    if (count > 0) {
        if (frameIndex < 0 || frameIndex >= count) frameIndex = 0;
        std::shared_ptr<engine::Sprite> shown = sprites[static_cast<size_t>(frameIndex)];
        if (engine::Image* frame = image.Get()) {
            std::shared_ptr<engine::Sprite> previous = std::exchange(frame->sprite, shown);
            // The frame replaced gives back its texture (the renderer keeps one while its sprite lives): the
            // animation keeps a copy that knows only its size, read from the file again when its turn comes.
            // Otherwise every frame of a looping animation would stay uploaded, two megabytes each.
            // A file gone meanwhile keeps the old copy, texture and all, and logs nothing more.
            if (previous && previous != shown)
                for (auto& held : sprites) {
                    if (held != previous) continue;
                    std::string error;
                    if (auto fresh = LoadFrame(held->name, error)) held = std::move(fresh);
                }
        }
        frameIndex = animation->NextFrame(frameIndex, count);
        nextFrameAhead = false;
    }
    timeTillNextAnimation = timeForOneFrame;
}

// The next frame's pixels are read on the decoder threads while this one shows, so that its frame does not wait:
// from the step after the switch, when the frame replaced has given back its texture.
void StoryUI::ReadNextFrameAhead() {
    if (nextFrameAhead || !isPlaying || static_cast<size_t>(cutsceneIndex) >= loadedFrames.size()) return;
    nextFrameAhead = true;
    const auto& sprites = loadedFrames[static_cast<size_t>(cutsceneIndex)];
    if (frameIndex < 0 || static_cast<size_t>(frameIndex) >= sprites.size()) return;
    const auto& next = sprites[static_cast<size_t>(frameIndex)];
    const engine::Image* frame = image.Get();
    if (next && (!frame || next != frame->sprite)) nextFrameRead = engine::Sprite::ReadPixelsInBackground({next});
}

// ---- reading from documents ----

namespace engine::reflect {

// An animation without frames, or a finite loop of fewer than one frame, cannot play. The animations are read
// with the record codec of their registered fields, then checked.
namespace {
void CheckAnimation(const AnimationUI& v, ReadContext& ctx) {
    if (v.frames.empty()) {
        Scope s(ctx, "frames");
        return ctx.Fail("an animation needs at least one frame");
    }
    for (size_t i = 0; i < v.frames.size(); ++i)
        if (!Assets::IsValidAddress(v.frames[i])) {
            Scope s(ctx, "frames");
            Scope e(ctx, "[" + std::to_string(i) + "]");
            return ctx.Fail("\"" + v.frames[i] + "\" is not a valid sprite address");
        }
    if (v.finiteLoop && v.numberOfLoopedLastFrames < 1) {
        Scope s(ctx, "numberOfLoopedLastFrames");
        return ctx.Fail("a finite loop needs at least one looped last frame");
    }
}
}  // namespace

template <>
struct Codec<std::vector<AnimationUI>> {
    static void Read(const Json& j, std::vector<AnimationUI>& v, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected an array");
        if (j.empty()) return ctx.Fail("a cutscene needs at least one animation");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size() && !ctx.Failed(); ++i) {
            Scope s(ctx, "[" + std::to_string(i) + "]");
            Codec<AnimationUI>::Read(j[i], v[i], ctx);
            if (!ctx.Failed()) CheckAnimation(v[i], ctx);
        }
    }
};

}  // namespace engine::reflect

void AnimationUI::RegisterType() {
    engine::reflect::Record<AnimationUI>("AnimationUI")
        .Field("frames", &AnimationUI::frames)
        .Field("numberOfSlides", &AnimationUI::numberOfSlides)
        .Field("finiteLoop", &AnimationUI::finiteLoop)
        .Field("numberOfLoopedLastFrames", &AnimationUI::numberOfLoopedLastFrames);
}

void StoryUI::RegisterType() {
    // Codec<AnimationUI> looks this record up and fails without it, so it is registered along with
    // the screen.
    AnimationUI::RegisterType();
    auto builder = engine::reflect::Component<StoryUI>("StoryUI");
    ScreenFields(builder)
        .Field("image", &StoryUI::image)
        .Field("text", &StoryUI::text)
        .Field("introLocalizationKey", &StoryUI::introLocalizationKey)
        .Field("introCutScene", &StoryUI::introCutScene)
        .Field("victoryLocalizationKey", &StoryUI::victoryLocalizationKey)
        .Field("victoryCutScene", &StoryUI::victoryCutScene)
        .Field("timeForOneFrame", &StoryUI::timeForOneFrame, engine::reflect::Min(0))
        .Method("OnClick", &StoryUI::OnClick);
}
