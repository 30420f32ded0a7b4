#pragma once
// The mixer every channel plays through, and the states it is switched between over a time.
// A state is a set of mixer values; today those of the low-pass filter (1 and 1 lets everything through).
#include <string>

namespace engine {

struct AudioMixerState {
    std::string name;
    float lowpassGain = 1;    // overall level through the filter, 0 to 1
    float lowpassGainHF = 1;  // level of the high frequencies (above about 5 kHz), 0 to 1

    // Switches the mixer to this state over `seconds` (0 or less: at once).
    void TransitionTo(double seconds) const;
};

class AudioMixer {
public:
    // Moves from the values heard now to `state`'s, linearly over `seconds` of audio updates.
    void TransitionTo(const AudioMixerState& state, double seconds);
    // The values heard now.
    float LowpassGain() const { return gain; }
    float LowpassGainHF() const { return gainHF; }
    bool InTransition() const { return remaining > 0; }
    // The state last transitioned to (none before the first).
    const std::string& TargetName() const { return targetName; }

    void Update(double seconds);
    // Back to the open state at once, without a target name; applied to the current back end.
    void Reset();

private:
    void Apply();

    float gain = 1, gainHF = 1;
    float fromGain = 1, fromGainHF = 1;
    float toGain = 1, toGainHF = 1;
    double duration = 0, remaining = 0;
    std::string targetName;
};

}  // namespace engine
