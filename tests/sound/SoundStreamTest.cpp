// Music streamed from its files, heard on the loopback device: the resume memory, playlists and the low-pass
// state work on it as on decoded clips.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/AudioFile.h"
#include "tests/sound/SoundFixture.h"

using namespace engine;
using soundtest::MakeSound;
using soundtest::Rate;

namespace {

class SoundStreamTest : public soundtest::SoundTest {
protected:
    SoundStreamTest() : SoundTest(true) {}
    void SetUp() override {
        SoundTest::SetUp();
        MakePlayer();
    }
    // A streamed clip of tones one after another, each `seconds` long.
    SoundClip Streamed(const std::string& name, const std::vector<double>& frequencies, double seconds) {
        std::vector<float> samples;
        for (double f : frequencies)
            for (size_t i = 0, n = static_cast<size_t>(seconds * Rate); i < n; ++i)
                samples.push_back(static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * f * i / Rate)));
        std::string path = tempDir + "/" + name + ".wav", error;
        EXPECT_TRUE(WriteAudioFile(path, samples, 1, Rate, AudioFileFormat::Wav, &error)) << error;
        auto clip = AudioClip::Load(path, &error, true);
        EXPECT_NE(clip, nullptr) << error;
        return clip;
    }
    std::shared_ptr<SoundInfo> Music(std::vector<SoundClip> clips, bool resumable = false) {
        auto sound = MakeSound(ESoundType::Music, true, std::move(clips));
        sound->isResumable = resumable;
        return sound;
    }
    // The last `seconds` of what the device rendered, which holds two samples per frame. At least
    // that much must have been rendered already, because the start is an unsigned subtraction.
    SignalSpan Last(double seconds) const {
        size_t frames = loopback->Rendered().size() / 2;
        return Span(loopback->Rendered(), 2, 0, frames - static_cast<size_t>(seconds * Rate), frames);
    }
};

TEST_F(SoundStreamTest, ReplacedResumableMusicResumesWhereItsStreamStood) {
    auto map = Music({Streamed("map", {300, 500, 700, 900}, 0.5)}, true);
    auto battle = Music({Streamed("battle", {1200}, 2.0)});
    SoundManager::Play(map);
    // The tones change every 0.5 s, so 1.25 s is in the middle of the third, 700 Hz.
    RunFor(1.25);
    SoundManager::Play(battle);
    EXPECT_NEAR(map->resumedTime, 1.25, 0.025) << "read from the streamed channel's play position";
    RunFor(0.5);
    EXPECT_NEAR(ToneAmplitude(Last(0.25), 1200, Rate), 0.5, 0.02);
    SoundManager::Play(map);
    EXPECT_NEAR(musicChannel->Time(), 1.25, 0.025);
    // Playback goes from 1.25 to 1.45 s, and the window covers its last 0.15 s, still inside the
    // 700 Hz tone that ends at 1.5 s. A restart from 0 would give 300 Hz.
    RunFor(0.2);
    EXPECT_NEAR(ToneAmplitude(Last(0.15), 700, Rate), 0.5, 0.02) << "the third tone, where the map music stood";
}

TEST_F(SoundStreamTest, AStreamedPlaylistPlaysEachTrackOnceAndGoesOn) {
    SoundClip a = Streamed("a", {500}, 0.5), b = Streamed("b", {800}, 0.75);
    SoundManager::Play(Music({a, b}));
    RunFor(0.25);
    EXPECT_EQ(musicChannel->Clip(), a);
    EXPECT_NEAR(ToneAmplitude(Last(0.2), 500, Rate), 0.5, 0.02);
    // At 0.75 s in total, b has played for about 0.25 s, so the 0.2 s window holds b alone.
    RunFor(0.5);
    EXPECT_EQ(musicChannel->Clip(), b) << "a ended, not looped";
    EXPECT_NEAR(ToneAmplitude(Last(0.2), 800, Rate), 0.5, 0.02);
    // At 1.5 s both tracks have run (0.5 + 0.75 = 1.25 s) and a is about 0.25 s into its second
    // turn. The tolerance leaves room for the frames in which the end of a track is noticed.
    RunFor(0.75);
    EXPECT_EQ(musicChannel->Clip(), a);
    EXPECT_NEAR(musicChannel->Time(), 0.25, 0.04) << "from its start";
    EXPECT_NEAR(ToneAmplitude(Last(0.2), 500, Rate), 0.5, 0.02);
}

TEST_F(SoundStreamTest, TheLowpassStateMufflesStreamedMusic) {
    SoundManager::Play(Music({Streamed("hiss", {8000}, 2.0)}));
    RunFor(0.25);
    double open = ToneAmplitude(Last(0.125), 8000, Rate);
    EXPECT_NEAR(open, 0.5, 0.02);
    SoundManager::ToggleLowpass(true);
    // The switch takes 0.1 s. Measuring the last 0.25 s of 0.375 s begins 0.125 s after it, so the
    // transition itself is not in the window. Below -20 dB means less than a tenth of the open
    // amplitude.
    RunFor(0.375);
    EXPECT_LT(Decibels(ToneAmplitude(Last(0.25), 8000, Rate) / open), -20.0);
    SoundManager::ToggleLowpass(false);
    RunFor(0.25);
    EXPECT_NEAR(ToneAmplitude(Last(0.125), 8000, Rate), open, 0.01);
}

}  // namespace
