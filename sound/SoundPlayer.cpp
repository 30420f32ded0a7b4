/*
 * Holds the scene's channels and does the work that takes longer than one call. SoundManager
 * starts sounds on the channels and hands over what needs time: fades run as routines on this
 * component, and actions armed for the end of music or effects are polled in Update. PlaySound
 * goes the other way, looking up the effect and passing it to SoundManager::Play. Music has one
 * action slot and one delayed routine, and StopDelayMusicPlaylist clears both before new
 * background music starts.
 */
#include "sound/SoundPlayer.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "sound/SoundManager.h"

using engine::AudioChannel;
using engine::Log;

engine::Ref<SoundPlayer> SoundPlayer::instance;

// A cached player that is being destroyed counts as missing, so the search can find its successor.
// A failed search stores none and is repeated at the next call.
SoundPlayer* SoundPlayer::Instance() {
    SoundPlayer* cached = instance.Get();
    if (!cached || cached->IsDestroying()) {
        cached = engine::FindObjectOfType<SoundPlayer>();
        instance = cached;
    }
    return cached;
}

std::shared_ptr<SoundInfo> SoundPlayer::MusicEntry(int index) {
    SoundPlayer* player = Instance();
    if (!player) {
        Log::Warning(engine::Format("SoundPlayer: no sound player in the open scenes; music {0} is not played", index));
        return nullptr;
    }
    if (index < 0 || index >= static_cast<int>(player->music.size())) {
        Log::Warning(engine::Format("SoundPlayer: the music table has no entry {0}; nothing is played", index));
        return nullptr;
    }
    return player->music[static_cast<size_t>(index)];
}

// Scene values that are missing are reported once; what they would have played stays silent.
void SoundPlayer::Awake() {
    std::string where = "SoundPlayer on \"" + engine::EscapeControl(GetName()) + "\": ";
    // The effects table is indexed by ESfxType and must match its count exactly; a longer music
    // table is accepted.
    if (sounds.size() != EffectCount)
        Log::Error(where + engine::Format("the effects table has {0} entries instead of {1}", sounds.size(), EffectCount));
    if (music.size() < MusicCount)
        Log::Error(where + engine::Format("the music table has {0} entries instead of {1}", music.size(), MusicCount));
    const std::pair<const char*, const engine::Ref<AudioChannel>*> channels[] = {
        {"sfxSource", &sfxSource}, {"musicSource", &musicSource}, {"ambientSource", &ambientSource},
        {"extraAmbientSource", &extraAmbientSource}, {"uiSource", &uiSource}};
    for (auto& [name, channel] : channels)
        if (!*channel) Log::Error(where + name + " is not set");
    if (!normalAudioSnapshot || !lowpassAudioSnapshot) Log::Error(where + "a mixer state is not set");
    // The mixer outlives scenes: start this one in the normal state, as isLowpass says.
    if (normalAudioSnapshot) normalAudioSnapshot->TransitionTo(0);
}

void SoundPlayer::Update() {
    // A missing channel counts as finished, so the action runs then too.
    if (onMusicCallback && !(musicSource && musicSource->IsPlaying())) {
        // Disarmed before the action runs, because the action may arm the next one. Clearing the
        // flag afterwards would lose that, and a playlist would end after its second track.
        onMusicCallback = false;
        // A copy: the action may arm the next one in its place.
        auto action = callback;
        if (action) action();
    }
    if (onSfxCallback && !(sfxSource && sfxSource->IsPlaying())) {
        onSfxCallback = false;
        auto action = sfxCallback;
        if (action) action();
    }
}

void SoundPlayer::PlaySound(ESfxType sound, float startAtSecond) {
    auto index = static_cast<int>(sound);
    if (index < 0 || index >= static_cast<int>(sounds.size())) {
        Log::Warning(engine::Format("SoundPlayer: the effects table has no entry for effect {0}; nothing is played", index));
        return;
    }
    SoundManager::Play(sounds[static_cast<size_t>(index)], startAtSecond, false);
}

AudioChannel* SoundPlayer::FreeAmbientSource() const {
    AudioChannel* ambient = ambientSource.Get();
    if (ambient && (!ambient->IsPlaying() || !ambient->Clip())) return ambient;
    return extraAmbientSource.Get();
}

void SoundPlayer::ToggleLowpass(bool isOn) {
    if (isOn == isLowpass) return;
    isLowpass = isOn;
    const auto& state = isOn ? lowpassAudioSnapshot : normalAudioSnapshot;
    if (state) state->TransitionTo(LowpassTransitionTime);
}

