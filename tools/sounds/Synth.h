#pragma once
// Building blocks of the sound generator: a deterministic noise source, oscillators, envelopes, filters and a
// stereo reverb, all on float samples at one sample rate.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;

// Mono and interleaved stereo buffers of float samples.
using Mono = std::vector<float>;

struct Stereo {
    Mono left, right;
    explicit Stereo(size_t frames = 0) : left(frames), right(frames) {}
    size_t Frames() const { return left.size(); }
    // Adds `voice` from `at`, panned (-1 left .. 1 right, equal power) and scaled by `gain`.
    void Mix(const Mono& voice, size_t at, float gain, float pan);
    std::vector<float> Interleaved() const;
};

// xorshift32: the same seed always gives the same noise.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next();  // -1..1

private:
    uint32_t state;
};

double MidiToHz(int midi);
size_t Frames(double seconds);

// Oscillators over `seconds`, phase 0 at the start.
Mono Sine(double hz, double seconds, double sweepToHz = 0);  // sweepToHz: exponential glide to that pitch
Mono Triangle(double hz, double seconds);
// A soft saw: the first partials of a sawtooth, few enough to stay below a third of the sample rate.
Mono SoftSaw(double hz, double seconds, double detuneCents = 0);
// A plucked string (Karplus-Strong); `brightness` 0..1 sets how fast the highs die, `decay` 0..1 the length.
Mono Pluck(double hz, double seconds, uint32_t seed, double brightness = 0.5, double decay = 0.996);
// A two-operator FM bell: carrier at `hz`, modulator at `ratio` × hz, index falling with the envelope.
Mono Bell(double hz, double seconds, double ratio = 3.5, double index = 3.0, double decaySeconds = 1.2);
Mono WhiteNoise(double seconds, uint32_t seed);

// Envelopes, multiplied into the signal in place.
void Adsr(Mono& s, double attack, double decay, double sustain, double release);
void ExpDecay(Mono& s, double attack, double halfLife);
void FadeEdges(Mono& s, double in, double out);

// Filters, in place.
void OnePoleLowpass(Mono& s, double cutoffHz);
void OnePoleHighpass(Mono& s, double cutoffHz);
void Bandpass(Mono& s, double centreHz, double q);
// Bandpass whose centre glides from `fromHz` to `toHz` over the signal.
void SweptBandpass(Mono& s, double fromHz, double toHz, double q);

void Add(Mono& into, const Mono& s, size_t at = 0, float gain = 1);
void Scale(Mono& s, float gain);
float PeakOf(const Mono& s);
float PeakOf(const Stereo& s);
void NormalizePeak(Mono& s, float peak);
void Softclip(Mono& s);

// A small stereo room (parallel combs into allpasses, as in the classic design), mixed with the dry signal.
void Reverb(Stereo& s, float wet, float roomSize = 0.84f, float damping = 0.3f);

}  // namespace soundgen
