#pragma once
// The real game scene (content/scenes/Game.json) loaded headless, with helpers that drive it through the
// engine's own synthetic mouse input and event system: clicks on interface objects, drags onto board tiles.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "tests/support/EngineFixture.h"

class CardUI;
class DemoGameManager;
class GameBoard;
class PlayData;
class TileDisplay;
class UIManager;

namespace gametest {

class GameScene : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the scene "Game" (build index 1; index 0 is a small stand-in for the start-up scene, "Boot").
    void LoadGame();
    // Clicks through the intro's six captions and waits for the map.
    void SkipIntro();
    // Clicks the map spot of the current mission and waits for the first turn (0.6 s and a little).
    void StartCurrentBattle();

    // The screen point (pixels, y up) at the centre of an interface object's rectangle, or of a board tile.
    static glm::vec2 ScreenPointOf(const engine::GameObject& object);
    static glm::vec2 ScreenPointOf(const TileDisplay& tile);
    void MoveTo(glm::vec2 point, int frames = 2);
    void Click(glm::vec2 point);
    void Click(const engine::GameObject& object) { Click(ScreenPointOf(object)); }
    void Click(const std::string& path);
    // The screen point of a tile's top centre where it rests (height 0), raised or not.
    static glm::vec2 RestingPointOf(const TileDisplay& tile);
    // As a player aims: takes the tile's centre as it looked before the drag, presses on the card, moves in
    // steps to that point and releases there.
    void Drag(const CardUI& card, const TileDisplay& tile);
    // Presses on the card (GrabPoint), moves in steps to a screen point and releases there; or through several
    // points, resting at each.
    void DragTo(const CardUI& card, glm::vec2 to);
    void DragThrough(const CardUI& card, const std::vector<glm::vec2>& points);
    // The lower middle of a hand card's slot (its resting rectangle), a part of the card that is always in
    // sight. Leaves the pointer there, the card raised.
    glm::vec2 GrabPoint(const CardUI& card);
    // The slot a hand card rests in, or none.
    engine::RectTransform* SlotOf(const CardUI& card);

    // An object of the loaded scenes by path from a root ("Canvas/Battle/Next Turn"); fails the test if missing.
    engine::GameObject& Find(const std::string& path);

    DemoGameManager& Manager();
    UIManager& Hub();
    PlayData& Run();
    GameBoard& Board();
    // The hand's views, in slot order.
    std::vector<CardUI*> HandCards();
    // Every tile of the board, x outer, y inner.
    std::vector<TileDisplay*> Tiles();

    // Error lines logged so far, joined for a failure message.
    std::string Errors() const;
};

}  // namespace gametest
