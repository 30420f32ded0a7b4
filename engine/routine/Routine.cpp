/*
 * Runs coroutines in steps from the frame loop. A started routine gets a RoutineEntry whose leaf
 * is the innermost coroutine, and a co_await records in that coroutine's promise what it waits
 * for. The frame passes test the wait with Due and resume the leaf through Step, while yields and
 * completed operations also queue the entry on the ready list that ResumeReady drains. Stopping,
 * failing and reaching the end all go through FinishRoutine, which frees the frames at once or
 * leaves that to the step in progress. The scheduler is one static object without a lock.
 */
#include "engine/routine/Routine.h"

#include <algorithm>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// The root owns the whole chain of nested frames and is the one destroyed; the leaf is the one
// resumed. The two are equal until a nested routine is awaited.
struct RoutineEntry : std::enable_shared_from_this<RoutineEntry> {
    std::coroutine_handle<Routine::promise_type> root;
    std::coroutine_handle<Routine::promise_type> leaf;
    Component* owner = nullptr;
    bool running = true;
    // Set while a resume of this entry is on the stack, when its frames must not be destroyed.
    bool executing = false;
    bool queuedReady = false;  // in the ready list
};

// The component's list holds raw pointers, so an entry has to leave it through Detach before it is
// freed.
struct RoutineAccess {
    static std::vector<RoutineEntry*>& Owned(const Component* c) { return const_cast<Component*>(c)->routines; }
};

