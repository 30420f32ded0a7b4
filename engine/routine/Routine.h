#pragma once
// Stepwise routines as C++20 coroutines. A routine is a function returning Routine that suspends with
//   co_await NextFrame{};        // resumes in the next frame's routine phase
//   co_await Seconds{t};         // resumes in the first routine phase at or after t seconds of game time
//   co_await EndOfFrame{};       // resumes after this frame has been drawn
//   co_await Yield{};            // hands back to its caller and goes on later in this frame (where routines of
//                                // completed operations resume; between frames: in the next routine phase)
//   co_await operation;          // a std::shared_ptr<AsyncOperation> (or subclass): resumes once it is done, in
//                                // the frame it completes (in the routine phase, at the end of the frame, or
//                                // after the frame's scene loads, whichever comes first after the completion)
//   co_await Until{predicate};   // resumes in the first routine phase where the predicate holds
//   co_await OtherRoutine();     // runs the nested routine (its first step at once) to its end
// Components start routines with Component::StartRoutine; a routine dies with its component.
// An exception that leaves a routine ends it with one error line; a nested routine's exception ends the routines
// that await it too. A routine may stop itself (or the routine it runs nested): it ends at its next suspension.
// Destroys a routine requests outside a frame are carried out once its step is over.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Component;
struct RoutineEntry;

struct NextFrame {};
struct EndOfFrame {};
struct Yield {};
struct Seconds {
    double seconds;
};
struct Until {
    std::function<bool()> predicate;
};

enum class RoutineWait { None, NextFrame, Seconds, EndOfFrame, Until, Operation, Yield };

class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;
        std::coroutine_handle<> parent;  // the routine that awaits this one, if nested
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0;
        long long waitFrame = 0;
        std::function<bool()> predicate;
        std::shared_ptr<AsyncOperation> operation;  // while waiting for one
        bool finished = false;
        bool parentSuspended = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct WaitAwaiter {
            promise_type* promise;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        WaitAwaiter await_transform(NextFrame);
        WaitAwaiter await_transform(EndOfFrame);
        WaitAwaiter await_transform(Yield);
        WaitAwaiter await_transform(Seconds s);
        WaitAwaiter await_transform(Until u);
        struct OperationAwaiter {
            promise_type* promise;
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        OperationAwaiter AwaitOperation(std::shared_ptr<AsyncOperation> op);
        template <class Op>
        OperationAwaiter await_transform(const std::shared_ptr<Op>& op) {
            return AwaitOperation(std::shared_ptr<AsyncOperation>(op));
        }
        struct NestedAwaiter {
            std::coroutine_handle<promise_type> child;
            promise_type* self;
            bool await_ready() const noexcept { return !child || child.done(); }
            bool await_suspend(std::coroutine_handle<promise_type> parent);
            void await_resume() const noexcept {}
        };
        NestedAwaiter await_transform(Routine&& nested);
        NestedAwaiter await_transform(Routine& nested);
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle); }
    std::coroutine_handle<promise_type> Release() {
        auto h = handle;
        handle = {};
        return h;
    }

private:
    std::coroutine_handle<promise_type> handle;
};

// Stops a started routine; reads as not running once the routine has ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineEntry> e) : entry(std::move(e)) {}
    bool IsRunning() const;
    void Stop();
    explicit operator bool() const { return IsRunning(); }

private:
    std::weak_ptr<RoutineEntry> entry;
};

// The scheduler of every running routine, driven by the frame loop.
class Routines {
public:
    // Runs the first step of `routine` at once; `owner` may be none for routines owned by the engine.
    static RoutineHandle Start(Routine routine, Component* owner);
    // Stops the routines `owner` started; costs in proportion to those routines.
    static void StopOwnedBy(const Component* owner);
    // Frame phases.
    static void ResumeWaiting(double gameTime, long long frame);
    static void ResumeEndOfFrame();
    // Resumes, until none is left, the routines whose operation has completed since they were last looked at.
    static void ResumeReady();
    static size_t RunningCount();
    static void StopAll();
};

}  // namespace engine
