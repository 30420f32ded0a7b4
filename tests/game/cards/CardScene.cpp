/*
 * Builds the scene that the card tests share and feeds it input. SetUp creates the canvas, event
 * system, sound recorder and catalogue and installs the scripted rules, which TearDown removes
 * again. The input helpers set a synthetic state and then run frames so that the event system can
 * act on it, which lets a test check the outcome as soon as a helper returns.
 */
#include "tests/game/cards/CardScene.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Template.h"
#include "engine/ui/EventSystem.h"
#include "game/CardUI.h"
#include "game/GameTypes.h"

namespace cardtest {

int SfxRecorder::Count(ESfxType sound) const {
    return static_cast<int>(std::count(played.begin(), played.end(), sound));
}

// Refused attempts count as well, and a null card is refused whatever accept says.
bool FakeRules::TryUseCard(CardUI* card, TileDisplay*) {
    ++tries;
    return accept && card;
}

// The pair is stored before onUse runs, so the callback already finds this play in the list and
// may do as it likes with the card.
void FakeRules::UseCard(CardUI* card, TileDisplay*) {
    played.push_back(card->GetData());
    if (onUse) onUse(card);
}

void CardScene::SetUp() {
    EngineTest::SetUp();
    RegisterGameTypes();
    engine::Screen::SetSize(1280, 720);
    auto* canvasObject = engine::GameObject::Create("Canvas", nullptr, true);
    canvas = canvasObject->AddComponent<engine::Canvas>();
    // Matches the screen size, so a canvas unit is one pixel and rectangle corners can be used
    // directly as mouse points.
    canvas->referenceResolution = {1280, 720};
    canvas->Fit();
    engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    sfx = engine::GameObject::Create("Sound")->AddComponent<SfxRecorder>();
    auto catalogueTemplate = engine::Assets::Load<engine::Template>("model/DataManager");
    ASSERT_TRUE(catalogueTemplate);
    engine::GameObject* catalogueObject = engine::Instantiate(*catalogueTemplate);
    ASSERT_TRUE(catalogueObject);
    catalogue = catalogueObject->GetComponent<DataManager>();
    cardlookups::SetRules(&rules);
    // Reports made once would otherwise stay silent if an earlier test had already caused them,
    // and tests that count them would depend on their order.
    cardlookups::ForgetReports();
    // Parks the mouse in a corner, away from cards at the centre, so nothing is hovered before a
    // test asks for it.
    engine::Input::SetMousePosition({1, 1});
    Frames(1);
}

void CardScene::TearDown() {
    // The rules are a member of the fixture, so the pointer must be withdrawn before the fixture
    // is destroyed.
    cardlookups::SetRules(nullptr);
    engine::Input::SetTouchSupported(false);
    EngineTest::TearDown();
}

CardInfoPtr CardScene::Face(const std::string& id) {
    auto face = engine::Assets::Load<CardInfo>("cards/" + id);
    EXPECT_TRUE(face) << id;
    return face;
}

// An unknown id marks the test as failed in Face and yields a pair of two nulls instead of a crash
// here.
CardPair CardScene::Pair(const std::string& id) {
    CardInfoPtr face = Face(id);
    return CardPair(face, face ? face->secondaryCard : nullptr);
}

// Returns a reference, so failure is thrown; the last logged error is added to explain why the
// template could not be built.
engine::GameObject& CardScene::Make(const std::string& address, engine::Transform* parent) {
    auto tmpl = engine::Assets::Load<engine::Template>("ui/cards/" + address);
    if (!tmpl) throw std::runtime_error("no template ui/cards/" + address);
    engine::GameObject* made = engine::Instantiate(*tmpl, parent ? parent : &canvas->GetTransform());
    if (!made) {
        auto errors = log->Texts(engine::LogLevel::Error);
        throw std::runtime_error("the template ui/cards/" + address + " cannot be built: " +
                                 (errors.empty() ? std::string("no error logged") : errors.back()));
    }
    return *made;
}

CardUI& CardScene::MakeCard(const CardPair& pair) {
    CardUI& card = *Make("Card").GetComponent<CardUI>();
    card.Init(pair, catalogue, nullptr, nullptr, nullptr, nullptr);
    return card;
}

// Averages two opposite corners, which also holds for a rotated rectangle: (540, 260) and (740,
// 460) give (640, 360).
glm::vec2 CardScene::CenterOf(const engine::Transform& transform) {
    auto& rect = dynamic_cast<const engine::RectTransform&>(transform);
    auto c = rect.GetWorldCorners();
    return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

void CardScene::MoveMouse(glm::vec2 point, int frames) {
    engine::Input::SetMousePosition(point);
    Frames(frames);
}

void CardScene::Click(glm::vec2 point) {
    MoveMouse(point);
    engine::Input::PressMouse();
    Frames(1);
    engine::Input::ReleaseMouse();
    Frames(1);
}

void CardScene::MouseDrag(glm::vec2 from, glm::vec2 to, int steps) {
    MoveMouse(from);
    engine::Input::PressMouse();
    Frames(1);
    // With 4 steps over 200 pixels the mouse stops at 50, 100, 150 and 200, so the last step lands
    // on the target.
    for (int i = 1; i <= steps; ++i) MoveMouse(from + (to - from) * (float(i) / float(steps)));
    engine::Input::ReleaseMouse();
    Frames(1);
}

void CardScene::Wheel(float y, int frames) {
    engine::Input::Scroll({0, y});
    Frames(frames);
}

void CardScene::Swipe(glm::vec2 from, glm::vec2 delta) {
    // The same finger id has to be used in all three calls, and the whole distance is covered in a
    // single move.
    engine::Input::BeginTouch(7, from);
    Frames(1);
    engine::Input::MoveTouch(7, from + delta);
    Frames(1);
    engine::Input::EndTouch(7);
    Frames(1);
}

}  // namespace cardtest
