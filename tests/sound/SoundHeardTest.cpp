/*
 * Checks sound by what comes out of the loopback device, not by the state of the channels. Each
 * test plays tones of known frequency, runs the engine for a while, and measures the end of the
 * rendered output, so that the moment of a change stays outside the measured stretch.
 */
#include <gtest/gtest.h>

#include "tests/sound/SoundFixture.h"

using namespace engine;
using soundtest::MakeSound;
using soundtest::Rate;

namespace {

class SoundHeardTest : public soundtest::SoundTest {
protected:
    SoundHeardTest() : SoundTest(true) {}
    void SetUp() override {
        SoundTest::SetUp();
        MakePlayer();
    }
    // Left channel of what the last `seconds` of frames rendered.
    SignalSpan Last(double seconds) const {
        size_t frames = loopback->Rendered().size() / 2;
        return Span(loopback->Rendered(), 2, 0, frames - static_cast<size_t>(seconds * Rate), frames);
    }
};

TEST_F(SoundHeardTest, AnEffectIsHeardAtItsVolumeScaleUntilItsChannelIsMuted) {
    effects[static_cast<int>(ESfxType::Victory)] =
        MakeSound(ESoundType::UI, false, {MakeToneClip("fanfare", 1000, 2.0, 0.5, Rate)}, 0.5f);
    player->SetEffects(effects);
    SoundManager::PlaySound(ESfxType::Victory);
    RunFor(0.5);
    // The tone's amplitude of 0.5 times the volume scale of 0.5 gives 0.25.
    EXPECT_NEAR(ToneAmplitude(Last(0.25), 1000, Rate), 0.25, 0.01);
    player->ToggleMute(ESoundType::UI);
    RunFor(0.25);
    EXPECT_LT(Peak(Last(0.125)), 1e-4);
    player->ToggleMute(ESoundType::UI);
    RunFor(0.25);
    EXPECT_NEAR(ToneAmplitude(Last(0.125), 1000, Rate), 0.25, 0.01);
}

TEST_F(SoundHeardTest, TheLowpassStateMufflesTheMixAfterATenthOfASecond) {
    // The two tones have different sound types so that they play on separate channels at once, and
    // they loop so that they outlast the test.
    SoundManager::Play(MakeSound(ESoundType::SFX, true, {MakeToneClip("hiss", 8000, 2.0, 0.4, Rate)}), 0.5f);
    SoundManager::Play(MakeSound(ESoundType::Ambient, true, {MakeToneClip("hum", 200, 2.0, 0.4, Rate)}), 0.5f);
    RunFor(0.25);
    double high = ToneAmplitude(Last(0.125), 8000, Rate), low = ToneAmplitude(Last(0.125), 200, Rate);
    SoundManager::ToggleLowpass(true);
    RunFor(0.375);
    // Amplitudes relative to the unmuffled mix: -20 dB is a tenth, so 8000 Hz must nearly vanish,
    // while the -2 dB below lets 200 Hz lose about a fifth.
    EXPECT_LT(Decibels(ToneAmplitude(Last(0.25), 8000, Rate) / high), -20.0);
    EXPECT_GT(Decibels(ToneAmplitude(Last(0.25), 200, Rate) / low), -2.0);
    SoundManager::ToggleLowpass(false);
    RunFor(0.25);
    EXPECT_NEAR(ToneAmplitude(Last(0.125), 8000, Rate), high, 0.01);
}

}  // namespace
