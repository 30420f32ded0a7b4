// The game's own sounds and the sound player's scene object, as authored under content/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioFile.h"
#include "engine/core/Paths.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Template.h"
#include "model/Enums.h"
#include "sound/SoundTypes.h"
#include "tests/sound/SoundFixture.h"

using namespace engine;
using soundtest::Rate;

namespace {

// Loads the authored object through the asset loader instead of calling MakePlayer, so `player` is
// set here while the fixture's own channel pointers stay null; these tests reach the channels
// through the player's fields. The loopback device is asked for because some tests measure the
// rendered samples.
class SoundContentTest : public soundtest::SoundTest {
protected:
    SoundContentTest() : SoundTest(true) {}
    void SetUp() override {
        SoundTest::SetUp();
        RegisterEngineTypes();
        RegisterSoundTypes();
        Paths::SetContentDir(TILECARDS_CONTENT_DIR);
        // Cleared once the content directory is set, so that the load below reads from that
        // directory and does not return an asset cached by an earlier test.
        Assets::ClearCache();
        std::string error;
        auto tmpl = Assets::Load<Template>("sounds/SoundPlayer", &error);
        ASSERT_NE(tmpl, nullptr) << error;
        GameObject* object = Instantiate(*tmpl);
        // Instantiate takes no error string, so the last log line, if there is one, serves as the
        // failure message.
        ASSERT_NE(object, nullptr) << (log->Lines().empty() ? "" : log->Lines().back().text);
        player = object->GetComponent<SoundPlayer>();
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        // The scene is reset before the cache is emptied, and the base class resets it again
        // before it shuts audio down.
        Engine::Reset();
        Assets::ClearCache();
        SoundTest::TearDown();
    }
};

TEST_F(SoundContentTest, TheSoundPlayerObjectWakesWithEveryTableEntryChannelAndMixerState) {
    // The message is evaluated only when the check fails, that is, when there is at least one
    // error, so front() has an element to return.
    EXPECT_EQ(log->Count(LogLevel::Error), 0u) << log->Texts(LogLevel::Error).front();
    EXPECT_EQ(SoundPlayer::Instance(), player);
    for (AudioChannel* channel : {player->sfxSource.Get(), player->musicSource.Get(), player->ambientSource.Get(),
                                  player->extraAmbientSource.Get(), player->uiSource.Get()})
        EXPECT_NE(channel, nullptr);
    // Fatal on a wrong size, because the next line indexes entry 1.
    ASSERT_EQ(player->music.size(), 3u);
    EXPECT_TRUE(player->music[1]->isResumable) << "the map music resumes where it stood";
    for (const auto& music : player->music) {
        EXPECT_EQ(music->type, ESoundType::Music);
        EXPECT_TRUE(music->isLooping);
        // The two checks above leave the number of clips as the open condition, so false here
        // means fewer than two clips. That is why the music tests below look at FirstClip alone.
        EXPECT_FALSE(music->IsMusicPlaylist());
    }
}

TEST_F(SoundContentTest, EveryEffectIsShortAudibleAndUnclipped) {
    for (int i = 0; i < kSfxTypeCount; ++i) {
        auto type = static_cast<ESfxType>(i);
        SCOPED_TRACE(EnumName(type));
        std::string error;
        // The address comes from the enumerator's name, so a new effect type needs a sound of the
        // same name under sounds/sfx.
        auto sound = Assets::Load<SoundInfo>("sounds/sfx/" + EnumName(type), &error);
        ASSERT_NE(sound, nullptr) << error;
        ASSERT_EQ(sound->Clips().size(), 1u);
        SoundClip clip = sound->FirstClip();
        EXPECT_LT(clip->Length(), 3.0);
        EXPECT_NE(sound->type, ESoundType::Music);
        EXPECT_FALSE(sound->isLooping);
        EXPECT_FALSE(clip->IsStreamed()) << "effects are decoded when they load";
        float peak = 0;
        // Dividing by 32768 maps 16-bit samples to the range from -1 to just under 1. The two
        // limits below therefore accept a largest sample between 3277 and 31129, over all channels
        // together.
        for (int16_t s : clip->Pcm().samples) peak = std::max(peak, std::fabs(s / 32768.0f));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 0.95f);
    }
}

