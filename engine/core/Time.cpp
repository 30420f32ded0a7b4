/*
 * Advances three static counters together in BeginFrame, and reads real time from the steady clock
 * unless SetRealClock has installed a replacement.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace engine {

float Time::deltaTime = 0.0f;
double Time::gameTime = 0.0;
long long Time::frameCount = 0;

namespace {
const auto processStart = std::chrono::steady_clock::now();
// A function-local static is built on first use, so it is ready even if another file's static
// initialiser calls in.
std::function<double()>& Clock() {
    static std::function<double()> clock;
    return clock;
}
}  // namespace

double Time::RealTimeSinceStartup() {
    if (Clock()) return Clock()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}

void Time::BeginFrame(double dt) {
    deltaTime = static_cast<float>(dt);
    gameTime += dt;
    ++frameCount;
}

void Time::SetRealClock(std::function<double()> clock) { Clock() = std::move(clock); }

void Time::Reset() {
    deltaTime = 0.0f;
    gameTime = 0.0;
    frameCount = 0;
    Clock() = nullptr;
}

}  // namespace engine
