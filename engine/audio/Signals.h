#pragma once
// Test signals and measurements of rendered sound: a tone to play, and the level, tone strength and frequency of
// what a loopback device rendered. Used by tests and tools; nothing in the game depends on it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// A sine tone of `seconds` at `frequency` Hz and peak `amplitude` (0 to 1), on `channels` equal channels.
PcmData MakeTone(double frequency, double seconds, double amplitude = 0.5, int sampleRate = 48000, int channels = 1);
// The sum of several tones of equal amplitude.
PcmData MakeChord(const std::vector<double>& frequencies, double seconds, double amplitude, int sampleRate = 48000);
std::shared_ptr<AudioClip> MakeToneClip(const std::string& name, double frequency, double seconds,
                                        double amplitude = 0.5, int sampleRate = 48000, int channels = 1);

// One channel of interleaved samples, frames [begin, end) (end clamped to the signal).
struct SignalSpan {
    const std::vector<float>* samples;
    int channels;
    int channel;
    size_t begin;
    size_t end;

    size_t Frames() const;
    float At(size_t frame) const { return (*samples)[(begin + frame) * channels + channel]; }
};

SignalSpan Span(const std::vector<float>& interleaved, int channels, int channel, size_t begin, size_t end);

double Rms(const SignalSpan& span);
double Peak(const SignalSpan& span);
// The amplitude of the sinusoid at `frequency` in the span (Goertzel over a Hann window, corrected for it).
double ToneAmplitude(const SignalSpan& span, double frequency, int sampleRate);
// The frequency of a single tone, from its rising zero crossings.
double ZeroCrossingFrequency(const SignalSpan& span, int sampleRate);
double Decibels(double ratio);

}  // namespace engine
