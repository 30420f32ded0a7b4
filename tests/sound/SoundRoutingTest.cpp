/*
 * Checks how SoundManager turns a sound into playback: its type picks the channel, and looping
 * decides whether the clip becomes the channel's own or is laid over it as a one-shot. The tests
 * call the Play, PlayLooping and Stop overloads and then inspect the five channels for clip,
 * position, pitch and volume. Random starts and pitches are scripted, so each can be compared with
 * an exact number. Channels and the current music keep their state between calls, so the
 * table-driven tests reset both before each case.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "tests/sound/SoundFixture.h"

using namespace engine;
using soundtest::MakeClip;
using soundtest::MakeSound;

namespace {

class SoundRoutingTest : public soundtest::SoundTest {
protected:
    // Each test here needs a player, as the manager plays through its channels. The base set-up
    // comes first because MakePlayer builds on it.
    void SetUp() override {
        SoundTest::SetUp();
        MakePlayer();
    }
    // Which channels are playing, in the order ambient, extra ambient, music, effects, interface.
    std::vector<bool> Playing() const {
        std::vector<bool> out;
        for (AudioChannel* channel : Channels()) out.push_back(channel->IsPlaying());
        return out;
    }
    SoundClip clip = MakeClip("clip", 4);
};

TEST_F(SoundRoutingTest, PlayRoutesBySoundTypeAndLooping) {
    const std::vector<bool> none(5, false);
    struct Case {
        const char* name;
        ESoundType type;
        bool looping;
        float startAtSecond;
        int channel;       // index into Channels(), -1: nothing plays
        bool loops;        // the channel loops the clip as its own (else a one-shot over it)
        double startsAt;   // where the loop starts (a random start is scripted to `fraction` of the clip)
        bool becomesMusic;
        // At 0.5 the random start in the 4 s clip is 2.0 s. The first case uses 1.0, which lands
        // on the clip's very end, and there playback is expected to begin at 0.
        float fraction = 0.5f;
    } cases[] = {
        {"looping ambient, random start at the clip's very end", ESoundType::Ambient, true, 0, 0, true, 0.0, false, 1.0f},
        {"looping ambient, random start", ESoundType::Ambient, true, 0, 0, true, 2.0, false},
        {"looping ambient from 2.5 s", ESoundType::Ambient, true, 2.5f, 0, true, 2.5, false},
        {"ambient once", ESoundType::Ambient, false, 0, 0, false, 0, false},
        {"looping music", ESoundType::Music, true, 0, 2, true, 0, true},
        {"looping music, given a start", ESoundType::Music, true, 2.5f, 2, true, 0, true},
        {"music once", ESoundType::Music, false, 0, 2, false, 0, false},
        {"looping effect, random start", ESoundType::SFX, true, 0, 3, true, 2.0, false},
        {"looping effect from 2.5 s", ESoundType::SFX, true, 2.5f, 3, true, 2.5, false},
        {"effect once", ESoundType::SFX, false, 0, 3, false, 0, false},
        {"interface, looping", ESoundType::UI, true, 0, 4, false, 0, false},
        {"interface once", ESoundType::UI, false, 2.5f, 4, false, 0, false},
        {"unknown type", static_cast<ESoundType>(9), true, 0, -1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopping alone would leave the clip and loop flag of the case before, and the checks on
        // Clip() and Loop() below would read those.
        for (AudioChannel* channel : Channels()) {
            channel->Stop();
            channel->SetClip(nullptr);
            channel->SetLoop(false);
        }
        // Forgets the current music, so that a case which is not looping music can expect none.
        SoundManager::ResetStaticState();
        Random::ScriptFractions({c.fraction});
        auto sound = MakeSound(c.type, c.looping, {clip});
        // A start of 0 asks for a random one for looping ambient sounds and effects. Looping music
        // ignores the start and begins at 0 even when given 2.5, and one-shots have no start to
        // check.
        SoundManager::Play(sound, c.startAtSecond);
        std::vector<bool> expected = none;
        if (c.channel >= 0) expected[static_cast<size_t>(c.channel)] = true;
        EXPECT_EQ(Playing(), expected);
        // The unknown type has no channel to look at; that nothing plays has just been checked.
        if (c.channel < 0) continue;
        AudioChannel* channel = Channels()[static_cast<size_t>(c.channel)];
        EXPECT_EQ(channel->Clip(), c.loops ? clip : nullptr);
        EXPECT_EQ(channel->Loop(), c.loops);
        if (c.loops) {
            EXPECT_NEAR(channel->Time(), c.startsAt, 1e-3);
        }
        EXPECT_EQ(SoundManager::CurrentMusicSound(), c.becomesMusic ? sound : nullptr);
        Random::ClearScript();
    }
    // A null sound is ignored without a warning. The count also covers the whole table, unknown
    // type included.
    SoundManager::Play(nullptr);
    EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(SoundRoutingTest, PlayWithAGivenClipPlaysThatClip) {
    SoundClip given = MakeClip("given", 3);
    struct Case {
        const char* name;
        ESoundType type;
        bool looping;
        int channel;
        bool loops;
    } cases[] = {
        {"ambient once", ESoundType::Ambient, false, 0, false},
        {"looping ambient", ESoundType::Ambient, true, 0, true},
        {"looping music", ESoundType::Music, true, 2, true},
        {"music once", ESoundType::Music, false, 2, false},
        {"a looping effect is played once", ESoundType::SFX, true, 3, false},
        {"interface", ESoundType::UI, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (AudioChannel* channel : Channels()) {
            channel->Stop();
            channel->SetClip(nullptr);
        }
        SoundManager::ResetStaticState();
        auto sound = MakeSound(c.type, c.looping, {clip});
        // Looping music is left out of the null-clip check, so this table settles nothing about
        // that combination.
        if (c.type != ESoundType::Music || !c.looping) {
            SoundManager::Play(sound, nullptr);
            for (AudioChannel* channel : Channels()) EXPECT_FALSE(channel->IsPlaying()) << "no clip, nothing plays";
        }
        SoundManager::Play(sound, given);
        AudioChannel* channel = Channels()[static_cast<size_t>(c.channel)];
        EXPECT_TRUE(channel->IsPlaying());
        EXPECT_EQ(channel->Clip(), c.loops ? given : nullptr);
        if (!c.loops) {
            // The sound's own clip lasts 4 s and the given one 3 s. At 3.25 s the channel is
            // silent only if the given clip was played, and played once.
            RunFor(3.25);
            EXPECT_FALSE(channel->IsPlaying()) << "the given clip, once";
        }
    }
}

TEST_F(SoundRoutingTest, LoopingAmbientSoundsTakeTheFreeAmbientChannel) {
    auto first = MakeSound(ESoundType::Ambient, true, {MakeClip("wind", 4)});
    auto second = MakeSound(ESoundType::Ambient, true, {MakeClip("birds", 4)});
    auto third = MakeSound(ESoundType::Ambient, true, {MakeClip("river", 4)});
    SoundManager::Play(first, 2.5f);
    EXPECT_NEAR(ambient->Time(), 2.5, 1e-6);
    // The ambient channel is playing its own clip by now, so the second loop goes to the extra
    // channel. The third finds both busy and takes the extra one as well.
    SoundManager::Play(second);
    SoundManager::Play(third);
    EXPECT_EQ(ambient->Clip(), first->FirstClip());
    EXPECT_EQ(extraAmbient->Clip(), third->FirstClip()) << "the third replaces the extra channel's loop";

    SoundManager::Stop(ESoundType::Ambient);
    EXPECT_FALSE(ambient->IsPlaying());
    EXPECT_FALSE(extraAmbient->IsPlaying());
}

TEST_F(SoundRoutingTest, StopByTypeOrSoundStopsThatTypesChannels) {
    // All five channels play, so the check below shows both what was stopped and what was left
    // alone.
    for (AudioChannel* channel : Channels()) channel->PlayOneShot(clip);
    // Stopping by sound goes by its type: this one has no clips and was never played, yet it
    // silences the interface channel.
    SoundManager::Stop(MakeSound(ESoundType::UI, false, {}));
    SoundManager::Stop(ESoundType::Music);
    SoundManager::Stop(static_cast<ESoundType>(9));
    SoundManager::Stop(nullptr);
    EXPECT_EQ(Playing(), (std::vector<bool>{true, true, false, true, false}));
    SoundManager::Stop(ESoundType::SFX);
    EXPECT_FALSE(sfx->IsPlaying());
}

TEST_F(SoundRoutingTest, OneShotPitchIsRandomOnlyOnAnIdleChannelAndBelongsToTheChannel) {
    auto effect = MakeSound(ESoundType::SFX, false, {clip});
    effect->randomizePitch = true;
    // The pitch lies between 0.9 and 1.1, so a fraction of 0.25 gives 0.9 + 0.25 * 0.2 = 0.95. The
    // second fraction would give 1.1, which tells a random pitch from the fixed 1 of a busy
    // channel.
    Random::ScriptFractions({0.25f, 1.0f});
    SoundManager::Play(effect);
    EXPECT_FLOAT_EQ(sfx->Pitch(), 0.95f);
    SoundManager::Play(effect);
    EXPECT_FLOAT_EQ(sfx->Pitch(), 1.0f) << "a busy channel plays at pitch 1";

    sfx->Stop();
    Random::InitState(99);
    for (int i = 0; i < 20; ++i) {
        // Without the stop, the one-shot before would keep the channel busy and the pitch would be
        // 1 each time, inside the range but not random.
        sfx->Stop();
        SoundManager::Play(effect);
        EXPECT_GE(sfx->Pitch(), 0.9f);
        EXPECT_LE(sfx->Pitch(), 1.1f);
    }

    // A one-shot on the music channel ends a speed-up.
    SoundManager::Play(SoundPlayer::MusicEntry(1));
    player->ToggleMusicSpeedUp(true);
    // Pitch belongs to the channel and not to the clip, so the one-shot's pitch of 1 also applies
    // to the music loop that is playing there at 1.3.
    SoundManager::Play(MakeSound(ESoundType::Music, false, {MakeClip("sting", 0.5)}));
    EXPECT_FLOAT_EQ(musicChannel->Pitch(), 1.0f);
}

TEST_F(SoundRoutingTest, LoopsAtHalfSpeedAndWithAFadeIn) {
    auto loop = MakeSound(ESoundType::SFX, true, {clip}, 0.8f);
    // Half speed halves the volume, 0.8 to 0.4, and sets the pitch to 0.8.
    SoundManager::PlayLooping(sfx, loop, false, true);
    EXPECT_FLOAT_EQ(sfx->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(sfx->Pitch(), 0.8f);
    EXPECT_EQ(sfx->Time(), 0.0);

    Frames(1);
    // The fade starts from silence and rises by 0.8 / 0.5 / 64 = 0.025 a step, so it needs 32
    // steps. It ends at 0.8 and not at the halved 0.4, while the pitch stays at 0.8.
    SoundManager::PlayLooping(sfx, loop, 1.5f, true, true, 0.5f);
    EXPECT_FLOAT_EQ(sfx->Volume(), 0.8f / 0.5f / 64) << "from 0, one step at once";
    RunFor(0.75);
    EXPECT_FLOAT_EQ(sfx->Volume(), 0.8f) << "the fade rises to the full volume scale";
    EXPECT_FLOAT_EQ(sfx->Pitch(), 0.8f);
    EXPECT_TRUE(sfx->IsPlaying());
}

TEST_F(SoundRoutingTest, ALoopIsNotStartedOnAnInactiveOrDisabledChannelOrWithoutAClip) {
    auto loop = MakeSound(ESoundType::Ambient, true, {clip});
    // Serves as a marker: a refused loop must leave the channel's clip as it was, so the refusal
    // has to come before the new clip is assigned.
    SoundClip before = MakeClip("before", 2);
    ambient->SetClip(before);
    ambient->SetEnabled(false);
    SoundManager::PlayLooping(ambient, loop);
    EXPECT_EQ(ambient->Clip(), before);
    ambient->SetEnabled(true);
    ambient->GetGameObject().SetActive(false);
    SoundManager::PlayLooping(ambient, loop, 1.0f);
    EXPECT_EQ(ambient->Clip(), before);
    ambient->GetGameObject().SetActive(true);
    SoundManager::PlayLooping(ambient, MakeSound(ESoundType::Ambient, true, {}));
    EXPECT_EQ(ambient->Clip(), before);
    EXPECT_FALSE(ambient->IsPlaying());
}

TEST_F(SoundRoutingTest, StopWithFadeFadesAPlayingChannelOut) {
    Frames(1);
    // The loop would go on by itself, so the silence at the end can come only from the fade.
    SoundManager::Play(MakeSound(ESoundType::SFX, true, {clip}, 0.5f), 1.0f);
    SoundManager::StopWithFade(sfx, 0.5f);
    RunFor(0.25);
    EXPECT_NEAR(sfx->Volume(), 0.5f - 17.0f / 64, 1e-5) << "one step at once and one in each of 16 frames";
    // Each step takes off 0.5 / 0.5 / 64 = 1/64, so 32 steps reach 0. After the 17 taken, 15
    // remain and one more stops the channel; 0.3 s has enough frames for that.
    RunFor(0.3);
    EXPECT_FALSE(sfx->IsPlaying());
}

}  // namespace
