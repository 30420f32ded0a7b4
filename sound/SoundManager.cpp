/*
 * Turns play requests into settings on SoundPlayer's channels. Play chooses a channel by type and
 * ends in PlayOneShot, PlayLooping or PlayBackgroundMusic. The background music is kept in static
 * fields together with the player it was set on. Playlists advance by a loop between the two
 * classes: a track starts, an end-of-music action is armed, and SoundPlayer::Update runs it to
 * start the next. SoundCollectionLoop does not use those actions itself and times its sounds by
 * waiting.
 */
#include "sound/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "sound/SoundPlayer.h"

using engine::AudioChannel;

SoundManager::Sound SoundManager::currentMusicSound;
engine::Ref<SoundPlayer> SoundManager::currentMusicPlayer;
// Index of the next entry for SoundCollectionLoop; static, so it outlives a single routine and a
// restarted playlist goes on from there.
int32_t SoundManager::musicPlaylistIndex = 0;
bool SoundManager::isMusicPaused = false;

namespace {

SoundPlayer* Player(const char* request) {
    SoundPlayer* player = SoundPlayer::Instance();
    if (!player) engine::Log::Warning(std::string("SoundManager: no sound player in the open scenes; ") + request);
    return player;
}

constexpr const char* kNothingPlays = "nothing is played";

}  // namespace

// The sound counts as current only while the player it was set on is still Instance(). After a
// scene change this gives none, so PlayBackgroundMusic does not return early and starts the same
// music on the new player.
SoundManager::Sound SoundManager::CurrentMusicSound() {
    SoundPlayer* player = currentMusicPlayer.Get();
    return player && player == SoundPlayer::Instance() ? currentMusicSound : nullptr;
}

void SoundManager::ResetStaticState() {
    currentMusicSound.reset();
    currentMusicPlayer = nullptr;
    musicPlaylistIndex = 0;
    isMusicPaused = false;
}

void SoundManager::Play(const Sound& sound, float startAtSecond, bool forcePlay) {
    if (!sound) return;
    SoundPlayer* player = Player(kNothingPlays);
    if (!player) return;
    // The type of the last argument picks the PlayLooping overload: `true` asks for a random
    // start, a float gives the position. A start of 0 thus begins a looping effect anywhere in its
    // clip, while 2.5 begins it 2.5 seconds in.
    bool atStart = startAtSecond == 0;
    switch (sound->type) {
        case ESoundType::Ambient:
            if (!sound->isLooping) return PlayOneShot(player->ambientSource.Get(), sound);
            if (atStart) return PlayLooping(player->FreeAmbientSource(), sound, true);
            return PlayLooping(player->FreeAmbientSource(), sound, startAtSecond);
        case ESoundType::Music:
            if (!sound->isLooping) return PlayOneShot(player->musicSource.Get(), sound);
            // For looping music a nonzero start only drops `forcePlay`; the position comes from
            // the sound's `resumedTime`.
            return PlayBackgroundMusic(sound, nullptr, atStart ? forcePlay : false);
        case ESoundType::SFX:
            if (!sound->isLooping) return PlayOneShot(player->sfxSource.Get(), sound);
            if (atStart) return PlayLooping(player->sfxSource.Get(), sound, true);
            return PlayLooping(player->sfxSource.Get(), sound, startAtSecond);
        case ESoundType::UI: return PlayOneShot(player->uiSource.Get(), sound);
    }
}

void SoundManager::Play(const Sound& sound, const SoundClip& specificClip) {
    if (!sound) return;
    SoundPlayer* player = Player(kNothingPlays);
    if (!player) return;
    switch (sound->type) {
        case ESoundType::Ambient:
            if (!sound->isLooping) return PlayOneShot(player->ambientSource.Get(), sound, specificClip);
            // Like every looping ambient sound: on the free ambient channel, from a random place in the clip.
            return PlayLooping(player->FreeAmbientSource(), sound, specificClip,
                               specificClip ? engine::Random::Range(0.0f, static_cast<float>(specificClip->Length())) : 0.0f,
                               false, false, 1);
        case ESoundType::Music:
            if (!sound->isLooping) return PlayOneShot(player->musicSource.Get(), sound, specificClip);
            return PlayBackgroundMusic(sound, specificClip, false);
        case ESoundType::SFX: return PlayOneShot(player->sfxSource.Get(), sound, specificClip);
        case ESoundType::UI: return PlayOneShot(player->uiSource.Get(), sound, specificClip);
    }
}

void SoundManager::PlaySound(ESfxType sound, float startAtSecond) {
    if (SoundPlayer* player = Player(kNothingPlays)) player->PlaySound(sound, startAtSecond);
}

void SoundManager::ToggleLowpass(bool isOn) {
    if (SoundPlayer* player = Player("the mix is not changed")) player->ToggleLowpass(isOn);
}

