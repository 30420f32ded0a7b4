#pragma once
// The frame loop. Engine::Step(dt) runs one frame, in this order:
//   1. Input       platform events into Input (hook)
//   2. Events      event-system dispatch (hook)
//   3. pending Start calls (repeated until no component is left waiting)
//   4. Update
//   5. Async       functions posted to the main loop, then asynchronous operations polled (hooks)
//   6. routines waiting for the next frame, for seconds of game time, or for an operation
//   7. Tweens      tweens and their completions (hook)
//   8. LateUpdate
//   9. Render      drawing (hook)
//  10. routines waiting for the end of the frame
//  11. deferred destroys, then scene loads, then routines whose operation completed there, repeated until
//      nothing new appears
// A routine waiting for an operation resumes in the frame the operation completes (see Routine.h).
// Modules (input, interface, tweens, drawing, catalogue, network) install hooks; tests drive frames with
// exact binary steps (1/64 s) and no window.
#include <functional>
#include <string>

namespace engine {

enum class FramePhase { Input, Events, Async, Tweens, Render, Count };

class Component;
class Object;

class Engine {
public:
    static void Step(double dt);
    static bool InFrame();

    // Adds a hook run in `phase` every frame, in the order added; returns an id for RemoveHook.
    static int AddHook(FramePhase phase, std::function<void()> hook);
    static void RemoveHook(int id);

    // Adds a hook run for each component as its destroy walk ends it, before its OnDestroy, so that a layer
    // above the core (tweens) lets go of what the component owns there. Hooks stay until the process ends.
    static void AddDestroyHook(void (*hook)(const Component& component));

    // Runs `fn` on the main loop in the Async phase of the next frame (or of this frame if that phase has
    // not begun). Safe to call from any thread.
    static void Post(std::function<void()> fn);

    // Destroys every scene, routine, posted function and pending destruction, and resets time and the
    // quit flag; hooks stay. Tests call it between cases. Called from OnDisable or OnDestroy of a destroy
    // walk, it runs once that walk is over.
    static void Reset();

    // Destruction internals (see engine::Destroy).
    static void QueueDestroy(class Object* object);
    static void FlushDestroys();
    // True while destroys are being carried out (or held): destroys, scene unloads and Reset asked for then
    // wait until the outermost walk is over.
    static bool InDestroyWalk();
};

// Internal to the engine: destroys an object at once with its callbacks (OnDisable where enabled, OnDestroy where
// awoken, then removal). Used at the end of the frame, by scene unloads and by the document loader.
void DestroyNow(Object* object);

// While one is alive, destroys, scene unloads and Reset requested (even outside a frame) wait until the last
// hold ends; for code that walks objects and runs callbacks that may destroy what it walks.
class DestroyHold {
public:
    DestroyHold();
    ~DestroyHold();
    DestroyHold(const DestroyHold&) = delete;
    DestroyHold& operator=(const DestroyHold&) = delete;
};

// Application-level settings and the quit request.
class Application {
public:
    static void Quit();
    static bool IsQuitRequested();
    static void ClearQuit();
    static int TargetFrameRate() { return targetFrameRate; }
    static void SetTargetFrameRate(int fps) { targetFrameRate = fps; }
    static int VSyncCount() { return vSyncCount; }
    static void SetVSyncCount(int count) { vSyncCount = count; }
    // Seconds before the screen may sleep; NeverSleep (-1) keeps it awake.
    static constexpr int NeverSleep = -1;
    static int SleepTimeout() { return sleepTimeout; }
    static void SetSleepTimeout(int value) { sleepTimeout = value; }
    static std::string Version();

private:
    static int targetFrameRate;
    static int vSyncCount;
    static int sleepTimeout;
};

}  // namespace engine
