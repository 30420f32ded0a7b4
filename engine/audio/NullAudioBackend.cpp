/*
 * Simulates playback without sound: a buffer is reduced to its length in seconds, and a voice to
 * its settings, state and offset. The playback calls only change state and offset, while Advance
 * moves the playing voices on and ends or wraps them. Commands ignore an unknown voice id, and
 * queries answer it with Stopped or 0.
 */
#include "engine/audio/NullAudioBackend.h"

#include <cmath>

namespace engine {

AudioBufferId NullAudioBackend::CreateBuffer(const PcmData& pcm) {
    // Ids start at 1, so 0 can tell the caller that the data was refused.
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0 || pcm.Frames() == 0) return 0;
    AudioBufferId id = nextBuffer++;
    bufferSeconds[id] = pcm.Seconds();
    return id;
}

AudioBufferId NullAudioBackend::CreateStreamBuffer(std::shared_ptr<const AudioStreamInfo> stream) {
    if (!stream || stream->channels < 1 || stream->channels > 2 || stream->sampleRate <= 0 || stream->frames == 0)
        return 0;
    AudioBufferId id = nextBuffer++;
    bufferSeconds[id] = stream->Seconds();
    return id;
}

// A voice may still hold the erased id. Length then answers 0, so Play does nothing and the next
// Advance stops the voice if it was playing.
void NullAudioBackend::DestroyBuffer(AudioBufferId buffer) { bufferSeconds.erase(buffer); }

VoiceId NullAudioBackend::CreateVoice() {
    VoiceId id = nextVoice++;
    voices[id] = Voice{};
    return id;
}

void NullAudioBackend::DestroyVoice(VoiceId voice) { voices.erase(voice); }

const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) const {
    auto it = voices.find(voice);
    return it == voices.end() ? nullptr : &it->second;
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) {
    auto it = voices.find(voice);
    return it == voices.end() ? nullptr : &it->second;
}

double NullAudioBackend::Length(AudioBufferId buffer) const {
    auto it = bufferSeconds.find(buffer);
    return it == bufferSeconds.end() ? 0.0 : it->second;
}

void NullAudioBackend::SetBuffer(VoiceId voice, AudioBufferId buffer) {
    if (Voice* v = Find(voice)) {
        // Stops and rewinds even when the buffer is the one already set.
        v->state = VoiceState::Stopped;
        v->offset = 0;
        v->buffer = buffer;
    }
}

void NullAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = Find(voice)) v->gain = gain;
}

void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
    if (Voice* v = Find(voice)) v->pitch = pitch;
}

void NullAudioBackend::SetLooping(VoiceId voice, bool looping) {
    if (Voice* v = Find(voice)) v->looping = looping;
}

void NullAudioBackend::Play(VoiceId voice, double offset) {
    Voice* v = Find(voice);
    // Without a buffer of some length the voice keeps its state. Otherwise even a playing or
    // paused voice starts again at the offset.
    if (!v || Length(v->buffer) <= 0) return;
    v->state = VoiceState::Playing;
    v->offset = offset;
}

void NullAudioBackend::Pause(VoiceId voice) {
    Voice* v = Find(voice);
    // Only a playing voice can be paused, so a later Resume cannot start one that was stopped.
    if (v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
}

void NullAudioBackend::Resume(VoiceId voice) {
    Voice* v = Find(voice);
    if (v && v->state == VoiceState::Paused) v->state = VoiceState::Playing;
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->state = VoiceState::Stopped;
        v->offset = 0;
    }
}

VoiceState NullAudioBackend::State(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->state : VoiceState::Stopped;
}

double NullAudioBackend::Offset(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v && v->state != VoiceState::Stopped ? v->offset : 0.0;
}

void NullAudioBackend::Seek(VoiceId voice, double offset) {
    Voice* v = Find(voice);
    if (v && v->state != VoiceState::Stopped) v->offset = offset;
}

// Only the high-frequency gain is kept; the overall gain is dropped.
void NullAudioBackend::SetLowpass(float, float gainHF) { lowpassGainHF = gainHF; }

void NullAudioBackend::Advance(double seconds) {
    if (seconds <= 0) return;
    for (auto& [id, v] : voices) {
        if (v.state != VoiceState::Playing) continue;
        double length = Length(v.buffer);
        // Offsets count seconds of the clip, so pitch scales the step: 0.5 seconds at pitch 2 move
        // the voice by 1.
        v.offset += seconds * v.pitch;
        if (v.offset < length) continue;
        // The length check keeps fmod from dividing by 0 when the buffer is gone; such a voice
        // stops even if it loops.
        if (v.looping && length > 0) {
            // One step may span several laps: an offset of 4.5 in a clip of 2 seconds becomes 0.5.
            v.offset = std::fmod(v.offset, length);
        } else {
            v.state = VoiceState::Stopped;
            v.offset = 0;
        }
    }
}

float NullAudioBackend::Gain(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->gain : 0.0f;
}

float NullAudioBackend::Pitch(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->pitch : 0.0f;
}

}  // namespace engine
