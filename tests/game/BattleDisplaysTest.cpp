// The battle screen's resource displays and the flying production tokens, on a small hand-built screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/FlyingBonusUI.h"
#include "game/GameScreenUI.h"
#include "game/GameTypes.h"
#include "game/StatDisplayUI.h"
#include "game/UIManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using R = EResourceType;

// Builds a canvas with a screen of five displays and a hub next to it, with no scene file. The
// tests write to the displays directly or through the screen, and start token flights through the
// hub, which finds its targets through gameScreenUI. The flights move forward only while RunFor
// advances the clock.
class BattleDisplaysTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        canvas = engine::GameObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<engine::Canvas>();
        auto* screenObject = engine::GameObject::Create("Battle", &canvas->GetTransform(), true);
        screen = screenObject->AddComponent<GameScreenUI>();
        // This order is also the index order of `displays`. The table test casts a resource to
        // size_t to find its display, and other checks read displays[0] as food and displays[2] as
        // army, so the list must follow the values of the enum.
        const R order[] = {R::Food, R::Gold, R::Army, R::CrownAuthority, R::CrownPower};
        engine::Ref<StatDisplayUI>* slots[] = {&screen->foodDisplay, &screen->goldDisplay, &screen->armyDisplay,
                                               &screen->crownHealthDisplay, &screen->crownPowerDisplay};
        for (int i = 0; i < 5; ++i) {
            auto* object = engine::GameObject::Create("Display", &screenObject->GetTransform(), true);
            auto* display = object->AddComponent<StatDisplayUI>();
            display->resourceType = order[i];
            auto* icon = engine::GameObject::Create("Icon", &object->GetTransform(), true);
            // Icons stand 200 apart, at x = 100, 300, 500, 700 and 900, so a position taken from
            // the wrong resource can't pass for the right one.
            icon->GetTransform().SetPosition({100.0f + 200.0f * i, 650.0f, 0.0f});
            display->statImage = icon->AddComponent<engine::Image>();
            display->mainStatText = engine::GameObject::Create("Amount", &object->GetTransform(), true)
                                        ->AddComponent<engine::Text>();
            display->incomeStatText = engine::GameObject::Create("Change", &object->GetTransform(), true)
                                          ->AddComponent<engine::Text>();
            *slots[i] = display;
            displays.push_back(display);
        }
        auto* hubObject = engine::GameObject::Create("Hub", &canvas->GetTransform(), true);
        hub = hubObject->AddComponent<UIManager>();
        hub->gameScreenUI = screen;
        hub->flyingBonusPrefab.asset = engine::Assets::Load<engine::Template>("ui/battle/FlyingBonus");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to send
        // tokens without a prefab.
        ASSERT_TRUE(hub->flyingBonusPrefab);
    }

    // Sends `amount` tokens to the food display; each arrival records the time and whether its token was
    // hidden by then.
    void Send(int amount, std::vector<double>& arrivals) {
        // The action holds `arrivals` by reference and runs during later frames, so the caller's
        // vector must live until its last RunFor. It runs once per unit of `amount`, not once per
        // token.
        hub->DisplayBonus(R::Gold, amount, {640.0f, 100.0f, 0.0f}, R::Food, [this, &arrivals] {
            // Times count from `start`, which a test has to set just before its first Send; left
            // at 0, they would count from the start of the game clock.
            arrivals.push_back(engine::Time::GameTime() - start);
            int active = 0;
            for (auto& token : hub->FlyingBonuses())
                if (token && token->GetGameObject().ActiveSelf()) ++active;
            activeAtArrival.push_back(active);
        });
    }

    // SetUp fills these pointers; the objects themselves are created through the engine, so the
    // fixture deletes nothing.
    engine::GameObject* canvas = nullptr;
    GameScreenUI* screen = nullptr;
    UIManager* hub = nullptr;
    std::vector<StatDisplayUI*> displays;
    // One entry per arrival: how many tokens of the whole pool were still active when that action
    // ran.
    std::vector<int> activeAtArrival;
    double start = 0;
};

