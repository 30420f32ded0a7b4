/*
 * Runs two small behaviours over simulated time, one that lifts a box under the pointer and one
 * that fades a panel, and checks where each comes to rest. Each test builds its few objects by
 * hand, moves the mouse or calls the behaviour, lets RunFor pass the frames, and then reads the
 * transform or the group.
 */
#include <gtest/gtest.h>

#include "app/demo/DemoBehaviours.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

class DemoBehaviours : public testsupport::EngineTest {};

TEST_F(DemoBehaviours, ABoxRisesWhileThePointerIsOverItAndSettlesBackAfter) {
    Screen::SetSize(1280, 720);
    auto* cam = GameObject::Create("Camera");
    cam->GetTransform().SetLocalPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    auto* box = GameObject::Create("Box");
    box->AddComponent<BoxCollider>();
    auto* rise = box->AddComponent<app::HoverRise>();
    Input::SetMousePosition({640, 360});  // the centre of the screen looks at the box
    // Half a second must be enough to finish the rise, since the height is then compared with its
    // end value.
    RunFor(0.5);
    EXPECT_TRUE(rise->IsRaised());
    EXPECT_FLOAT_EQ(box->GetTransform().GetLocalPosition().y, 0.5f);
    Input::SetMousePosition({10, 10});
    RunFor(0.5);
    EXPECT_FALSE(rise->IsRaised());
    EXPECT_FLOAT_EQ(box->GetTransform().GetLocalPosition().y, 0.0f);
}

TEST_F(DemoBehaviours, TheFaderHidesThePanelThenShowsItAgain) {
    auto* panel = GameObject::Create("Panel", nullptr, true);
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* fader = GameObject::Create("Button")->AddComponent<app::PanelFader>();
    // The fader sits on another object than the panel, so it has to be given the group.
    fader->panel = group;
    fader->Toggle();
    // The alpha is compared exactly, so the fade has to be over within 0.35 s, not merely close to
    // its end.
    RunFor(0.35);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    fader->Toggle();
    RunFor(0.35);
    EXPECT_EQ(group->alpha, 1.0f);
}
