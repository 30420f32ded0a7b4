// The battle screen laid out at its edges: every hand of 1 to 10 cards on every authored board lies whole on the
// screen, and neither the cards nor the board run under the top bar, the deck counter, the next-turn button or
// the deck button, nor into each other; the board stands centred on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/RectTransform.h"
#include "engine/input/Input.h"
#include "engine/reflect/Assets.h"
#include "game/CardHandUI.h"
#include "game/CardLookups.h"
#include "game/CardUI.h"
#include "game/UIManager.h"
#include "model/BattleInfo.h"
#include "model/GameBoard.h"
#include "model/PlayData.h"
#include "model/TileDisplay.h"
#include "tests/game/support/GameScene.h"

namespace {

// Starts inside out, so the first point added becomes both corners. A box with no points overlaps
// nothing and counts as inside any ordinary box.
struct Box {
    glm::vec2 low{1e9f}, high{-1e9f};
    void Add(glm::vec2 p) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // Strict comparisons: boxes that only share an edge, such as 0 to 10 and 10 to 20, don't
    // overlap.
    bool Overlaps(const Box& o) const {
        return low.x < o.high.x && o.low.x < high.x && low.y < o.high.y && o.low.y < high.y;
    }
    // Here edges count as inside, so a card flush with the screen's border passes.
    bool Inside(const Box& o) const {
        return low.x >= o.low.x && low.y >= o.low.y && high.x <= o.high.x && high.y <= o.high.y;
    }
};

// Lets the assertions print a box as its two corners in their failure messages.
std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.low.x << ", " << b.low.y << ")-(" << b.high.x << ", " << b.high.y << ")";
}

class BattleLayoutTest : public gametest::GameScene {
protected:
    Box ScreenBox(const std::string& path) { return ScreenBox(Find(path)); }
    static Box ScreenBox(const engine::GameObject& object) {
        Box box;
        // Only a RectTransform has corners; for any other object the box stays empty. The corners
        // are used as screen pixels directly, without the camera.
        auto* rect = dynamic_cast<engine::RectTransform*>(&object.GetTransform());
        if (rect)
            for (const glm::vec3& c : rect->GetWorldCorners()) box.Add(glm::vec2(c));
        return box;
    }
    // Every tile's box from its foot to its top raised during a drag, as the camera sees it.
    Box BoardBox() {
        Box box;
        // Tiles stand in the world, so unlike the cards they must be projected before they can be
        // compared with boxes on the screen.
        const engine::Camera& camera = *engine::Camera::Main();
        for (TileDisplay* tile : Tiles())
            for (float dx : {-1.0f, 1.0f})
                for (float dz : {-1.0f, 1.0f})
                    for (float height : {-0.5f, 2.0f}) {
                        // The tile's own height is dropped, so the result doesn't depend on
                        // whether it is raised just now. A tile at (4, 1, 6) gives the corners
                        // from (3, -0.5, 5) to (5, 2, 7), whose eight projections bound the whole
                        // block on the screen.
                        const glm::vec3 rest = tile->GetTransform().GetPosition() * glm::vec3(1, 0, 1);
                        box.Add(glm::vec2(camera.WorldToScreenPoint(rest + glm::vec3(dx, height, dz))));
                    }
        return box;
    }
    // Averages the tiles on the ground first and projects that one point; averaging projected
    // points would shift the centre, since perspective enlarges the near rows. Needs at least one
    // tile, as it divides by their number.
    glm::vec2 BoardCentre() {
        glm::vec3 sum(0.0f);
        const std::vector<TileDisplay*> tiles = Tiles();
        for (TileDisplay* tile : tiles) sum += tile->GetTransform().GetPosition() * glm::vec3(1, 0, 1);
        return glm::vec2(engine::Camera::Main()->WorldToScreenPoint(sum / float(tiles.size())));
    }
};

