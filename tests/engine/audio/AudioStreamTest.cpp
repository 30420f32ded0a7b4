// Streamed clips on the loopback device: decoded block by block as they play, heard as a decoded clip would be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioVoices.h"
#include "tests/engine/audio/LoopbackFixture.h"

using namespace engine;
using audiotest::Rate;
namespace fs = std::filesystem;

namespace {

constexpr double Amplitude = 0.5;
// The stepped clip: one tone per half second, so what is heard tells where in the clip it is.
constexpr double Segment = 0.5;
double SegmentFrequency(int segment) { return 400 + 200 * segment; }

class AudioStreamTest : public audiotest::LoopbackTest {
protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        folder = fs::temp_directory_path() / ("tilecards-stream-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        voices.reset();
        fs::remove_all(folder);
        LoopbackTest::TearDown();
    }

    // Writes `samples` (mono) and loads it as a streamed clip.
    std::shared_ptr<AudioClip> Streamed(const std::string& name, const std::vector<float>& samples,
                                        AudioFileFormat format = AudioFileFormat::Wav) {
        const char* extension = format == AudioFileFormat::Wav ? ".wav" : format == AudioFileFormat::Flac ? ".flac" : ".ogg";
        std::string path = (folder / (name + extension)).string(), error;
        EXPECT_TRUE(WriteAudioFile(path, samples, 1, Rate, format, &error)) << error;
        auto clip = AudioClip::Load(path, &error, true);
        EXPECT_NE(clip, nullptr) << error;
        EXPECT_TRUE(clip && clip->IsStreamed());
        return clip;
    }
    // A tone of whole cycles, so that its end runs on into its start without a step.
    static std::vector<float> Tone(double frequency, double seconds) {
        std::vector<float> s(static_cast<size_t>(seconds * Rate));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float>(Amplitude * std::sin(2 * std::numbers::pi * frequency * i / Rate));
        return s;
    }
    static std::vector<float> Stepped(int segments) {
        std::vector<float> s;
        for (int k = 0; k < segments; ++k) {
            std::vector<float> part = Tone(SegmentFrequency(k), Segment);
            s.insert(s.end(), part.begin(), part.end());
        }
        return s;
    }
    AudioVoices& Voices() {
        if (!voices) voices = std::make_unique<AudioVoices>();
        return *voices;
    }
    // The segment of the stepped clip heard over `span`: the one whose tone is clearly the strongest.
    static int SegmentHeard(const SignalSpan& span, int segments) {
        int best = -1;
        double strongest = 0;
        for (int k = 0; k < segments; ++k)
            if (double a = ToneAmplitude(span, SegmentFrequency(k), Rate); a > strongest) {
                strongest = a;
                best = k;
            }
        return strongest > 0.8 * Amplitude ? best : -1;
    }

    fs::path folder;
    std::unique_ptr<AudioVoices> voices;
};

TEST_F(AudioStreamTest, StartsAtTheRequestedPositionInEachFormat) {
    struct Case {
        AudioFileFormat format;
        double start;
    } cases[] = {
        {AudioFileFormat::Wav, 0},    {AudioFileFormat::Wav, 2.5},       {AudioFileFormat::Wav, 3.6},
        {AudioFileFormat::Flac, 1.5}, {AudioFileFormat::OggVorbis, 2.5}, {AudioFileFormat::OggVorbis, 0.6},
    };
    constexpr int segments = 8;  // 4 s: longer than what is queued ahead
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " format " << static_cast<int>(c.format));
        auto clip = Streamed("stepped" + std::to_string(static_cast<int>(c.format)), Stepped(segments), c.format);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->Length(), segments * Segment, 1e-3);
        Voices().SetClip(clip);
        Voices().SetLoop(true);
        Voices().SetTime(c.start);
        Voices().Play();
        int first = static_cast<int>(c.start / Segment);
        double intoSegment = c.start - first * Segment;
        // The rest of the first segment, then the next ones in order.
        size_t at = Render(Segment - intoSegment);
        EXPECT_EQ(SegmentHeard(Heard(at + Rate / 100, Segment - intoSegment - 0.02), segments), first);
        at = Render(Segment);
        EXPECT_EQ(SegmentHeard(Heard(at + Rate / 100, Segment - 0.02), segments), (first + 1) % segments);
        EXPECT_NEAR(Voices().Time(), std::fmod((first + 2) * Segment, segments * Segment), 0.03);
        Voices().Stop();
        voices.reset();
    }
}

