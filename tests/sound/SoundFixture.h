/*
 * SoundTest prepares the audio back end, SoundManager's static state, two mixer states and a set
 * of short effects, but leaves making the player to the test. MakePlayer builds it from those
 * parts, so a test can change `effects` beforehand, call MakePlayer again after destroying the
 * object, or load an authored player instead. Derived fixtures that override SetUp or TearDown
 * must call the ones here, as the channels need the back end.
 */
#pragma once
// A sound player built in code with its five channels, on the null audio back end (or a loopback device), and
// fresh static sound state, for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/audio/Signals.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "tests/support/EngineFixture.h"

namespace soundtest {

// Shared by the loopback device and the made clips, so a time in seconds times Rate gives a frame
// index in the rendered output.
constexpr int Rate = 48000;

// The tone has an amplitude of 0.5, so a volume scale of 0.5 is heard as 0.25.
inline SoundClip MakeClip(const std::string& name, double seconds, double frequency = 440) {
    return engine::MakeToneClip(name, frequency, seconds, 0.5, Rate);
}

inline std::shared_ptr<SoundInfo> MakeSound(ESoundType type, bool looping, std::vector<SoundClip> clips,
                                            float volumeScale = 1) {
    auto sound = std::make_shared<SoundInfo>();
    sound->type = type;
    sound->isLooping = looping;
    sound->volumeScale = volumeScale;
    sound->SetClips(std::move(clips));
    return sound;
}

class SoundTest : public testsupport::EngineTest {
protected:
    // With `loopback` the channels are heard through a loopback device; otherwise through the null back end.
    explicit SoundTest(bool loopback = false) : useLoopback(loopback) {}

    void SetUp() override {
        EngineTest::SetUp();
        if (useLoopback) {
            auto device = engine::OpenALBackend::OpenLoopback(Rate);
            ASSERT_NE(device, nullptr);
            // Kept before the device is moved into Audio, which owns it from then on.
            loopback = device.get();
            engine::Audio::Use(std::move(device));
        } else {
            engine::Audio::Use(std::make_unique<engine::NullAudioBackend>());
        }
        SoundManager::ResetStaticState();
        normal = std::make_shared<engine::AudioMixerState>(engine::AudioMixerState{"normal", 1, 1});
        lowpass = std::make_shared<engine::AudioMixerState>(engine::AudioMixerState{"lowpass", 1, 0.05f});
        for (int i = 0; i < SoundPlayer::EffectCount; ++i)
            effects.push_back(MakeSound(ESoundType::SFX, false, {MakeClip("effect" + std::to_string(i), 0.25)}));
    }

    void TearDown() override {
        // Scene objects go first, then the static state, and the back end last, so that the
        // channels are gone before the back end they play on.
        engine::Engine::Reset();
        SoundManager::ResetStaticState();
        engine::Audio::Shutdown();
        EngineTest::TearDown();
    }

    // The sound player object with its channels as children, woken once everything is set.
    SoundPlayer* MakePlayer() {
        // A further call points `player` and the channel fields at the new objects; pointers a
        // test copied from the earlier ones are not updated.
        engine::GameObject* root = engine::GameObject::Create("SoundPlayer");
        // Were the root active, AddComponent would wake the player while its channels, effects and
        // mixer states were still unset.
        root->SetActive(false);
        auto channel = [&](const char* name) {
            return engine::GameObject::Create(name, &root->GetTransform())->AddComponent<engine::AudioChannel>();
        };
        player = root->AddComponent<SoundPlayer>();
        sfx = channel("Sfx");
        musicChannel = channel("Music");
        ambient = channel("Ambient");
        extraAmbient = channel("ExtraAmbient");
        ui = channel("UI");
        player->sfxSource = sfx;
        player->musicSource = musicChannel;
        player->ambientSource = ambient;
        player->extraAmbientSource = extraAmbient;
        player->uiSource = ui;
        player->SetEffects(effects);
        player->SetMixerStates(normal, lowpass);
        // One looping clip each, so none of these is a playlist. The order counts, as music is
        // looked up by index: entry 1 is the map music.
        player->music = {MakeSound(ESoundType::Music, true, {MakeClip("story", 4)}),
                         MakeSound(ESoundType::Music, true, {MakeClip("map", 4)}),
                         MakeSound(ESoundType::Music, true, {MakeClip("battle", 4)})};
        root->SetActive(true);
        return player;
    }

    std::vector<engine::AudioChannel*> Channels() const { return {ambient, extraAmbient, musicChannel, sfx, ui}; }

    bool useLoopback;
    // Borrowed, not owned, and null for tests that run on the null back end.
    engine::OpenALBackend* loopback = nullptr;
    std::shared_ptr<engine::AudioMixerState> normal, lowpass;
    std::vector<std::shared_ptr<SoundInfo>> effects;
    SoundPlayer* player = nullptr;
    engine::AudioChannel *sfx = nullptr, *musicChannel = nullptr, *ambient = nullptr, *extraAmbient = nullptr,
                         *ui = nullptr;
};

}  // namespace soundtest
