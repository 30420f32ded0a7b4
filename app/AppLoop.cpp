#include "app/AppLoop.h"

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/reflect/Assets.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "sdk/store/StoreLoginScreen.h"

namespace app {

namespace {

int RunHeadless(const LoopOptions& options) {
    engine::Renderer::Install(std::make_unique<engine::NullBackend>());
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int frame = 0; !engine::Application::IsQuitRequested(); ++frame) {
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;
        int fps = engine::Application::TargetFrameRate();
        auto budget = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60));
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        engine::Engine::Step(frame == 0 ? 0.0 : std::min(dt, 0.25));
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(budget));
    }
    engine::Renderer::Uninstall();
    return 0;
}

}  // namespace

int RunLoop(const LoopOptions& options) {
    int status = 0;
    std::string error;
    if (!options.headless && engine::Window::Open(engine::WindowOptions{}, error)) {
        // The store's login screen needs a window to be drawn in; headless, a login with nobody signed in fails.
        sdk::InstallStoreLoginScreen();
        engine::RunOptions run;
        run.maxFrames = options.maxFrames;
        run.screenshotPath = options.screenshotPath;
        status = engine::Window::RunLoop(run);
    } else {
        if (!options.headless) engine::Log::Warning("No window (" + error + "); running without drawing");
        if (!options.screenshotPath.empty()) {
            engine::Log::Error("No screenshot without a window: " + options.screenshotPath);
            status = 1;
        }
        RunHeadless(options);
    }
    engine::Engine::Reset();
    engine::Assets::ClearCache();
    engine::Window::Close();
    return status;
}

}  // namespace app