TEST_F(SoundContentTest, EachMusicPieceIsStreamedAndLoopsWithoutAClick) {
    for (const auto& music : player->music) {
        SoundClip clip = music->FirstClip();
        SCOPED_TRACE(clip->Name());
        EXPECT_TRUE(clip->IsStreamed()) << "loading the sound player decodes no music";
        EXPECT_TRUE(clip->Pcm().samples.empty());
        EXPECT_GT(clip->Length(), 20.0);
        // A streamed clip holds no samples to inspect, so the piece is decoded here from its file,
        // whose path is the clip's name plus the extension.
        DecodeResult decoded = DecodeAudioFile(Paths::ContentDir() + "/" + clip->Name() + ".ogg");
        ASSERT_TRUE(decoded.Ok()) << decoded.error;
        const PcmData& pcm = decoded.pcm;
        ASSERT_EQ(pcm.Frames(), clip->Frames());
        // Samples are interleaved by channel: in a stereo piece, frame 10 of channel 1 is sample
        // 10 * 2 + 1 = 21.
        auto sample = [&](size_t frame, int c) { return pcm.samples[frame * pcm.channels + c] / 32768.0f; };
        size_t n = pcm.Frames();
        for (int c = 0; c < pcm.channels; ++c) {
            // The step from the last sample to the first is no bigger than the steps around it.
            float around = 0;
            // Takes the largest of the 479 steps at each end of the piece, which is about 10 ms at
            // 48 kHz. The step across the loop point is not among them.
            for (size_t i = 1; i < 480; ++i)
                around = std::max({around, std::fabs(sample(i, c) - sample(i - 1, c)),
                                   std::fabs(sample(n - i, c) - sample(n - i - 1, c))});
            float seam = std::fabs(sample(0, c) - sample(n - 1, c));
            // Judged against the music's own movement: if the largest step nearby is 0.02, the
            // seam may be up to 0.03.
            EXPECT_LE(seam, 1.5f * around) << "channel " << c;
        }
    }
}

TEST_F(SoundContentTest, TheMapMusicIsHeardWhenTheMapPlaysIt) {
    SoundManager::Play(SoundPlayer::MusicEntry(1), 0, false);
    RunFor(1.0);
    EXPECT_TRUE(player->musicSource->IsPlaying());
    size_t frames = loopback->Rendered().size() / 2;
    // Measures the left channel over the last half second, so the start of the music does not
    // count.
    EXPECT_GT(Rms(Span(loopback->Rendered(), 2, 0, frames - Rate / 2, frames)), 0.02);
}

// The loudest moment of the game: every effect that can fall into one frame of a card play that wins the
// battle (the card, the tile changing, the card laid down, four production tokens and the victory), started
// together over each music piece at full volume, placed so that their loudest moment meets the music's.
TEST_F(SoundContentTest, TheLoudestMixStaysAtOrBelowFullScale) {
    auto burst = [] {
        for (ESfxType effect : {ESfxType::CardUse, ESfxType::Terraform, ESfxType::CardPlace, ESfxType::Token,
                                ESfxType::Token, ESfxType::Token, ESfxType::Token, ESfxType::Victory})
            SoundManager::PlaySound(effect);
    };
    // The largest sample heard since `from` (by size), its time after `from` and its sign.
    struct Loudest {
        double peak = 0, time = 0;
        bool positive = true;
    };
    auto loudestSince = [&](size_t from) {
        const std::vector<float>& out = loopback->Rendered();
        Loudest l;
        // The output is stereo, so frame `from` begins at sample from * 2. With `from` at 48000,
        // sample 100001 belongs to frame 50000, which is 2000 frames or about 0.042 s later. Of
        // equal peaks the first is kept.
        for (size_t i = from * 2; i < out.size(); ++i)
            if (std::fabs(out[i]) > l.peak) l = {std::fabs(out[i]), static_cast<double>(i / 2 - from) / Rate, out[i] > 0};
        return l;
    };
    size_t from = loopback->Rendered().size() / 2;
    burst();
    // Longer than the 3 s that the test above allows an effect, so no effect is left sounding when
    // the next burst starts.
    RunFor(4.0);
    Loudest effects = loudestSince(from);
    double effectsPeak = effects.peak;
    EXPECT_LE(effectsPeak, 1.0) << Decibels(effectsPeak) << " dBFS from the effects alone";

    for (int i = 0; i < SoundPlayer::MusicCount; ++i) {
        auto music = player->music[static_cast<size_t>(i)];
        SCOPED_TRACE(music->FirstClip()->Name());
        // Where the piece is loudest in the direction the effects are, from its file.
        DecodeResult decoded = DecodeAudioFile(Paths::ContentDir() + "/" + music->FirstClip()->Name() + ".ogg");
        ASSERT_TRUE(decoded.Ok()) << decoded.error;
        const std::vector<int16_t>& samples = decoded.pcm.samples;
        int sign = effects.positive ? 1 : -1;
        size_t loudest = 0;
        // Multiplying by the sign turns a search for the lowest sample into one for the highest.
        // The product is an int, so -32768 * -1 does not overflow.
        for (size_t k = 0; k < samples.size(); ++k)
            if (sign * samples[k] > sign * samples[loudest]) loudest = k;
        // The integer division drops the channel: sample 96001 of a stereo piece is frame 48000,
        // which is 1.0 s at 48 kHz.
        double loudestTime = static_cast<double>(loudest / decoded.pcm.channels) / decoded.pcm.sampleRate;

        SoundManager::Play(music, 0, true);
        // Starts the music early by the time the effects need to reach their peak: a piece loudest
        // at 12.0 s with effects peaking after 0.3 s starts at 11.7 s. Where the piece peaks
        // sooner than the effects do, the start is held at 0 and the two peaks do not meet.
        player->musicSource->SetTime(std::max(0.0, loudestTime - effects.time));
        from = loopback->Rendered().size() / 2;
        burst();
        RunFor(4.0);
        double peak = loudestSince(from).peak;
        EXPECT_LE(peak, 1.0) << Decibels(peak) << " dBFS";
    }
}

}  // namespace
