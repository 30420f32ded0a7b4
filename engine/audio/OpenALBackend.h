#pragma once
// The OpenAL Soft back end, on a sound card or on a loopback device. Only this file's source includes OpenAL.
// Voices are sources placed at the listener without distance attenuation, so a clip plays at its own level;
// mono clips are uploaded as two equal channels, which OpenAL plays at full level on each side.
// One OpenAL back end is meant to live at a time: each makes its context current when it opens.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class OpenALBackend final : public AudioBackend {
public:
    // The default sound card; none (with the reason in `error`) when no device opens.
    static std::unique_ptr<OpenALBackend> OpenDevice(std::string* error = nullptr);
    // A loopback device that renders stereo float samples at `sampleRate` only when Advance is called, and keeps
    // what it rendered for Rendered(). None (with the reason) when the loopback extension is missing.
    static std::unique_ptr<OpenALBackend> OpenLoopback(int sampleRate = 48000, std::string* error = nullptr);
    ~OpenALBackend() override;

    std::string_view Name() const override;
    AudioBufferId CreateBuffer(const PcmData& pcm) override;
    AudioBufferId CreateStreamBuffer(std::shared_ptr<const AudioStreamInfo> stream) override;
    void DestroyBuffer(AudioBufferId buffer) override;
    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void SetBuffer(VoiceId voice, AudioBufferId buffer) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLooping(VoiceId voice, bool looping) override;
    void Play(VoiceId voice, double offset) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    VoiceState State(VoiceId voice) const override;
    double Offset(VoiceId voice) const override;
    void Seek(VoiceId voice, double offset) override;
    void SetLowpass(float gain, float gainHF) override;
    void Advance(double seconds) override;

    bool HasLowpass() const;
    bool IsLoopback() const;
    int SampleRate() const;
    // Loopback only: the interleaved stereo samples rendered since the last ClearRendered.
    const std::vector<float>& Rendered() const;
    void ClearRendered();

private:
    struct Impl;
    explicit OpenALBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
