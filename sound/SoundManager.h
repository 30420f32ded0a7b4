#pragma once
// The static sound entry points: plays a sound asset on the channel its type chooses, once or looping; keeps one
// background music, remembering where a resumable one stood when it was replaced; plays music playlists track by
// track; pauses, unpauses and stops; fades a channel out; and gives the routine that plays a sound collection.
// The channels, fades and armed actions belong to SoundPlayer::Instance(). With no sound player in the open
// scenes a request plays nothing, changes nothing and logs one warning.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioChannel.h"
#include "engine/routine/Routine.h"
#include "model/Enums.h"
#include "sound/SoundInfo.h"

class SoundPlayer;

class SoundManager {
public:
    using Sound = std::shared_ptr<SoundInfo>;

    // By type and looping: looping ambient on the free ambient channel, looping music as background music,
    // looping effects on the effects channel (from a random start when `startAtSecond` is 0), everything else
    // once on its type's channel. A `startAtSecond` other than 0 sets looping music without force.
    static void Play(const Sound& sound, float startAtSecond = 0, bool forcePlay = false);
    // The same with `specificClip`; a looping effect is played once, and a looping ambient sound loops
    // `specificClip` on the free ambient channel from a random start.
    static void Play(const Sound& sound, const SoundClip& specificClip);
    static void PlaySound(ESfxType sound, float startAtSecond = 0);
    static void ToggleLowpass(bool isOn);

    // Once over what `source` plays, at the sound's volume scale; random pitch 0.9..1.1 on an idle channel when
    // the sound asks for it, else pitch 1.
    static void PlayOneShot(engine::AudioChannel* source, const Sound& sound);
    // Loops a random clip of the sound, from a random position of it or from the start.
    static void PlayLooping(engine::AudioChannel* source, const Sound& sound, bool randomizeStart = true,
                            bool halfSpeed = false, bool fadeIn = false, float fadeTime = 1);
    static void PlayLooping(engine::AudioChannel* source, const Sound& sound, float startAtSecond,
                            bool halfSpeed = false, bool fadeIn = false, float fadeTime = 1);
    // Makes `sound` the background music (nothing when it already is, unless forced). Music that cannot start
    // (no clip, or the music channel inactive) still replaces the old music, which stops, after a warning.
    static void PlayBackgroundMusic(const Sound& sound, const SoundClip& specificClip = nullptr, bool forcePlay = false);
    static void PauseMusic();
    static void UnpauseMusic();
    static void Stop(ESoundType type);
    static void Stop(const Sound& sound);
    static void StopWithFade(engine::AudioChannel* soundSource, float fadeTime);

    // Plays a collection on `soundPlayer` for as long as that channel exists and is active: a playlist collection
    // plays its sounds in order, each once, as music; any other plays a random one-shot of it at random waits.
    // The caller starts it on a component. A collection without sounds ends at once with a warning.
    static engine::Routine SoundCollectionLoop(std::shared_ptr<SoundCollectionInfo> soundCollection,
                                               engine::Ref<engine::AudioChannel> soundPlayer, bool firstLoop);

    // The static state, read-only. The current music is the one set on the sound player of the open scenes: a
    // sound player of a newly loaded scene starts with none, so the scene's music starts again on it.
    static Sound CurrentMusicSound();
    static int32_t MusicPlaylistIndex() { return musicPlaylistIndex; }
    static bool IsMusicPaused() { return isMusicPaused; }
    // Back to the state of a fresh process (tests run many cases in one).
    static void ResetStaticState();

private:
    static void PlayOneShot(engine::AudioChannel* source, const Sound& sound, const SoundClip& clip);
    static void PlayLooping(engine::AudioChannel* source, const Sound& sound, const SoundClip& clip, float specificTime,
                            bool halfSpeed, bool fadeIn, float fadeTime);
    static void PlayBackgroundMusicPlaylist(const Sound& sound, const SoundClip& clip, float resumedTime);

    static Sound currentMusicSound;
    static engine::Ref<SoundPlayer> currentMusicPlayer;  // the sound player currentMusicSound was set on
    static int32_t musicPlaylistIndex;
    static bool isMusicPaused;
};
