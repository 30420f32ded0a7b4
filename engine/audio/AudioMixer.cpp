/*
 * Blends the two low-pass gains linearly from the values in force to a target, and hands them to
 * the back end after each change. A timed blend moves only when Update is given elapsed seconds.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>

#include "engine/audio/Audio.h"

namespace engine {

void AudioMixerState::TransitionTo(double seconds) const { Audio::Mixer().TransitionTo(*this, seconds); }

void AudioMixer::TransitionTo(const AudioMixerState& state, double seconds) {
    targetName = state.name;
    fromGain = gain;
    fromGainHF = gainHF;
    toGain = std::clamp(state.lowpassGain, 0.0f, 1.0f);
    toGainHF = std::clamp(state.lowpassGainHF, 0.0f, 1.0f);
    duration = remaining = std::max(seconds, 0.0);
    if (remaining == 0) {
        gain = toGain;
        gainHF = toGainHF;
    }
    Apply();
}

void AudioMixer::Update(double seconds) {
    if (remaining <= 0 || seconds <= 0) return;
    remaining = std::max(remaining - seconds, 0.0);
    // Time is left here, so duration is above 0 and the division holds. With duration 2 and 1.5
    // left, t is 0.25 and a blend from 1 to 0.2 gives 0.8.
    auto t = static_cast<float>(1.0 - remaining / duration);
    gain = remaining == 0 ? toGain : fromGain + (toGain - fromGain) * t;
    gainHF = remaining == 0 ? toGainHF : fromGainHF + (toGainHF - fromGainHF) * t;
    Apply();
}

void AudioMixer::Reset() {
    gain = gainHF = fromGain = fromGainHF = toGain = toGainHF = 1;
    duration = remaining = 0;
    targetName.clear();
    Apply();
}

void AudioMixer::Apply() { Audio::Backend().SetLowpass(gain, gainHF); }

}  // namespace engine
