/*
 * Tests how input events fed to Input turn into the state that game code reads frame by frame.
 * Events are fed by static calls, Frames then runs the engine, and the state is read either from a
 * component's Update or after the frame has finished. An event fed between frames counts for the
 * next one; edges such as a press, a release or a wheel step last for that frame alone. The state
 * is static and shared by the tests, so the fixture resets it before and after each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class InputState : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
    }
    void TearDown() override {
        // Input is reset while the engine fixture is still up, the reverse of the order in SetUp.
        Input::Reset();
        EngineTest::TearDown();
    }
};

// Reads the mouse state in Update, where game code reads it.
class MouseProbe : public Component {
public:
    // One entry per Update: D for pressed in this frame, H for held, U for released in this frame,
    // and a dash for each that is not so.
    std::vector<std::string> seen;
    std::function<void()> onUpdate;

protected:
    void Update() override {
        // Runs before the state is read, so an event fed from here already shows in this frame's
        // entry.
        if (onUpdate) onUpdate();
        std::string s;
        s += Input::GetMouseButtonDown() ? "D" : "-";
        s += Input::GetMouseButton() ? "H" : "-";
        s += Input::GetMouseButtonUp() ? "U" : "-";
        seen.push_back(s);
    }
};

}  // namespace

TEST_F(InputState, MouseButtonEdgesLastOneFrameAndAPressAndReleaseInOneFrameShowBoth) {
    auto* probe = GameObject::Create("probe")->AddComponent<MouseProbe>();
    Input::PressMouse();
    Frames(2);
    Input::ReleaseMouse();
    Frames(2);
    Input::PressMouse();
    Input::ReleaseMouse();
    Frames(2);
    // Each Frames(2) gives two entries. In the fifth, the press and release fell between the same
    // two frames, so both edges show but the button is not held.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"DH-", "-H-", "--U", "---", "D-U", "---"}));
}

TEST_F(InputState, EventsFedDuringAFrameCountAtOnceAndEventsFedByAnInputHookCountForThatFrame) {
    Input::SetMousePosition({1, 1});  // installs the module's own hook first
    Frames(1);
    bool pressNow = false;
    // The flag is captured by reference, so the hook is in place from now on but feeds nothing
    // until the test sets it.
    int hook = Engine::AddHook(FramePhase::Input, [&] {
        if (pressNow) Input::PressMouse(MouseButton::Right);
    });
    auto* probe = GameObject::Create("probe")->AddComponent<MouseProbe>();
    pressNow = true;
    Frames(1);
    pressNow = false;
    EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Right)) << "a back end polling after the module's hook";
    // The hook refers to a local variable of this test, so it must be gone before the test
    // returns.
    Engine::RemoveHook(hook);

    // Fed from Update: seen by the rest of that frame, and rolled over by the next.
    probe->seen.clear();
    probe->onUpdate = [&] {
        probe->onUpdate = nullptr;
        Input::PressMouse();
    };
    Frames(2);
    // The press made inside the first Update shows there as down and held, and in the next frame
    // as held only.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"DH-", "-H-"}));
}

TEST_F(InputState, TouchPhasesFollowTheFingerAndEndedTouchesLeaveAfterOneFrame) {
    auto phases = [] {
        std::vector<std::pair<int, TouchPhase>> out;
        for (const Touch& t : Input::Touches()) out.emplace_back(t.fingerId, t.phase);
        return out;
    };
    using P = std::vector<std::pair<int, TouchPhase>>;

    // 9001 and 42 are the caller's own touch ids. Input hands out small finger ids in their place,
    // 0 and then 1.
    Input::BeginTouch(9001, {10, 10});
    Frames(1);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Began}}));
    Input::BeginTouch(42, {50, 50});
    Frames(1);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}, {1, TouchPhase::Began}}));
    Input::MoveTouch(9001, {15, 12});
    Input::MoveTouch(9001, {20, 14});
    Frames(1);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Moved}, {1, TouchPhase::Stationary}}));
    // Two moves in one frame add up: from 10,10 by way of 15,12 to 20,14 is a delta of 10,4.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 4));
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(20, 14));
    Input::EndTouch(9001);
    Input::CancelTouch(42);
    Frames(1);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Ended}, {1, TouchPhase::Canceled}}));
    // An ended touch keeps its last position for the one frame in which it is still listed.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(20, 14));
    Frames(1);
    EXPECT_EQ(Input::TouchCount(), 0);

    // The lowest free finger id is reused; a tap within one frame is seen as ended.
    Input::BeginTouch(7, {1, 1});
    Input::EndTouch(7);
    Frames(1);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Ended}}));
}

TEST_F(InputState, WheelNotchesAddUpWithinAFrameAndClearInTheNext) {
    Input::Scroll({0, 1});
    Input::Scroll({0, 2});
    Frames(1);
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0, 3));
    Frames(1);
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0, 0));
}

TEST_F(InputState, WindowPointsAreFlippedToScreenPixelsWithTheOriginAtTheBottomLeft) {
    Screen::SetSize(800, 600);
    // The last row is height minus 1, so y becomes 599 - y: window row 0 maps to 599 and row 599
    // to 0.
    EXPECT_EQ(Input::WindowToScreen({0, 0}), glm::vec2(0, 599));
    EXPECT_EQ(Input::WindowToScreen({799, 599}), glm::vec2(799, 0));
    // Fractions scale with the full size, without the minus 1: 0.25 of 800 is 200, and 600 less
    // 0.25 of 600 is 450.
    EXPECT_EQ(Input::NormalizedToScreen({0.25f, 0.25f}), glm::vec2(200, 450));
    // The screen size is static too, so it is set again here to keep 800 by 600 from reaching
    // later tests.
    Screen::SetSize(1280, 720);
}
