#include "engine/core/Engine.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Version.h"
#include "engine/routine/Routine.h"

namespace engine {

int Application::targetFrameRate = -1;
int Application::vSyncCount = 1;
int Application::sleepTimeout = 0;

namespace {

struct Hook {
    int id;
    std::shared_ptr<const std::function<void()>> fn;  // shared: a hook runs on its own copy of the pointer
};

struct State {
    std::vector<Hook> hooks[static_cast<int>(FramePhase::Count)];
    int nextHookId = 1;
    int runningHooks = 0;
    bool removedHooks = false;
    std::vector<void (*)(const Component&)> destroyHooks;
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> running;  // the posted functions being run
    std::vector<Ref<Object>> destroyQueue;
    bool inFrame = false;
    int destroyDepth = 0;  // > 0 while destroys are being carried out; new ones wait in the queue
    bool resetPending = false;  // Reset asked for by a callback of a destroy walk
    bool quit = false;
};

State& S() {
    static State s;
    return s;
}

// By index and without a copy: hooks added during the phase run from the next frame on; removed ones are
// emptied here and erased once no phase is running.
void RunHooks(FramePhase phase) {
    auto& s = S();
    auto& hooks = s.hooks[static_cast<int>(phase)];
    ++s.runningHooks;
    size_t count = hooks.size();
    for (size_t i = 0; i < count && i < hooks.size(); ++i)
        if (auto fn = hooks[i].fn) (*fn)();  // the list may grow (and move) while the hook runs
    if (--s.runningHooks == 0 && s.removedHooks) {
        s.removedHooks = false;
        for (auto& list : s.hooks) std::erase_if(list, [](const Hook& h) { return !h.fn; });
    }
}

void RunPosted() {
    auto& s = S();
    {
        std::lock_guard lock(s.postMutex);
        if (s.posted.empty()) return;
        s.running.swap(s.posted);
    }
    for (auto& fn : s.running) fn();
    s.running.clear();  // keeps its capacity
}

}  // namespace

struct EngineAccess {
    static bool IsTransformComponent(Component* c) { return c->IsTransform(); }
    static void Disable(Component* c) {
        if (c->enableApplied) c->RunDisable();
    }
    static void RunOnDestroy(Component* c) {
        if (c->destroyRan || !c->awoken || c->IsTransform()) return;
        c->destroyRan = true;
        c->OnDestroy();
    }
    static void Start(Component* c) {
        if (c->started) return;
        c->started = true;
        c->Start();
    }
    static bool Started(Component* c) { return c->started; }
    static bool Enabled(Component* c) { return c->enableApplied; }
    static void Update(Component* c) { c->Update(); }
    static void LateUpdate(Component* c) { c->LateUpdate(); }
    static void MarkDestroying(Object* o) { o->life = LifeState::Destroying; }
    static void MarkDestroyed(Object* o) { o->MarkDestroyed(); }
    static bool InWalk(const GameObject& o) { return o.inDestroyWalk; }
    static void EnterWalk(GameObject& o) {
        o.inDestroyWalk = true;
        o.life = LifeState::Destroying;
    }
};

namespace {

// Takes `o` and its descendants not yet taken into the walk, in pre-order.
void TakeIntoWalk(GameObject& o, std::vector<GameObject*>& walk) {
    if (EngineAccess::InWalk(o)) return;
    EngineAccess::EnterWalk(o);
    walk.push_back(&o);
    for (auto& child : o.Children()) TakeIntoWalk(*child, walk);
}

// Removes `go` from its parent or scene; the returned pointer owns it.
std::unique_ptr<GameObject> Detach(GameObject* go) {
    auto take = [go](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == go) {
                auto owned = std::move(*it);
                list.erase(it);
                return owned;
            }
        return std::unique_ptr<GameObject>();
    };
    if (GameObject* p = go->Parent())
        return take(const_cast<std::vector<std::unique_ptr<GameObject>>&>(p->Children()));
    if (Scene* s = go->GetScene()) return take(s->roots);
    return nullptr;
}

void EndComponent(Component* c) {
    Routines::StopOwnedBy(c);
    for (auto hook : S().destroyHooks) hook(*c);
    EngineAccess::RunOnDestroy(c);
}

// The object and the children it has now, with OnDisable then OnDestroy for each (once). Objects that the
// callbacks move in under the walk join it; those they move out were taken already and go too. Only when no
// callback is left to run are the objects marked destroyed and freed.
void DestroyGameObjectNow(GameObject* go) {
    if (go->GetLifeState() == LifeState::Destroyed || EngineAccess::InWalk(*go)) return;
    std::vector<GameObject*> walk;  // raw pointers are safe: nothing taken into the walk is freed before its end
    TakeIntoWalk(*go, walk);
    for (size_t done = 0; done < walk.size();) {
        size_t end = walk.size();
        // Index loops: callbacks may add components (never awoken, they go with the object without callbacks).
        for (size_t i = done; i < end; ++i)
            for (size_t k = 0; k < walk[i]->Components().size(); ++k)
                EngineAccess::Disable(walk[i]->Components()[k].get());
        for (size_t i = done; i < end; ++i)
            for (size_t k = 0; k < walk[i]->Components().size(); ++k) EndComponent(walk[i]->Components()[k].get());
        done = end;
        for (size_t i = 0; i < end; ++i)
            for (size_t k = 0; k < walk[i]->Children().size(); ++k) TakeIntoWalk(*walk[i]->Children()[k], walk);
    }
    for (GameObject* o : walk) {
        EngineAccess::MarkDestroyed(o);
        for (auto& c : o->Components()) EngineAccess::MarkDestroyed(c.get());
    }
    // Free each piece whose owner is not in the walk (the object itself, and anything moved out of it).
    std::vector<GameObject*> tops;
    for (GameObject* o : walk)
        if (!o->Parent() || o->Parent()->GetLifeState() != LifeState::Destroyed) tops.push_back(o);
    for (GameObject* top : tops) Detach(top).reset();
}

void DestroyComponentNow(Component* c) {
    if (EngineAccess::IsTransformComponent(c) || c->GetLifeState() == LifeState::Destroyed) return;
    GameObject& go = c->GetGameObject();
    if (EngineAccess::InWalk(go)) return;  // its object's walk takes it
    EngineAccess::MarkDestroying(c);
    EngineAccess::Disable(c);
    EndComponent(c);
    EngineAccess::MarkDestroyed(c);
    auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(go.Components());
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            auto owned = std::move(*it);
            list.erase(it);
            return;
        }
}

