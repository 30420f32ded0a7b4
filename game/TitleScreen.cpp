/*
 * Starts the map music on Start, and starts nothing when SoundPlayer::MusicEntry gives no entry
 * for it.
 */
#include "game/TitleScreen.h"

#include "engine/reflect/Registry.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"

namespace {
constexpr int MapMusic = 1;  // music table: 0 story, 1 map, 2 battle
}

void TitleScreen::Start() {
    if (auto music = SoundPlayer::MusicEntry(MapMusic)) SoundManager::Play(music);
}

void TitleScreen::RegisterType() { engine::reflect::Component<TitleScreen>("TitleScreen"); }
