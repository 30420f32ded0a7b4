/*
 * Plays AudioChannel components on a loopback device, which renders into memory, and measures the
 * level and pitch of what came out. The first fixture puts a channel on an object made in code;
 * the one derived from it writes a clip and a scene document into a temporary content folder and
 * loads the channel from there. Time moves only with RunFor and Frames, and Last then cuts the
 * newest stretch out of the rendered samples. The document tests also check that a bad clip or
 * settings document fails the load with one error that names it.
 */
#include "engine/audio/AudioChannel.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/audio/Signals.h"
#include "engine/audio/AudioFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "tests/support/EngineFixture.h"

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

constexpr int Rate = 48000;

class AudioChannelTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto device = OpenALBackend::OpenLoopback(Rate);
        ASSERT_NE(device, nullptr);
        // The raw pointer is taken before ownership moves to Audio; it is valid until
        // Audio::Shutdown.
        loopback = device.get();
        Audio::Use(std::move(device));
        channel = GameObject::Create("music")->AddComponent<AudioChannel>();
    }
    void TearDown() override {
        // The objects go first, while the device that their channels play on still exists.
        Engine::Reset();
        Audio::Shutdown();
        EngineTest::TearDown();
    }
    // Left channel of what the frames of the last `seconds` rendered.
    SignalSpan Last(double seconds) const {
        // The rendered samples are interleaved stereo, so half their number is the frame count.
        // For 0.25 s the span covers the last 12000 frames; at least that much must have been
        // rendered, or the unsigned subtraction wraps around.
        size_t frames = loopback->Rendered().size() / 2;
        auto n = static_cast<size_t>(seconds * Rate);
        return Span(loopback->Rendered(), 2, 0, frames - n, frames);
    }

    OpenALBackend* loopback = nullptr;
    AudioChannel* channel = nullptr;
};

TEST_F(AudioChannelTest, AudioTimeMovesOnWithTheFrames) {
    channel->SetClip(MakeToneClip("tone", 1000, 0.5, 0.5, Rate));
    channel->Play();
    RunFor(0.25);
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_NEAR(channel->Time(), 0.25, 1e-6);
    EXPECT_NEAR(ToneAmplitude(Last(0.25), 1000, Rate), 0.5, 0.01);
    // Together 0.75 s have passed, more than the 0.5 s clip, so it has ended by itself.
    RunFor(0.5);
    EXPECT_FALSE(channel->IsPlaying());
}

