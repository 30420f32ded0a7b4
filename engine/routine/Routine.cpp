#include "engine/routine/Routine.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

struct RoutineEntry {
    std::coroutine_handle<Routine::promise_type> root;
    std::coroutine_handle<Routine::promise_type> leaf;
    const Component* owner = nullptr;
    bool running = true;
    bool executing = false;
};

namespace {

std::vector<std::shared_ptr<RoutineEntry>>& Entries() {
    static std::vector<std::shared_ptr<RoutineEntry>> entries;
    return entries;
}

void DestroyFrames(RoutineEntry& e) {
    if (e.root) {
        auto root = e.root;
        e.root = {};
        e.leaf = {};
        root.destroy();
    }
}

void Finish(RoutineEntry& e) {
    e.running = false;
    if (!e.executing) DestroyFrames(e);
}

void Prune() {
    auto& entries = Entries();
    std::erase_if(entries, [](const std::shared_ptr<RoutineEntry>& e) { return !e->running && !e->executing; });
}

void Step(const std::shared_ptr<RoutineEntry>& keep) {
    RoutineEntry& e = *keep;
    if (!e.running || !e.leaf) return;
    e.leaf.promise().wait = RoutineWait::None;
    e.executing = true;
    e.leaf.resume();
    e.executing = false;
    if (!e.running || e.root.done()) Finish(e);
}

void Resume(bool endOfFrame, double gameTime, long long frame) {
    auto snapshot = Entries();
    for (auto& e : snapshot) {
        if (!e->running || !e->leaf) continue;
        auto& p = e->leaf.promise();
        bool ready = false;
        switch (p.wait) {
            case RoutineWait::EndOfFrame: ready = endOfFrame; break;
            case RoutineWait::NextFrame: ready = !endOfFrame && frame > p.waitFrame; break;
            case RoutineWait::Seconds: ready = !endOfFrame && gameTime >= p.resumeAt; break;
            case RoutineWait::Until: ready = !endOfFrame && (!p.predicate || p.predicate()); break;
            case RoutineWait::None: ready = false; break;
        }
        if (ready) Step(e);
    }
    Prune();
}

}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    p.finished = true;
    if (p.parent && p.parentSuspended) {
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
}

namespace {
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
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(Seconds s) {
    resumeAt = Time::GameTime() + s.seconds;
    return SetWait(*this, RoutineWait::Seconds);
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(Until u) {
    predicate = std::move(u.predicate);
    return SetWait(*this, RoutineWait::Until);
}

Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine&& nested) {
    return {nested.handle, this};
}
Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine& nested) {
    return {nested.handle, this};
}

bool Routine::promise_type::NestedAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    auto& cp = child.promise();
    cp.entry = self->entry;
    cp.parent = parent;
    if (self->entry) self->entry->leaf = child;
    child.resume();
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
    if (auto e = entry.lock()) Finish(*e);
}

RoutineHandle Routines::Start(Routine routine, Component* owner) {
    auto h = routine.Release();
    if (!h) return {};
    auto e = std::make_shared<RoutineEntry>();
    e->root = h;
    e->leaf = h;
    e->owner = owner;
    h.promise().entry = e.get();
    Entries().push_back(e);
    Step(e);
    Prune();
    return RoutineHandle(e);
}

void Routines::StopOwnedBy(const Component* owner) {
    for (auto& e : Entries())
        if (e->owner == owner && e->running) Finish(*e);
    Prune();
}

void Routines::ResumeWaiting(double gameTime, long long frame) { Resume(false, gameTime, frame); }
void Routines::ResumeEndOfFrame() { Resume(true, 0, 0); }

size_t Routines::RunningCount() {
    return static_cast<size_t>(
        std::count_if(Entries().begin(), Entries().end(), [](auto& e) { return e->running; }));
}

void Routines::StopAll() {
    auto snapshot = Entries();
    for (auto& e : snapshot) Finish(*e);
    Prune();
}

}  // namespace engine
