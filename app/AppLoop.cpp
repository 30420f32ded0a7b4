#include "app/AppLoop.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/reflect/Assets.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "sdk/store/StoreLoginScreen.h"

namespace app {

int RunLoop(const LoopOptions& options) {
    engine::RunOptions run;
    run.maxFrames = options.maxFrames;
    int status = 0;
    if (options.headless) {
        if (!options.screenshotPath.empty()) {
            engine::Log::Error("No screenshot without a window: " + options.screenshotPath);
            status = 1;
        }
        engine::Renderer::Install(std::make_unique<engine::NullBackend>());
    } else {
        run.screenshotPath = options.screenshotPath;
        std::string error;
        if (!engine::Window::IsOpening() && !engine::Window::IsOpen() &&
            !engine::Window::BeginOpen(engine::WindowOptions{}, error))
            engine::Log::Warning("No window (" + error + "); running without drawing");
        // The store's login screen is drawn in the window: one asked for before the window is ready shows
        // with its first frame. (Headless, a login with nobody signed in fails for want of a screen.)
        sdk::InstallStoreLoginScreen();
    }
    status = std::max(status, engine::Window::RunLoop(run));
    engine::Engine::Reset();
    engine::Assets::ClearCache();
    engine::Window::Close();
    engine::Renderer::Uninstall();
    return status;
}

}  // namespace app
