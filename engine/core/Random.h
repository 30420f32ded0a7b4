#pragma once
// The one process-wide random generator (xorshift128). Integer ranges exclude the maximum, float ranges
// include both ends. Its state can be read, set and seeded; tests can script the values it returns.
#include <cstdint>
#include <deque>

namespace engine {

struct RandomState {
    uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    bool operator==(const RandomState&) const = default;
};

class Random {
public:
    // [min, max) for integers; min when max <= min.
    static int Range(int min, int max);
    // [min, max] for floats.
    static float Range(float min, float max);
    // [0, 1].
    static float Value();

    static void InitState(int seed);
    static RandomState GetState();
    static void SetState(const RandomState& state);

    // Tests: the next integer draws return these values (clamped into their range), the next float draws
    // these fractions of their range (0 gives min, 1 gives max). Scripted values are used before the generator.
    static void ScriptIntegers(std::deque<int> values);
    static void ScriptFractions(std::deque<float> values);
    static void ClearScript();

private:
    static uint32_t Next();
};

}  // namespace engine