TEST_F(AudioChannelTest, AnInactiveOrDisabledChannelIsSilentAndRefusesToPlay) {
    auto clip = MakeToneClip("tone", 1000, 4.0, 0.5, Rate);
    channel->SetClip(clip);
    channel->SetLoop(true);
    channel->Play();
    channel->PlayOneShot(clip);
    Frames(4);
    ASSERT_TRUE(channel->IsPlaying());

    // The two ways to switch a channel off must behave alike, so both go through the same steps;
    // the second case starts with the channel that the first left playing.
    struct Case {
        const char* name;
        std::function<void(bool)> set;
    } cases[] = {
        {"component disabled", [&](bool on) { channel->SetEnabled(on); }},
        {"object deactivated", [&](bool on) { channel->GetGameObject().SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(false);
        EXPECT_FALSE(channel->IsActiveAndEnabled());
        EXPECT_FALSE(channel->IsPlaying()) << "the clip and its one-shots stop";
        // Drops earlier lines, so that the count below covers just the two refused calls, one for
        // Play and one for PlayOneShot.
        log->Clear();
        channel->Play();
        channel->PlayOneShot(clip);
        RunFor(0.25);
        // The window is as long as the run since the channel was switched off, so it holds none of
        // the earlier sound.
        EXPECT_EQ(Peak(Last(0.25)), 0.0);
        EXPECT_EQ(log->Count(LogLevel::Warning, "cannot play"), 2u);
        EXPECT_TRUE(log->Contains("\"music\""));

        c.set(true);
        EXPECT_FALSE(channel->IsPlaying()) << "enabling again does not restart it";
        channel->Play();
        RunFor(0.25);
        EXPECT_TRUE(channel->IsPlaying());
        EXPECT_FALSE(channel->Clip() == nullptr);
        EXPECT_TRUE(channel->Loop()) << "the settings stay";
    }
}

// Adds a content folder of its own with a one second, 1000 Hz tone at half level. The asset cache
// is emptied on both sides of a test, because each test reuses the same addresses for different
// files.
class AudioChannelDocumentTest : public AudioChannelTest {
protected:
    void SetUp() override {
        AudioChannelTest::SetUp();
        RegisterEngineTypes();
        content = tempDir + "/content";
        Paths::SetContentDir(content);
        Assets::ClearCache();
        std::filesystem::create_directories(content + "/clips");
        PcmData tone = MakeTone(1000, 1.0, 0.5, Rate);
        std::vector<float> samples(tone.samples.begin(), tone.samples.end());
        // Brings the 16-bit sample values into the range -1 to 1 that WriteAudioFile is given.
        for (float& v : samples) v /= 32768.0f;
        ASSERT_TRUE(WriteAudioFile(content + "/clips/tone.ogg", samples, 1, Rate, AudioFileFormat::OggVorbis));
    }
    void TearDown() override {
        Assets::ClearCache();
        AudioChannelTest::TearDown();
    }
    // Loads a scene of one object "Channel" with an AudioChannel of these fields; its channel, or none.
    AudioChannel* Load(const std::string& fields) {
        // The fields are appended right after the "type" member, so a non-empty string must begin
        // with a comma. The temporary stream closes at the end of the statement, which puts the
        // whole document on disk before the load.
        std::ofstream(content + "/scene.json")
            << R"({"objects":[{"name":"Channel","components":[{"type":"AudioChannel")" + fields + "}]}]}";
        SceneManager::SetBuildScenes({{"S", "scene.json"}});
        SceneManager::LoadScene("S");
        Scene* scene = SceneManager::GetSceneByName("S");
        return scene ? scene->GetRootGameObjects().at(0)->GetComponent<AudioChannel>() : nullptr;
    }
    std::string content;
};

TEST_F(AudioChannelDocumentTest, AuthoredValuesAndClipAreInForceOnceTheChannelWakes) {
    AudioChannel* authored = Load(R"(,"clip":"clips/tone","volume":0.5,"pitch":1.5,"loop":true,"mute":false)");
    ASSERT_NE(authored, nullptr) << log->Texts(LogLevel::Error).front();
    ASSERT_NE(authored->Clip(), nullptr);
    EXPECT_EQ(authored->Clip()->Name(), "clips/tone");
    EXPECT_DOUBLE_EQ(authored->Clip()->Length(), 1.0);
    authored->Play();
    // At pitch 1.5 these 2 s cover 3 s of a 1 s clip, so only a looping channel still plays. The
    // 1000 Hz tone is heard at 1500 Hz, and its level 0.5 times volume 0.5 gives 0.25.
    RunFor(2.0);
    EXPECT_TRUE(authored->IsPlaying()) << "the authored loop flag is in force";
    EXPECT_NEAR(ToneAmplitude(Last(0.5), 1500, Rate), 0.25, 0.02) << "authored volume and pitch";
}

TEST_F(AudioChannelDocumentTest, AMissingOrUndecodableClipFailsTheLoadNamingTheClip) {
    // The junk file exists but cannot be decoded, while "clips/none" has no file at all; both must
    // end in the same kind of failure.
    std::ofstream(content + "/clips/junk.wav") << "not a sound";
    for (const char* clip : {"clips/none", "clips/junk"}) {
        SCOPED_TRACE(clip);
        log->Clear();
        EXPECT_EQ(Load(std::string(R"(,"clip":")") + clip + "\""), nullptr);
        ASSERT_EQ(log->Count(LogLevel::Error), 1u);
        EXPECT_NE(log->Texts(LogLevel::Error).front().find(clip), std::string::npos) << log->Texts(LogLevel::Error).front();
    }
}

}  // namespace

namespace {

TEST_F(AudioChannelDocumentTest, AClipMarkedStreamedIsReadFromItsFileAsItPlays) {
    // The settings lie beside the clip under the same address, with ".clip.json" as the ending.
    std::ofstream(content + "/clips/tone.clip.json") << R"({"streamed": true})";
    AudioChannel* authored = Load(R"(,"clip":"clips/tone","loop":true)");
    ASSERT_NE(authored, nullptr) << log->Texts(LogLevel::Error).front();
    ASSERT_TRUE(authored->Clip()->IsStreamed());
    EXPECT_DOUBLE_EQ(authored->Clip()->Length(), 1.0);
    authored->Play();
    // Runs past the end of the 1 s clip twice, so the tone measured last comes from a later lap of
    // the file.
    RunFor(2.5);
    EXPECT_NEAR(ToneAmplitude(Last(0.5), 1000, Rate), 0.5, 0.02);
}

TEST_F(AudioChannelDocumentTest, AWrongClipSettingsDocumentFailsTheLoadNamingIt) {
    // Each case pairs a wrong document with the words its error must contain: an unknown key, a
    // value of the wrong type, and a document that is no object.
    struct Case {
        const char* text;
        const char* named;
    } cases[] = {
        {R"({"stream": true})", "stream"},
        {R"({"streamed": "yes"})", "streamed"},
        {R"([true])", "not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this a result cached under the same clip address could hide the newly written
        // settings.
        Assets::ClearCache();
        log->Clear();
        std::ofstream(content + "/clips/tone.clip.json") << c.text;
        EXPECT_EQ(Load(R"(,"clip":"clips/tone")"), nullptr);
        ASSERT_EQ(log->Count(LogLevel::Error), 1u);
        std::string error = log->Texts(LogLevel::Error).front();
        EXPECT_NE(error.find("clips/tone.clip.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    log->Clear();
}

}  // namespace
