/*
 * Plays generated tones through a channel, renders them on an OpenAL loopback device and judges
 * the channel by the amplitude and frequency of the samples that come out. Time moves by calls to
 * Audio::Update, so positions and clip ends fall at known moments. The back end is shared by the
 * whole process: the fixtures put one in use before a test and shut it down afterwards. The state
 * tests read no samples, which lets them run on the null back end as well.
 */
#include "engine/audio/AudioVoices.h"

#include <gtest/gtest.h>

#include "engine/audio/NullAudioBackend.h"
#include "tests/engine/audio/LoopbackFixture.h"

using namespace engine;
using audiotest::Frame;
using audiotest::Rate;

namespace {

class AudioVoicesTest : public audiotest::LoopbackTest {};

// 500 Hz for the first half and 1500 Hz for the second, so that what is heard tells where the clip stood.
std::shared_ptr<AudioClip> TwoToneClip(double seconds) {
    PcmData first = MakeTone(500, seconds / 2, 0.5, Rate);
    PcmData second = MakeTone(1500, seconds / 2, 0.5, Rate);
    first.samples.insert(first.samples.end(), second.samples.begin(), second.samples.end());
    return std::make_shared<AudioClip>("two tones", std::move(first));
}

// Which half of TwoToneClip a span holds: 500, 1500, or 0 for silence.
int HalfHeard(const SignalSpan& span) {
    // The threshold is a tenth of the clip's amplitude of 0.5. A span that covers parts of both
    // halves gives the stronger tone, so callers keep their spans within one half.
    double low = ToneAmplitude(span, 500, Rate), high = ToneAmplitude(span, 1500, Rate);
    if (low < 0.05 && high < 0.05) return 0;
    return low > high ? 500 : 1500;
}

TEST_F(AudioVoicesTest, LevelAndPitchOfTheClipAndOfOneShotsFollowTheChannel) {
    // The expected amplitude is the tone's 0.5 times the volume, held to at most 1, times the
    // one-shot's scale: 0.5 * 0.8 * 0.5 = 0.2. The expected frequency is 1000 Hz times the pitch.
    struct Case {
        const char* name;
        bool oneShot;
        float volume, scale, pitch;
        double amplitude, frequency;
    } cases[] = {
        {"clip at full volume", false, 1.0f, 1.0f, 1.0f, 0.5, 1000},
        {"clip at half volume", false, 0.5f, 1.0f, 1.0f, 0.25, 1000},
        {"clip at pitch 1.5", false, 1.0f, 1.0f, 1.5f, 0.5, 1500},
        {"volume above 1 is clamped", false, 3.0f, 1.0f, 1.0f, 0.5, 1000},
        {"one-shot scaled over the volume", true, 0.8f, 0.5f, 1.0f, 0.2, 1000},
        {"one-shot at the channel's pitch", true, 1.0f, 1.0f, 0.8f, 0.5, 800},
    };
    auto clip = MakeToneClip("tone", 1000, 2.0, 0.5, Rate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioVoices voices;
        voices.SetVolume(c.volume);
        voices.SetPitch(c.pitch);
        if (c.oneShot) {
            voices.PlayOneShot(clip, c.scale);
        } else {
            voices.SetClip(clip);
            voices.Play();
        }
        size_t at = Render(0.5);
        for (int channel : {0, 1}) {
            // Measuring starts 0.1 s (4800 frames) into the sound and ends at 0.35 s, inside the
            // 0.5 s rendered, so the onset is left out.
            SignalSpan heard = Heard(at + Rate / 10, 0.25, channel);
            EXPECT_NEAR(ToneAmplitude(heard, c.frequency, Rate), c.amplitude, 0.01);
            EXPECT_NEAR(ZeroCrossingFrequency(heard, Rate), c.frequency, 1.0);
        }
        voices.Stop();
    }
}

TEST_F(AudioVoicesTest, OneShotsFollowVolumeMuteAndPitchChangedWhileTheyPlay) {
    AudioVoices voices;
    voices.PlayOneShot(MakeToneClip("tone", 1000, 2.0, 0.5, Rate), 0.5f);
    Render(0.25);
    voices.SetVolume(0.4f);
    voices.SetPitch(1.25f);
    SignalSpan changed = RenderHeard(0.25);
    // The tone's 0.5, the one-shot's scale of 0.5 and the new volume of 0.4 multiply to 0.1; 1000
    // Hz at pitch 1.25 is 1250 Hz.
    EXPECT_NEAR(ToneAmplitude(changed, 1250, Rate), 0.1, 0.01);
    voices.SetMute(true);
    Render(Frame);
    EXPECT_LT(Peak(RenderHeard(0.25)), 1e-4);
    EXPECT_TRUE(voices.IsPlaying()) << "a muted channel still plays";
}

TEST_F(AudioVoicesTest, MuteSilencesTheChannelAndKeepsItsVolume) {
    AudioVoices voices;
    voices.SetClip(MakeToneClip("tone", 1000, 2.0, 0.5, Rate));
    voices.SetVolume(0.6f);
    voices.SetMute(true);
    voices.Play();
    EXPECT_LT(Peak(RenderHeard(0.25)), 1e-4);
    EXPECT_FLOAT_EQ(voices.Volume(), 0.6f);
    voices.SetMute(false);
    Render(Frame);
    EXPECT_NEAR(ToneAmplitude(RenderHeard(0.25), 1000, Rate), 0.3, 0.01);
}

TEST_F(AudioVoicesTest, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
    AudioVoices voices;
    voices.SetClip(TwoToneClip(1.0));
    voices.Play();
    Render(0.25);
    voices.Pause();
    EXPECT_FALSE(voices.IsPlaying());
    // A paused channel adds nothing to the output, so the peak is compared with exactly zero,
    // where the mute tests allow a small remainder.
    EXPECT_EQ(Peak(RenderHeard(0.5)), 0.0);
    EXPECT_NEAR(voices.Time(), 0.25, 1e-6);

    voices.UnPause();
    EXPECT_TRUE(voices.IsPlaying());
    EXPECT_EQ(HalfHeard(RenderHeard(0.25)), 500) << "the first half goes on after the pause";
    EXPECT_EQ(HalfHeard(RenderHeard(0.5)), 1500);
    EXPECT_EQ(HalfHeard(RenderHeard(0.25)), 0) << "the clip has ended";
    EXPECT_FALSE(voices.IsPlaying());
}

TEST_F(AudioVoicesTest, LoopRepeatsUntilTurnedOffThenTheClipEndsAtItsEnd) {
    AudioVoices voices;
    voices.SetClip(MakeToneClip("short tone", 1000, 0.25, 0.5, Rate));
    voices.SetLoop(true);
    voices.Play();
    for (int quarter = 0; quarter < 6; ++quarter)
        EXPECT_NEAR(ToneAmplitude(RenderHeard(0.25), 1000, Rate), 0.5, 0.02) << "quarter " << quarter;
    EXPECT_TRUE(voices.IsPlaying());

    // This stops in the middle of the seventh pass, so turning the loop off leaves 0.125 s to be
    // heard before the silence.
    Render(0.125);
    voices.SetLoop(false);
    EXPECT_NEAR(ToneAmplitude(RenderHeard(0.125), 1000, Rate), 0.5, 0.02) << "the pass under way finishes";
    EXPECT_EQ(Peak(RenderHeard(0.25)), 0.0);
    EXPECT_FALSE(voices.IsPlaying());
}

TEST_F(AudioVoicesTest, PlayPositionOutsideTheClipIsBroughtIntoIt) {
    // The position of the last sample, 47999 / 48000 s. Playing once from there leaves a single
    // sample, far too little for HalfHeard to find a tone, hence the 0 in the table.
    constexpr double last = 1.0 - 1.0 / Rate;
    struct Case {
        const char* name;
        bool loop;
        double set, expected;
        int heard;  // the half heard after Play, 0: the clip ended at once
    } cases[] = {
        {"looping, past the end wraps", true, 1.25, 0.25, 500},
        {"looping, negative wraps from the end", true, -0.25, 0.75, 1500},
        {"looping, at the end is the start", true, 1.0, 0.0, 500},
        {"once, negative is the start", false, -0.5, 0.0, 500},
        {"once, at the end is the last sample", false, 1.0, last, 0},
        {"once, far past the end is the last sample", false, 7.0, last, 0},
    };
    auto clip = TwoToneClip(1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioVoices voices;
        voices.SetClip(clip);
        // The loop flag goes in before the position because it decides how an outside position is
        // treated: wrapped when looping, held to the nearest end when not.
        voices.SetLoop(c.loop);
        voices.SetTime(c.set);
        EXPECT_NEAR(voices.Time(), c.expected, 1e-6);
        voices.Play();
        EXPECT_EQ(HalfHeard(RenderHeard(0.125)), c.heard);
        EXPECT_EQ(voices.IsPlaying(), c.heard != 0);
    }
}

TEST_F(AudioVoicesTest, MovingAPlayingClipPastItsEndIsNotRefused) {
    AudioVoices voices;
    voices.SetClip(TwoToneClip(1.0));
    voices.SetLoop(true);
    voices.Play();
    Render(0.125);
    // 3.625 s is three whole passes and 0.625 s, which lies in the 1500 Hz half; the 0.25 s
    // rendered next ends at 0.875 s, still in it.
    voices.SetTime(3.625);
    EXPECT_NEAR(voices.Time(), 0.625, 1e-6);
    EXPECT_EQ(HalfHeard(RenderHeard(0.25)), 1500);
    EXPECT_TRUE(voices.IsPlaying());
}

TEST_F(AudioVoicesTest, OneShotsFollowThePauseAndStopOfTheChannel) {
    AudioVoices voices;
    voices.PlayOneShot(TwoToneClip(1.0));
    EXPECT_TRUE(voices.IsPlaying()) << "a one-shot alone makes the channel play";
    Render(0.25);
    voices.Pause();
    EXPECT_FALSE(voices.IsPlaying());
    EXPECT_EQ(Peak(RenderHeard(0.5)), 0.0);
    voices.UnPause();
    EXPECT_EQ(HalfHeard(RenderHeard(0.25)), 500) << "the one-shot goes on from where it was paused";

    voices.Pause();
    voices.PlayOneShot(MakeToneClip("tone", 3000, 1.0, 0.5, Rate));
    EXPECT_EQ(Peak(RenderHeard(0.25)), 0.0) << "a one-shot on a paused channel waits for the pause to end";
    voices.UnPause();
    // Both one-shots sound now, the first in its 1500 Hz half; measuring at 3000 Hz picks out the
    // one that was started during the pause.
    EXPECT_NEAR(ToneAmplitude(RenderHeard(0.25), 3000, Rate), 0.5, 0.02);

    voices.Stop();
    EXPECT_FALSE(voices.IsPlaying());
    EXPECT_EQ(Peak(RenderHeard(0.25)), 0.0);
}

TEST_F(AudioVoicesTest, ABusyPoolGivesWayToTheNewestOneShot) {
    AudioVoices voices;
    std::vector<double> tones;
    // One one-shot more than the pool has voices. The frame rendered after each start gives them
    // different ages, and each tone makes a whole number of cycles in the 0.5 s measured (400 Hz
    // makes 200, 650 Hz makes 325), which keeps them apart.
    for (int i = 0; i <= AudioVoices::OneShotVoices; ++i) {
        tones.push_back(400.0 + 250.0 * i);
        voices.PlayOneShot(MakeToneClip("tone", tones.back(), 2.0, 0.05, Rate));
        Render(Frame);
    }
    SignalSpan heard = RenderHeard(0.5);
    EXPECT_LT(ToneAmplitude(heard, tones.front(), Rate), 0.005) << "the oldest one-shot gave way";
    for (size_t i = 1; i < tones.size(); ++i)
        EXPECT_NEAR(ToneAmplitude(heard, tones[i], Rate), 0.05, 0.005) << tones[i] << " Hz";
}

TEST(AudioVoicesBackendChangeTest, AChannelMadeBeforeTheBackendChangedKeepsItsSettingsAndPlaysOnTheNewOne) {
    Audio::Use(nullptr);
    AudioVoices voices;
    auto clip = MakeToneClip("tone", 1000, 1.0, 0.5, Rate);
    voices.SetClip(clip);
    voices.SetVolume(0.5f);
    voices.Play();
    auto loopback = OpenALBackend::OpenLoopback(Rate);
    ASSERT_NE(loopback, nullptr);
    // The pointer is taken before ownership moves to Audio; the rendered samples are read through
    // it before Shutdown.
    OpenALBackend* device = loopback.get();
    Audio::Use(std::move(loopback));
    EXPECT_FALSE(voices.IsPlaying()) << "the old back end's voices are gone";
    // Clip and volume are not set again: an amplitude of 0.5 * 0.5 = 0.25 shows that the channel
    // itself kept both.
    voices.Play();
    Audio::Update(0.25);
    EXPECT_NEAR(ToneAmplitude(Span(device->Rendered(), 2, 0, 0, Rate / 4), 1000, Rate), 0.25, 0.01);
    Audio::Shutdown();
}

// What a channel reports (playing flag, position, end of a clip) on the simulated clock of the null back end
// and on the loopback device alike.
enum class Backend { Null, Loopback };

class AudioVoicesStateTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Null) Audio::Use(std::make_unique<NullAudioBackend>());
        else Audio::Use(OpenALBackend::OpenLoopback(Rate));
    }
    void TearDown() override { Audio::Shutdown(); }
    static void Run(double seconds) {
        // Adding 0.5 rounds to the nearest number of frames, so a quotient just under a whole
        // number loses no frame: 0.25 s gives 16 updates of 1/64 s.
        for (int i = 0, n = static_cast<int>(seconds / Frame + 0.5); i < n; ++i) Audio::Update(Frame);
    }
};

