#pragma once
// The silent back end for machines without a sound card and for headless runs. It plays nothing, but each
// voice keeps its state and position on a simulated clock moved by Advance (pitch included), so that clips end,
// loops wrap and whatever waits for the end of a sound goes on as it would with sound.
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    std::string_view Name() const override { return "null"; }
    AudioBufferId CreateBuffer(const PcmData& pcm) override;
    // Decodes nothing: a streamed buffer is only its length here.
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

    // For tests of the back end's users: what a voice was last given.
    float Gain(VoiceId voice) const;
    float Pitch(VoiceId voice) const;
    float LowpassGainHF() const { return lowpassGainHF; }

private:
    struct Voice {
        AudioBufferId buffer = 0;
        float gain = 1;
        float pitch = 1;
        bool looping = false;
        VoiceState state = VoiceState::Stopped;
        double offset = 0;
    };
    const Voice* Find(VoiceId voice) const;
    Voice* Find(VoiceId voice);
    double Length(AudioBufferId buffer) const;

    std::unordered_map<AudioBufferId, double> bufferSeconds;
    std::unordered_map<VoiceId, Voice> voices;
    uint32_t nextBuffer = 1;
    uint32_t nextVoice = 1;
    float lowpassGainHF = 1;
};

}  // namespace engine
