/*
 * Picks the clip to start for a sound, by random draw, by seed or by playlist order; it plays
 * nothing itself.
 */
#include "sound/SoundInfo.h"

#include <algorithm>

#include "engine/core/Random.h"

bool SoundInfo::IsMusicPlaylist() const { return type == ESoundType::Music && clips.size() >= 2 && isLooping; }

SoundClip SoundInfo::RandomClip() const {
    if (clips.empty()) return nullptr;
    // Range must exclude its upper bound here: three clips give index 0, 1 or 2.
    return clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

SoundClip SoundInfo::FirstClip() const { return clips.empty() ? nullptr : clips.front(); }

SoundClip SoundInfo::NextPlaylistClip(const SoundClip& currentClip) const {
    if (!IsMusicPlaylist()) return nullptr;
    auto it = std::find(clips.begin(), clips.end(), currentClip);
    size_t at = it == clips.end() ? 0 : static_cast<size_t>(it - clips.begin());
    // With three clips, index 2 wraps to the front, since 2 + 1 equals the size.
    return at + 1 == clips.size() ? clips.front() : clips[at + 1];
}

SoundClip SoundInfo::Clip(int32_t seed) const {
    // RandomClip draws from the shared generator, so its state is saved before seeding and put
    // back after.
    engine::RandomState saved = engine::Random::GetState();
    engine::Random::InitState(seed);
    SoundClip clip = RandomClip();
    engine::Random::SetState(saved);
    return clip;
}

bool SoundInfo::HasClip(const SoundClip& iClip) const {
    return std::find(clips.begin(), clips.end(), iClip) != clips.end();
}
