/*
 * Checks the mixer's lowpass in two ways: by ear, measuring a low and a high tone in the loopback
 * output, and by number, stepping the mixer without rendering. A mixer state is put in force with
 * TransitionTo, and the change then advances with the rendered or updated time. The filter belongs
 * to the mix as a whole, so voices started later must pass through it as well.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioVoices.h"
#include "tests/engine/audio/LoopbackFixture.h"

using namespace engine;
using audiotest::Frame;
using audiotest::Rate;

namespace {

class AudioMixerTest : public audiotest::LoopbackTest {
protected:
    const AudioMixerState normal{"normal", 1.0f, 1.0f};
    // The last number is the gain left to the high frequencies: 0.05 is about -26 dB, which leaves
    // room under the -20 dB limit tested below.
    const AudioMixerState lowpass{"lowpass", 1.0f, 0.05f};
};

TEST_F(AudioMixerTest, LowpassStateCutsTheHighFrequenciesOfTheMixAfterItsTransition) {
    ASSERT_TRUE(loopback->HasLowpass());
    // Two channels: a low tone and a high one, mixed.
    AudioVoices low, high;
    low.SetClip(std::make_shared<AudioClip>("low", MakeTone(200, 4.0, 0.3, Rate)));
    high.SetClip(std::make_shared<AudioClip>("high", MakeTone(8000, 4.0, 0.3, Rate)));
    low.Play();
    high.Play();
    SignalSpan before = RenderHeard(0.25);
    // The levels before the change are the reference for the later ratios, so the test measures
    // the filter's effect alone.
    double low0 = ToneAmplitude(before, 200, Rate), high0 = ToneAmplitude(before, 8000, Rate);
    EXPECT_NEAR(low0, 0.3, 0.01);
    EXPECT_NEAR(high0, 0.3, 0.01);

    lowpass.TransitionTo(0.5);
    SignalSpan early = RenderHeard(0.125);
    EXPECT_GT(ToneAmplitude(early, 8000, Rate), 0.5 * high0) << "the transition takes its time";
    EXPECT_TRUE(Audio::Mixer().InTransition());
    // With the 0.125 s already rendered this completes the 0.5 s transition.
    Render(0.375);
    EXPECT_FALSE(Audio::Mixer().InTransition());
    SignalSpan after = RenderHeard(0.25);
    EXPECT_LT(Decibels(ToneAmplitude(after, 8000, Rate) / high0), -20.0);
    EXPECT_GT(Decibels(ToneAmplitude(after, 200, Rate) / low0), -2.0);

    normal.TransitionTo(0.0);
    // One frame is enough to apply a transition of zero length before the next measurement.
    Render(Frame);
    EXPECT_NEAR(ToneAmplitude(RenderHeard(0.25), 8000, Rate), high0, 0.01) << "back to normal at once";
}

TEST_F(AudioMixerTest, AChannelMadeDuringTheLowpassStateIsFilteredToo) {
    lowpass.TransitionTo(0.0);
    AudioVoices high;
    high.SetClip(std::make_shared<AudioClip>("high", MakeTone(8000, 1.0, 0.3, Rate)));
    high.Play();
    // A tenth of the tone's own 0.3, which an unfiltered voice would far exceed.
    EXPECT_LT(ToneAmplitude(RenderHeard(0.25), 8000, Rate), 0.03);
}

TEST(AudioMixerStepsTest, ATransitionMovesLinearlyFromWhereTheMixerStands) {
    Audio::Shutdown();
    AudioMixer& mixer = Audio::Mixer();
    AudioMixerState lowpass{"lowpass", 1.0f, 0.2f};
    lowpass.TransitionTo(0.5);
    mixer.Update(0.25);
    // Half of the way from 1 to 0.2 is 1 - 0.4 = 0.6. The next transition starts from this value,
    // not from the target that was never reached.
    EXPECT_FLOAT_EQ(mixer.LowpassGainHF(), 0.6f);
    AudioMixerState{"normal", 1.0f, 1.0f}.TransitionTo(1.0);
    mixer.Update(0.5);
    EXPECT_FLOAT_EQ(mixer.LowpassGainHF(), 0.8f) << "halfway from 0.6 back to 1";
    // Far more time than the transition has left; the gain must stop at its target and not run
    // past 1.
    mixer.Update(5.0);
    EXPECT_FLOAT_EQ(mixer.LowpassGainHF(), 1.0f);
    EXPECT_EQ(mixer.TargetName(), "normal");
    Audio::Shutdown();
}

}  // namespace