void EnterWalk() { ++S().destroyDepth; }

// Leaving the outermost walk carries out what was asked during it: an engine reset, scene unloads, and (outside
// a frame) the destroys requested by its callbacks.
void LeaveWalk(bool flushAfter = true) {
    auto& s = S();
    if (--s.destroyDepth > 0) return;
    if (s.resetPending) {
        s.resetPending = false;
        Engine::Reset();
        return;
    }
    SceneManager::RunDeferredUnloads();
    if (flushAfter && !s.inFrame && !s.destroyQueue.empty()) Engine::FlushDestroys();
}

}  // namespace

void DestroyNow(Object* object) {
    EnterWalk();
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
    LeaveWalk();
}

DestroyHold::DestroyHold() { EnterWalk(); }
DestroyHold::~DestroyHold() { LeaveWalk(); }

bool Engine::InDestroyWalk() { return S().destroyDepth > 0; }

bool Engine::InFrame() { return S().inFrame; }

int Engine::AddHook(FramePhase phase, std::function<void()> hook) {
    int id = S().nextHookId++;
    S().hooks[static_cast<int>(phase)].push_back(
        {id, std::make_shared<const std::function<void()>>(std::move(hook))});
    return id;
}

void Engine::AddDestroyHook(void (*hook)(const Component& component)) { S().destroyHooks.push_back(hook); }

void Engine::RemoveHook(int id) {
    auto& s = S();
    for (auto& list : s.hooks)
        for (auto& h : list)
            if (h.id == id) h.fn = nullptr;
    s.removedHooks = true;
    if (s.runningHooks == 0) {
        s.removedHooks = false;
        for (auto& list : s.hooks) std::erase_if(list, [](const Hook& h) { return !h.fn; });
    }
}

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(S().postMutex);
    S().posted.push_back(std::move(fn));
}

