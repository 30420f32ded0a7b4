/*
 * Prepares the engine for the game scene and gives tests a player's hands: pointer moves, clicks
 * and drags that pass through the input system frame by frame. Targets are first turned into
 * screen points, straight from the rectangle for interface objects and through the main camera for
 * board tiles. Clicks and drags are then built from MoveTo, a press and a release with frames run
 * in between. The accessors near the end expect a loaded scene.
 */
#include "tests/game/support/GameScene.h"

#include <stdexcept>

#include "engine/core/Camera.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/CardHandUI.h"
#include "game/CardUI.h"
#include "game/DemoGameManager.h"
#include "game/GameMapUI.h"
#include "game/GameTypes.h"
#include "game/StoryUI.h"
#include "game/UIManager.h"
#include "model/GameBoard.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"
#include "sound/SoundManager.h"

namespace gametest {

void GameScene::SetUp() {
    EngineTest::SetUp();
    RegisterGameTypes();
    SoundManager::ResetStaticState();
    // Gives the scene names their files; LoadScene("Game") relies on this entry.
    engine::SceneManager::SetBuildScenes({{"Boot", "scenes/Persistent.json"}, {"Game", "scenes/Game.json"}});
}

void GameScene::TearDown() {
    // Input is shared static state, so a held button or pointer position must not reach the next
    // test.
    engine::Input::Reset();
    SoundManager::ResetStaticState();
    EngineTest::TearDown();
}

// A failed ASSERT returns from this helper only; the calling test goes on unless it checks for a
// fatal failure itself. The same holds for the two helpers below.
void GameScene::LoadGame() {
    engine::SceneManager::LoadScene("Game");
    ASSERT_NE(engine::SceneManager::GetSceneByName("Game"), nullptr) << Errors();
    Frames(2);
    ASSERT_NE(DemoGameManager::Instance(), nullptr);
    ASSERT_NE(DemoGameManager::Instance()->GetPlayData(), nullptr) << Errors();
}

void GameScene::SkipIntro() {
    auto* story = Manager().storyUI.Get();
    ASSERT_NE(story, nullptr);
    for (int i = 0; i < 6; ++i) {
        // Checked before each click, so an intro with fewer captions fails here and names the
        // caption it stopped at.
        ASSERT_TRUE(story->IsPlaying()) << "caption " << i;
        Click(story->GetGameObject());
    }
    RunFor(0.6);
    ASSERT_TRUE(Hub().gameMapUI->GetGameObject().ActiveInHierarchy());
}

void GameScene::StartCurrentBattle() {
    auto& spots = Hub().gameMapUI->mapSpots;
    const int index = Run().currentMissionIndex;
    ASSERT_LT(index, static_cast<int>(spots.size()));
    Click(spots[size_t(index)]->button->GetGameObject());
    RunFor(0.65);
    ASSERT_TRUE(Manager().IsInTurn()) << Errors();
}

// Corners 0 and 2 are opposite, so their midpoint is the centre: (100, 50) and (300, 150) give
// (200, 100). Interface coordinates serve as screen points without a camera.
glm::vec2 GameScene::ScreenPointOf(const engine::GameObject& object) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&object.GetTransform());
    if (!rect) return glm::vec2(object.GetTransform().GetPosition());
    const auto corners = rect->GetWorldCorners();
    return glm::vec2((corners[0] + corners[2]) * 0.5f);
}

// Follows the tile's present height, so a raised tile gives a different point than RestingPointOf.
glm::vec2 GameScene::ScreenPointOf(const TileDisplay& tile) {
    const glm::vec3 top = tile.GetTransform().GetPosition();
    return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(top));
}

void GameScene::MoveTo(glm::vec2 point, int frames) {
    engine::Input::SetMousePosition(point);
    Frames(frames);
}

// Press and release each get a frame of their own; without the frame between them the event system
// would have no chance to see the button down.
void GameScene::Click(glm::vec2 point) {
    MoveTo(point, 1);
    engine::Input::PressMouse();
    Frames(1);
    engine::Input::ReleaseMouse();
    Frames(1);
}

void GameScene::Click(const std::string& path) { Click(Find(path)); }

// Flattens the height in the parent's space and only then converts to world and screen, so a tile
// raised at the moment still gives the point where it rests.
glm::vec2 GameScene::RestingPointOf(const TileDisplay& tile) {
    const engine::Transform& t = tile.GetTransform();
    glm::vec3 local = t.GetLocalPosition();
    local.y = 0.0f;
    const engine::Transform* parent = t.GetParent();
    const glm::vec3 world = parent ? parent->TransformPoint(local) : local;
    return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(world));
}

