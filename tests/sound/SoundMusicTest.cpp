/*
 * Covers background music in SoundManager: what counts as current, what is remembered when music
 * is replaced, how playlists move on, and what pausing does. The tests start music through
 * SoundManager and read the result from the player's music channel after running a number of
 * frames. A frame is 1/64 s, and most lengths and delays are multiples of it, so the expected
 * times come out exact. SoundCollectionTest adds the collection routine, which starts entries one
 * after another with waits between them.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "tests/sound/SoundFixture.h"

using namespace engine;
using soundtest::MakeClip;
using soundtest::MakeSound;

namespace {

class SoundMusicTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        MakePlayer();
    }
    // The sound always loops, so the number of clips decides how: one clip is looped by the
    // channel, two or more form a playlist.
    std::shared_ptr<SoundInfo> Music(std::vector<SoundClip> clips, bool resumable = false, bool fromNewTrack = false) {
        auto sound = MakeSound(ESoundType::Music, true, std::move(clips));
        sound->isResumable = resumable;
        sound->resumeFromNewTrack = fromNewTrack;
        return sound;
    }
    // The clip on the music channel each time it changes, with where it started, over `seconds`.
    std::vector<std::pair<SoundClip, double>> Tracks(double seconds) {
        // Looks once after each frame and compares clips, so a clip that follows itself is not
        // recorded. The time is read after the frame has run and may already be one frame, about
        // 0.016 s, past the start.
        std::vector<std::pair<SoundClip, double>> out;
        SoundClip last = musicChannel->Clip();
        for (int i = 0, n = static_cast<int>(seconds * 64); i < n; ++i) {
            Frames(1);
            if (musicChannel->Clip() != last) {
                last = musicChannel->Clip();
                out.emplace_back(last, musicChannel->Time());
            }
        }
        return out;
    }
    // In frames these last 32, 48 and 16, so one round of the three takes 96 frames or 1.5 s.
    SoundClip a = MakeClip("a", 0.5), b = MakeClip("b", 0.75), c = MakeClip("c", 0.25);
    // Long enough not to reach their end within these tests, so a position read from them has not
    // wrapped.
    SoundClip long1 = MakeClip("long1", 4), long2 = MakeClip("long2", 4);
};

TEST_F(SoundMusicTest, TheCurrentMusicPlayedAgainGoesOnUnchanged) {
    auto map = Music({long1});
    SoundManager::Play(map);
    RunFor(1.0);
    SoundManager::Play(map);
    SoundManager::Play(map, 2.5f, true);
    EXPECT_NEAR(musicChannel->Time(), 1.0, 1e-6) << "not restarted, and a given start drops the force";
    EXPECT_TRUE(musicChannel->IsPlaying());

    SoundManager::Play(MakeSound(ESoundType::Music, false, {MakeClip("sting", 0.5)}));
    EXPECT_EQ(SoundManager::CurrentMusicSound(), map) << "music played once is not background music";

    // A playlist's armed next-track action stays armed.
    auto playlist = Music({a, b});
    SoundManager::Play(playlist);
    // Stopping the channel ends track `a` early, which the armed action takes as its cue to start
    // `b` on the next frame. If the repeated Play started the playlist afresh, `a` would be on the
    // channel instead.
    musicChannel->Stop();
    SoundManager::Play(playlist);
    Frames(1);
    EXPECT_EQ(musicChannel->Clip(), b);
}

TEST_F(SoundMusicTest, ReplacedMusicResumesAsItsAssetSays) {
    // The expected places follow from the clip lengths. After 0.75 s the playlist is past `a`,
    // which lasts 0.5 s, and 0.25 s into `b`, hence clip 1 at 0.25. After 0.25 s it is still in
    // `a`, and resuming from a new track gives `b` at 0. With a single clip there is no other
    // track to take, so it starts over.
    struct Case {
        const char* name;
        bool resumable, fromNewTrack, playlist;
        double playFor;     // before the battle music replaces it
        int resumedClip;    // index into the map's clips
        double resumedAt;
    } cases[] = {
        {"resumable: the clip and place where it stood", true, false, false, 1.25, 0, 1.25},
        {"not resumable: from the start of its first clip", false, false, false, 1.25, 0, 0},
        {"resumable playlist: the track and place", true, false, true, 0.75, 1, 0.25},
        {"from a new track: the next track from its start", true, true, true, 0.25, 1, 0},
        {"from a new track, one clip: its first clip from the start", true, true, false, 1.25, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Forgets the current music of the case before; the sounds are new in each case, so no
        // resume memory carries over either.
        SoundManager::ResetStaticState();
        std::vector<SoundClip> clips = t.playlist ? std::vector<SoundClip>{a, b, c} : std::vector<SoundClip>{long1};
        auto map = Music(clips, t.resumable, t.fromNewTrack);
        auto battle = Music({long2});
        SoundManager::Play(map);
        RunFor(t.playFor);
        SoundManager::Play(battle);
        EXPECT_EQ(musicChannel->Clip(), long2);
        RunFor(0.5);
        SoundManager::Play(map);
        EXPECT_EQ(musicChannel->Clip(), clips[static_cast<size_t>(t.resumedClip)]);
        EXPECT_NEAR(musicChannel->Time(), t.resumedAt, 1e-3);
        EXPECT_TRUE(musicChannel->IsPlaying());
    }
}

TEST_F(SoundMusicTest, ForcedRestartUsesTheMemoryWhichStaysUntilRewritten) {
    auto map = Music({long1}, true);
    auto battle = Music({long2});
    SoundManager::PlayBackgroundMusic(map);
    RunFor(0.5);
    // The forced restart does not store the place where the music stood, 0.5 s, since music is
    // remembered when other music replaces it.
    SoundManager::PlayBackgroundMusic(map, nullptr, true);
    EXPECT_EQ(musicChannel->Time(), 0.0) << "nothing remembered yet: from the start";

    RunFor(1.5);
    // Replacing the map music stores its place, 1.5 s after the restart. It resumes from there and
    // runs to 2.5 s, and each forced restart below takes it back to 1.5 s, not to 2.5 s.
    SoundManager::Play(battle);
    SoundManager::Play(map);
    RunFor(1.0);
    for (int i = 0; i < 2; ++i) {
        SoundManager::PlayBackgroundMusic(map, nullptr, true);
        EXPECT_NEAR(musicChannel->Time(), 1.5, 1e-3) << "the memory is used, not cleared";
    }
    EXPECT_NEAR(map->resumedTime, 1.5, 1e-3);
    EXPECT_EQ(map->resumedClip, long1);
}

TEST_F(SoundMusicTest, WithoutASoundPlayerMusicIsNeitherPlayedNorRemembered) {
    auto map = Music({long1}, true);
    // No frame is run before the next Play, so SoundManager must see at once that the player is
    // gone.
    Destroy(&player->GetGameObject());
    SoundManager::Play(map);
    // Were the music recorded as current although nothing played it, the Play on the next player
    // would count as a repeat and stay silent.
    EXPECT_EQ(SoundManager::CurrentMusicSound(), nullptr);
    EXPECT_EQ(log->Count(LogLevel::Warning, "no sound player"), 1u);
    MakePlayer();
    SoundManager::Play(map);
    EXPECT_EQ(musicChannel->Clip(), long1) << "the next scene's player still starts it";
    EXPECT_TRUE(musicChannel->IsPlaying());
}

TEST_F(SoundMusicTest, ANewSoundPlayerStartsWithNoCurrentMusicSoThatTheSameMusicStartsOnIt) {
    // A scene loaded again: the same music asset, a new player with new channels.
    auto map = Music({long1}, true);
    SoundManager::Play(map);
    RunFor(1.0);
    Destroy(&player->GetGameObject());
    Frames(1);
    MakePlayer();
    EXPECT_EQ(SoundManager::CurrentMusicSound(), nullptr);
    // The old player had this same music as its current one. Unless the new player clears that,
    // this call would change nothing and the new channel would stay silent.
    SoundManager::Play(map);
    EXPECT_EQ(SoundManager::CurrentMusicSound(), map);
    EXPECT_EQ(musicChannel->Clip(), long1);
    EXPECT_TRUE(musicChannel->IsPlaying());
    EXPECT_NEAR(musicChannel->Time(), 0, 1e-6) << "nothing was remembered from the old player's channel";
    SoundManager::Play(map);
    EXPECT_TRUE(musicChannel->IsPlaying());
}

TEST_F(SoundMusicTest, MusicThatCannotStartStopsTheOldMusicAndTheOldOneResumesLater) {
    auto map = Music({long1}, true);
    SoundManager::Play(map);
    RunFor(1.0);
    log->Clear();
    // Looping music without clips: it counts as background music and replaces the map, but has
    // nothing to play.
    SoundManager::Play(Music({}));
    EXPECT_FALSE(musicChannel->IsPlaying()) << "the map music does not play on under the battle";
    EXPECT_EQ(log->Count(LogLevel::Warning, "cannot start"), 1u);
    SoundManager::Play(map);
    // The map's place was stored before the failed start, so it goes on from 1.0 s.
    EXPECT_NEAR(musicChannel->Time(), 1.0, 1e-3);
    EXPECT_TRUE(musicChannel->IsPlaying());
}

TEST_F(SoundMusicTest, APlaylistPlaysEachTrackOnceInOrderFromItsStart) {
    auto playlist = Music({a, b, c});
    SoundManager::Play(playlist);
    EXPECT_EQ(musicChannel->Clip(), a);
    // The channel must not loop, or it would never reach the end of a track and the next one would
    // not start.
    EXPECT_FALSE(musicChannel->Loop());
    auto tracks = Tracks(3.0);
    std::vector<SoundClip> order;
    for (auto& [clip, at] : tracks) {
        order.push_back(clip);
        EXPECT_LT(at, 0.02) << clip->Name() << " starts from its beginning";
    }
    // Three seconds are two full rounds. The changes fall at 0.5, 1.25, 1.5, 2.0 and 2.75 s; the
    // next one is due as the 3 s run out and shows only in a later frame.
    EXPECT_EQ(order, (std::vector<SoundClip>{b, c, a, b, c}));

    auto single = Music({c});
    SoundManager::Play(single);
    // Four times the length of the clip, so it must have started over to be still playing.
    RunFor(1.0);
    EXPECT_EQ(musicChannel->Clip(), c);
    EXPECT_TRUE(musicChannel->IsPlaying()) << "looping music with one clip loops it";
}

TEST_F(SoundMusicTest, ASpeedUpLastsUntilTheNextLoopStartsOnTheMusicChannel) {
    SoundManager::Play(Music({a, b}));
    player->ToggleMusicSpeedUp(true);
    RunFor(0.25);
    EXPECT_FLOAT_EQ(musicChannel->Pitch(), 1.3f);
    // At a pitch of 1.3 the 0.5 s of `a` last about 0.38 s, so `b` has begun by the end of this
    // run.
    RunFor(0.25);
    EXPECT_EQ(musicChannel->Clip(), b);
    EXPECT_FLOAT_EQ(musicChannel->Pitch(), 1.0f) << "the next track";
    player->ToggleMusicSpeedUp(true);
    SoundManager::Play(Music({long1}));
    EXPECT_FLOAT_EQ(musicChannel->Pitch(), 1.0f) << "new background music";
}

TEST_F(SoundMusicTest, APausedPlaylistGoesOnWhereItStoodAndTheNextTrackFollowsFromItsStart) {
    SoundClip first = MakeClip("first", 1), second = MakeClip("second", 1);
    SoundManager::Play(Music({first, second}));
    RunFor(0.5);
    SoundManager::PauseMusic();
    EXPECT_TRUE(SoundManager::IsMusicPaused());
    // Longer than the half second that is left of the track. A paused channel is not playing, and
    // the playlist must not take that for the end of the track and move on.
    RunFor(1.0);
    EXPECT_EQ(musicChannel->Clip(), first);
    EXPECT_NEAR(musicChannel->Time(), 0.5, 1e-6);
    EXPECT_FALSE(musicChannel->IsPlaying());

    SoundManager::UnpauseMusic();
    EXPECT_FALSE(SoundManager::IsMusicPaused());
    auto tracks = Tracks(1.0);
    // The first track has 0.5 s left and the second lasts 1 s, so one change fits into the second
    // watched.
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].first, second);
    EXPECT_LT(tracks[0].second, 0.02);
}

TEST_F(SoundMusicTest, APlaylistStartedDuringAPausePlaysOnceThePauseEnds) {
    SoundManager::PauseMusic();
    SoundManager::Play(Music({a, b}));
    RunFor(0.5);
    EXPECT_FALSE(musicChannel->IsPlaying());
    // The playlist is held back completely: not even its first clip is put on the channel during
    // the pause.
    EXPECT_EQ(musicChannel->Clip(), nullptr);
    SoundManager::UnpauseMusic();
    // The held start is carried out by a frame, not by UnpauseMusic itself.
    Frames(1);
    EXPECT_EQ(musicChannel->Clip(), a);
    EXPECT_TRUE(musicChannel->IsPlaying());
}

class SoundCollectionTest : public SoundMusicTest {
protected:
    // The frames (from now) in which a one-shot starts on `channel`, over `seconds`.
    std::vector<int> Starts(AudioChannel* channel, double seconds) {
        // Records a change from silent to playing, counting frames from 1. A sound already playing
        // at the call is left out, and so is one that follows another without a silent frame
        // between them.
        std::vector<int> out;
        bool was = channel->IsPlaying();
        for (int i = 1, n = static_cast<int>(seconds * 64); i <= n; ++i) {
            Frames(1);
            bool now = channel->IsPlaying();
            if (now && !was) out.push_back(i);
            was = now;
        }
        return out;
    }
};

TEST_F(SoundCollectionTest, ACollectionPlaysRandomOneShotsAfterRandomWaits) {
    auto collection = std::make_shared<SoundCollectionInfo>();
    for (const char* name : {"bird", "frog"})
        collection->sounds.push_back(MakeSound(ESoundType::Ambient, false, {MakeClip(name, 0.25)}));
    // Fixes the random draws, so that the first wait is half of its full length and the starts
    // fall on known frames.
    Random::ScriptFractions({0.5f});
    Random::ScriptIntegers({1, 1, 0});
    player->StartRoutine(SoundManager::SoundCollectionLoop(collection, Ref<AudioChannel>(ambient), true));
    // A wait of half of 15 s first, then one every 15 s by default. The start shows one frame later, when audio
    // of the starting frame has been mixed.
    std::vector<int> starts = Starts(ambient, 38.0);
    // At 64 frames a second 7.5 s are 480 frames and 15 s are 960, giving 480, 1440 and 2400. The
    // next start would be at 3360, past the 2432 frames watched.
    EXPECT_EQ(starts, (std::vector<int>{480, 1440, 2400}));

    ambient->GetGameObject().SetActive(false);
    // Longer than one wait, so the routine comes to its next start while the channel is inactive.
    // The 16 s watched afterwards would likewise show a start if the routine were still running.
    RunFor(16.0);
    ambient->GetGameObject().SetActive(true);
    EXPECT_TRUE(Starts(ambient, 16.0).empty()) << "the routine ended while its channel was inactive";
}

TEST_F(SoundCollectionTest, APlaylistCollectionPlaysItsEntriesOnceEachInOrderAsMusic) {
    auto collection = std::make_shared<SoundCollectionInfo>();
    collection->isMusicPlaylist = true;
    // Equal bounds leave nothing to chance in the wait between entries.
    collection->minDelay = collection->maxDelay = 0.25f;
    SoundClip one = MakeClip("one", 1), two = MakeClip("two", 0.5);
    auto first = Music({one}), second = Music({two});
    collection->sounds = {first, second};
    player->StartRoutine(SoundManager::SoundCollectionLoop(collection, Ref<AudioChannel>(musicChannel), true));
    EXPECT_EQ(SoundManager::CurrentMusicSound(), first) << "the first entry at once";
    EXPECT_FALSE(musicChannel->Loop()) << "played once";
    // The index already names the entry to be played next, not the one now playing.
    EXPECT_EQ(SoundManager::MusicPlaylistIndex(), 1);
    // The first entry's 1 s and the wait of 0.25 s. The second needs 0.5 + 0.25 = 0.75 s, after
    // which the list begins again.
    RunFor(1.25);
    EXPECT_EQ(SoundManager::CurrentMusicSound(), second);
    EXPECT_EQ(SoundManager::MusicPlaylistIndex(), 0);
    RunFor(0.75);
    EXPECT_EQ(SoundManager::CurrentMusicSound(), first);
    EXPECT_EQ(musicChannel->Clip(), one);
    EXPECT_TRUE(musicChannel->IsPlaying()) << "forced: the current music restarts";
}

TEST_F(SoundCollectionTest, ASharedIndexPastACollectionsEndStartsItAgainAndAnEmptyOneEndsAtOnce) {
    auto big = std::make_shared<SoundCollectionInfo>();
    big->isMusicPlaylist = true;
    for (int i = 0; i < 3; ++i) big->sounds.push_back(Music({MakeClip("big", 0.25)}));
    player->StartRoutine(SoundManager::SoundCollectionLoop(big, Ref<AudioChannel>(musicChannel), true));
    // The first entry plays at once and the second after a default wait of about 15 s, which
    // leaves the index at 2.
    RunFor(16.0);
    ASSERT_EQ(SoundManager::MusicPlaylistIndex(), 2);
    // Removes the old player and its routine. ResetStaticState is not called here, because the
    // index of 2 is meant to carry over to the smaller collection.
    Engine::Reset();
    MakePlayer();

    auto small = std::make_shared<SoundCollectionInfo>();
    small->isMusicPlaylist = true;
    small->sounds = {Music({a}), Music({b})};
    player->StartRoutine(SoundManager::SoundCollectionLoop(small, Ref<AudioChannel>(musicChannel), false));
    // Index 2 lies past the end of two entries, so the collection begins at entry 0 and moves the
    // index to 1.
    EXPECT_EQ(SoundManager::CurrentMusicSound(), small->sounds[0]);
    EXPECT_EQ(SoundManager::MusicPlaylistIndex(), 1);

    // The loop of the small collection is still running, so the count is compared with its value
    // before the start and not with zero.
    size_t running = Routines::RunningCount();
    player->StartRoutine(SoundManager::SoundCollectionLoop(std::make_shared<SoundCollectionInfo>(),
                                                           Ref<AudioChannel>(ambient), true));
    EXPECT_EQ(Routines::RunningCount(), running);
    EXPECT_EQ(log->Count(LogLevel::Warning, "without sounds"), 1u);
}

}  // namespace