TEST_P(AudioVoicesStateTest, PositionMovesAtThePitchAndAClipPlayedOnceEnds) {
    AudioVoices voices;
    voices.SetClip(MakeToneClip("tone", 1000, 1.0, 0.5, Rate));
    voices.SetPitch(2.0f);
    voices.Play();
    Run(0.25);
    EXPECT_NEAR(voices.Time(), 0.5, 1e-3);
    voices.Pause();
    Run(0.5);
    EXPECT_NEAR(voices.Time(), 0.5, 1e-3);
    EXPECT_FALSE(voices.IsPlaying());
    voices.UnPause();
    // At pitch 2 these 0.125 s bring the position from 0.5 to 0.75 s; the next 0.25 s would reach
    // 1.25 s, past the end, so the clip stops and its position reads 0.
    Run(0.125);
    EXPECT_TRUE(voices.IsPlaying());
    Run(0.25);
    EXPECT_FALSE(voices.IsPlaying()) << "one second of clip at pitch 2 lasts half a second";
    EXPECT_EQ(voices.Time(), 0.0);
}

TEST_P(AudioVoicesStateTest, ALoopWrapsAndStopGoesBackToTheStart) {
    AudioVoices voices;
    voices.SetClip(MakeToneClip("tone", 1000, 0.5, 0.5, Rate));
    voices.SetLoop(true);
    voices.SetTime(0.25);
    voices.Play();
    Run(0.5);
    EXPECT_NEAR(voices.Time(), 0.25, 1e-3);
    EXPECT_TRUE(voices.IsPlaying());
    voices.Stop();
    EXPECT_FALSE(voices.IsPlaying());
    EXPECT_EQ(voices.Time(), 0.0);
    // Play after Stop starts from 0, not from the 0.25 s set earlier.
    voices.Play();
    Run(0.125);
    EXPECT_NEAR(voices.Time(), 0.125, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioVoicesStateTest, ::testing::Values(Backend::Null, Backend::Loopback),
                         [](const auto& info) { return info.param == Backend::Null ? "Null" : "Loopback"; });

}  // namespace
