/*
 * Draws numbers from one process-wide state, or from two queues of scripted values while these
 * hold any. Each Range overload looks in its own queue first and otherwise calls Next, which
 * advances the shared state. The state seeds itself from the clock on first use, so a repeatable
 * sequence needs InitState or SetState before the first draw.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {

RandomState& State() {
    static RandomState state = [] {
        RandomState s;
        auto seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        s.s0 = seed ? seed : 1;
        s.s1 = s.s0 * 1812433253u + 1;
        s.s2 = s.s1 * 1812433253u + 1;
        s.s3 = s.s2 * 1812433253u + 1;
        return s;
    }();
    return state;
}
std::deque<int>& ScriptedInts() {
    static std::deque<int> q;
    return q;
}
std::deque<float>& ScriptedFractions() {
    static std::deque<float> q;
    return q;
}

}  // namespace

uint32_t Random::Next() {
    RandomState& s = State();
    uint32_t t = s.s0 ^ (s.s0 << 11);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
    return s.s3;
}

int Random::Range(int min, int max) {
    if (!ScriptedInts().empty()) {
        int v = ScriptedInts().front();
        // The value is used up even when the range turns out to be empty. With 9 scripted,
        // Range(0, 5) returns 4.
        ScriptedInts().pop_front();
        if (max <= min) return min;
        return std::clamp(v, min, max - 1);
    }
    if (max <= min) return min;
    // Subtracted in 64 bits because the span can exceed an int: from -2000000000 to 2000000000 it
    // is 4000000000.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

float Random::Range(float min, float max) {
    float f;
    if (!ScriptedFractions().empty()) {
        f = std::clamp(ScriptedFractions().front(), 0.0f, 1.0f);
        ScriptedFractions().pop_front();
    } else {
        // Dividing 23 random bits by their largest value makes both 0 and 1 reachable.
        f = static_cast<float>(Next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF);
    }
    return min + (max - min) * f;
}

float Random::Value() { return Range(0.0f, 1.0f); }

void Random::InitState(int seed) {
    RandomState& s = State();
    s.s0 = static_cast<uint32_t>(seed);
    s.s1 = s.s0 * 1812433253u + 1;
    s.s2 = s.s1 * 1812433253u + 1;
    s.s3 = s.s2 * 1812433253u + 1;
}

RandomState Random::GetState() { return State(); }
void Random::SetState(const RandomState& state) { State() = state; }
void Random::ScriptIntegers(std::deque<int> values) { ScriptedInts() = std::move(values); }
void Random::ScriptFractions(std::deque<float> values) { ScriptedFractions() = std::move(values); }
void Random::ClearScript() {
    ScriptedInts().clear();
    ScriptedFractions().clear();
}

}  // namespace engine
