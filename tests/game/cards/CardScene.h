#pragma once
// An interface scene for the card views, tooltips, deck view, pick popup and hand: a 1280 x 720 screen with one
// canvas, an event system, the authored catalogue, an effect recorder, and stand-in answers of the game
// controller (affordable, may be played, what a play does). Input goes through the engine's synthetic mouse and
// touch events and its event system.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "game/CardLookups.h"
#include "model/CardInfo.h"
#include "model/DataManager.h"
#include "model/SfxSink.h"
#include "tests/support/EngineFixture.h"

class CardUI;
class TileDisplay;

namespace cardtest {

class SfxRecorder : public engine::Component, public SfxSink {
public:
    void PlaySound(ESfxType sound, float) override { played.push_back(sound); }
    int Count(ESfxType sound) const;
    std::vector<ESfxType> played;
};

// The controller's three answers, scripted.
class FakeRules : public cardlookups::CardRules {
public:
    bool IsCardAffordable(const CardInfo&) override { return affordable; }
    bool TryUseCard(CardUI* card, TileDisplay* tile) override;
    void UseCard(CardUI* card, TileDisplay* tile) override;
    bool affordable = true;
    bool accept = true;
    int tries = 0;
    std::vector<CardPair> played;
    std::function<void(CardUI*)> onUse;
};

class CardScene : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The authored faces "cards/<ID>" and the pair of a face with its reverse.
    static CardInfoPtr Face(const std::string& id);
    static CardPair Pair(const std::string& id);
    // A copy of a template of content/ui/cards under the canvas (or `parent`).
    engine::GameObject& Make(const std::string& address, engine::Transform* parent = nullptr);
    // A card view from the card template, filled with `pair` and no callbacks, at the screen's centre.
    CardUI& MakeCard(const CardPair& pair);

    static glm::vec2 CenterOf(const engine::Transform& rect);
    void MoveMouse(glm::vec2 point, int frames = 1);
    void Click(glm::vec2 point);
    // Presses at `from`, moves in `steps` frames to `to` and releases there.
    void MouseDrag(glm::vec2 from, glm::vec2 to, int steps = 4);
    void Wheel(float y, int frames = 1);
    void Swipe(glm::vec2 from, glm::vec2 delta);

    engine::Canvas* canvas = nullptr;
    DataManager* catalogue = nullptr;
    SfxRecorder* sfx = nullptr;
    FakeRules rules;
};

}  // namespace cardtest
