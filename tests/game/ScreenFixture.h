#pragma once
// Interface scenes for the game's screens, built in code or from small documents: the interface fixture of the
// engine tests (an 800 x 600 screen, a canvas, an event system), the game's types registered, a sound player
// that records the effects asked of it, and clicks and taps through the engine's own input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioChannel.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "sound/SoundManager.h"
#include "sound/SoundPlayer.h"
#include "tests/engine/ui/UiFixture.h"

namespace screentest {

// A sound player that notes every effect it is asked to play.
class HeardPlayer : public SoundPlayer {
public:
    std::vector<ESfxType> heard;
    void PlaySound(ESfxType sound, float) override { heard.push_back(sound); }
};

class ScreenTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterGameTypes();
        SoundManager::ResetStaticState();
    }
    void TearDown() override {
        engine::Engine::Reset();
        SoundManager::ResetStaticState();
        UiTest::TearDown();
    }

    // A complete sound player (three music entries without clips: asking for one is seen in CurrentMusicSound).
    HeardPlayer* MakeSoundPlayer() {
        engine::GameObject* root = engine::GameObject::Create("SoundPlayer");
        root->SetActive(false);
        auto* player = root->AddComponent<HeardPlayer>();
        auto channel = [&](const char* name) {
            return engine::Ref<engine::AudioChannel>(
                engine::GameObject::Create(name, &root->GetTransform())->AddComponent<engine::AudioChannel>());
        };
        player->sfxSource = channel("Sfx");
        player->musicSource = channel("Music");
        player->ambientSource = channel("Ambient");
        player->extraAmbientSource = channel("ExtraAmbient");
        player->uiSource = channel("UI");
        player->SetEffects(std::vector<std::shared_ptr<SoundInfo>>(SoundPlayer::EffectCount));
        for (int i = 0; i < SoundPlayer::MusicCount; ++i) {
            auto music = std::make_shared<SoundInfo>();
            music->type = ESoundType::Music;
            music->isLooping = true;
            player->music.push_back(music);
        }
        player->SetMixerStates(std::make_shared<engine::AudioMixerState>(engine::AudioMixerState{"normal", 1, 1}),
                               std::make_shared<engine::AudioMixerState>(engine::AudioMixerState{"lowpass", 1, 0.05f}));
        root->SetActive(true);
        return player;
    }

    // A screen-filling object with a canvas group, under the canvas.
    engine::GameObject* FullScreen(const std::string& name, engine::Transform* parent = nullptr) {
        auto* rect = Panel(name, {0, 0}, {800, 600}, parent, false);
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        return &rect->GetGameObject();
    }

    // A button with a hit-testable image.
    engine::Button* MakeButton(const std::string& name, glm::vec2 center, engine::Transform* parent = nullptr) {
        auto* rect = Panel(name, center, {120, 60}, parent, false);
        rect->GetGameObject().AddComponent<engine::Image>();
        return rect->GetGameObject().AddComponent<engine::Button>();
    }

    engine::Text* MakeLabel(const std::string& name, engine::Transform* parent) {
        auto* rect = Panel(name, {0, 0}, {200, 40}, parent, false);
        auto* label = rect->GetGameObject().AddComponent<engine::Text>();
        label->raycastTarget = false;
        return label;
    }

    // A left click with the mouse at a screen point, one frame down and one frame up.
    void ClickAt(glm::vec2 point) {
        engine::Input::SetMousePosition(point);
        Frames(1);
        engine::Input::PressMouse();
        Frames(1);
        engine::Input::ReleaseMouse();
        Frames(1);
    }
    void Click(const engine::Component& target) {
        ClickAt(CenterOf(dynamic_cast<const engine::RectTransform*>(&target.GetTransform())));
    }
    // A tap of one finger.
    void TapAt(glm::vec2 point, int64_t finger = 7) {
        engine::Input::BeginTouch(finger, point);
        Frames(1);
        engine::Input::EndTouch(finger);
        Frames(1);
    }

    // Loads a scene document written into a fresh content folder (only the registered types are needed).
    engine::Scene* LoadSceneText(const std::string& text) {
        std::string content = tempDir + "/content";
        std::filesystem::create_directories(content + "/scenes");
        std::ofstream(content + "/scenes/fixture.json") << text;
        engine::Paths::SetContentDir(content);
        engine::SceneManager::SetBuildScenes({{"Fixture", "scenes/fixture.json"}});
        engine::SceneManager::LoadScene("Fixture");
        return engine::SceneManager::GetSceneByName("Fixture");
    }
};

}  // namespace screentest