TEST_F(BattleLayoutTest, EveryHandOfOneToTenCardsOnEveryAuthoredBoardLiesOnTheScreenWithoutOverlap) {
    std::vector<std::shared_ptr<BattleInfo>> battles;
    for (auto& entry : std::filesystem::directory_iterator(std::string(TILECARDS_CONTENT_DIR) + "/battles")) {
        // The file name without its extension is the asset name, so a battle added to the folder
        // is tested without a change here.
        battles.push_back(engine::Assets::Load<BattleInfo>("battles/" + entry.path().stem().string()));
        ASSERT_TRUE(battles.back()) << entry.path();
    }
    LoadGame();
    SkipIntro();
    StartCurrentBattle();
    MoveTo({640, 700});  // over the top bar: no card is raised
    CardHandUI& hand = *Hub().cardHandUI;
    // Without this, the cards would appear one after another, and a hand of ten might still be
    // arriving when it is measured after half a second.
    hand.delayBetweenCardsAppearance = 0.0f;
    std::vector<CardPair> collection = Run().inventoryCards;
    // The loop below takes up to ten cards from the front of this list, and a shorter one would
    // send the iterator past its end.
    ASSERT_GE(collection.size(), 10u);

    const Box screen{{0, 0}, {1280, 720}};
    const Box topBar = ScreenBox("Canvas/Battle/Top Bar");
    // Measured once, since these controls belong to the canvas and don't depend on the board or
    // the hand.
    const struct {
        const char* name;
        Box box;
    } controls[] = {{"the deck counter", ScreenBox("Canvas/Battle/Cards Left")},
                    {"the next-turn button", ScreenBox("Canvas/Battle/Next Turn")},
                    {"the deck button", ScreenBox("Canvas/Deck/Deck Button")},
                    {"the top bar", topBar}};
    for (auto& battle : battles) {
        const std::string board = std::to_string(battle->boardDimension.x) + "x" +
                                  std::to_string(battle->boardDimension.y) + " board";
        // The board before must be cleared first, or its tiles would count in BoardBox and
        // BoardCentre too.
        Board().Reset();
        Board().SpawnLevel(*battle);
        RunFor(1.0);
        const Box tiles = BoardBox();
        EXPECT_TRUE(tiles.Inside(screen)) << board << " " << tiles;
        for (auto& control : controls)
            EXPECT_FALSE(tiles.Overlaps(control.box)) << board << " runs under " << control.name << ": " << tiles;
        // 640 is half the screen's width of 1280. Only the horizontal centre is tested, as the
        // hand needs room too.
        EXPECT_NEAR(BoardCentre().x, 640.0f, 2.0f) << board << " stands off the screen's centre";

        for (size_t n = 1; n <= 10; ++n) {
            const std::string where = board + ", " + std::to_string(n) + " cards";
            // Each hand replaces the one before; without the reset, the count of n cards below
            // would not hold.
            hand.Reset();
            hand.ShowHand(std::vector<CardPair>(collection.begin(), collection.begin() + long(n)),
                          cardlookups::Catalogue());
            RunFor(0.5);
            ASSERT_EQ(HandCards().size(), n) << where;
            // Encloses the whole hand, so a tile showing in a gap between two cards counts as
            // touching as well.
            Box cards;
            for (CardUI* card : HandCards()) {
                const Box box = ScreenBox(card->GetGameObject());
                cards.Add(box.low);
                cards.Add(box.high);
                EXPECT_TRUE(box.Inside(screen)) << where << ": a card is cut at " << box;
                for (auto& control : controls)
                    EXPECT_FALSE(box.Overlaps(control.box)) << where << ": a card runs under " << control.name;
            }
            EXPECT_FALSE(cards.Overlaps(tiles)) << where << ": the hand " << cards << " touches the board " << tiles;
        }
    }
}

}  // namespace

namespace {

TEST_F(BattleLayoutTest, ABoardSizeWithoutACameraPoseLeavesTheCameraWhereItIsAndSaysSoOnce) {
    LoadGame();
    engine::Transform& camera = engine::Camera::Main()->GetTransform();
    const glm::vec3 where = camera.GetPosition();
    BattleInfo odd;
    // A size for which there is no camera pose; the spawn must still go through, with the camera
    // left alone.
    odd.boardDimension = {3, 4};
    Board().SpawnLevel(odd);
    Frames(2);
    EXPECT_EQ(camera.GetPosition(), where);
    Board().Reset();
    // The second spawn of the same size is there for the warning count: two spawns, one line in
    // the log.
    Board().SpawnLevel(odd);
    Frames(2);
    EXPECT_EQ(camera.GetPosition(), where);
    int warnings = 0;
    for (const std::string& line : log->Texts(engine::LogLevel::Warning))
        warnings += line.find("no camera pose for a board of 3 x 4") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