namespace {

struct Scheduler {
    std::vector<std::shared_ptr<RoutineEntry>> entries;  // in start order; finished ones pruned by Resume
    std::vector<std::weak_ptr<RoutineEntry>> ready;      // operation completed, not resumed yet
    std::vector<std::weak_ptr<RoutineEntry>> draining;   // kept to reuse its capacity
    // A count, because StopAll may run from inside a routine that a pass is stepping.
    int resuming = 0;                                    // > 0 while a pass walks `entries` by index
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

// The handles are cleared before the destroy, since destructors of the frame's locals may stop
// this routine again; that second call then finds no root.
void DestroyFrames(RoutineEntry& e) {
    if (e.root) {
        auto root = e.root;
        e.root = {};
        e.leaf = {};
        root.destroy();  // nested routines are owned by their parent's frame and go with it
    }
}

// Moves the last element into the gap, so the owner's list keeps no order: removing A from A, B, C
// leaves C, B.
void Detach(RoutineEntry& e) {
    if (!e.owner) return;
    auto& list = RoutineAccess::Owned(e.owner);
    auto it = std::find(list.begin(), list.end(), &e);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
    e.owner = nullptr;
}

}  // namespace

// May be called again on an ended entry. When a routine stops itself the frames stay, and Step
// calls this once more after the resume has returned.
void FinishRoutine(RoutineEntry& e) {
    e.running = false;
    Detach(e);
    if (!e.executing) DestroyFrames(e);
}

namespace {

// Erasing shifts the indices a pass is walking, so ended entries stay until the outermost pass is
// over.
void Prune() {
    auto& s = S();
    if (s.resuming > 0) return;
    std::erase_if(s.entries, [](const std::shared_ptr<RoutineEntry>& e) { return !e->running && !e->executing; });
}

// The caller's shared pointer keeps the entry alive through the resume. The promise must not be
// touched after it: a nested routine that ends here can have its frame destroyed as its parent
// goes on.
void Step(const std::shared_ptr<RoutineEntry>& keep) {
    RoutineEntry& e = *keep;
    if (!e.running || !e.leaf) return;
    auto& p = e.leaf.promise();
    p.wait = RoutineWait::None;
    p.operation.reset();
    {
        DestroyHold hold;  // a destroy asked for outside a frame must not free the routine's component under it
        e.executing = true;
        e.leaf.resume();
        e.executing = false;
        if (!e.running || !e.root || e.root.done()) FinishRoutine(e);
    }
}

// A NextFrame wait made in frame 10 is not due in frame 10 but in 11. The end-of-frame pass
// supplies zeros for time and frame, so waits that compare them are excluded there. An empty
// predicate counts as holding.
bool Due(const Routine::promise_type& p, bool endOfFrame, double gameTime, long long frame) {
    switch (p.wait) {
        case RoutineWait::EndOfFrame: return endOfFrame;
        case RoutineWait::NextFrame: return !endOfFrame && frame > p.waitFrame;
        case RoutineWait::Seconds: return !endOfFrame && gameTime >= p.resumeAt;
        case RoutineWait::Until: return !endOfFrame && (!p.predicate || p.predicate());
        case RoutineWait::Operation: return !p.operation || p.operation->IsDone();
        case RoutineWait::Yield: return false;  // only through the ready list
        case RoutineWait::None: return false;
    }
    return false;
}

void Resume(bool endOfFrame, double gameTime, long long frame) {
    auto& s = S();
    ++s.resuming;
    // By index, without a copy: routines started during the pass are appended and wait for the next one.
    size_t count = s.entries.size();
    for (size_t i = 0; i < count && i < s.entries.size(); ++i) {
        // A copy, because a routine started during the step can reallocate the vector.
        std::shared_ptr<RoutineEntry> e = s.entries[i];
        if (!e->running || !e->leaf) continue;
        if (Due(e->leaf.promise(), endOfFrame, gameTime, frame)) Step(e);
    }
    --s.resuming;
    Routines::ResumeReady();
    Prune();
}

}  // namespace

// Control goes straight to the parent only if it really suspended. A child that ends within its
// first step returns to NestedAwaiter::await_suspend instead, which lets the parent continue.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    p.finished = true;
    // A routine stopped or ended by an exception does not hand back to the one awaiting it.
    if (p.parent && p.parentSuspended && (!p.entry || p.entry->running)) {
        if (p.entry) p.entry->leaf = std::coroutine_handle<promise_type>::from_address(p.parent.address());
        return p.parent;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error(std::string("Routine ended by an exception: ") + ex.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
    if (entry) FinishRoutine(*entry);  // the whole chain ends: its frames go once the step is over
}

namespace {
// Makes the awaiting coroutine the leaf, so the next pass looks at its wait and not at that of a
// nested routine that has ended.
Routine::promise_type::WaitAwaiter SetWait(Routine::promise_type& p, RoutineWait wait) {
    p.wait = wait;
    p.waitFrame = Time::FrameCount();
    if (p.entry) p.entry->leaf = std::coroutine_handle<Routine::promise_type>::from_promise(p);
    return {&p};
}
}  // namespace

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    return SetWait(*this, RoutineWait::NextFrame);
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
    return SetWait(*this, RoutineWait::EndOfFrame);
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(Yield) {
    auto awaiter = SetWait(*this, RoutineWait::Yield);
    if (entry && !entry->queuedReady) {
        entry->queuedReady = true;
        S().ready.push_back(entry->weak_from_this());
    }
    return awaiter;
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(Seconds s) {
    // Fixed once, at the await: 0.5 s asked at game time 12.0 is due in the first pass at 12.5 or
    // later.
    resumeAt = Time::GameTime() + s.seconds;
    return SetWait(*this, RoutineWait::Seconds);
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(Until u) {
    predicate = std::move(u.predicate);
    return SetWait(*this, RoutineWait::Until);
}

// A null or finished operation does not suspend at all. Otherwise completion only queues the
// entry, so the routine never runs inside the code that completes the operation, and the weak
// pointer lets the entry go while the operation is still pending.
Routine::promise_type::OperationAwaiter Routine::promise_type::AwaitOperation(std::shared_ptr<AsyncOperation> op) {
    if (!op || op->IsDone()) return {this, true};
    SetWait(*this, RoutineWait::Operation);
    operation = op;
    if (entry) {
        std::weak_ptr<RoutineEntry> weak = entry->weak_from_this();
        op->OnCompleted([weak] {
            auto e = weak.lock();
            if (!e || !e->running || e->queuedReady) return;
            e->queuedReady = true;
            S().ready.push_back(weak);
        });
    }
    return {this, false};
}

Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine&& nested) {
    return {nested.handle, this};
}
Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine& nested) {
    return {nested.handle, this};
}

// Runs the child's first step at once. Returning false resumes the parent without a suspension;
// parentSuspended is set only once the child is known to be waiting, so its final suspension
// cannot resume the parent twice.
bool Routine::promise_type::NestedAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    auto& cp = child.promise();
    cp.entry = self->entry;
    cp.parent = parent;
    if (self->entry) self->entry->leaf = child;
    child.resume();
    if (self->entry && !self->entry->running) return true;  // stopped or failed inside: the parent stays put
    if (child.done()) {
        if (self->entry) self->entry->leaf = parent;
        return false;
    }
    cp.parentSuspended = true;
    return true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

bool RoutineHandle::IsRunning() const {
    auto e = entry.lock();
    return e && e->running;
}

void RoutineHandle::Stop() {
    if (auto e = entry.lock()) FinishRoutine(*e);
}

// Takes the frame over from the Routine object. The entry is registered before its first step,
// which may already end it, so the returned handle can read as not running.
RoutineHandle Routines::Start(Routine routine, Component* owner) {
    auto h = routine.Release();
    if (!h) return {};
    auto e = std::make_shared<RoutineEntry>();
    e->root = h;
    e->leaf = h;
    e->owner = owner;
    if (owner) RoutineAccess::Owned(owner).push_back(e.get());
    h.promise().entry = e.get();
    S().entries.push_back(e);
    Step(e);
    return RoutineHandle(e);
}

// Ends because FinishRoutine detaches each entry from this same list.
void Routines::StopOwnedBy(const Component* owner) {
    if (!owner) return;
    auto& list = RoutineAccess::Owned(owner);
    while (!list.empty()) FinishRoutine(*list.back());
}

void Routines::ResumeWaiting(double gameTime, long long frame) { Resume(false, gameTime, frame); }
void Routines::ResumeEndOfFrame() { Resume(true, 0, 0); }

// Each round works on a swapped-out list, so entries queued meanwhile go to the next round. The
// limit stops a routine that yields forever from holding up the frame.
void Routines::ResumeReady() {
    auto& s = S();
    constexpr int kRounds = 10000;
    for (int round = 0; !s.ready.empty(); ++round) {
        if (round == kRounds) {
            Log::Warning("Routines resumed by completed operations went on for " + std::to_string(kRounds) +
                         " rounds; the rest resume next frame");
            return;
        }
        s.draining.clear();
        s.draining.swap(s.ready);
        for (auto& weak : s.draining) {
            auto e = weak.lock();
            if (!e) continue;
            // Cleared before the step so that the routine can queue itself again during it.
            e->queuedReady = false;
            if (!e->running || !e->leaf) continue;
            auto& p = e->leaf.promise();
            // The wait is tested again because the routine may have moved on since it was queued.
            if (p.wait == RoutineWait::Yield || (p.wait == RoutineWait::Operation && Due(p, false, 0, 0))) Step(e);
        }
    }
}

size_t Routines::RunningCount() {
    auto& entries = S().entries;
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](auto& e) { return e->running; }));
}

void Routines::StopAll() {
    auto& s = S();
    ++s.resuming;
    // The size is read anew each time, so routines started while others are being destroyed are
    // stopped too.
    for (size_t i = 0; i < s.entries.size(); ++i) {
        std::shared_ptr<RoutineEntry> e = s.entries[i];
        FinishRoutine(*e);
    }
    --s.resuming;
    s.ready.clear();
    Prune();
}

}  // namespace engine