// Cards and slots are matched by index, and the loop stops at the shorter list. The card is found
// by address, not by its data.
engine::RectTransform* GameScene::SlotOf(const CardUI& card) {
    CardHandUI& hand = *Hub().cardHandUI;
    const auto& cards = hand.CardsUI();
    for (size_t i = 0; i < cards.size() && i < hand.CardSlotsUI().size(); ++i)
        if (cards[i].Get() == &card) return hand.CardSlotsUI()[i].Get();
    return nullptr;
}

glm::vec2 GameScene::GrabPoint(const CardUI& card) {
    // The lower middle of the card's resting rectangle: a raised neighbour never covers it.
    engine::RectTransform* slot = SlotOf(card);
    if (!slot) return ScreenPointOf(card.GetGameObject());
    const auto corners = slot->GetWorldCorners();
    const glm::vec2 low(corners[0]), high(corners[2]);
    // Halfway across and a quarter of the way up: a slot from y 100 to y 300 is grabbed at y 150.
    const glm::vec2 point{(low.x + high.x) * 0.5f, low.y + (high.y - low.y) * 0.25f};
    MoveTo(point, 1);
    // Gives the card time to react to the pointer before the caller presses or scrolls.
    RunFor(0.3);
    return point;
}

void GameScene::Drag(const CardUI& card, const TileDisplay& tile) {
    DragTo(card, RestingPointOf(tile));  // where the player saw the tile before taking the card
}

void GameScene::DragTo(const CardUI& card, glm::vec2 to) { DragThrough(card, {to}); }

// Holds the button down from the grab point through all the points and releases once, after the
// last.
void GameScene::DragThrough(const CardUI& card, const std::vector<glm::vec2>& points) {
    glm::vec2 from = GrabPoint(card);
    engine::Input::PressMouse();
    Frames(1);
    for (glm::vec2 to : points) {
        const int steps = 12;
        // Twelve moves of one frame each make the pointer travel rather than jump; going from x 0
        // to x 120, the third move lands on 30. The float cast keeps the fraction from becoming
        // integer division.
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (float(i) / steps), 1);
        RunFor(0.35);  // the tile under the pointer rises to its height under a dragged card
        from = to;
    }
    engine::Input::ReleaseMouse();
    Frames(2);
}

// Splits the path at its first slash: "Canvas/Battle/Next Turn" looks for the root "Canvas", then
// for "Battle/Next Turn" below it. A path without a slash names the root itself.
engine::GameObject& GameScene::Find(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    engine::GameObject* found = nullptr;
    engine::SceneManager::VisitRoots([&](engine::GameObject& root) {
        if (root.GetName() != rootName) return true;
        if (slash == std::string::npos) {
            found = &root;
        } else if (engine::Transform* t = root.GetTransform().Find(path.substr(slash + 1))) {
            found = &t->GetGameObject();
        }
        // True keeps the visit going, so a root with the right name but no such child does not end
        // the search.
        return found == nullptr;
    });
    if (!found) throw std::runtime_error("no object at " + path);
    return *found;
}

// These accessors dereference without a check, so the scene must have started; code that may
// outlive it, such as PlayRun, tests Instance() first.
DemoGameManager& GameScene::Manager() { return *DemoGameManager::Instance(); }
UIManager& GameScene::Hub() { return *UIManager::Instance(); }
PlayData& GameScene::Run() { return *Manager().GetPlayData(); }
GameBoard& GameScene::Board() { return *Manager().gameBoard; }

// Empty entries are dropped, so an index here need not match the slot index. Dying cards stay in,
// and callers test IsDead() where it matters.
std::vector<CardUI*> GameScene::HandCards() {
    std::vector<CardUI*> out;
    for (auto& view : Hub().cardHandUI->CardsUI())
        if (view) out.push_back(view.Get());
    return out;
}

// Positions without a tile are skipped, so the list can be shorter than width times height.
std::vector<TileDisplay*> GameScene::Tiles() {
    std::vector<TileDisplay*> out;
    GameBoard& board = Board();
    for (int x = 0; x < board.Size().x; ++x)
        for (int y = 0; y < board.Size().y; ++y)
            if (TileDisplay* tile = board.TileAt({x, y})) out.push_back(tile);
    return out;
}

// Puts a newline after each error; the result is empty if none was logged.
std::string GameScene::Errors() const {
    std::string all;
    for (auto& line : log->Texts(engine::LogLevel::Error)) all += line + "\n";
    return all;
}

}  // namespace gametest