TEST_F(AudioStreamTest, LoopsWithoutAGapOrAClick) {
    struct Case {
        double seconds;  // shorter than the queue (many laps queued at once) and longer than it
        double start;
        double frequency;
    } cases[] = {{0.25, 0, 440}, {0.1, 0.05, 1000}, {1.5, 1.2, 300}};
    // A whole sine moves by at most this between two samples; a click or a gap would be a bigger step.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s from " << c.start);
        auto clip = Streamed("loop", Tone(c.frequency, c.seconds));
        ASSERT_NE(clip, nullptr);
        Voices().SetClip(clip);
        Voices().SetLoop(true);
        Voices().SetTime(c.start);
        Voices().Play();
        size_t at = Render(3.0);
        SignalSpan heard = Heard(at, 3.0);
        double maxStep = 2 * std::numbers::pi * c.frequency * Amplitude / Rate * 1.05 + 2.0 / 32768;
        double worst = 0;
        for (size_t i = 1; i < heard.Frames(); ++i)
            worst = std::max(worst, static_cast<double>(std::fabs(heard.At(i) - heard.At(i - 1))));
        EXPECT_LE(worst, maxStep);
        for (size_t from = 0; from + Rate / 100 <= heard.Frames(); from += Rate / 100)
            ASSERT_GT(Peak(Heard(at + from, 0.01)), 0.9 * Amplitude) << "a gap at " << double(from) / Rate << " s";
        EXPECT_TRUE(Voices().IsPlaying());
        EXPECT_NEAR(Voices().Time(), std::fmod(c.start + 3.0, c.seconds), 0.025);
        voices.reset();
    }
}

TEST_F(AudioStreamTest, PausesAndResumesWhereItWas) {
    constexpr int segments = 6;
    Voices().SetClip(Streamed("stepped", Stepped(segments)));
    Voices().SetLoop(true);
    Voices().Play();
    Render(1.25);
    EXPECT_NEAR(Voices().Time(), 1.25, 0.025);
    Voices().Pause();
    EXPECT_FALSE(Voices().IsPlaying());
    EXPECT_LT(Peak(RenderHeard(2.0)), 1e-4);
    EXPECT_NEAR(Voices().Time(), 1.25, 0.025);
    Voices().UnPause();
    size_t at = Render(0.25);
    EXPECT_EQ(SegmentHeard(Heard(at + Rate / 100, 0.22), segments), 2);
    at = Render(0.5);
    EXPECT_EQ(SegmentHeard(Heard(at + Rate / 100, 0.46), segments), 3);
    EXPECT_NEAR(Voices().Time(), 2.0, 0.025);
}

TEST_F(AudioStreamTest, AClipThatDoesNotLoopEndsAtItsEnd) {
    // Played once from 1 s of 1.5 s; then the same clip looping at first and told to stop looping while its
    // next laps are already queued: it plays on to the end of the lap it is in, and ends there.
    Voices().SetClip(Streamed("once", Stepped(3)));
    Voices().SetTime(1.0);
    Voices().Play();
    size_t at = Render(0.5);
    EXPECT_EQ(SegmentHeard(Heard(at + Rate / 100, 0.45), 3), 2);
    Render(0.0625);
    EXPECT_FALSE(Voices().IsPlaying());
    EXPECT_EQ(Voices().Time(), 0);
    EXPECT_LT(Peak(RenderHeard(0.5)), 1e-4);

    Voices().SetClip(Streamed("short", Tone(500, 0.25)));
    Voices().SetLoop(true);
    Voices().Play();
    Render(0.375);  // in the second lap, with more laps queued
    Voices().SetLoop(false);
    EXPECT_TRUE(Voices().IsPlaying());
    EXPECT_NEAR(Voices().Time(), 0.125, 0.025);
    at = Render(0.125);
    EXPECT_GT(Peak(Heard(at, 0.1)), 0.9 * Amplitude);
    at = Render(0.25);
    EXPECT_FALSE(Voices().IsPlaying());
    EXPECT_LT(Peak(Heard(at + Rate / 50, 0.2)), 1e-4);
}

TEST_F(AudioStreamTest, AFileThatCannotBeReadAnyMorePlaysNothingAfterAnError) {
    auto clip = Streamed("gone", Tone(500, 0.5));
    fs::remove_all(folder);
    Voices().SetClip(clip);
    Voices().Play();
    EXPECT_LT(Peak(RenderHeard(0.25)), 1e-4);
    EXPECT_FALSE(Voices().IsPlaying());
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
    log->Clear();
}

}  // namespace