void SoundManager::PlayOneShot(AudioChannel* source, const Sound& sound) {
    if (!sound) return;
    PlayOneShot(source, sound, sound->RandomClip());
}

void SoundManager::PlayOneShot(AudioChannel* source, const Sound& sound, const SoundClip& clip) {
    if (!sound || !clip || !source) return;
    // Pitch belongs to the whole channel, so a random one would also bend a sound already playing
    // there. A busy channel therefore gets 1, and nothing is drawn.
    float pitch = sound->randomizePitch && !source->IsPlaying() ? engine::Random::Range(0.9f, 1.1f) : 1.0f;
    source->SetPitch(pitch);
    source->PlayOneShot(clip, sound->volumeScale);
}

void SoundManager::PlayLooping(AudioChannel* source, const Sound& sound, bool randomizeStart, bool halfSpeed,
                               bool fadeIn, float fadeTime) {
    if (!sound) return;
    SoundClip clip = sound->RandomClip();
    float start = randomizeStart && clip ? engine::Random::Range(0.0f, static_cast<float>(clip->Length())) : 0.0f;
    PlayLooping(source, sound, clip, start, halfSpeed, fadeIn, fadeTime);
}

void SoundManager::PlayLooping(AudioChannel* source, const Sound& sound, float startAtSecond, bool halfSpeed,
                               bool fadeIn, float fadeTime) {
    if (!sound) return;
    PlayLooping(source, sound, sound->RandomClip(), startAtSecond, halfSpeed, fadeIn, fadeTime);
}

void SoundManager::PlayLooping(AudioChannel* source, const Sound& sound, const SoundClip& clip, float specificTime,
                               bool halfSpeed, bool fadeIn, float fadeTime) {
    if (!sound || !clip || !source || !source->IsActiveAndEnabled()) return;
    source->SetLoop(true);
    source->SetClip(clip);
    source->SetTime(specificTime);
    // At half speed a volume scale of 0.8 becomes 0.4, while the pitch drops to 0.8, not 0.5.
    source->SetVolume(halfSpeed ? sound->volumeScale * 0.5f : sound->volumeScale);
    source->SetPitch(halfSpeed ? 0.8f : 1.0f);
    if (!fadeIn) {
        source->Play();
    } else if (SoundPlayer* player = Player("the fade-in does not start")) {
        player->FadeIn(source, fadeTime, sound->volumeScale);
    }
}

void SoundManager::PlayBackgroundMusic(const Sound& sound, const SoundClip& specificClip, bool forcePlay) {
    if (!sound) return;
    Sound current = CurrentMusicSound();
    if (sound == current && !forcePlay) return;
    // Without a sound player nothing is played or remembered, and the music stays what it was, so that the
    // next scene's player can still start this music.
    SoundPlayer* player = Player(kNothingPlays);
    if (!player) return;
    // Must come before the new music is set up: it drops the old playlist's armed action, which
    // could otherwise start that playlist's next track over the new music. Called later, it would
    // drop the action PlayBackgroundMusicPlaylist arms.
    player->StopDelayMusicPlaylist();
    AudioChannel* channel = player->musicSource.Get();
    // The outgoing music's place is read before anything new is set on the channel; a forced
    // restart of the same sound saves nothing. If a playlist A, B, C is replaced 12 seconds into
    // B, it later resumes at B and 12, or with `resumeFromNewTrack` at C and 0.
    if (current && current->isResumable && current != sound && channel) {
        if (current->resumeFromNewTrack) {
            current->resumedClip = current->NextPlaylistClip(channel->Clip());
            current->resumedTime = 0;
        } else {
            current->resumedClip = channel->Clip();
            current->resumedTime = static_cast<float>(channel->Time());
        }
    }
    currentMusicSound = sound;
    currentMusicPlayer = player;
    // The caller's clip wins, then the remembered one, then the first; the result is none when the
    // sound has no clips and neither of the others is set.
    SoundClip clip = specificClip ? specificClip : sound->resumedClip ? sound->resumedClip : sound->FirstClip();
    if (sound->IsMusicPlaylist()) {
        PlayBackgroundMusicPlaylist(sound, clip, sound->resumedTime);
    } else if (!clip || !channel || !channel->IsActiveAndEnabled()) {
        // The new music replaces the old one even when it cannot start: the old one does not play on under it.
        engine::Log::Warning("SoundManager: the background music cannot start (it has no clip, or the music channel "
                             "is missing, inactive or disabled); the music stops");
        if (channel) channel->Stop();
    } else {
        PlayLooping(channel, sound, clip, sound->resumedTime, false, false, 1);
    }
}