void SoundPlayer::ToggleMute(ESoundType sound) {
    auto invert = [](const engine::Ref<AudioChannel>& channel) {
        if (channel) channel->SetMute(!channel->Mute());
    };
    switch (sound) {
        case ESoundType::Ambient:
            invert(ambientSource);
            invert(extraAmbientSource);
            break;
        case ESoundType::Music: invert(musicSource); break;
        case ESoundType::SFX: invert(sfxSource); break;
        case ESoundType::UI: invert(uiSource); break;
    }
}

void SoundPlayer::ToggleMute(bool active) {
    for (auto* channel : {&ambientSource, &extraAmbientSource, &musicSource, &sfxSource, &uiSource})
        if (*channel) (*channel)->SetMute(active);
}

// Holds until the pitch is set again: PlayLooping sets it for each track it starts, so the next
// playlist track is back at 1.
void SoundPlayer::ToggleMusicSpeedUp(bool active) {
    if (musicSource) musicSource->SetPitch(active ? MusicSpeedUpPitch : 1.0f);
}

void SoundPlayer::DelayMusicPlaylist(std::function<void()> function, float delay) {
    // Exactly 0 runs the function inside this call, so there is no routine to stop afterwards.
    if (delay == 0) {
        if (function) function();
        return;
    }
    musicCoroutine = StartRoutine(DelayedPlaylistRoutine(std::move(function), delay));
}

void SoundPlayer::StopDelayMusicPlaylist() {
    callback = nullptr;
    onMusicCallback = false;
    if (musicCoroutine) StopRoutine(musicCoroutine);
}

void SoundPlayer::StopMusic() {
    // Disarming comes first: with an action still armed, the paused channel could pass for
    // finished in Update and the next track would start.
    StopDelayMusicPlaylist();
    if (musicSource) musicSource->Pause();
}

void SoundPlayer::RunCallbackOnMusicEnd(std::function<void()> value) {
    callback = std::move(value);
    onMusicCallback = true;
}

void SoundPlayer::RunCallbackOnSfxEnd(std::function<void()> value) {
    sfxCallback = std::move(value);
    onSfxCallback = true;
}

void SoundPlayer::FadeIn(AudioChannel* source, float fadeTime, float fadeMaxValue) {
    if (source) StartRoutine(FadeInRoutine(source, fadeTime, fadeMaxValue));
}

void SoundPlayer::FadeOut(AudioChannel* soundSource, float fadeTime) {
    if (soundSource && soundSource->IsPlaying() && soundSource->Volume() != 0)
        StartRoutine(FadeOutRoutine(soundSource, fadeTime));
}

engine::Routine SoundPlayer::FadeInRoutine(engine::Ref<AudioChannel> source, float fadeTime, float fadeMaxValue) {
    // A volume lies in 0..1: a target beyond would never be reached.
    fadeMaxValue = std::clamp(fadeMaxValue, 0.0f, 1.0f);
    source->Play();
    source->SetVolume(0);
    while (source && source->Volume() < fadeMaxValue) {
        // The step is a share of the target: for 0.8 over 2 seconds, a frame of 0.1 seconds adds
        // 0.04, so the fade takes about 20 frames. A fade time of 0 or less gets there in one
        // step.
        float step = fadeTime > 0 ? engine::Time::DeltaTime() * fadeMaxValue / fadeTime : fadeMaxValue;
        source->SetVolume(source->Volume() + step);
        co_await engine::EndOfFrame{};
    }
    // The last step can overshoot, so the exact target is set.
    if (source) source->SetVolume(fadeMaxValue);
}

engine::Routine SoundPlayer::FadeOutRoutine(engine::Ref<AudioChannel> source, float fadeTime) {
    // Taken once: a step based on the falling volume would shrink each frame and the fade would
    // not be linear. From 0.6 over 2 seconds, frames of 0.1 seconds take off 0.03 each.
    float startVolume = source->Volume();
    while (source && source->Volume() > 0) {
        float step = fadeTime > 0 ? startVolume * engine::Time::DeltaTime() / fadeTime : startVolume;
        source->SetVolume(source->Volume() - step);
        co_await engine::EndOfFrame{};
    }
    if (!source) co_return;
    source->SetVolume(0);
    source->Stop();
}

engine::Routine SoundPlayer::DelayedPlaylistRoutine(std::function<void()> function, float delay) {
    // StopDelayMusicPlaylist can stop the routine during this wait, and the function then does not
    // run.
    co_await engine::Seconds{delay};
    if (function) function();
}