void Engine::QueueDestroy(Object* object) {
    if (!object || object->IsDestroying()) return;
    if (auto* c = dynamic_cast<Component*>(object); c && EngineAccess::IsTransformComponent(c)) {
        Log::Error("A transform cannot be destroyed; destroy its object instead");
        return;
    }
    EngineAccess::MarkDestroying(object);
    S().destroyQueue.emplace_back(object);
    if (!S().inFrame && S().destroyDepth == 0) FlushDestroys();
}

void Engine::FlushDestroys() {
    auto& s = S();
    EnterWalk();
    constexpr int kRounds = 64;
    for (int round = 0; round < kRounds && !s.destroyQueue.empty(); ++round) {
        auto queue = std::move(s.destroyQueue);
        s.destroyQueue.clear();
        for (auto& ref : queue)
            if (Object* o = ref.Get()) DestroyNow(o);
        if (round == kRounds - 1 && !s.destroyQueue.empty())
            Log::Warning("Destroys requested by OnDestroy went on for " + std::to_string(kRounds) +
                         " rounds; " + std::to_string(s.destroyQueue.size()) + " wait for the next flush");
    }
    LeaveWalk(false);
}

void Engine::Step(double dt) {
    auto& s = S();
    s.inFrame = true;
    Time::BeginFrame(dt);

    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Events);

    constexpr int kStartRounds = 16;
    auto& pending = EngineRegistries::PendingStart();
    for (int round = 0; round < kStartRounds && pending.Count() > 0; ++round) {
        pending.ForEach([&](Component* c) {
            pending.Remove(c);
            if (!EngineAccess::Started(c) && EngineAccess::Enabled(c)) EngineAccess::Start(c);
        });
        if (round == kStartRounds - 1 && pending.Count() > 0)
            Log::Warning("Start added components for " + std::to_string(kStartRounds) +
                         " rounds; the rest start next frame");
    }

    auto& live = EngineRegistries::Live();
    live.ForEach([](Component* c) {
        if (EngineAccess::Enabled(c) && EngineAccess::Started(c)) EngineAccess::Update(c);
    });

    RunPosted();
    RunHooks(FramePhase::Async);
    Routines::ResumeWaiting(Time::GameTime(), Time::FrameCount());
    RunHooks(FramePhase::Tweens);

    EngineRegistries::Late().ForEach([](Component* c) {
        if (EngineAccess::Enabled(c) && EngineAccess::Started(c)) EngineAccess::LateUpdate(c);
    });

    RunHooks(FramePhase::Render);
    Routines::ResumeEndOfFrame();

    constexpr int kEndRounds = 8;
    for (int round = 0; round < kEndRounds; ++round) {
        FlushDestroys();
        SceneManager::ProcessLoads();
        Routines::ResumeReady();
        if (s.destroyQueue.empty()) break;
        if (round == kEndRounds - 1)
            Log::Warning("Scene loads and destroys went on for " + std::to_string(kEndRounds) +
                         " rounds at the end of the frame; the rest wait for the next frame");
    }
    s.inFrame = false;
}

void Engine::Reset() {
    auto& s = S();
    if (s.destroyDepth > 0) {  // asked by a callback of a destroy walk: once the walk is over
        s.resetPending = true;
        return;
    }
    Routines::StopAll();
    bool inFrame = s.inFrame;
    s.inFrame = false;
    FlushDestroys();
    SceneManager::Clear();
    FlushDestroys();
    {
        std::lock_guard lock(s.postMutex);
        s.posted.clear();
    }
    s.destroyQueue.clear();
    s.quit = false;
    s.inFrame = inFrame;
    Time::Reset();
}

void Application::Quit() { S().quit = true; }
bool Application::IsQuitRequested() { return S().quit; }
void Application::ClearQuit() { S().quit = false; }
std::string Application::Version() { return TILECARDS_VERSION; }

}  // namespace engine
