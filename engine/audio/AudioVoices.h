#pragma once
// The voices of one audio channel: a main voice for the channel's clip, and a small pool of one-shot voices that
// play clips once over it. One-shots follow the channel's volume (times their own scale), mute and pitch, and
// its pause and stop. AudioChannel is the component around it; this class knows nothing of objects.
#include <array>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioVoices {
public:
    static constexpr int OneShotVoices = 8;
    static constexpr float MinPitch = 0.01f;
    static constexpr float MaxPitch = 8.0f;

    AudioVoices();
    ~AudioVoices();
    AudioVoices(const AudioVoices&) = delete;
    AudioVoices& operator=(const AudioVoices&) = delete;

    // A different clip stops the one playing and sets the play position to 0; one-shots go on.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }

    // 0 to 1; values outside are clamped. Muting keeps the volume.
    void SetVolume(float value);
    float Volume() const { return volume; }
    void SetMute(bool value);
    bool Mute() const { return mute; }
    // Applies to the clip and to every one-shot; clamped to [MinPitch, MaxPitch].
    void SetPitch(float value);
    float Pitch() const { return pitch; }
    // Applies at once, also to a clip playing now.
    void SetLoop(bool value);
    bool Loop() const { return loop; }

    // Seconds into the clip. Before Play it is where Play starts; while the clip plays or is paused it moves the
    // clip there. A position outside the clip is brought into it: a looping clip wraps it round its length,
    // a clip played once clamps it to its first or last sample. Without a clip the position is 0.
    void SetTime(double seconds);
    double Time() const;

    // Starts the clip from the play position (restarting it if it plays) and ends a pause: one-shots paused with
    // the channel go on too. Without a clip only the pause ends.
    void Play();
    // Holds the clip and every one-shot where they are. A paused channel is not playing.
    void Pause();
    // Goes on from where Pause held everything.
    void UnPause();
    // Stops the clip and every one-shot and ends a pause; the play position goes back to 0.
    void Stop();

    // Plays `oneShot` once from its start at `volumeScale` (0 to 1) of the channel's volume. When all voices of
    // the pool are busy the one started longest ago gives way. On a paused channel it waits for the pause to end.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);

    // The clip or a one-shot is sounding, and the channel is not paused.
    bool IsPlaying() const;
    bool IsPaused() const { return paused; }

private:
    struct OneShot {
        VoiceId voice = 0;
        std::shared_ptr<AudioClip> clip;
        float scale = 1;
        uint64_t order = 0;
    };

    void Sync();
    double BringIntoClip(double seconds) const;
    void ApplyGains();

    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool paused = false;
    double startTime = 0;

    uint64_t generation = 0;
    VoiceId main = 0;
    std::array<OneShot, OneShotVoices> oneShots{};
    uint64_t oneShotCount = 0;
};

}  // namespace engine
