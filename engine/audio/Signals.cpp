/*
 * Builds 16-bit test tones and measures float signals. The generators round a duration to whole
 * frames and pass each value through one clamping conversion. For measuring, Span picks one
 * channel and a clamped frame range, and the level, tone and frequency functions read it by frame
 * number relative to its start. A span only points at the caller's vector, so that vector must
 * outlive it and stay unchanged meanwhile.
 */
#include "engine/audio/Signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

int16_t ToSample(double value) {
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

}  // namespace

PcmData MakeTone(double frequency, double seconds, double amplitude, int sampleRate, int channels) {
    PcmData pcm;
    pcm.channels = channels;
    pcm.sampleRate = sampleRate;
    auto frames = static_cast<size_t>(std::lround(seconds * sampleRate));
    pcm.samples.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        int16_t s = ToSample(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c) pcm.samples[i * channels + c] = s;
    }
    return pcm;
}

// The amplitude applies to each tone, not to the sum: three tones at 0.5 can add up to as much as
// 1.5, which is then clipped.
PcmData MakeChord(const std::vector<double>& frequencies, double seconds, double amplitude, int sampleRate) {
    PcmData pcm;
    pcm.channels = 1;
    pcm.sampleRate = sampleRate;
    auto frames = static_cast<size_t>(std::lround(seconds * sampleRate));
    pcm.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (double f : frequencies) sum += std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / sampleRate);
        pcm.samples[i] = ToSample(amplitude * sum);
    }
    return pcm;
}

std::shared_ptr<AudioClip> MakeToneClip(const std::string& name, double frequency, double seconds, double amplitude,
                                        int sampleRate, int channels) {
    return std::make_shared<AudioClip>(name, MakeTone(frequency, seconds, amplitude, sampleRate, channels));
}

size_t SignalSpan::Frames() const { return end > begin ? end - begin : 0; }

// The end is clamped first and the start then to it, so the range never runs backwards: for 100
// frames, a request for 150 to 200 becomes the empty range 100 to 100. The channel count must not
// be zero.
SignalSpan Span(const std::vector<float>& interleaved, int channels, int channel, size_t begin, size_t end) {
    size_t total = interleaved.size() / static_cast<size_t>(channels);
    end = std::min(end, total);
    begin = std::min(begin, end);
    return {&interleaved, channels, channel, begin, end};
}

double Rms(const SignalSpan& span) {
    size_t n = span.Frames();
    if (n == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(span.At(i)) * span.At(i);
    return std::sqrt(sum / static_cast<double>(n));
}

double Peak(const SignalSpan& span) {
    double peak = 0;
    for (size_t i = 0; i < span.Frames(); ++i) peak = std::max(peak, std::fabs(static_cast<double>(span.At(i))));
    return peak;
}

double ToneAmplitude(const SignalSpan& span, double frequency, int sampleRate) {
    size_t n = span.Frames();
    if (n < 2) return 0;
    double w = 2 * std::numbers::pi * frequency / sampleRate;
    double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (size_t i = 0; i < n; ++i) {
        double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1));
        windowSum += window;
        double s0 = window * span.At(i) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The last two filter states give the squared magnitude at this frequency without a full
    // transform.
    double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A gives a magnitude near A * windowSum / 2, hence the factor 2 and the
    // division. Rounding can push the power just below zero, where the root would be NaN.
    return 2 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

double ZeroCrossingFrequency(const SignalSpan& span, int sampleRate) {
    size_t n = span.Frames();
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < n; ++i) {
        double a = span.At(i - 1), b = span.At(i);
        if (a < 0 && b >= 0) {
            // The crossing is placed between two frames by a straight line: -0.25 followed by 0.75
            // crosses a quarter of a frame after the first.
            double at = static_cast<double>(i - 1) + a / (a - b);
            // The first crossing only starts the measurement, so the count is of whole periods:
            // crossings at 10, 110 and 210 give 2 periods in 200 frames, 480 Hz at a rate of
            // 48000.
            if (first < 0) first = at;
            else ++crossings;
            last = at;
        }
    }
    if (crossings == 0) return 0;
    return crossings * sampleRate / (last - first);
}

// The floor keeps silence finite: a ratio of 0 gives -240 dB rather than minus infinity.
double Decibels(double ratio) { return 20 * std::log10(std::max(ratio, 1e-12)); }

}  // namespace engine
