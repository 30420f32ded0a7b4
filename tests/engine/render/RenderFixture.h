#pragma once
// A fresh engine with a renderer over the null back end (800 x 600), and builders for small scenes.
#include <memory>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Screen.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace rendertest {

class RenderTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetSize(800, 600);
        auto b = std::make_unique<engine::NullBackend>(glm::ivec2(800, 600));
        backend = b.get();
        renderer = &engine::Renderer::Install(std::move(b));
    }
    void TearDown() override {
        engine::Renderer::Uninstall();
        engine::Screen::SetSize(1280, 720);
        EngineTest::TearDown();
    }

    engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        auto* go = engine::GameObject::Create(name, nullptr, true);
        go->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // An image whose bottom-left corner sits at `position` from its parent's bottom-left corner.
    engine::Image* MakeImage(engine::GameObject* parent, const std::string& name, glm::vec4 color,
                             glm::vec2 position = {0, 0}, glm::vec2 size = {10, 10}) {
        auto* go = engine::GameObject::Create(name, &parent->GetTransform(), true);
        auto* rt = static_cast<engine::RectTransform*>(&go->GetTransform());
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        auto* image = go->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }
    // A camera at `position` looking along +z, turned by `euler` degrees.
    engine::Camera* MakeCamera(glm::vec3 position, glm::vec3 euler = {0, 0, 0}) {
        auto* go = engine::GameObject::Create("Camera");
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetLocalEulerAngles(euler);
        return go->AddComponent<engine::Camera>();
    }
    static std::shared_ptr<engine::Sprite> WhiteSprite(int w = 4, int h = 4) {
        return engine::Sprite::FromPixels(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255));
    }

    // The colours drawn this frame, in order, one entry per run of triangles of the same colour.
    std::vector<glm::vec4> DrawnColors() const {
        std::vector<glm::vec4> out;
        for (auto& call : backend->Calls())
            for (size_t i = 0; i < call.vertices.size(); i += 3)
                if (out.empty() || out.back() != call.vertices[i].color) out.push_back(call.vertices[i].color);
        return out;
    }
    std::vector<engine::Vertex> AllVertices() const {
        std::vector<engine::Vertex> out;
        for (auto& call : backend->Calls()) out.insert(out.end(), call.vertices.begin(), call.vertices.end());
        return out;
    }

    engine::NullBackend* backend = nullptr;
    engine::Renderer* renderer = nullptr;
};

}  // namespace rendertest