void SoundManager::PlayBackgroundMusicPlaylist(const Sound& sound, const SoundClip& clip, float resumedTime) {
    SoundPlayer* player = Player(kNothingPlays);
    if (!player) return;
    // While paused, no track starts: the action arms itself again with the same clip, so each run
    // checks the pause anew and the playlist keeps its place.
    if (isMusicPaused) {
        player->RunCallbackOnMusicEnd([sound, clip] { PlayBackgroundMusicPlaylist(sound, clip, 0); });
        return;
    }
    AudioChannel* channel = player->musicSource.Get();
    PlayLooping(channel, sound, clip, resumedTime, false, false, 1);
    // Each track plays once; the next one starts in the first frame in which this one is over.
    if (channel) channel->SetLoop(false);
    // The next track is worked out now and captured with the sound by value, which keeps both
    // alive until the action runs. For A, B, C, starting B arms C, whose start arms A, so the list
    // goes round until the action is disarmed or replaced.
    player->RunCallbackOnMusicEnd([sound, next = sound->NextPlaylistClip(clip)] {
        PlayBackgroundMusicPlaylist(sound, next, 0);
    });
}

void SoundManager::PauseMusic() {
    // Set before the player is looked up, so that the pause also holds when there is none and a
    // playlist started later waits.
    isMusicPaused = true;
    if (SoundPlayer* player = Player("the music channel is not paused"))
        if (player->musicSource) player->musicSource->Pause();
}

void SoundManager::UnpauseMusic() {
    isMusicPaused = false;
    if (SoundPlayer* player = Player("the music channel is not unpaused"))
        if (player->musicSource) player->musicSource->UnPause();
}

void SoundManager::Stop(ESoundType type) {
    SoundPlayer* player = Player("nothing is stopped");
    if (!player) return;
    auto stop = [](const engine::Ref<AudioChannel>& channel) {
        if (channel) channel->Stop();
    };
    switch (type) {
        // Both channels, as FreeAmbientSource may have put a loop on either.
        case ESoundType::Ambient:
            stop(player->ambientSource);
            stop(player->extraAmbientSource);
            break;
        case ESoundType::Music: stop(player->musicSource); break;
        case ESoundType::SFX: stop(player->sfxSource); break;
        case ESoundType::UI: stop(player->uiSource); break;
    }
}

void SoundManager::Stop(const Sound& sound) {
    if (sound) Stop(sound->type);
}

void SoundManager::StopWithFade(AudioChannel* soundSource, float fadeTime) {
    if (SoundPlayer* player = Player("the channel is not faded out")) player->FadeOut(soundSource, fadeTime);
}

// The parameters are taken by value because the routine outlives the call: its own shared pointer
// keeps the collection alive across the waits.
engine::Routine SoundManager::SoundCollectionLoop(std::shared_ptr<SoundCollectionInfo> soundCollection,
                                                  engine::Ref<AudioChannel> soundPlayer, bool firstLoop) {
    if (!soundCollection || soundCollection->sounds.empty()) {
        engine::Log::Warning("SoundManager: a sound collection without sounds plays nothing");
        co_return;
    }
    SoundCollectionInfo& collection = *soundCollection;
    // Without this wait a random collection would play its first sound at once, as a playlist
    // does.
    if (firstLoop && !collection.isMusicPlaylist) co_await engine::Seconds{engine::Random::Range(0.0f, collection.maxDelay)};
    while (soundPlayer && soundPlayer->GetGameObject().ActiveInHierarchy()) {
        auto count = static_cast<int32_t>(collection.sounds.size());
        double wait = 0;
        if (collection.isMusicPlaylist) {
            // One index is shared by every playlist collection, so it may stand past a smaller one's end.
            if (musicPlaylistIndex < 0 || musicPlaylistIndex >= count) musicPlaylistIndex = 0;
            const Sound& entry = collection.sounds[static_cast<size_t>(musicPlaylistIndex)];
            // Forced, because a collection with one sound asks for the same music again each
            // round, which PlayBackgroundMusic would otherwise ignore.
            Play(entry, 0, true);
            soundPlayer->SetLoop(false);
            musicPlaylistIndex = (musicPlaylistIndex + 1) % count;
            if (SoundClip first = entry ? entry->FirstClip() : nullptr) wait = first->Length();
        } else {
            const Sound& entry = collection.sounds[static_cast<size_t>(engine::Random::Range(0, count))];
            if (entry) PlayOneShot(soundPlayer.Get(), entry, entry->RandomClip());
        }
        // A playlist adds the length of the entry's first clip: 60 seconds with the default delays
        // of 15 gives 75. For random one-shots `wait` stays 0, so the delay counts from the start
        // of the sound.
        co_await engine::Seconds{wait + engine::Random::Range(collection.minDelay, collection.maxDelay)};
    }
}
