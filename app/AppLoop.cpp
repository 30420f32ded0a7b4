#include "app/AppLoop.h"

#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Assets.h"

namespace app {

int RunLoop(const LoopOptions& options) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int frame = 0; !engine::Application::IsQuitRequested(); ++frame) {
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;
        int fps = engine::Application::TargetFrameRate();
        auto budget = std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60));
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        engine::Engine::Step(frame == 0 ? 0.0 : dt);
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(budget));
    }
    engine::Engine::Reset();
    engine::Assets::ClearCache();
    return 0;
}

}  // namespace app
