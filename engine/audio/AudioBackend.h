#pragma once
// The audio back end: voices that play decoded buffers, and one low-pass filter over every voice.
// Two implementations: OpenAL Soft (a sound card, or a loopback device that renders on request) and a null
// twin that plays nothing but keeps each voice's state and position on a simulated clock.
// Game code never talks to a back end directly: it uses AudioClip, AudioChannel and AudioMixer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Decoded samples: 16-bit, interleaved, one or two channels.
struct PcmData {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

// Reads a clip's samples in order from any frame on; one reader serves one voice.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    // Moves to `frame` (below the clip's frame count); false when the file refuses.
    virtual bool Seek(size_t frame) = 0;
    // Up to `frames` frames of 16-bit interleaved samples into `out`; fewer (0 at the end or on an error).
    virtual size_t Read(int16_t* out, size_t frames) = 0;
};

// A clip that is decoded block by block as it plays instead of being held in memory.
struct AudioStreamInfo {
    std::string name;
    int channels = 0;
    int sampleRate = 0;
    size_t frames = 0;
    // Opens a new reader at frame 0; none, with the reason in the argument, when the file cannot be opened.
    std::function<std::unique_ptr<AudioDecoder>(std::string& error)> open;

    double Seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

enum class VoiceState { Stopped, Playing, Paused };

using AudioBufferId = uint32_t;  // 0: none
using VoiceId = uint32_t;        // 0: none

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual std::string_view Name() const = 0;

    // 0 when the back end refuses the data (empty, or more than two channels).
    virtual AudioBufferId CreateBuffer(const PcmData& pcm) = 0;
    // A buffer that voices play by decoding it as they go, each voice with its own reader; it behaves as a
    // decoded buffer of the same length does. 0 when refused (no frames, more than two channels).
    virtual AudioBufferId CreateStreamBuffer(std::shared_ptr<const AudioStreamInfo> stream) = 0;
    // The buffer must not be held by a voice any more.
    virtual void DestroyBuffer(AudioBufferId buffer) = 0;

    // 0 when no voice is left.
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;

    // Stops the voice, then gives it `buffer` (0: none).
    virtual void SetBuffer(VoiceId voice, AudioBufferId buffer) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;     // 0 or more
    virtual void SetPitch(VoiceId voice, float pitch) = 0;   // above 0
    virtual void SetLooping(VoiceId voice, bool looping) = 0;

    // Starts the voice's buffer from `offset` seconds, restarting it if it was playing or paused.
    // The offset must lie inside the buffer.
    virtual void Play(VoiceId voice, double offset) = 0;
    virtual void Pause(VoiceId voice) = 0;   // a playing voice only
    virtual void Resume(VoiceId voice) = 0;  // a paused voice only
    virtual void Stop(VoiceId voice) = 0;
    virtual VoiceState State(VoiceId voice) const = 0;
    // Seconds into the buffer of a playing or paused voice; 0 for a stopped one.
    virtual double Offset(VoiceId voice) const = 0;
    // Moves a playing or paused voice to `offset` (inside the buffer); ignored on a stopped voice.
    virtual void Seek(VoiceId voice, double offset) = 0;

    // The low-pass filter every voice plays through: overall gain and gain of the high frequencies, 0 to 1.
    virtual void SetLowpass(float gain, float gainHF) = 0;

    // Moves audio time on by `seconds`. A sound card runs on its own clock and ignores it; the loopback device
    // renders that many seconds of samples; the null back end moves its simulated voices on. Streamed voices
    // are fed here: a sound card needs a call at least every second or so.
    virtual void Advance(double seconds) = 0;
};

}  // namespace engine
