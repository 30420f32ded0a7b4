#pragma once
// Authored sound assets: a sound (clips, volume scale, pitch randomisation, channel type, looping, resume
// behaviour, and the run-time memory where replaced music resumes) and collections of sounds.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

// Clips are shared and compared by identity; a missing clip is none.
using SoundClip = std::shared_ptr<engine::AudioClip>;

// The channel a sound plays on.
enum class ESoundType : int32_t { Ambient = 0, Music = 1, SFX = 2, UI = 3 };

class SoundInfo {
public:
    static void RegisterType();

    float volumeScale = 1;
    bool randomizePitch = false;
    ESoundType type = ESoundType::Ambient;
    bool isLooping = false;
    bool isResumable = false;
    bool resumeFromNewTrack = false;
    // Where this music resumes after other background music replaced it. Run-time memory: a loaded asset always
    // starts without it, whatever its document holds.
    float resumedTime = 0;
    SoundClip resumedClip;

    // Music that loops through at least two clips, one after another.
    bool IsMusicPlaylist() const;
    // A clip drawn from the engine's random generator; none without clips.
    SoundClip RandomClip() const;
    SoundClip FirstClip() const;
    // The playlist track after `currentClip` (the first after the last; the second when `currentClip` is not
    // among the clips); none when this is not a playlist.
    SoundClip NextPlaylistClip(const SoundClip& currentClip) const;
    // The clip that `seed` picks, leaving the engine's random generator as it was.
    SoundClip Clip(int32_t seed) const;
    bool HasClip(const SoundClip& iClip) const;

    const std::vector<SoundClip>& Clips() const { return clips; }
    // For sounds made in code (tools and tests); authored sounds get their clips from their document.
    void SetClips(std::vector<SoundClip> value) { clips = std::move(value); }

private:
    std::vector<SoundClip> clips;
    // What a document says of the resume memory is read here and dropped, so that a run starts without it.
    float savedResumedTime = 0;
    SoundClip savedResumedClip;
};

class SoundCollectionInfo {
public:
    static void RegisterType();

    std::vector<std::shared_ptr<SoundInfo>> sounds;
    float minDelay = 15;
    float maxDelay = 15;
    bool isMusicPlaylist = false;
};
