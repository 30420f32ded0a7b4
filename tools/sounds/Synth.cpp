/*
 * Generates and processes sampled sound in memory. Generators such as Sine, Pluck and Bell return
 * a new clip, which envelopes and filters then change in place before Add or Stereo::Mix layers it
 * with others. Reverb works on a stereo buffer without lengthening it. Durations become sample
 * counts through Frames. Samples are not limited to the range -1 to 1 while being combined, so
 * NormalizePeak belongs after the steps that change the level.
 */
#include "tools/sounds/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace soundgen {

// Pan maps to an angle from 0 to a quarter turn, which keeps the combined power constant: at 0
// both sides get the plain gain, at -1 the left gets about 1.41 times the gain and the right
// nothing. Unlike Add, this cuts off a voice that runs past the end.
void Stereo::Mix(const Mono& voice, size_t at, float gain, float pan) {
    double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * Pi / 4;
    auto l = static_cast<float>(std::cos(angle) * std::sqrt(2.0) * gain);
    auto r = static_cast<float>(std::sin(angle) * std::sqrt(2.0) * gain);
    for (size_t i = 0; i < voice.size() && at + i < Frames(); ++i) {
        left[at + i] += voice[i] * l;
        right[at + i] += voice[i] * r;
    }
}

std::vector<float> Stereo::Interleaved() const {
    std::vector<float> out(Frames() * 2);
    for (size_t i = 0; i < Frames(); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

// A state of zero would stay zero for good and give a constant -1.
float Noise::Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

double MidiToHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }
// Rounds to the nearest sample; a negative duration would wrap to a huge count.
size_t Frames(double seconds) { return static_cast<size_t>(std::lround(seconds * Rate)); }

// Phase is accumulated step by step so that the wave stays continuous while the pitch glides. The
// glide is even in pitch: from 130 to 42 Hz it passes about 74 Hz halfway. A target of zero or
// less holds the pitch steady.
Mono Sine(double hz, double seconds, double sweepToHz) {
    Mono s(Frames(seconds));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / s.size();
        double f = sweepToHz > 0 ? hz * std::pow(sweepToHz / hz, t) : hz;
        s[i] = static_cast<float>(std::sin(phase));
        phase += 2 * Pi * f / Rate;
    }
    return s;
}

Mono Triangle(double hz, double seconds) {
    Mono s(Frames(seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        double p = std::fmod(hz * static_cast<double>(i) / Rate, 1.0);
        s[i] = static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    }
    OnePoleLowpass(s, std::min(hz * 8, 9000.0));
    return s;
}

Mono SoftSaw(double hz, double seconds, double detuneCents) {
    double f = hz * std::pow(2.0, detuneCents / 1200.0);
    // Partials stop at a third of the sample rate, below the half where they would fold back as
    // false tones. At least one is kept, and notes under Rate / 72 reach the cap of 24.
    int partials = std::max(1, std::min(24, static_cast<int>(Rate / 3.0 / f)));
    Mono s(Frames(seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / Rate, v = 0;
        for (int k = 1; k <= partials; ++k) v += std::sin(2 * Pi * f * k * t) / k;
        s[i] = static_cast<float>(v * 0.55);
    }
    return s;
}

// A plucked string: a noise burst circulates in a line one period long, and each sample read is
// replaced by a damped blend with its neighbour. Decay applies once per period, so high notes die
// away sooner.
Mono Pluck(double hz, double seconds, uint32_t seed, double brightness, double decay) {
    Mono s(Frames(seconds));
    auto period = std::max<size_t>(2, static_cast<size_t>(std::lround(Rate / hz)));
    std::vector<float> line(period);
    Noise noise(seed);
    // A burst of noise as the pluck, softened so that the attack is not a hiss.
    for (float& v : line) v = noise.Next();
    double excitation = 1500 + 6000 * brightness;
    for (int pass = 0; pass < 2; ++pass) OnePoleLowpass(line, excitation);
    NormalizePeak(line, 1.0f);
    // Brightness 1 gives no averaging and keeps the overtones; 0 averages both samples equally and
    // dulls the tone fastest.
    double mixNew = 0.5 + 0.5 * brightness;
    size_t at = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        size_t next = (at + 1) % period;
        float v = line[at];
        line[at] = static_cast<float>(decay * (mixNew * line[at] + (1 - mixNew) * line[next]));
        s[i] = v;
        at = next;
    }
    // Averaging does not remove a constant offset left by the noise burst, so it is filtered out
    // here.
    OnePoleHighpass(s, 30);
    OnePoleLowpass(s, 9000);
    return s;
}

// Frequency modulation whose depth falls with the loudness, so the tone starts rich and ends near
// a pure sine. decaySeconds is the time to fall to about 37%, not a half-life as in ExpDecay.
Mono Bell(double hz, double seconds, double ratio, double index, double decaySeconds) {
    Mono s(Frames(seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / Rate;
        double env = std::exp(-t / decaySeconds);
        double mod = index * env * std::sin(2 * Pi * hz * ratio * t);
        s[i] = static_cast<float>(env * std::sin(2 * Pi * hz * t + mod));
    }
    FadeEdges(s, 0.002, 0.02);
    return s;
}

Mono WhiteNoise(double seconds, uint32_t seed) {
    Mono s(Frames(seconds));
    Noise noise(seed);
    for (float& v : s) v = noise.Next();
    return s;
}

void Adsr(Mono& s, double attack, double decay, double sustain, double release) {
    double total = static_cast<double>(s.size()) / Rate;
    double releaseAt = std::max(0.0, total - release);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / Rate, env;
        if (t < attack) env = t / attack;
        else if (t < attack + decay) env = 1 - (1 - sustain) * (t - attack) / decay;
        else env = sustain;
        if (t > releaseAt) env *= std::max(0.0, 1 - (t - releaseAt) / release);
        s[i] *= static_cast<float>(env);
    }
}

void ExpDecay(Mono& s, double attack, double halfLife) {
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / Rate;
        double env = (t < attack ? t / attack : 1.0) * std::pow(0.5, std::max(0.0, t - attack) / halfLife);
        s[i] *= static_cast<float>(env);
    }
    // The exponential never reaches zero, so without this short fade the clip could end in a
    // click.
    FadeEdges(s, 0, 0.005);
}

