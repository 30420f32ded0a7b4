/*
 * Pins down when a routine resumes, how it ends and what it leaves running, using coroutines that
 * append to a shared trace. Starting a routine runs it to its first wait at once; later steps
 * happen inside the frames that Frames runs. The expected values are therefore frame counts, with
 * f0 for a first step taken before any frame. A routine belongs to a component and can end with
 * it, through its handle or by an exception.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class Host : public Component {};

std::vector<std::string> trace;

Routine Inner() {
    trace.push_back("inner start");
    co_await NextFrame{};
    trace.push_back("inner end");
}

// The operation is taken by value, so the coroutine's own frame keeps it alive across the waits.
Routine Outer(std::shared_ptr<AsyncOperation> op) {
    trace.push_back("start f" + std::to_string(Time::FrameCount()));
    co_await NextFrame{};
    trace.push_back("next f" + std::to_string(Time::FrameCount()));
    co_await Seconds{0.25};
    trace.push_back("seconds t" + std::to_string(Time::GameTime()));
    co_await Inner();
    trace.push_back("after inner f" + std::to_string(Time::FrameCount()));
    co_await op;
    trace.push_back("op done f" + std::to_string(Time::FrameCount()));
    co_await EndOfFrame{};
    trace.push_back("end of frame f" + std::to_string(Time::FrameCount()));
}

// The counter is held by reference across waits, so the caller's int must outlive the routine.
Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

// Leaves a routine behind on a child it creates while it is being destroyed.
class Mourner : public Component {
public:
    // Must be set before the object is destroyed, because OnDestroy dereferences it.
    int* ticks = nullptr;

protected:
    void OnDestroy() override {
        auto* child = GameObject::Create("wake", &GetTransform());
        child->AddComponent<Host>()->StartRoutine(Forever(*ticks));
    }
};

class Routines_ : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        trace.clear();
    }
};

}  // namespace

TEST_F(Routines_, WaitsResumeInTheirFramePhases) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    auto op = std::make_shared<AsyncOperation>();
    RoutineHandle h = host->StartRoutine(Outer(op));
    EXPECT_EQ(trace, (std::vector<std::string>{"start f0"})) << "the first step runs at once";
    Frames(1);
    EXPECT_EQ(trace.back(), "next f1");
    // A frame is 1/64 s. The wait begins in frame 1 at t = 1/64, so it is due at 17/64 = 0.265625,
    // in frame 17, and not yet in frame 16 where t is 0.25.
    Frames(15);  // t = 0.25 after 16 frames
    EXPECT_EQ(trace.back(), "next f1");
    Frames(1);
    EXPECT_EQ(trace.back(), "inner start");
    EXPECT_EQ(trace[trace.size() - 2], "seconds t0.265625");
    Frames(1);
    EXPECT_EQ(trace.back(), "after inner f18");
    Frames(3);
    EXPECT_EQ(trace.back(), "after inner f18");
    op->Complete();
    Frames(1);
    // The operation was completed between frames 21 and 22. The end-of-frame wait begins in frame
    // 22 and is over in that same frame.
    EXPECT_EQ(trace.back(), "end of frame f22");
    EXPECT_EQ(trace[trace.size() - 2], "op done f22");
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Routines_, RoutinesStopByHandleAndDieWithTheirComponentOrItsDeactivation) {
    auto* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    int a = 0, b = 0, c = 0;
    RoutineHandle ha = host->StartRoutine(Forever(a));
    host->StartRoutine(Forever(b));
    Frames(2);
    // One tick inside StartRoutine and one in each of two frames make 3. Once its handle is
    // stopped, a stays at 3 while b goes on to 4.
    EXPECT_EQ(a, 3);
    ha.Stop();
    Frames(1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    go->SetActive(false);
    Frames(1);
    EXPECT_EQ(b, 4);
    EXPECT_FALSE(host->StartRoutine(Forever(c)).IsRunning());
    EXPECT_EQ(log->Count(LogLevel::Error, "inactive"), 1u);
    go->SetActive(true);
    host->StartRoutine(Forever(c));
    Destroy(go);
    Frames(2);
    // The refused start ran no step, or c would be 2. The one tick comes from the start after
    // reactivation, and Destroy ended that routine before a frame could resume it.
    EXPECT_EQ(c, 1);
    EXPECT_EQ(Routines::RunningCount(), 0u);
}

TEST_F(Routines_, RoutineOfAComponentFreedWithItsDestroyedParentDoesNotResume) {
    auto* go = GameObject::Create("m");
    int ticks = 0;
    go->AddComponent<Mourner>()->ticks = &ticks;
    Destroy(go);
    // Read straight after Destroy, so the test leaves open whether the child's routine took its
    // first step; it only demands that no tick follows.
    int after = ticks;
    Frames(2);
    EXPECT_EQ(ticks, after);
    EXPECT_EQ(Routines::RunningCount(), 0u);
}

namespace {

Routine Throws() {
    trace.push_back("child");
    co_await NextFrame{};
    throw std::runtime_error("broken step");
}

Routine ThrowsAtOnce() {
    trace.push_back("child");
    throw std::runtime_error("broken start");
    // Never reached, but the keyword makes this function a coroutine. Without it the throw would
    // happen in the plain call to child(), before there is a routine to await.
    co_return;
}

Routine Parent(Routine (*child)()) {
    co_await child();
    trace.push_back("parent went on");
}

Routine StopsItself(RoutineHandle* self) {
    co_await NextFrame{};  // the handle is assigned once the first step is over
    trace.push_back("before stop");
    self->Stop();
    co_await NextFrame{};
    trace.push_back("after stop");
}

Routine Child(RoutineHandle* self, bool stopInside) {
    trace.push_back("child");
    co_await NextFrame{};
    if (stopInside) self->Stop();
    co_await NextFrame{};
    trace.push_back("child end");
}

Routine ParentOf(RoutineHandle* self, bool stopInside) {
    co_await Child(self, stopInside);
    trace.push_back("parent end");
}

// Completes `out` once `in` has completed.
Routine Link(std::shared_ptr<AsyncOperation> in, std::shared_ptr<AsyncOperation> out) {
    co_await in;
    trace.push_back("link f" + std::to_string(Time::FrameCount()));
    out->Complete();
}

}  // namespace

TEST_F(Routines_, ANestedRoutinesExceptionEndsItsParentWithOneErrorLine) {
    for (auto* child : {&Throws, &ThrowsAtOnce}) {
        trace.clear();
        log->Clear();
        auto* host = GameObject::Create("h")->AddComponent<Host>();
        // ThrowsAtOnce throws while StartRoutine is still running and Throws a frame later; both
        // must end the parent alike, without the exception reaching this caller. Both messages
        // contain "broken", so one check serves for the two.
        RoutineHandle h = host->StartRoutine(Parent(child));
        Frames(2);
        EXPECT_EQ(trace, std::vector<std::string>{"child"});
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(log->Count(LogLevel::Error), 1u);
        EXPECT_EQ(log->Count(LogLevel::Error, "broken"), 1u);
    }
}

TEST_F(Routines_, StopFromInsideARoutineOrItsChildEndsItAtItsNextSuspension) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    RoutineHandle self;
    self = host->StartRoutine(StopsItself(&self));
    Frames(2);
    EXPECT_EQ(trace, std::vector<std::string>{"before stop"});
    EXPECT_FALSE(self.IsRunning());

    for (bool inside : {true, false}) {
        trace.clear();
        RoutineHandle parent;
        parent = host->StartRoutine(ParentOf(&parent, inside));
        // After this frame the child is past its first wait. With inside set it has stopped its
        // parent and run on to the next co_await; otherwise it waits there until the handle is
        // stopped from here.
        Frames(1);
        if (!inside) parent.Stop();  // while its child waits
        Frames(3);
        EXPECT_EQ(trace, std::vector<std::string>{"child"});
        EXPECT_FALSE(parent.IsRunning());
    }
    EXPECT_EQ(Routines::RunningCount(), 0u);
}

TEST_F(Routines_, AChainOfOperationsEachWaitingForTheLastFinishesInOneStep) {
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    constexpr int kLinks = 12;
    std::vector<std::shared_ptr<AsyncOperation>> ops;
    for (int i = 0; i <= kLinks; ++i) ops.push_back(std::make_shared<AsyncOperation>());
    // Started last link first, so that no pass over the routines finds them in the order they complete.
    for (int i = kLinks; i > 0; --i) host->StartRoutine(Link(ops[i - 1], ops[i]));
    Frames(1);
    EXPECT_TRUE(trace.empty());
    // Completed before the routine phase (as the catalogue and network polls do) and after it (a scene load).
    ops[0]->Complete();
    // Thirteen operations join twelve links, and completing ops[0] frees only the first link. As
    // that link was started last, a single pass in starting order would resume just one, so twelve
    // entries for frame 2 require the routines to be gone through again while operations keep
    // completing.
    Frames(1);
    EXPECT_TRUE(ops[kLinks]->IsDone());
    EXPECT_EQ(trace, std::vector<std::string>(kLinks, "link f2"));

    auto late = std::make_shared<AsyncOperation>(), done = std::make_shared<AsyncOperation>();
    host->StartRoutine(Link(late, done));
    struct CompletesInLateUpdate : Component {
        std::shared_ptr<AsyncOperation> op;
        void LateUpdate() override { op->Complete(); }
    };
    // The operation is set before the next frame, as LateUpdate dereferences it. LateUpdate comes
    // after the routine phase, so the waiting link has missed its usual turn in this frame.
    GameObject::Create("late")->AddComponent<CompletesInLateUpdate>()->op = late;
    Frames(1);
    EXPECT_TRUE(done->IsDone()) << "resumed at the end of the frame the operation completed in";
    EXPECT_EQ(trace.back(), "link f3");
}
