#pragma once
// A fresh engine for tests of the real window over SDL's dummy video driver (the window exists only in memory).
// After each test the engine is reset, the window closed, the renderer gone, the screen at its default size and
// the driver unset again.
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/support/EngineFixture.h"

namespace rendertest {

class WindowTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        engine::Engine::Reset();
        engine::Window::Close();
        engine::Renderer::Uninstall();
        engine::Screen::SetSize(1280, 720);
        unsetenv("SDL_VIDEODRIVER");
        EngineTest::TearDown();
    }

    // Opens a software-drawn window of the size given over the dummy driver; false with `error` on failure.
    static bool OpenDummyWindow(int width, int height, std::string& error) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::WindowOptions options;
        options.width = width;
        options.height = height;
        options.software = true;
        return engine::Window::Open(options, error);
    }
};

}  // namespace rendertest
