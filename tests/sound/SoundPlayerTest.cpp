/*
 * Exercises the component that owns the game's audio channels: how it is found, what it does when
 * table entries or channels are missing, and how mute, low-pass, pitch, fades and delayed actions
 * behave over time. Tests build it with MakePlayer, act through `player` or the static
 * SoundManager, then read the result from the fixture's channels, the shared mixer or the log.
 * Time is advanced by hand with Frames and RunFor, and the expected numbers rest on 64 frames to
 * the second, which is why exact frame counts can be asserted.
 */
#include "sound/SoundPlayer.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Time.h"
#include "tests/sound/SoundFixture.h"

using namespace engine;
using soundtest::MakeClip;
using soundtest::MakeSound;

namespace {

class SoundPlayerTest : public soundtest::SoundTest {};

TEST_F(SoundPlayerTest, InstanceIsFoundByTypeAndFoundAgainOnceTheCachedOneIsDestroyed) {
    EXPECT_EQ(SoundPlayer::Instance(), nullptr);
    SoundPlayer* first = MakePlayer();
    EXPECT_EQ(SoundPlayer::Instance(), first);
    // No frame runs between the destruction and the next lookup, so a remembered pointer has to be
    // recognised as dead at once; returning it would hand callers a destroyed component.
    Destroy(&first->GetGameObject());
    EXPECT_EQ(SoundPlayer::Instance(), nullptr);
    SoundPlayer* second = MakePlayer();
    EXPECT_EQ(SoundPlayer::Instance(), second);
}

TEST_F(SoundPlayerTest, WithoutASoundPlayerOrTableEntryNothingPlaysAfterOneWarning) {
    struct Case {
        const char* name;
        bool withPlayer;
        std::function<void()> request;
    } cases[] = {
        {"effect without a player", false, [] { SoundManager::PlaySound(ESfxType::Click); }},
        {"music entry without a player", false, [] { SoundManager::Play(SoundPlayer::MusicEntry(1)); }},
        {"lowpass without a player", false, [] { SoundManager::ToggleLowpass(true); }},
        {"music without a player", false, [] { SoundManager::Play(MakeSound(ESoundType::Music, true, {MakeClip("m", 1)})); }},
        {"effect outside the table", true, [] { SoundManager::PlaySound(static_cast<ESfxType>(12)); }},
        {"negative effect", true, [] { SoundPlayer::Instance()->PlaySound(static_cast<ESfxType>(-1)); }},
        {"music entry outside the table", true, [] { SoundManager::Play(SoundPlayer::MusicEntry(3)); }},
        {"negative music entry", true, [] { SoundManager::Play(SoundPlayer::MusicEntry(-1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the player and state of the case before, so that a case without a player does not
        // depend on its place in the table.
        Engine::Reset();
        if (c.withPlayer) MakePlayer();
        // Cleared after MakePlayer, so that messages logged while the player wakes are not counted
        // against the request.
        log->Clear();
        c.request();
        Frames(2);
        // For the music entries this covers the lookup and the Play call together: the pair may
        // log one warning between them, not one each.
        EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
        EXPECT_EQ(log->Count(LogLevel::Error), 0u);
        if (c.withPlayer) {
            for (AudioChannel* channel : Channels()) EXPECT_FALSE(channel->IsPlaying());
        }
        EXPECT_EQ(SoundManager::CurrentMusicSound(), nullptr);
    }
}

TEST_F(SoundPlayerTest, AnEffectPlaysOnTheChannelOfItsOwnType) {
    // The sound's own type picks the channel, not the fact that it was requested as an effect.
    // Click is retyped before the player exists, while Token keeps its type and serves as the
    // contrast.
    effects[static_cast<int>(ESfxType::Click)]->type = ESoundType::UI;
    MakePlayer();
    SoundManager::PlaySound(ESfxType::Click);
    EXPECT_TRUE(ui->IsPlaying());
    EXPECT_FALSE(sfx->IsPlaying());
    player->PlaySound(ESfxType::Token);
    EXPECT_TRUE(sfx->IsPlaying());
}

TEST_F(SoundPlayerTest, TheModelsEffectsReachTheSoundPlayer) {
    // With no player there is nothing to receive the effect, and the call simply has to return.
    // Once MakePlayer has run, the sink and the player are the same object.
    SfxSink::Play(ESfxType::Token);
    MakePlayer();
    EXPECT_EQ(SfxSink::Instance(), player);
    SfxSink::Play(ESfxType::Terraform, 0.0f);
    EXPECT_TRUE(sfx->IsPlaying());
}

TEST_F(SoundPlayerTest, MissingSceneValuesAreReportedWhenThePlayerWakes) {
    effects.pop_back();
    GameObject* root = GameObject::Create("Sounds");
    // The object is inactive while the component is added, which holds back its wake-up until
    // SetActive(true). Otherwise the checks would run before SetEffects and report a different
    // table size.
    root->SetActive(false);
    auto* bare = root->AddComponent<SoundPlayer>();
    bare->SetEffects(effects);
    root->SetActive(true);
    for (const char* what : {"effects table has 9 entries", "music table has 0", "sfxSource", "uiSource", "mixer state"})
        EXPECT_TRUE(log->Contains(what)) << what;
    // These calls need channels or mixer states that were never set. Having reported them once,
    // the player has to get through the calls and the following frames without using them.
    bare->PlaySound(ESfxType::Terraform);
    bare->ToggleLowpass(true);
    bare->ToggleMute(true);
    bare->StopMusic();
    Frames(2);
}

TEST_F(SoundPlayerTest, TheSceneStartsInTheNormalMixerStateWhateverTheLastSceneLeft) {
    // The mixer is shared and outlives a player, so it is put in the low-pass state at once
    // (duration 0) to stand for what an earlier scene left behind.
    lowpass->TransitionTo(0);
    ASSERT_FLOAT_EQ(Audio::Mixer().LowpassGainHF(), 0.05f);
    MakePlayer();
    EXPECT_FLOAT_EQ(Audio::Mixer().LowpassGainHF(), 1.0f);
    player->ToggleLowpass(false);
    EXPECT_EQ(Audio::Mixer().TargetName(), "normal");
    EXPECT_FALSE(Audio::Mixer().InTransition()) << "switching to the state it is in does nothing";
}

TEST_F(SoundPlayerTest, ToggleLowpassSwitchesOnlyWhenTheStateChangesAndTakesATenthOfASecond) {
    MakePlayer();
    player->ToggleLowpass(true);
    EXPECT_EQ(Audio::Mixer().TargetName(), "lowpass");
    // A tenth of a second is 6.4 frames, so the switch is finished after 7. The repeated call
    // comes after 3; had it restarted the transition, the 4 frames that follow would cover just
    // 0.0625 s and it would still be running.
    Frames(3);
    EXPECT_TRUE(Audio::Mixer().InTransition());
    player->ToggleLowpass(true);
    Frames(4);
    EXPECT_FALSE(Audio::Mixer().InTransition()) << "the second call did not start the transition again";
    EXPECT_FLOAT_EQ(Audio::Mixer().LowpassGainHF(), 0.05f);
    player->ToggleLowpass(false);
    RunFor(0.1);
    EXPECT_FLOAT_EQ(Audio::Mixer().LowpassGainHF(), 1.0f);
}

TEST_F(SoundPlayerTest, ToggleMuteInvertsTheChannelsOfATypeEachByItself) {
    MakePlayer();
    struct Case {
        ESoundType type;
        std::vector<bool> after;  // ambient, extra ambient, music, effects, interface
    } cases[] = {
        {ESoundType::Ambient, {false, true, false, false, false}},
        {ESoundType::Music, {true, false, true, false, false}},
        {ESoundType::SFX, {true, false, false, true, false}},
        {ESoundType::UI, {true, false, false, false, true}},
        {static_cast<ESoundType>(7), {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The bool overload sets each channel to the given state, while the type overload inverts.
        // Starting with just the ambient channel muted shows the difference: toggling Ambient
        // gives ambient true to false and extra ambient false to true, where setting both would
        // make them equal.
        player->ToggleMute(false);
        ambient->SetMute(true);
        player->ToggleMute(c.type);
        std::vector<bool> muted;
        for (AudioChannel* channel : Channels()) muted.push_back(channel->Mute());
        EXPECT_EQ(muted, c.after);
    }
    player->ToggleMute(true);
    for (AudioChannel* channel : Channels()) EXPECT_TRUE(channel->Mute());
    player->ToggleMute(false);
    for (AudioChannel* channel : Channels()) EXPECT_FALSE(channel->Mute());
}

TEST_F(SoundPlayerTest, FreeAmbientSourceIsTheAmbientChannelUnlessItPlaysAClip) {
    MakePlayer();
    SoundClip loop = MakeClip("loop", 2);
    EXPECT_EQ(player->FreeAmbientSource(), ambient) << "idle";
    // A one-shot does not become the channel's own clip, so Clip() stays empty and the channel
    // still counts as free. Being busy takes both a clip and playback.
    ambient->PlayOneShot(loop);
    EXPECT_EQ(player->FreeAmbientSource(), ambient) << "playing, but no clip of its own";
    ambient->Stop();
    ambient->SetClip(loop);
    EXPECT_EQ(player->FreeAmbientSource(), ambient) << "a clip, stopped";
    ambient->Play();
    EXPECT_EQ(player->FreeAmbientSource(), extraAmbient);
    extraAmbient->SetClip(loop);
    extraAmbient->Play();
    EXPECT_EQ(player->FreeAmbientSource(), extraAmbient) << "both busy: the extra one, whatever it does";
}

TEST_F(SoundPlayerTest, MusicSpeedUpSetsTheMusicChannelsPitch) {
    MakePlayer();
    player->ToggleMusicSpeedUp(true);
    EXPECT_FLOAT_EQ(musicChannel->Pitch(), 1.3f);
    player->ToggleMusicSpeedUp(false);
    EXPECT_FLOAT_EQ(musicChannel->Pitch(), 1.0f);
}

TEST_F(SoundPlayerTest, DelayedPlaylistActionRunsOnceItsDelayHasPassedUnlessStoppedFirst) {
    MakePlayer();
    int runs = 0;
    player->DelayMusicPlaylist([&] { ++runs; }, 0);
    EXPECT_EQ(runs, 1) << "a delay of 0 runs at once";

    player->DelayMusicPlaylist([&] { ++runs; }, 0.5f);
    // Half a second is 32 frames, so frame 31 is the last one in which the action must not have
    // run.
    Frames(31);
    EXPECT_EQ(runs, 1);
    Frames(1);
    EXPECT_EQ(runs, 2) << "in the first frame after half a second";

    player->DelayMusicPlaylist([&] { ++runs; }, 0.5f);
    Frames(16);
    player->StopDelayMusicPlaylist();
    RunFor(1.0);
    EXPECT_EQ(runs, 2);

    // StopMusic also drops a waiting playlist action; otherwise the next track would start after
    // the music was stopped.
    player->DelayMusicPlaylist([&] { ++runs; }, 0.5f);
    player->StopMusic();
    RunFor(1.0);
    EXPECT_EQ(runs, 2);
    // An empty action is accepted and must not be called when its delay ends.
    player->DelayMusicPlaylist(nullptr, 0.25f);
    RunFor(0.5);
}

TEST_F(SoundPlayerTest, EndOfSoundActionsRunOnceInTheFirstFrameTheirChannelIsNotPlaying) {
    MakePlayer();
    musicChannel->SetClip(MakeClip("short", 0.25));
    musicChannel->Play();
    std::vector<long long> ran;
    player->RunCallbackOnMusicEnd([&] {
        ran.push_back(Time::FrameCount());
        // Arms the next one, as playlists do: it is tested from the next frame on.
        player->RunCallbackOnMusicEnd([&] { ran.push_back(Time::FrameCount()); });
    });
    // The clip lasts 0.25 s, which is 16 frames. The check happens in the frame after the audio
    // ended, so nothing has run yet at this point.
    RunFor(0.25);
    EXPECT_TRUE(ran.empty());
    Frames(3);
    // Three more frames pass, yet there are two entries: the outer action in frame 17 and the one
    // it armed in frame 18. Each is removed when it runs, or frame 19 would add another.
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[1], ran[0] + 1);
    EXPECT_EQ(ran[0], 17) << "audio of frame 16 ended the clip; frame 17 sees it";

    // A paused channel is not playing.
    musicChannel->Play();
    int paused = 0;
    player->RunCallbackOnMusicEnd([&] { ++paused; });
    Frames(2);
    EXPECT_EQ(paused, 0);
    musicChannel->Pause();
    Frames(1);
    EXPECT_EQ(paused, 1);

    int effectsDone = 0;
    sfx->PlayOneShot(MakeClip("effect", 0.125));
    player->RunCallbackOnSfxEnd([&] { ++effectsDone; });
    RunFor(0.125);
    EXPECT_EQ(effectsDone, 0);
    Frames(2);
    EXPECT_EQ(effectsDone, 1);

    // Both channels are silent here, so the empty callbacks come due in the next frame and have to
    // be skipped.
    player->RunCallbackOnSfxEnd(nullptr);
    Frames(2);
    player->RunCallbackOnMusicEnd(nullptr);
    Frames(2);
}

TEST_F(SoundPlayerTest, FadeOutStepsTheVolumeDownLinearlyThenStopsTheChannel) {
    MakePlayer();
    Frames(1);
    SoundClip loop = MakeClip("loop", 1);
    musicChannel->SetClip(loop);
    musicChannel->SetLoop(true);

    // Counts the routines already running, so that a refused fade shows up as no change.
    size_t idle = Routines::RunningCount();
    player->FadeOut(musicChannel, 2);
    musicChannel->SetVolume(0);
    musicChannel->Play();
    player->FadeOut(musicChannel, 2);
    EXPECT_EQ(Routines::RunningCount(), idle) << "a stopped or silent channel is not faded";

    musicChannel->SetVolume(0.8f);
    player->FadeOut(musicChannel, 2);
    // One step at the start and one at the end of every frame, each 0.8 / 2 / 64.
    Frames(63);
    // One step is 0.8 / 2 / 64 = 0.00625. The step at the start and 63 frames make 64 steps, which
    // take off 0.4; another 64 bring the volume to 0.
    EXPECT_NEAR(musicChannel->Volume(), 0.4f, 1e-4);
    EXPECT_TRUE(musicChannel->IsPlaying());
    Frames(64);
    EXPECT_NEAR(musicChannel->Volume(), 0.0f, 1e-4);
    Frames(2);
    EXPECT_FALSE(musicChannel->IsPlaying()) << "stopped in the step after reaching 0";
    EXPECT_EQ(musicChannel->Volume(), 0.0f);
}

TEST_F(SoundPlayerTest, FadeInStartsTheChannelAndStepsTheVolumeUpToItsTarget) {
    MakePlayer();
    Frames(1);
    musicChannel->SetClip(MakeClip("loop", 1));
    musicChannel->SetLoop(true);
    // A target of 0 still starts the channel, silently, instead of being treated as nothing to do.
    player->FadeIn(musicChannel, 1, 0);
    EXPECT_TRUE(musicChannel->IsPlaying());
    EXPECT_EQ(musicChannel->Volume(), 0.0f);

    musicChannel->Stop();
    player->FadeIn(musicChannel, 1, 0.6f);
    EXPECT_TRUE(musicChannel->IsPlaying());
    // The first step is taken at once, so 31 frames give 32 steps of 0.6 / 64, half the way up.
    Frames(31);
    EXPECT_NEAR(musicChannel->Volume(), 0.3f, 1e-4);
    // That is 72 steps in all where 64 are enough, so the volume has to stop at the target and not
    // climb past it.
    Frames(40);
    EXPECT_FLOAT_EQ(musicChannel->Volume(), 0.6f);
}

TEST_F(SoundPlayerTest, StopMusicPausesSoThatUnpauseMusicGoesOnWhereItStood) {
    MakePlayer();
    SoundManager::Play(SoundPlayer::MusicEntry(1));
    RunFor(1.0);
    // The position is compared exactly after a second of silence: stopping for good would lose it,
    // and a channel that ran on would have moved it.
    double stood = musicChannel->Time();
    player->StopMusic();
    RunFor(1.0);
    EXPECT_FALSE(musicChannel->IsPlaying());
    EXPECT_FALSE(SoundManager::IsMusicPaused()) << "the pause flag is only PauseMusic's";
    SoundManager::UnpauseMusic();
    EXPECT_TRUE(musicChannel->IsPlaying());
    EXPECT_DOUBLE_EQ(musicChannel->Time(), stood);
}

}  // namespace
