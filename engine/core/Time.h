#pragma once
// Frame time. The frame loop advances it; game code only reads it.
#include <functional>

namespace engine {

class Time {
public:
    // Duration of the last frame in seconds (the dt given to Engine::Step).
    static float DeltaTime() { return deltaTime; }
    // Game time since start-up: the sum of every frame's dt.
    static double GameTime() { return gameTime; }
    // Real seconds since start-up, from the monotonic clock (or the clock a test installs).
    static double RealTimeSinceStartup();
    // Frames begun so far (the first frame is 1).
    static long long FrameCount() { return frameCount; }

    // Frame-loop and test internals.
    static void BeginFrame(double dt);
    static void SetRealClock(std::function<double()> clock);
    static void Reset();

private:
    static float deltaTime;
    static double gameTime;
    static long long frameCount;
};

}  // namespace engine
