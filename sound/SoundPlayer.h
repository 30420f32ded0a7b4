#pragma once
// The scene's one sound component: the effects table by ESfxType, the music table (0 story, 1 map, 2 battle),
// the five channels everything is heard on, and the normal and low-pass mixer states. Every frame it runs the
// armed end-of-music and end-of-effects actions; it runs the fades and the delayed playlist routine; it offers
// mute, low-pass and music speed-up. It is the model's effects sink.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioChannel.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"
#include "model/SfxSink.h"
#include "sound/SoundInfo.h"

class SoundPlayer : public engine::Component, public SfxSink {
public:
    const char* TypeName() const override { return "SoundPlayer"; }
    static void RegisterType();

    // The sound player of the open scenes (found by type, cached until destroyed); none when there is none.
    static SoundPlayer* Instance();
    // The music table's entry `index` of Instance(); none, after one warning, when there is no sound player or
    // the table has no such entry. The screens play their music with it.
    static std::shared_ptr<SoundInfo> MusicEntry(int index);

    // Plays the effects table's entry for `sound` through SoundManager::Play; the entry's own type picks the
    // channel. A value without an entry plays nothing after one warning.
    void PlaySound(ESfxType sound, float startAtSecond = 0) override;
    // The ambient channel when it is idle or has no clip, else the extra ambient channel.
    engine::AudioChannel* FreeAmbientSource() const;
    // Switches the mixer to the low-pass (on) or normal (off) state over 0.1 s, unless already there.
    void ToggleLowpass(bool isOn);
    // Inverts the mute of the channels of `sound` (both ambient channels, each by itself, for Ambient).
    void ToggleMute(ESoundType sound);
    // Sets the mute of all five channels.
    void ToggleMute(bool active);
    // Music channel pitch 1.3, or back to 1.
    void ToggleMusicSpeedUp(bool active);
    // Runs `function` after `delay` seconds (at once for exactly 0) unless StopDelayMusicPlaylist comes first.
    void DelayMusicPlaylist(std::function<void()> function, float delay);
    // Disarms the end-of-music action and stops the delayed playlist routine.
    void StopDelayMusicPlaylist();
    // StopDelayMusicPlaylist, then pauses the music channel (SoundManager::UnpauseMusic goes on from there).
    void StopMusic();
    // Arms the action run in the first frame in which the music channel is not playing; replaces an armed one.
    void RunCallbackOnMusicEnd(std::function<void()> callback);
    // The same for the effects channel.
    void RunCallbackOnSfxEnd(std::function<void()> callback);
    // Starts `source` playing from volume 0 and raises it linearly to `fadeMaxValue` over about `fadeTime`.
    void FadeIn(engine::AudioChannel* source, float fadeTime, float fadeMaxValue);
    // Lowers a playing, audible channel linearly to 0 over about `fadeTime`, then stops it.
    void FadeOut(engine::AudioChannel* soundSource, float fadeTime);

    std::vector<std::shared_ptr<SoundInfo>> music;
    engine::Ref<engine::AudioChannel> sfxSource;
    engine::Ref<engine::AudioChannel> musicSource;
    engine::Ref<engine::AudioChannel> ambientSource;
    engine::Ref<engine::AudioChannel> extraAmbientSource;
    engine::Ref<engine::AudioChannel> uiSource;

    // For sound players made in code (tools and tests), before their object is activated; scene documents set
    // these fields themselves.
    void SetEffects(std::vector<std::shared_ptr<SoundInfo>> value) { sounds = std::move(value); }
    void SetMixerStates(std::shared_ptr<engine::AudioMixerState> normal, std::shared_ptr<engine::AudioMixerState> lowpass) {
        normalAudioSnapshot = std::move(normal);
        lowpassAudioSnapshot = std::move(lowpass);
    }

    static constexpr int EffectCount = kSfxTypeCount;
    static constexpr int MusicCount = 3;
    static constexpr float LowpassTransitionTime = 0.1f;
    static constexpr float MusicSpeedUpPitch = 1.3f;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Routine FadeInRoutine(engine::Ref<engine::AudioChannel> source, float fadeTime, float fadeMaxValue);
    engine::Routine FadeOutRoutine(engine::Ref<engine::AudioChannel> source, float fadeTime);
    engine::Routine DelayedPlaylistRoutine(std::function<void()> function, float delay);

    static engine::Ref<SoundPlayer> instance;
    std::vector<std::shared_ptr<SoundInfo>> sounds;
    std::shared_ptr<engine::AudioMixerState> normalAudioSnapshot;
    std::shared_ptr<engine::AudioMixerState> lowpassAudioSnapshot;
    engine::RoutineHandle musicCoroutine;
    bool isLowpass = false;
    bool onMusicCallback = false;
    std::function<void()> callback;
    bool onSfxCallback = false;
    std::function<void()> sfxCallback;
};
