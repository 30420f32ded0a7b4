#include "tests/model/support/ModelScene.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Template.h"
#include "model/BoardLayout.h"
#include "model/ModelTypes.h"

namespace modeltest {

void ModelScene::SetUp() {
    EngineTest::SetUp();
    engine::RegisterEngineTypes();
    RegisterModelTypes();
    engine::Paths::SetContentDir(TILECARDS_CONTENT_DIR);
    // Drops assets loaded by an earlier test, so the templates are read afresh from the content
    // folder.
    engine::Assets::ClearCache();
    engine::SceneManager::SetActiveScene(&engine::SceneManager::CreateScene("ModelTest"));
}

void ModelScene::TearDown() {
    for (auto& face : madeFaces) face->secondaryCard.reset();
    madeFaces.clear();
    EngineTest::TearDown();
}

// The scene itself is the registry: nothing is cached here, so a component the test added by hand
// is found too, and the name matters only when an object has to be created.
template <class T>
T& ModelScene::Service(const char* name) {
    if (T* found = engine::FindObjectOfType<T>()) return *found;
    return *engine::GameObject::Create(name)->AddComponent<T>();
}

FakeDrag& ModelScene::Drag() { return Service<FakeDrag>("Drag"); }
FakeTooltip& ModelScene::Tooltip() { return Service<FakeTooltip>("Tooltip"); }
FakePointer& ModelScene::Pointer() { return Service<FakePointer>("Pointer"); }
SfxRecorder& ModelScene::Sfx() { return Service<SfxRecorder>("Sfx"); }
engine::Camera& ModelScene::MakeCamera(glm::vec3 lookAt) {
    auto& camera = Service<engine::Camera>("Camera");
    camera.GetTransform().SetPosition(lookAt + glm::vec3(0, 20, 0));
    camera.GetTransform().SetLocalEulerAngles({90, 0, 0});
    return camera;
}

GameBoard& ModelScene::MakeBoard() {
    auto tmpl = engine::Assets::Load<engine::Template>("model/GameBoard");
    EXPECT_TRUE(tmpl);
    engine::GameObject* board = engine::Instantiate(*tmpl);
    EXPECT_TRUE(board);
    return *board->GetComponent<GameBoard>();
}

DataManager& ModelScene::MakeCatalogue() {
    // Throws (a test failure) rather than handing back a catalogue that is not there.
    auto tmpl = engine::Assets::Load<engine::Template>("model/DataManager");
    if (!tmpl) throw std::runtime_error("the template model/DataManager cannot be read");
    engine::GameObject* object = engine::Instantiate(*tmpl);
    if (!object) throw std::runtime_error("the template model/DataManager cannot be built (see the log)");
    return *object->GetComponent<DataManager>();
}

DataManager& ModelScene::MakeCatalogue(std::vector<CardInfoPtr> faces) {
    auto* catalogue = engine::GameObject::Create("Catalogue")->AddComponent<DataManager>();
    catalogue->cardsInfo = std::move(faces);
    return *catalogue;
}

TokenDisplay& ModelScene::MakeDisplay(bool immediate) {
    auto& display = Service<TokenDisplay>("Display");
    display.immediate = immediate;
    return display;
}

FixedCardView& ModelScene::MakeCard(const CardPair& pair, bool sideB) {
    auto* view = engine::GameObject::Create("Card")->AddComponent<FixedCardView>();
    view->pair = pair;
    view->isSideB = sideB;
    return *view;
}

// Each terrain's cells become indices into the list of free tiles, which shrinks as cells are
// taken. With free tiles A, B, C, D and the cells C then D, for a terrain that needs no spacing, C
// gives draw 2 and is erased; D has then moved to index 2, so the script is 2, 2. This works only
// while the board draws from the same list in the same order. The script stays queued on return,
// so spawn the board next.
BattleInfo ModelScene::LayoutBattle(glm::ivec2 size, const Layout& layout) {
    BattleInfo battle;
    battle.boardDimension = size;
    TerrainGrid grid(size.x, size.y, ETerrainType::Meadow);
    std::deque<int> script;
    for (const auto& [terrain, cells] : layout) {
        battle.amountOfTerrains.emplace_back(terrain, static_cast<int32_t>(cells.size()));
        const bool edges = terrain == ETerrainType::Town || terrain == ETerrainType::Church;
        const bool corners = terrain == ETerrainType::Lake || terrain == ETerrainType::Mountain;
        const bool apart =
            terrain == ETerrainType::Lake || terrain == ETerrainType::Town || terrain == ETerrainType::Church;
        auto free = BoardLayout::GetFreeTiles(grid, edges, corners);
        for (glm::ivec2 cell : cells) {
            auto it = std::find(free.begin(), free.end(), cell);
            EXPECT_NE(it, free.end()) << "layout cell not free: " << cell.x << "," << cell.y;
            if (it == free.end()) continue;
            script.push_back(static_cast<int>(it - free.begin()));
            free.erase(it);
            grid[cell] = terrain;
            // Neighbours leave the list for the rest of this terrain only, since the next terrain
            // asks for a fresh list. Without this step later indices could point at the wrong
            // cells.
            if (apart)
                for (glm::ivec2 near : BoardLayout::GetCrossTiles(cell, size)) {
                    auto n = std::find(free.begin(), free.end(), near);
                    if (n != free.end()) free.erase(n);
                }
        }
    }
    engine::Random::ScriptIntegers(script);
    return battle;
}

void ModelScene::SpawnLayout(GameBoard& board, glm::ivec2 size, const Layout& layout) {
    BattleInfo battle = LayoutBattle(size, layout);
    board.SpawnLevel(battle);
    // Leftover scripted draws would otherwise feed later random calls in the test.
    engine::Random::ClearScript();
}

CardInfoPtr ModelScene::Face(const std::string& id, ETerrainType terrain) {
    auto face = std::make_shared<CardInfo>();
    face->id = id;
    face->terrain = terrain;
    // TearDown can only cut the links of faces listed here, so linked faces should come from this
    // method.
    madeFaces.push_back(face);
    return face;
}

void ModelScene::Link(const CardInfoPtr& a, const CardInfoPtr& b) {
    a->secondaryCard = b;
    b->secondaryCard = a;
}

}  // namespace modeltest
