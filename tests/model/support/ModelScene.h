#pragma once
// A scene for the model's scene parts: the engine's and the model's types registered, the built content as the
// content folder, and stand-ins for what the interface provides (drag state, tooltip, pointer, ray, effects).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "model/BattleInfo.h"
#include "model/BoardTooltip.h"
#include "model/CardDragState.h"
#include "model/CardInfo.h"
#include "model/DataManager.h"
#include "model/GameBoard.h"
#include "model/PointerSource.h"
#include "model/SfxSink.h"
#include "model/TileDisplay.h"
#include "model/substitutes/FixedCardView.h"
#include "model/substitutes/TokenDisplay.h"
#include "tests/support/EngineFixture.h"

namespace modeltest {

class FakeDrag : public engine::Component, public CardDragState {
public:
    bool IsDragging() const override { return dragging; }
    CardView* CardInDrag() const override { return card.Get(); }
    void Drag(FixedCardView* view) {
        dragging = view != nullptr;
        card = view;
    }
    bool dragging = false;
    engine::Ref<FixedCardView> card;
};

class FakeTooltip : public engine::Component, public BoardTooltip {
public:
    void DisplayTooltip(const std::string& text) override {
        shown = true;
        lastText = text;
        ++displays;
    }
    void HideTooltip() override {
        shown = false;
        ++hides;
    }
    bool shown = false;
    std::string lastText;
    int displays = 0, hides = 0;
};

class FakePointer : public engine::Component, public PointerSource {
public:
    bool IsTouchDevice() const override { return touch; }
    bool IsPointerPressed() const override { return pressed; }
    bool IsPointerOverUI() const override { return overUI; }
    glm::vec2 PointerPosition() const override { return position; }
    bool touch = false, pressed = false, overUI = false;
    glm::vec2 position{0, 0};
};

class SfxRecorder : public engine::Component, public SfxSink {
public:
    void PlaySound(ESfxType sound, float startAtSecond) override { played.emplace_back(sound, startAtSecond); }
    int Count(ESfxType sound) const {
        int n = 0;
        for (auto& p : played) n += p.first == sound;
        return n;
    }
    std::vector<std::pair<ESfxType, float>> played;
};

using Layout = std::vector<std::pair<ETerrainType, std::vector<glm::ivec2>>>;

class ModelScene : public testsupport::EngineTest {
protected:
    void SetUp() override;

    // The authored board template, instantiated.
    GameBoard& MakeBoard();
    // The authored catalogue template, instantiated.
    DataManager& MakeCatalogue();
    // A catalogue holding just these faces (no sprites).
    DataManager& MakeCatalogue(std::vector<CardInfoPtr> faces);
    TokenDisplay& MakeDisplay(bool immediate);
    FixedCardView& MakeCard(const CardPair& pair, bool sideB = false);
    // The stand-ins, made on first use.
    FakeDrag& Drag();
    FakeTooltip& Tooltip();
    FakePointer& Pointer();
    SfxRecorder& Sfx();
    // A camera 20 units above `lookAt`, looking straight down.
    engine::Camera& MakeCamera(glm::vec3 lookAt = {0, 0, 0});

    // Spawns a board of `size` whose non-meadow cells are exactly `layout` (one entry per terrain, cells in the
    // order they are placed), by scripting the generator's draws.
    BattleInfo LayoutBattle(glm::ivec2 size, const Layout& layout);
    void SpawnLayout(GameBoard& board, glm::ivec2 size, const Layout& layout);

    // A new face with an identifier and a terrain; everything else at its defaults.
    CardInfoPtr Face(const std::string& id, ETerrainType terrain = ETerrainType::Meadow);
    // Makes a and b each other's reverse. The links are cut when the test ends, since they form a cycle.
    void Link(const CardInfoPtr& a, const CardInfoPtr& b);

    void TearDown() override;

private:
    std::vector<CardInfoPtr> madeFaces;
    template <class T>
    T& Service(const char* name);
};

}  // namespace modeltest
