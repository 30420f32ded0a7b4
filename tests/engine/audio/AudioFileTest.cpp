/*
 * Writes generated tones to sound files and decodes them again, comparing frame count, rate and
 * level with what went in. Each test works in a temporary folder that is removed afterwards.
 * Decoding from a path and from bytes in memory must agree, and a failure must come back as an
 * error text with no samples rather than as a partial result. AudioClip::Load is checked on top of
 * the decoder, for the length it reports and the error it passes on.
 */
#include "engine/audio/AudioFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Signals.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class AudioFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("tilecards-audiofile-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    // A 1 kHz tone at 0.5 on every channel.
    static std::vector<float> Tone(size_t frames, int channels, int rate) {
        // Samples are interleaved: frame i of channel c lies at i * channels + c, so in stereo
        // frame 3 takes the places 6 and 7.
        std::vector<float> samples(frames * static_cast<size_t>(channels));
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                samples[i * channels + c] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000 * i / rate));
        return samples;
    }

    static std::vector<char> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

TEST_F(AudioFileTest, EachFormatDecodesToItsFramesRateAndLevelFromAFileAndFromBytes) {
    struct Case {
        const char* file;
        AudioFileFormat format;
        int channels;
        // How far the measured level may stray from 0.5. Vorbis is lossy and gets 0.02, while WAV
        // and FLAC must stay within 0.001.
        double tolerance;
    } cases[] = {
        {"mono.wav", AudioFileFormat::Wav, 1, 0.001},
        {"stereo.wav", AudioFileFormat::Wav, 2, 0.001},
        {"mono.flac", AudioFileFormat::Flac, 1, 0.001},
        {"stereo.ogg", AudioFileFormat::OggVorbis, 2, 0.02},
        {"mono.ogg", AudioFileFormat::OggVorbis, 1, 0.02},
    };
    constexpr int rate = 44100;
    // Half a second at 44100 Hz, which is the clip length checked at the end.
    constexpr size_t frames = 22050;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = PathOf(c.file);
        std::string error;
        ASSERT_TRUE(WriteAudioFile(path, Tone(frames, c.channels, rate), c.channels, rate, c.format, &error)) << error;
        std::vector<char> bytes = Bytes(path);
        // Both routes go through the same checks. The bytes carry no path, so the file name is
        // passed along with them.
        for (const DecodeResult& decoded : {DecodeAudioFile(path), DecodeAudioBytes(bytes.data(), bytes.size(), c.file)}) {
            ASSERT_TRUE(decoded.Ok()) << decoded.error;
            EXPECT_EQ(decoded.pcm.channels, c.channels);
            EXPECT_EQ(decoded.pcm.sampleRate, rate);
            // The count must match exactly for Vorbis too, so the decoder may not add or lose
            // frames at the end.
            EXPECT_EQ(decoded.pcm.Frames(), frames);
            std::vector<float> samples(decoded.pcm.samples.begin(), decoded.pcm.samples.end());
            // The decoder gives 16-bit values; dividing by 32768 brings them back to the scale of
            // the written tone.
            for (float& s : samples) s /= 32768.0f;
            for (int channel = 0; channel < c.channels; ++channel)
                EXPECT_NEAR(ToneAmplitude(Span(samples, c.channels, channel, 0, frames), 1000, rate), 0.5, c.tolerance);
        }
    }
    auto clip = AudioClip::Load(PathOf("stereo.ogg"));
    ASSERT_NE(clip, nullptr);
    EXPECT_DOUBLE_EQ(clip->Length(), 0.5) << "the length comes from the decoded frames";
}

TEST_F(AudioFileTest, AMinuteOfStereoOggIsWrittenWhole) {
    // The Vorbis encoder crashes when handed this much in one call.
    constexpr int rate = 44100;
    // That is 2,646,000 frames, or 5,292,000 samples in stereo. The exact frame count below shows
    // that nothing was lost where the writer splits the data.
    constexpr size_t frames = 60 * rate;
    std::string path = PathOf("long.ogg");
    std::string error;
    ASSERT_TRUE(WriteAudioFile(path, Tone(frames, 2, rate), 2, rate, AudioFileFormat::OggVorbis, &error)) << error;
    DecodeResult decoded = DecodeAudioFile(path);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.pcm.Frames(), frames);
}

TEST_F(AudioFileTest, UnreadableFilesAreErrorsThatNameTheFileAndTheReason) {
    std::string path = PathOf("three.wav");
    // The writer accepts three channels, so this file is well formed; it is the decoder that must
    // refuse it.
    ASSERT_TRUE(WriteAudioFile(path, Tone(100, 3, 8000), 3, 8000, AudioFileFormat::Wav));
    std::string empty = PathOf("empty.wav");
    // A valid file with a header and no samples, which must be an error and not a clip of zero
    // length.
    ASSERT_TRUE(WriteAudioFile(empty, {}, 1, 8000, AudioFileFormat::Wav));
    std::string junk = PathOf("junk.ogg");
    std::ofstream(junk) << "not a sound at all";

    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {PathOf("missing.wav"), "cannot be read"},
        {junk, "cannot be read"},
        {path, "has 3 channels"},
        {empty, "holds no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DecodeResult decoded = DecodeAudioFile(c.path);
        EXPECT_FALSE(decoded.Ok());
        EXPECT_NE(decoded.error.find(c.path), std::string::npos) << decoded.error;
        EXPECT_NE(decoded.error.find(c.reason), std::string::npos) << decoded.error;
        EXPECT_TRUE(decoded.pcm.samples.empty());
        std::string error;
        EXPECT_EQ(AudioClip::Load(c.path, &error), nullptr);
        // The clip loader must hand on the decoder's text unchanged, so the file and the reason
        // reach its caller.
        EXPECT_EQ(error, decoded.error);
    }
    // Starts like a WAV file, so the first letters alone must not be enough to accept it. The size
    // counts the closing zero, which makes 17 bytes.
    const char noise[] = "RIFF....WAVEjunk";
    EXPECT_FALSE(DecodeAudioBytes(noise, sizeof noise, "noise").Ok());
}

}  // namespace
