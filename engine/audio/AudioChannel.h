#pragma once
// An audio channel as a component: one clip (looping or not) with volume, pitch, play position, mute, pause and
// a playing flag, and one-shots over it that follow its volume, mute, pitch, pause and stop (see AudioVoices).
// The channel sounds only while its component is active and enabled: it refuses to start otherwise (with a
// warning), and stops when it is disabled or its object deactivated.
#include <memory>

#include "engine/audio/AudioVoices.h"
#include "engine/core/Component.h"

namespace engine {

class AudioChannel : public Component {
public:
    const char* TypeName() const override { return "AudioChannel"; }
    static void RegisterType();

    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    // A different clip stops the one playing; the play position goes back to 0.
    void SetClip(std::shared_ptr<AudioClip> value);
    float Volume() const { return volume; }
    void SetVolume(float value);  // clamped to 0..1
    float Pitch() const { return pitch; }
    void SetPitch(float value);   // clamped to AudioVoices' range
    bool Loop() const { return loop; }
    void SetLoop(bool value);
    bool Mute() const { return mute; }
    void SetMute(bool value);      // keeps the volume
    // Seconds into the clip, brought into it when outside (see AudioVoices::SetTime).
    double Time() const { return voices.Time(); }
    void SetTime(double seconds) { voices.SetTime(seconds); }

    void Play();
    void Pause() { voices.Pause(); }
    void UnPause() { voices.UnPause(); }
    void Stop() { voices.Stop(); }
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    // Sounding and not paused; false while the channel is stopped or paused and after a clip played once ended.
    bool IsPlaying() const { return voices.IsPlaying(); }
    bool IsPaused() const { return voices.IsPaused(); }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    bool CanPlay(const char* what) const;

    // Authored values, applied when the component wakes.
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;

    AudioVoices voices;
};

}  // namespace engine
