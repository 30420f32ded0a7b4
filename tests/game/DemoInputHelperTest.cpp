/*
 * Feeds simulated mouse and touch input into engine::Input and checks what DemoInputHelper reports
 * for the single pointer the game sees: its position, press, release, wheel and whether it lies
 * over the interface. The tests set the input first and run a frame before reading, since press
 * and release are answers per frame; touch support is the exception and is read at once. The last
 * test reads the same kind of answers through DemoPointerSource, which becomes the PointerSource
 * instance when it is added to an object.
 */
#include <gtest/gtest.h>

#include "engine/core/DeviceInfo.h"
#include "game/DemoInputHelper.h"
#include "game/DemoPointerSource.h"
#include "model/PointerSource.h"
#include "tests/game/ScreenFixture.h"

using engine::Input;

namespace {

class PointerInput : public screentest::ScreenTest {
protected:
    // A button in the middle of the screen (400, 300); the point (50, 50) is over nothing.
    void SetUp() override {
        ScreenTest::SetUp();
        MakeButton("Over", {0, 0});
        Frames(1);
    }
    static constexpr glm::vec2 overUi{400, 300};
    static constexpr glm::vec2 overNothing{50, 50};
};

TEST_F(PointerInput, TheMouseIsThePointerWithoutTouches) {
    Input::SetMousePosition(overUi);
    Input::PressMouse();
    Frames(1);
    EXPECT_EQ(DemoInputHelper::PointerPosition(), overUi);
    EXPECT_TRUE(DemoInputHelper::IsPointerPressed());
    EXPECT_FALSE(DemoInputHelper::WasPointerReleasedThisFrame());
    EXPECT_TRUE(DemoInputHelper::IsPointerOverUI());

    Input::ReleaseMouse();
    // Release and wheel go into the same frame, so the frame after it can show that both are
    // dropped together.
    Input::Scroll({0, -2});
    Frames(1);
    EXPECT_FALSE(DemoInputHelper::IsPointerPressed());
    EXPECT_TRUE(DemoInputHelper::WasPointerReleasedThisFrame());
    EXPECT_FLOAT_EQ(DemoInputHelper::ScrollDeltaY(), -2.0f);

    Frames(1);  // the release and the wheel belong to one frame only
    EXPECT_FALSE(DemoInputHelper::WasPointerReleasedThisFrame());
    EXPECT_FLOAT_EQ(DemoInputHelper::ScrollDeltaY(), 0.0f);

    Input::SetMousePosition(overNothing);
    Frames(1);
    EXPECT_FALSE(DemoInputHelper::IsPointerOverUI());
}

TEST_F(PointerInput, WithTwoFingersEveryAnswerFollowsTheFirst) {
    Input::SetMousePosition(overNothing);  // the mouse is ignored while a finger is down
    Input::BeginTouch(11, overUi);
    Frames(1);
    // The second finger comes a frame later and lies, like the mouse, over nothing. Were either of
    // them taken for the pointer, the position and the interface answer below would both change.
    Input::BeginTouch(12, overNothing);
    Frames(1);
    EXPECT_EQ(DemoInputHelper::PointerPosition(), overUi);
    EXPECT_TRUE(DemoInputHelper::IsPointerPressed());
    EXPECT_TRUE(DemoInputHelper::IsPointerOverUI());

    Input::EndTouch(12);  // the second finger's release is not the pointer's
    Frames(1);
    EXPECT_TRUE(DemoInputHelper::IsPointerPressed());
    EXPECT_FALSE(DemoInputHelper::WasPointerReleasedThisFrame());

    Input::MoveTouch(11, {420, 310});
    Frames(1);
    EXPECT_EQ(DemoInputHelper::PointerPosition(), glm::vec2(420, 310));
    EXPECT_TRUE(DemoInputHelper::IsPointerPressed());

    Input::EndTouch(11);
    Frames(1);
    EXPECT_FALSE(DemoInputHelper::IsPointerPressed());
    EXPECT_TRUE(DemoInputHelper::WasPointerReleasedThisFrame());
}

TEST_F(PointerInput, ACancelledTouchIsNeitherPressedNorReleased) {
    Input::BeginTouch(3, overUi);
    Frames(1);
    Input::CancelTouch(3);
    Frames(1);
    // The cancelled touch is still in the list in this frame, so the two answers below are about a
    // touch that is present, not about an empty list.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_FALSE(DemoInputHelper::IsPointerPressed());
    EXPECT_FALSE(DemoInputHelper::WasPointerReleasedThisFrame());
}

TEST_F(PointerInput, WithoutAnEventSystemThePointerIsOverNoInterface) {
    Input::SetMousePosition(overUi);
    Frames(1);
    ASSERT_TRUE(DemoInputHelper::IsPointerOverUI());
    // The mouse stays over the button, so only the disabled event system can change the answer.
    eventSystem->SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(DemoInputHelper::IsPointerOverUI());
}

TEST_F(PointerInput, ATouchScreenMakesATouchDevice) {
    Input::SetTouchSupported(false);
    EXPECT_FALSE(DemoInputHelper::IsTouchDevice());
    Input::SetTouchSupported(true);
    EXPECT_TRUE(DemoInputHelper::IsTouchDevice());
}

TEST_F(PointerInput, TheSceneComponentIsTheModelsPointerSource) {
    // No instance may be left over from an earlier test, or the check after it would prove less.
    EXPECT_EQ(PointerSource::Instance(), nullptr);
    auto* source = engine::GameObject::Create("Pointer")->AddComponent<DemoPointerSource>();
    ASSERT_EQ(PointerSource::Instance(), static_cast<PointerSource*>(source));

    Input::SetTouchSupported(true);
    Input::BeginTouch(5, overUi);
    Frames(1);
    EXPECT_TRUE(source->IsTouchDevice());
    EXPECT_TRUE(source->IsPointerPressed());
    EXPECT_TRUE(source->IsPointerOverUI());
    EXPECT_EQ(source->PointerPosition(), overUi);
}

}  // namespace
