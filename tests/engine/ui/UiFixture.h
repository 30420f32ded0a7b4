#pragma once
// An interface scene built in code: an 800 x 600 screen, one canvas (scale 1 unless changed), an event system,
// and helpers that make rectangles with a hit-testable graphic.
#include <ostream>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "tests/support/EngineFixture.h"

namespace glm {
// Readable vectors in test failures.
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const vec4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
}  // namespace glm

namespace uitest {

class UiTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Input::Reset();
        engine::Tweens::Clear();
        engine::Screen::SetSize(800, 600);
        auto* canvasObject = engine::GameObject::Create("Canvas", nullptr, true);
        canvas = canvasObject->AddComponent<engine::Canvas>();
        canvas->Fit();
        eventSystem = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        engine::Input::Reset();
        engine::Tweens::Clear();
        engine::Screen::SetSize(1280, 720);
        EngineTest::TearDown();
    }

    // A rectangle under `parent` (the canvas by default) with its centre `center` from the parent's centre.
    engine::RectTransform* Panel(const std::string& name, glm::vec2 center, glm::vec2 size,
                                 engine::Transform* parent = nullptr, bool graphic = true) {
        auto* go = engine::GameObject::Create(name, parent ? parent : &canvas->GetTransform(), true);
        auto* rect = dynamic_cast<engine::RectTransform*>(&go->GetTransform());
        rect->anchoredPosition = center;
        rect->sizeDelta = size;
        if (graphic) go->AddComponent<engine::Graphic>();
        return rect;
    }

    // Screen point of a rectangle's centre.
    static glm::vec2 CenterOf(const engine::RectTransform* rect) {
        auto c = rect->GetWorldCorners();
        return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
    }

    engine::Canvas* canvas = nullptr;
    engine::EventSystem* eventSystem = nullptr;
};

}  // namespace uitest
