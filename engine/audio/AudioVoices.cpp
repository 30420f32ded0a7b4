/*
 * Keeps one channel's settings and plays them through voices of the current back end. Each public
 * method that changes something calls Sync first, which compares the stored generation with that
 * of Audio and makes new voices when they differ. The const queries cannot do that, so they
 * compare the generation themselves and answer as if nothing plays.
 */
#include "engine/audio/AudioVoices.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"

namespace engine {

AudioVoices::AudioVoices() { Sync(); }

AudioVoices::~AudioVoices() {
    // Voice ids belong to the back end that gave them out. After a change the same number may name
    // another channel's voice, so nothing is destroyed then.
    if (generation != Audio::Generation()) return;
    AudioBackend& backend = Audio::Backend();
    if (main) backend.DestroyVoice(main);
    for (OneShot& shot : oneShots)
        if (shot.voice) backend.DestroyVoice(shot.voice);
}

// After the back end changed, the old voices are gone: make new ones with the channel's settings, stopped.
void AudioVoices::Sync() {
    if (generation == Audio::Generation()) return;
    generation = Audio::Generation();
    AudioBackend& backend = Audio::Backend();
    main = backend.CreateVoice();
    // One-shots are dropped, not remade: their slots turn empty and PlayOneShot fills them again
    // on demand.
    for (OneShot& shot : oneShots) shot = {};
    paused = false;
    startTime = 0;
    backend.SetBuffer(main, clip ? clip->Buffer() : 0);
    backend.SetLooping(main, loop);
    backend.SetPitch(main, pitch);
    ApplyGains();
}

double AudioVoices::BringIntoClip(double seconds) const {
    if (!clip || clip->Frames() == 0 || !std::isfinite(seconds)) return 0;
    double length = clip->Length();
    if (loop) {
        // fmod keeps the sign: in a clip of 3 seconds, 7 becomes 1, and -1 stays -1 until the
        // length is added to give 2. A tiny negative value can round to the length itself, which
        // the last check turns into 0.
        double wrapped = std::fmod(seconds, length);
        if (wrapped < 0) wrapped += length;
        return wrapped >= length ? 0 : wrapped;
    }
    // The latest valid position is the start of the last frame, not the length: 44100 frames at
    // 44100 Hz clamp 5 seconds to 44099/44100.
    double last = static_cast<double>(clip->Frames() - 1) / clip->SampleRate();
    return std::clamp(seconds, 0.0, last);
}

void AudioVoices::ApplyGains() {
    AudioBackend& backend = Audio::Backend();
    // Muting sets the gain to 0 and leaves the voices running, so sounds move on while unheard.
    // With volume 0.5, a one-shot of scale 0.5 gets 0.25.
    float heard = mute ? 0.0f : volume;
    backend.SetGain(main, heard);
    for (OneShot& shot : oneShots)
        if (shot.voice) backend.SetGain(shot.voice, heard * shot.scale);
}

void AudioVoices::SetClip(std::shared_ptr<AudioClip> value) {
    Sync();
    if (value == clip) return;
    // The voice lets go of the old clip's buffer before the old clip may be freed.
    Audio::Backend().SetBuffer(main, value ? value->Buffer() : 0);
    clip = std::move(value);
    startTime = 0;
}

void AudioVoices::SetVolume(float value) {
    Sync();
    // NaN would pass through clamp unchanged, so values that are not finite are caught first and
    // give silence.
    volume = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    ApplyGains();
}

void AudioVoices::SetMute(bool value) {
    Sync();
    mute = value;
    ApplyGains();
}

void AudioVoices::SetPitch(float value) {
    Sync();
    pitch = std::isfinite(value) ? std::clamp(value, MinPitch, MaxPitch) : 1.0f;
    AudioBackend& backend = Audio::Backend();
    backend.SetPitch(main, pitch);
    for (OneShot& shot : oneShots)
        if (shot.voice) backend.SetPitch(shot.voice, pitch);
}

void AudioVoices::SetLoop(bool value) {
    Sync();
    loop = value;
    Audio::Backend().SetLooping(main, loop);
}

void AudioVoices::SetTime(double seconds) {
    Sync();
    startTime = BringIntoClip(seconds);
    AudioBackend& backend = Audio::Backend();
    // A stopped voice has no position to move; startTime holds it for the next Play.
    if (backend.State(main) != VoiceState::Stopped) backend.Seek(main, startTime);
}

double AudioVoices::Time() const {
    if (generation != Audio::Generation()) return 0;
    const AudioBackend& backend = Audio::Backend();
    if (backend.State(main) != VoiceState::Stopped) return backend.Offset(main);
    return startTime;
}

void AudioVoices::Play() {
    Sync();
    AudioBackend& backend = Audio::Backend();
    // The main voice is not resumed here, because the Play below starts it afresh.
    if (paused) {
        paused = false;
        for (OneShot& shot : oneShots)
            if (shot.voice) backend.Resume(shot.voice);
    }
    if (!clip || clip->Buffer() == 0) return;
    // Looping may have been turned off since SetTime, and a wrapped time can lie past the start of
    // the last frame, so the position is brought in again.
    backend.Play(main, BringIntoClip(startTime));
    startTime = 0;
}

void AudioVoices::Pause() {
    Sync();
    // The pause is a flag of the channel, not read from its voices, so it also holds one-shots
    // started later.
    paused = true;
    AudioBackend& backend = Audio::Backend();
    backend.Pause(main);
    for (OneShot& shot : oneShots)
        if (shot.voice) backend.Pause(shot.voice);
}

void AudioVoices::UnPause() {
    Sync();
    if (!paused) return;
    paused = false;
    AudioBackend& backend = Audio::Backend();
    backend.Resume(main);
    for (OneShot& shot : oneShots)
        if (shot.voice) backend.Resume(shot.voice);
}

void AudioVoices::Stop() {
    Sync();
    paused = false;
    startTime = 0;
    AudioBackend& backend = Audio::Backend();
    backend.Stop(main);
    for (OneShot& shot : oneShots)
        if (shot.voice) backend.Stop(shot.voice);
}

void AudioVoices::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    Sync();
    if (!oneShot || oneShot->Buffer() == 0) return;
    AudioBackend& backend = Audio::Backend();
    // A free voice of the pool, else a new one, else the one started longest ago.
    OneShot* slot = nullptr;
    for (OneShot& shot : oneShots)
        if (shot.voice && backend.State(shot.voice) == VoiceState::Stopped) {
            // A stopped voice counts as free, and its slot keeps the old clip until it is used
            // again.
            slot = &shot;
            break;
        }
    if (!slot)
        for (OneShot& shot : oneShots)
            if (!shot.voice && (shot.voice = backend.CreateVoice()) != 0) {
                slot = &shot;
                break;
            }
    if (!slot) {
        // The lowest order is the oldest start: of 9, 4 and 7, the voice with 4 gives way.
        for (OneShot& shot : oneShots)
            if (shot.voice && (!slot || shot.order < slot->order)) slot = &shot;
        if (!slot) return;
    }
    // This stops the voice and lets go of the old buffer, which must come before the assignment
    // below that may free the old clip.
    backend.SetBuffer(slot->voice, oneShot->Buffer());
    slot->clip = std::move(oneShot);
    slot->scale = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 1.0f) : 0.0f;
    slot->order = ++oneShotCount;
    backend.SetLooping(slot->voice, false);
    backend.SetPitch(slot->voice, pitch);
    backend.SetGain(slot->voice, (mute ? 0.0f : volume) * slot->scale);
    backend.Play(slot->voice, 0);
    // Started first and then paused, because Resume acts only on a paused voice and would pass
    // over one that had not been started.
    if (paused) backend.Pause(slot->voice);
}

bool AudioVoices::IsPlaying() const {
    if (paused || generation != Audio::Generation()) return false;
    const AudioBackend& backend = Audio::Backend();
    if (backend.State(main) == VoiceState::Playing) return true;
    return std::any_of(oneShots.begin(), oneShots.end(), [&](const OneShot& shot) {
        return shot.voice && backend.State(shot.voice) == VoiceState::Playing;
    });
}

}  // namespace engine