TEST_F(BattleDisplaysTest, DisplaysWriteTheAmountAndTheChangeLineOfTheirResource) {
    // The three numbers go to SetValues in this order. The second decides whether the change line
    // shows: 2 shows it, while 0 and -2 hide it. The third appears only in the crown authority's
    // line, as its -2.
    struct Case {
        R resource;
        int main, second, third;
        const char* mainText;
        const char* line;
        bool shown;
        glm::vec4 colour;
    };
    const glm::vec4 red{1, 0, 0, 1}, white{1, 1, 1, 1};
    const Case cases[] = {
        {R::Food, 7, 2, 9, "7", "- 2", true, red},
        {R::Food, 7, -2, 0, "7", "- 2", false, red},  // a negative damage writes the same text, hidden
        {R::Gold, 3, 0, 0, "3", "- 0", false, red},
        {R::Army, -1, 4, 0, "-1", "- 4", true, red},
        {R::CrownAuthority, 20, 15, 2, "20",
         "(<sprite name=crownpower><color=green>-2</color> <size=60%><u>WHEN</u></size> <sprite name=crownauthority>15)",
         true, white},
        {R::CrownAuthority, 3, 0, 2, "3",
         "(<sprite name=crownpower><color=green>-2</color> <size=60%><u>WHEN</u></size> <sprite name=crownauthority>0)",
         false, white},
        {R::CrownPower, 3, 2, 0, "3", "<color=red>+ 1</color> (<sprite name=time>2)", true, white},
    };
    // The same displays serve several rows, so a row also proves that an earlier one leaves
    // nothing behind: food goes from a shown line to a hidden one.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.resource));
        StatDisplayUI& display = *displays[static_cast<size_t>(c.resource)];
        display.SetValues(c.main, c.second, c.third);
        EXPECT_EQ(display.mainStatText->text, c.mainText);
        // The text is compared for hidden lines too, because it is written whether or not the line
        // is enabled.
        EXPECT_EQ(display.incomeStatText->text, c.line);
        EXPECT_EQ(display.incomeStatText->IsEnabled(), c.shown);
        EXPECT_EQ(display.incomeStatText->color, c.colour);
    }

    // SetStatValue passes the third value only to the crown authority; an unknown resource changes nothing.
    screen->SetStatValue(R::Food, 5, 1, 8);
    // The 1 is the second argument; the 8 leaves no trace in the food line.
    EXPECT_EQ(displays[0]->incomeStatText->text, "- 1");
    screen->SetStatValue(static_cast<R>(9), 1, 1, 1);
    // An unknown resource has no icon to point at and yields the zero vector.
    EXPECT_EQ(screen->GetResourcePosition(static_cast<R>(9)), glm::vec3(0.0f));
    // The position is that of the icon, here (500, 650, 0), not that of the display object around
    // it.
    EXPECT_EQ(screen->GetResourcePosition(R::Army), displays[2]->statImage->GetTransform().GetPosition());
}

TEST_F(BattleDisplaysTest, TokensLeaveApartFlyForPointFourSecondsAndEachActsOnceOnArrival) {
    std::vector<double> arrivals;
    start = engine::Time::GameTime();
    Send(3, arrivals);
    // The pool is complete as soon as the call returns, before a frame has run, although the
    // tokens leave one after another.
    ASSERT_EQ(hub->FlyingBonuses().size(), 3u);
    RunFor(1.0);
    ASSERT_EQ(arrivals.size(), 3u);
    // Token i leaves 0.15 s after the one before and flies 0.4 s, so token 2 lands at 0.4 + 2 *
    // 0.15 = 0.7. An arrival is noticed on a frame, hence the tolerance of one step.
    const double expected[] = {0.4, 0.55, 0.7};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(arrivals[size_t(i)], expected[i], testsupport::kStep + 1e-9) << i;
    // Each token is hidden before its own action runs; the later ones are still flying.
    EXPECT_EQ(activeAtArrival, (std::vector<int>{2, 1, 0}));
    // Hidden tokens stay where they landed, so the end of the flight can still be read from them.
    const glm::vec3 target = screen->GetResourcePosition(R::Food);
    for (auto& token : hub->FlyingBonuses()) {
        EXPECT_FLOAT_EQ(token->GetTransform().GetPosition().x, target.x);
        EXPECT_FLOAT_EQ(token->GetTransform().GetPosition().y, target.y);
    }
}

TEST_F(BattleDisplaysTest, ALaterSmallerPlayHidesTokensInFlightButEveryStartedFlightStillActs) {
    std::vector<double> first, second;
    start = engine::Time::GameTime();
    Send(3, first);
    // At 0.1 s nothing has landed, the first arrival being due at 0.4, so all three actions of the
    // first send are still owed when the second comes.
    RunFor(0.1);
    Send(1, second);  // reuses token 0, hides tokens 1 and 2 at once
    EXPECT_FALSE(hub->FlyingBonuses()[1]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(hub->FlyingBonuses()[2]->GetGameObject().ActiveSelf());
    RunFor(1.0);
    // Hiding a token must not cancel its action, or the units it carries would be lost. Token 0
    // owes two actions by now, one for each send.
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(second.size(), 1u);

    // No tokens: nothing flies and the pool is hidden; the pool keeps its size.
    std::vector<double> none;
    Send(0, none);
    Send(-2, none);
    RunFor(0.5);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(hub->FlyingBonuses().size(), 3u);
    for (auto& token : hub->FlyingBonuses()) EXPECT_FALSE(token->GetGameObject().ActiveSelf());
}

TEST_F(BattleDisplaysTest, ALargeDeliveryFliesABoundedNumberOfTokensThatCarryEveryUnit) {
    std::vector<double> arrivals;
    start = engine::Time::GameTime();
    // Ten units for every token and 7 over, so the units can't be shared out evenly.
    const int amount = 10 * UIManager::MaxTokens + 7;
    Send(amount, arrivals);
    EXPECT_EQ(hub->FlyingBonuses().size(), size_t(UIManager::MaxTokens));
    RunFor(0.45);
    // At 0.45 s only the first token has landed, the next being due at 0.55. It runs its action 11
    // times: its ten units and one of the 7 left over.
    EXPECT_EQ(arrivals.size(), 11u) << "the first token carries one unit more than the later ones";
    // Long enough for the last token to leave after all the intervals, with a second on top for
    // its 0.4 s flight.
    RunFor(UIManager::MaxTokens * UIManager::TokenInterval + 1.0);
    EXPECT_EQ(arrivals.size(), size_t(amount));
}

}  // namespace
