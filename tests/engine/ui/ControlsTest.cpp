/*
 * Drives buttons, sliders and canvas groups with simulated mouse input and checks the events,
 * colours, geometry and opacity that result. The tests build rectangles with the fixture's Panel,
 * attach the component under test and run frames so that queued input reaches it. Click spends one
 * frame each on the move, the press and the release; a test that must look at a state in between
 * steps the frames itself. Expected positions rely on a panel placed at {0, 0} being centred on x
 * = 400.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

class Controls : public uitest::UiTest {
protected:
    // The pointer stays at the given place afterwards, so a later press without a move lands there
    // too.
    void Click(glm::vec2 at) {
        Input::SetMousePosition(at);
        Frames(1);
        Input::PressMouse();
        Frames(1);
        Input::ReleaseMouse();
        Frames(1);
    }
};

// A component whose public method content wires to a button.
class Counter : public Component {
public:
    int count = 0;
    void Bump() { ++count; }
};

}  // namespace

TEST_F(Controls, AButtonClicksWhileInteractableAndKeepsWiredListenersApartFromRunTimeOnes) {
    RectTransform* rect = Panel("Button", {0, 0}, {120, 40});
    auto* button = rect->GetGameObject().AddComponent<Button>();
    auto* counter = GameObject::Create("Target")->AddComponent<Counter>();
    // The target is handed back to the function as a plain Object, so the cast holds only while
    // the wired target really is a Counter.
    button->onClick.AddPersistent({Ref<Object>(counter), [](Object* t) { static_cast<Counter*>(t)->Bump(); }});
    std::vector<std::string> calls;
    button->onClick.AddListener([&] { calls.push_back("run-time"); });

    Click(CenterOf(rect));
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(calls.size(), 1u);

    // Drops the run-time listener only: the next click raises count to 2 while calls keeps its one
    // entry.
    button->onClick.RemoveAllListeners();
    Click(CenterOf(rect));
    EXPECT_EQ(counter->count, 2) << "the wired call stays";
    EXPECT_EQ(calls.size(), 1u);

    button->SetInteractable(false);
    Click(CenterOf(rect));
    EXPECT_EQ(counter->count, 2);
    button->SetInteractable(true);
    // The group sits on the canvas object above the button, whose own flag stays true, so a
    // blocked click can only come from the ancestor.
    auto* group = canvas->GetGameObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    Click(CenterOf(rect));
    EXPECT_EQ(counter->count, 2) << "a canvas group above that is not interactable";
    group->interactable = true;

    // Only the left button clicks.
    Input::PressMouse(MouseButton::Right);
    Frames(1);
    Input::ReleaseMouse(MouseButton::Right);
    Frames(1);
    EXPECT_EQ(counter->count, 2);
    Click(CenterOf(rect));
    EXPECT_EQ(counter->count, 3);
}

TEST_F(Controls, AButtonTintsItsTargetGraphicByStateOverTheColourItWasGiven) {
    RectTransform* rect = Panel("Button", {0, 0}, {120, 40});
    auto* image = rect->GetGameObject().GetComponent<Graphic>();
    image->color = {0.5f, 1.0f, 1.0f, 1.0f};
    auto* button = rect->GetGameObject().AddComponent<Button>();
    button->targetGraphic = Ref<Graphic>(image);
    button->highlightedColor = {0.5f, 0.5f, 0.5f, 1.0f};
    button->pressedColor = {0.25f, 0.25f, 0.25f, 1.0f};
    button->disabledColor = {1.0f, 1.0f, 1.0f, 0.5f};
    Frames(1);
    EXPECT_EQ(image->color, glm::vec4(0.5f, 1.0f, 1.0f, 1.0f));
    Input::SetMousePosition(CenterOf(rect));
    Frames(1);
    // Tint and base multiply per channel: 0.5 * 0.5 = 0.25 for red, 0.5 * 1.0 = 0.5 for green and
    // blue. These products are exact in binary, so plain equality works.
    EXPECT_EQ(image->color, glm::vec4(0.25f, 0.5f, 0.5f, 1.0f));
    Input::PressMouse();
    Frames(1);
    // The pressed tint replaces the highlighted one instead of stacking on it: 0.25 * 0.5 = 0.125
    // for red.
    EXPECT_EQ(image->color, glm::vec4(0.125f, 0.25f, 0.25f, 1.0f));
    Input::ReleaseMouse();
    Input::SetMousePosition({5, 5});
    Frames(1);
    EXPECT_EQ(image->color, glm::vec4(0.5f, 1.0f, 1.0f, 1.0f));

    image->color = {1.0f, 0.0f, 0.0f, 1.0f};  // set by code: the new base
    button->SetInteractable(false);
    Frames(1);
    EXPECT_EQ(image->color, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    button->SetInteractable(true);
    // No frame runs before this check, so the setter itself must have restored the base colour.
    EXPECT_EQ(image->color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(Controls, ASliderClampsItsValueAndItsFillFollows) {
    RectTransform* rect = Panel("Slider", {0, 0}, {200, 20});
    RectTransform* area = Panel("Fill Area", {0, 0}, {200, 20}, rect, false);
    RectTransform* fill = Panel("Fill", {0, 0}, {0, 0}, area, false);
    // With no size of its own and both x anchors at 0, the fill starts with zero width; the slider
    // widens it by moving anchorMax.x.
    fill->anchorMin = {0, 0};
    fill->anchorMax = {0, 1};
    auto* slider = rect->GetGameObject().AddComponent<Slider>();
    slider->fillRect = Ref<RectTransform>(fill);
    int changes = 0;
    slider->onValueChanged.AddListener([&] { ++changes; });

    struct Case {
        float min, max, set, value, fill;
        bool whole;
    } cases[] = {
        {0, 1, 0.25f, 0.25f, 0.25f, false}, {0, 1, 1.5f, 1.0f, 1.0f, false},  {0, 1, -3, 0, 0, false},
        {10, 20, 15, 15, 0.5f, false},      {10, 20, 12.6f, 13, 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // The range goes in before the value because SetValue clamps against it. With whole
        // numbers on, 12.6 becomes 13, and (13 - 10) / (20 - 10) gives the fill of 0.3.
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value);
        EXPECT_FLOAT_EQ(slider->GetNormalizedValue(), c.fill);
        EXPECT_FLOAT_EQ(fill->anchorMax.x, c.fill);
        EXPECT_NEAR(fill->GetWorldCorners()[2].x, 300.0f + 200.0f * c.fill, 1e-3f);
    }
    // One notification per SetValue; writing the range and the whole-number flag adds none.
    EXPECT_EQ(changes, 5);
    slider->SetValue(13);
    EXPECT_EQ(changes, 5) << "setting the same value changes nothing";

    // Pressed at three quarters of its width.
    slider->minValue = 0;
    slider->maxValue = 1;
    slider->wholeNumbers = false;
    // The slider spans x = 300 to 500, so a press at 450 is 150 / 200 = 0.75 of the way.
    Click({300 + 150, 300});
    EXPECT_NEAR(slider->GetValue(), 0.75f, 1e-4f);
}

TEST_F(Controls, CanvasGroupOpacityMultipliesDownTheHierarchyAndFadesWithATween) {
    RectTransform* panel = Panel("Panel", {0, 0}, {200, 200});
    RectTransform* inner = Panel("Inner", {0, 0}, {100, 100}, panel);
    RectTransform* leaf = Panel("Leaf", {0, 0}, {50, 50}, inner);
    auto* outer = panel->GetGameObject().AddComponent<CanvasGroup>();
    auto* middle = inner->GetGameObject().AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    middle->alpha = 0.5f;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->GetGameObject()), 0.25f);
    // A disabled group drops out of the product, leaving 0.5 from the outer one.
    middle->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->GetGameObject()), 0.5f);

    // A button that fades the panel out.
    RectTransform* rect = Panel("Fade", {300, 0}, {80, 40});
    auto* button = rect->GetGameObject().AddComponent<Button>();
    button->onClick.AddListener([&] { Tweens::Fade(*outer, 0.0f, 0.5f); });
    Click(CenterOf(rect));
    RunFor(0.5);
    // Exact zero is expected, so the tween has to land on its end value once its half second is
    // over.
    EXPECT_EQ(CanvasGroup::EffectiveAlpha(leaf->GetGameObject()), 0.0f);
}
