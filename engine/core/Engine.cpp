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
    std::function<void()> fn;
};

struct State {
    std::vector<Hook> hooks[static_cast<int>(FramePhase::Count)];
    int nextHookId = 1;
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
    std::vector<Ref<Object>> destroyQueue;
    bool inFrame = false;
    int destroyDepth = 0;  // > 0 while destroys are being carried out; new ones wait in the queue
    bool quit = false;
};

State& S() {
    static State s;
    return s;
}

void RunHooks(FramePhase phase) {
    auto hooks = S().hooks[static_cast<int>(phase)];
    for (auto& h : hooks) h.fn();
}

// Every active, enabled component of the open scenes, in hierarchy order.
std::vector<Ref<Component>> LiveComponents() {
    std::vector<Ref<Component>> out;
    SceneManager::VisitRoots([&](GameObject& root) {
        root.VisitTree(false, [&](const GameObject& o) {
            if (o.creationPending) return true;
            for (auto& c : o.Components())
                if (c->IsActiveAndEnabled()) out.emplace_back(c.get());
            return true;
        });
        return true;
    });
    return out;
}

void RunPosted() {
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(S().postMutex);
        posted.swap(S().posted);
    }
    for (auto& fn : posted) fn();
}

void DestroyComponentNow(Component* c, bool runDisable);

}  // namespace

// Destroys an object at once with its callbacks: OnDisable where enabled, OnDestroy where awoken, then
// removal. Used at the end of the frame and by scene unloads.
void DestroyNow(Object* object);

struct EngineAccess {
    static bool IsTransformComponent(Component* c) { return c->IsTransform(); }
    static void Disable(Component* c) {
        if (c->enableApplied) c->RunDisable();
    }
    static void RunOnDestroy(Component* c) {
        if (c->awoken && !c->IsTransform()) c->OnDestroy();
    }
    static void Start(Component* c) {
        if (c->started) return;
        c->started = true;
        c->Start();
    }
    static bool Started(Component* c) { return c->started; }
    static void Update(Component* c) { c->Update(); }
    static void LateUpdate(Component* c) { c->LateUpdate(); }
    static void MarkDestroying(Object* o) { o->destroying = true; }
};

namespace {

void CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& child : o.Children()) CollectTree(*child, out);
}

void DestroyGameObjectNow(GameObject* go) {
    bool active = go->ActiveInHierarchy() && !go->creationPending;
    std::vector<GameObject*> tree;
    CollectTree(*go, tree);
    for (GameObject* o : tree) {
        Object* asObject = o;
        EngineAccess::MarkDestroying(asObject);
        for (auto& c : o->Components()) EngineAccess::MarkDestroying(c.get());
    }
    // Index loops: callbacks may add components (they were never awoken and go with the object).
    if (active)
        for (GameObject* o : tree)
            for (size_t i = 0; i < o->Components().size(); ++i) EngineAccess::Disable(o->Components()[i].get());
    for (GameObject* o : tree)
        for (size_t i = 0; i < o->Components().size(); ++i) {
            Component* c = o->Components()[i].get();
            Routines::StopOwnedBy(c);
            EngineAccess::RunOnDestroy(c);
        }
    // Remove from the owner; the unique_ptr's release deletes the tree.
    Ref<GameObject> still(go);
    if (!still) return;
    if (GameObject* p = go->Parent()) {
        auto& list = const_cast<std::vector<std::unique_ptr<GameObject>>&>(p->Children());
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == go) {
                auto owned = std::move(*it);
                list.erase(it);
                return;
            }
    } else if (Scene* s = go->GetScene()) {
        for (auto it = s->roots.begin(); it != s->roots.end(); ++it)
            if (it->get() == go) {
                auto owned = std::move(*it);
                s->roots.erase(it);
                return;
            }
    }
}

void DestroyComponentNow(Component* c, bool runDisable) {
    if (EngineAccess::IsTransformComponent(c)) return;
    EngineAccess::MarkDestroying(c);
    if (runDisable) EngineAccess::Disable(c);
    Routines::StopOwnedBy(c);
    EngineAccess::RunOnDestroy(c);
    GameObject& go = c->GetGameObject();
    auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(go.Components());
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            auto owned = std::move(*it);
            list.erase(it);
            return;
        }
}

}  // namespace

void DestroyNow(Object* object) {
    ++S().destroyDepth;
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c, true);
    // Destroys requested by the callbacks above run once this one is complete.
    if (--S().destroyDepth == 0 && !S().inFrame) Engine::FlushDestroys();
}

bool Engine::InFrame() { return S().inFrame; }

int Engine::AddHook(FramePhase phase, std::function<void()> hook) {
    int id = S().nextHookId++;
    S().hooks[static_cast<int>(phase)].push_back({id, std::move(hook)});
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& list : S().hooks) std::erase_if(list, [&](const Hook& h) { return h.id == id; });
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
    if (auto* go = dynamic_cast<GameObject*>(object))
        go->MarkDestroying();
    else
        EngineAccess::MarkDestroying(object);
    S().destroyQueue.emplace_back(object);
    if (!S().inFrame && S().destroyDepth == 0) FlushDestroys();
}

void Engine::FlushDestroys() {
    ++S().destroyDepth;
    for (int guard = 0; guard < 64 && !S().destroyQueue.empty(); ++guard) {
        auto queue = std::move(S().destroyQueue);
        S().destroyQueue.clear();
        for (auto& ref : queue)
            if (Object* o = ref.Get()) DestroyNow(o);
    }
    --S().destroyDepth;
}

void Engine::Step(double dt) {
    auto& s = S();
    s.inFrame = true;
    Time::BeginFrame(dt);

    RunHooks(FramePhase::Input);
    RunHooks(FramePhase::Events);

    for (int round = 0; round < 16; ++round) {
        bool any = false;
        for (auto& ref : LiveComponents()) {
            Component* c = ref.Get();
            if (!c || EngineAccess::Started(c) || !c->IsActiveAndEnabled()) continue;
            any = true;
            EngineAccess::Start(c);
        }
        if (!any) break;
    }

    for (auto& ref : LiveComponents())
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled() && EngineAccess::Started(c))
            EngineAccess::Update(c);

    RunPosted();
    RunHooks(FramePhase::Async);
    Routines::ResumeWaiting(Time::GameTime(), Time::FrameCount());
    RunHooks(FramePhase::Tweens);

    for (auto& ref : LiveComponents())
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled() && EngineAccess::Started(c))
            EngineAccess::LateUpdate(c);

    RunHooks(FramePhase::Render);
    Routines::ResumeEndOfFrame();

    for (int round = 0; round < 8; ++round) {
        FlushDestroys();
        SceneManager::ProcessLoads();
        if (s.destroyQueue.empty()) break;
    }
    s.inFrame = false;
}

void Engine::Reset() {
    auto& s = S();
    Routines::StopAll();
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
    Time::Reset();
}

void Application::Quit() { S().quit = true; }
bool Application::IsQuitRequested() { return S().quit; }
void Application::ClearQuit() { S().quit = false; }
std::string Application::Version() { return TILECARDS_VERSION; }

}  // namespace engine