void FadeEdges(Mono& s, double in, double out) {
    size_t a = std::min(s.size(), Frames(in)), b = std::min(s.size(), Frames(out));
    for (size_t i = 0; i < a; ++i) s[i] *= static_cast<float>(i) / a;
    for (size_t i = 0; i < b; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / b;
}

void OnePoleLowpass(Mono& s, double cutoffHz) {
    double a = 1 - std::exp(-2 * Pi * cutoffHz / Rate);
    double y = 0;
    for (float& v : s) v = static_cast<float>(y += a * (v - y));
}

void OnePoleHighpass(Mono& s, double cutoffHz) {
    double a = 1 - std::exp(-2 * Pi * cutoffHz / Rate);
    double low = 0;
    for (float& v : s) {
        low += a * (v - low);
        v = static_cast<float>(v - low);
    }
}

namespace {

// One biquad bandpass step (constant peak gain), with coefficients for a centre and q.
struct Biquad {
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Only the coefficients change; the sample history stays, so a sweep can retune the filter
    // while it runs.
    void Set(double centreHz, double q) {
        double w = 2 * Pi * std::min(centreHz, Rate * 0.45) / Rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float Step(float x) {
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }
};

}  // namespace

void Bandpass(Mono& s, double centreHz, double q) {
    Biquad f;
    f.Set(centreHz, q);
    for (float& v : s) v = f.Step(v);
}

void SweptBandpass(Mono& s, double fromHz, double toHz, double q) {
    Biquad f;
    for (size_t i = 0; i < s.size(); ++i) {
        // Retuning every 32 samples saves work, and index 0 sets the filter before its first step;
        // unset coefficients would give silence.
        if (i % 32 == 0) f.Set(fromHz * std::pow(toHz / fromHz, static_cast<double>(i) / s.size()), q);
        s[i] = f.Step(s[i]);
    }
}

// Grows the target to fit, with silence in any gap. With an offset above zero the two clips must
// be distinct, as the resize would lengthen both.
void Add(Mono& into, const Mono& s, size_t at, float gain) {
    if (into.size() < at + s.size()) into.resize(at + s.size());
    for (size_t i = 0; i < s.size(); ++i) into[at + i] += s[i] * gain;
}

void Scale(Mono& s, float gain) {
    for (float& v : s) v *= gain;
}

float PeakOf(const Mono& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

float PeakOf(const Stereo& s) { return std::max(PeakOf(s.left), PeakOf(s.right)); }

void NormalizePeak(Mono& s, float peak) {
    float p = PeakOf(s);
    if (p > 0) Scale(s, peak / p);
}

void Softclip(Mono& s) {
    for (float& v : s) v = static_cast<float>(std::tanh(v));
}

namespace {

// An echo loop whose feedback passes through a lowpass: higher damp makes high tones fade sooner.
// Feedback must stay below 1 for the echoes to die out.
class Comb {
public:
    explicit Comb(size_t size) : buffer(size) {}
    float Step(float x, float feedback, float damp) {
        float y = buffer[at];
        filtered = y * (1 - damp) + filtered * damp;
        buffer[at] = x + filtered * feedback;
        at = (at + 1) % buffer.size();
        return y;
    }

private:
    std::vector<float> buffer;
    size_t at = 0;
    float filtered = 0;
};

class Allpass {
public:
    explicit Allpass(size_t size) : buffer(size) {}
    float Step(float x) {
        float b = buffer[at];
        float y = -x + b;
        buffer[at] = x + b * 0.5f;
        at = (at + 1) % buffer.size();
        return y;
    }

private:
    std::vector<float> buffer;
    size_t at = 0;
};

// Eight combs in parallel build the echoes, and four allpasses in series then thicken them. The
// differing lengths keep echoes from falling together.
void ReverbChannel(Mono& s, float wet, float room, float damp, size_t spread) {
    constexpr std::array<size_t, 8> combSizes{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    constexpr std::array<size_t, 4> allpassSizes{556, 441, 341, 225};
    std::vector<Comb> combs;
    std::vector<Allpass> allpasses;
    for (size_t n : combSizes) combs.emplace_back(n + spread);
    for (size_t n : allpassSizes) allpasses.emplace_back(n + spread);
    for (float& v : s) {
        float input = v * 0.015f, out = 0;
        for (Comb& c : combs) out += c.Step(input, room, damp);
        for (Allpass& a : allpasses) out = a.Step(out);
        // With wet at 0.4 the dry signal is scaled by 0.8 and the reverb by 1.2.
        v = v * (1 - wet * 0.5f) + out * wet * 3;
    }
}

}  // namespace

void Reverb(Stereo& s, float wet, float roomSize, float damping) {
    ReverbChannel(s.left, wet, roomSize, damping, 0);
    // Delays 23 samples longer on the right make the two tails differ, which widens the sound.
    ReverbChannel(s.right, wet, roomSize, damping, 23);
}

}  // namespace soundgen
