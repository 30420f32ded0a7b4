/*
 * Keeps the component's authored fields and its AudioVoices member in step: the setters write
 * both, Awake pushes the fields down, and Play and PlayOneShot go through CanPlay first.
 */
#include "engine/audio/AudioChannel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void AudioChannel::Awake() {
    voices.SetClip(clip);
    SetVolume(volume);
    SetPitch(pitch);
    voices.SetLoop(loop);
    voices.SetMute(mute);
}

// Nothing here resumes the sound when the component is enabled again; it takes a new Play.
void AudioChannel::OnDisable() { voices.Stop(); }

void AudioChannel::SetClip(std::shared_ptr<AudioClip> value) {
    clip = std::move(value);
    voices.SetClip(clip);
}

void AudioChannel::SetVolume(float value) {
    // Read back after AudioVoices has limited it, so the field holds the value in effect: an
    // authored 1.5 becomes 1 when Awake passes it through.
    voices.SetVolume(value);
    volume = voices.Volume();
}

void AudioChannel::SetPitch(float value) {
    voices.SetPitch(value);
    pitch = voices.Pitch();
}

void AudioChannel::SetLoop(bool value) {
    loop = value;
    voices.SetLoop(value);
}

void AudioChannel::SetMute(bool value) {
    mute = value;
    voices.SetMute(value);
}

bool AudioChannel::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning(std::string("AudioChannel on \"") + EscapeControl(GetName()) + "\": cannot " + what +
                 " while inactive or disabled");
    return false;
}

void AudioChannel::Play() {
    if (CanPlay("play")) voices.Play();
}

void AudioChannel::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (CanPlay("play a one-shot")) voices.PlayOneShot(std::move(oneShot), volumeScale);
}

}  // namespace engine
