/*
 * Keeps the open scenes and the persistent one, and carries out loads and unloads. A load request
 * becomes a SceneLoadOperation, which Enqueue performs at once or leaves in the pending list for
 * ProcessLoads. Perform creates the scene, passes it to the installed builder and completes the
 * operation with a scene id or an error. An unload asked for during a destroy walk is finished
 * later by RunDeferredUnloads. Apart from the build list, these steps share the one State returned
 * by S().
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {

std::vector<BuildScene> SceneManager::buildScenes;

namespace {

struct State {
    std::vector<std::unique_ptr<Scene>> scenes;
    // Kept out of `scenes`, so OpenScenes, GetSceneByName and a Single load pass it over.
    std::unique_ptr<Scene> persistent;
    // Not owned, and may be null; UnloadScene clears it before freeing the scene it points to.
    Scene* active = nullptr;
    SceneBuilder builder;
    std::vector<std::shared_ptr<SceneLoadOperation>> pending;
    // Ids rather than pointers, because a scene may already be freed when its turn comes.
    std::vector<uint64_t> deferredUnloads;
    // Starts at 1, since FindScene treats 0 as no scene.
    uint64_t nextId = 1;
};

State& S() {
    static State s;
    return s;
}

void DestroySceneObjects(Scene& scene);

}  // namespace

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots)
        if (!r->IsDestroying()) out.push_back(r.get());
    return out;
}

namespace {
void DestroySceneObjects(Scene& scene) {
    // Repeats until the list is empty, so that roots added by callbacks during one pass are taken
    // by the next.
    while (!scene.roots.empty()) {
        // Refs: a destroy requested by a callback may take a later root first.
        std::vector<Ref<GameObject>> roots;
        for (auto& r : scene.roots) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (GameObject* o = r.Get()) DestroyNow(o);
    }
}
}  // namespace

void SceneManager::SetBuildScenes(std::vector<BuildScene> scenes) { buildScenes = std::move(scenes); }

bool SceneManager::LoadBuildList(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadFile(path, text)) {
        error = "cannot read the scene list " + path;
        return false;
    }
    auto parsed = ParseJson(text, path, error);
    if (!parsed) return false;
    const nlohmann::json& doc = *parsed;
    if (!doc.is_array()) {
        error = path + ": the scene list must be a JSON array";
        return false;
    }
    // Filled aside and installed only at the end, so a bad entry leaves the current build list as
    // it was. The entry number in the message counts from 0.
    std::vector<BuildScene> list;
    for (size_t i = 0; i < doc.size(); ++i) {
        const auto& e = doc[i];
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("document") ||
            !e["document"].is_string()) {
            error = path + ": entry " + std::to_string(i) + " needs the texts \"name\" and \"document\"";
            return false;
        }
        list.push_back({e["name"].get<std::string>(), e["document"].get<std::string>()});
    }
    SetBuildScenes(std::move(list));
    return true;
}

void SceneManager::SetSceneBuilder(SceneBuilder builder) { S().builder = std::move(builder); }

Scene& SceneManager::PersistentScene() {
    auto& s = S();
    if (!s.persistent) {
        s.persistent = std::make_unique<Scene>();
        s.persistent->name = "DontDestroyOnLoad";
        s.persistent->persistent = true;
        s.persistent->loaded = true;
        s.persistent->id = s.nextId++;
    }
    return *s.persistent;
}

Scene& SceneManager::CreateScene(const std::string& name, int buildIndex) {
    auto& s = S();
    auto scene = std::make_unique<Scene>();
    scene->name = name;
    scene->buildIndex = buildIndex;
    scene->loaded = true;
    scene->id = s.nextId++;
    Scene* raw = scene.get();
    s.scenes.push_back(std::move(scene));
    // A new scene becomes active only when no other is; loading a second one additively leaves the
    // first active.
    if (!s.active) s.active = raw;
    return *raw;
}

Scene* SceneManager::GetActiveScene() {
    auto& s = S();
    // With no active scene set, the first loaded one stands in. Nothing is stored here;
    // UnloadScene stores the result itself.
    if (s.active) return s.active;
    for (auto& sc : s.scenes)
        if (sc->loaded) return sc.get();
    return nullptr;
}

void SceneManager::SetActiveScene(Scene* scene) { S().active = scene; }

std::vector<Scene*> SceneManager::OpenScenes() {
    std::vector<Scene*> out;
    for (auto& sc : S().scenes)
        if (sc->loaded) out.push_back(sc.get());
    return out;
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& sc : S().scenes)
        if (sc->loaded && sc->name == name) return sc.get();
    return nullptr;
}

Scene* SceneManager::FindScene(uint64_t id) {
    if (id == 0) return nullptr;
    auto& s = S();
    // A scene being unloaded stays in the list until its objects are gone, but is already reported
    // as absent.
    for (auto& sc : s.scenes)
        if (sc->id == id) return sc->loaded ? sc.get() : nullptr;
    if (s.persistent && s.persistent->id == id) return s.persistent.get();
    return nullptr;
}

int SceneManager::SceneCount() { return static_cast<int>(OpenScenes().size()); }

// A visitor that returns false ends the whole walk, persistent roots included. Unlike
// GetRootGameObjects, this also passes on roots that are being destroyed.
void SceneManager::VisitRoots(const std::function<bool(GameObject&)>& visit) {
    // By index, without a snapshot: a visitor that changes the scenes makes the walk skip or end, never read freed
    // memory.
    auto& s = S();
    for (size_t i = 0; i < s.scenes.size(); ++i) {
        Scene* sc = s.scenes[i].get();
        if (!sc->loaded) continue;
        for (size_t k = 0; k < sc->roots.size(); ++k)
            if (!visit(*sc->roots[k])) return;
    }
    if (s.persistent)
        for (size_t k = 0; k < s.persistent->roots.size(); ++k)
            if (!visit(*s.persistent->roots[k])) return;
}

int SceneManager::SceneOrder(const Scene* scene) {
    auto& s = S();
    for (size_t i = 0; i < s.scenes.size(); ++i)
        if (s.scenes[i].get() == scene) return static_cast<int>(i);
    return static_cast<int>(s.scenes.size());  // the persistent scene comes last
}

bool SceneManager::UnloadScene(Scene* scene) {
    auto& s = S();
    // The persistent scene is not in this list, so asking to unload it returns false.
    auto it = std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == scene; });
    if (it == s.scenes.end()) return false;
    // Within a destroy walk the scene is not freed on the spot. It is marked unloaded, which hides
    // it from the lookups, its roots are handed to Destroy, and its id waits for
    // RunDeferredUnloads.
    if (Engine::InDestroyWalk()) {
        if (!scene->loaded) return true;  // already on its way
        scene->loaded = false;
        if (s.active == scene) s.active = nullptr;
        s.deferredUnloads.push_back(scene->id);
        for (auto& r : scene->roots) Destroy(r.get());
        return true;
    }
    scene->loaded = false;
    if (s.active == scene) s.active = nullptr;  // objects made by the callbacks below go elsewhere
    DestroySceneObjects(*scene);
    // Cleared a second time because a callback may have made this scene active again, which would
    // leave a dangling pointer after the erase.
    if (s.active == scene) s.active = nullptr;
    // Searched for again, since callbacks may have added or removed scenes and so invalidated
    // `it`.
    s.scenes.erase(std::find_if(s.scenes.begin(), s.scenes.end(), [&](auto& p) { return p.get() == scene; }));
    if (!s.active) s.active = GetActiveScene();
    return true;
}

void SceneManager::RunDeferredUnloads() {
    auto& s = S();
    while (!s.deferredUnloads.empty() && !Engine::InDestroyWalk()) {
        uint64_t id = s.deferredUnloads.front();
        // Taken off the queue before the unload, whose callbacks may queue further ids. An id that
        // matches no scene is simply dropped.
        s.deferredUnloads.erase(s.deferredUnloads.begin());
        for (auto& sc : s.scenes)
            if (sc->id == id) {
                // Outside the walk this call takes the full path and frees the scene, although it
                // is already marked unloaded. It erases from the list being iterated, so the loop
                // must end here.
                UnloadScene(sc.get());
                break;
            }
    }
}

void SceneManager::Clear() {
    auto& s = S();
    s.pending.clear();
    s.deferredUnloads.clear();
    while (!s.scenes.empty()) UnloadScene(s.scenes.back().get());
    // Goes last and without UnloadScene, which looks only in `scenes`. A later PersistentScene
    // call makes a new one.
    if (s.persistent) {
        DestroySceneObjects(*s.persistent);
        s.persistent.reset();
    }
    s.active = nullptr;
}

namespace {

std::shared_ptr<SceneLoadOperation> MakeOperation(const std::string& name, const std::string& path, int index,
                                                  LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    op->documentPath = path;
    op->buildIndex = index;
    op->mode = mode;
    return op;
}

std::shared_ptr<SceneLoadOperation> ByName(const std::string& name, LoadSceneMode mode) {
    const auto& list = SceneManager::BuildScenes();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return MakeOperation(name, list[i].documentPath, static_cast<int>(i), mode);
    // An unknown name still yields an operation. Its error is set now, but logged and completed
    // only when Perform reaches it, so an asynchronous caller gets an object to watch.
    auto op = MakeOperation(name, "", -1, mode);
    op->error = "Scene '" + name + "' is not in the build list";
    return op;
}

std::shared_ptr<SceneLoadOperation> ByIndex(int index, LoadSceneMode mode) {
    const auto& list = SceneManager::BuildScenes();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        // With three scenes in the list the valid indices are 0 to 2; index 3 gives an operation
        // named "#3" that carries an error.
        auto op = MakeOperation("#" + std::to_string(index), "", index, mode);
        op->error = "Scene with build index " + std::to_string(index) + " is not in the build list";
        return op;
    }
    return MakeOperation(list[static_cast<size_t>(index)].name, list[static_cast<size_t>(index)].documentPath, index,
                         mode);
}

void Perform(SceneLoadOperation& op) {
    auto& s = S();
    if (op.error) {
        Log::Error(*op.error);
        op.Complete();
        return;
    }
    if (!s.builder) {
        op.error = "No scene builder is installed";
        Log::Error(*op.error);
        op.Complete();
        return;
    }
    Scene& scene = SceneManager::CreateScene(op.sceneName, op.buildIndex);
    scene.documentPath = op.documentPath;
    std::string path = op.documentPath;
    // A relative path is taken from the content folder: with that set to /c, a.json becomes
    // /c/a.json. An empty path reaches the builder unchanged.
    if (!path.empty() && path[0] != '/') path = Paths::ContentDir() + "/" + path;
    std::string error;
    // The builder chooses when to call this. If it fails before doing so, the old scenes stay open
    // and only the new one is unloaded.
    auto replaceOpenScenes = [&] {
        if (op.mode != LoadSceneMode::Single) return;
        // Copied first, because UnloadScene erases from s.scenes.
        std::vector<Scene*> old;
        for (auto& open : s.scenes)
            if (open.get() != &scene) old.push_back(open.get());
        for (Scene* o : old) SceneManager::UnloadScene(o);
        // Set after the unloads, since each one that removes the active scene may pick another old
        // scene in its place.
        s.active = &scene;
    };
    if (!s.builder(scene, path, error, replaceOpenScenes)) {
        op.error = "Scene '" + op.sceneName + "' failed to load: " + error;
        Log::Error(*op.error);
        // Removes whatever the builder had made before it failed; the operation gets an error and
        // no scene id.
        SceneManager::UnloadScene(&scene);
    } else {
        op.sceneId = scene.id;
    }
    op.Complete();
}

void Enqueue(const std::shared_ptr<SceneLoadOperation>& op, bool async) {
    // Stage 2 means ready to perform. An asynchronous load starts at 0 and so needs two
    // ProcessLoads calls, a plain one requested during a frame needs one, and a plain one
    // requested outside a frame is done before Enqueue returns.
    op->stage = async ? 0 : 2;
    if (!async && !Engine::InFrame()) {
        Perform(*op);
        return;
    }
    S().pending.push_back(op);
}

}  // namespace

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { Enqueue(ByName(name, mode), false); }
void SceneManager::LoadScene(int index, LoadSceneMode mode) { Enqueue(ByIndex(index, mode), false); }

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = ByName(name, mode);
    Enqueue(op, true);
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int index, LoadSceneMode mode) {
    auto op = ByIndex(index, mode);
    Enqueue(op, true);
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneDocumentAsync(const std::string& name,
                                                                        const std::string& documentPath,
                                                                        LoadSceneMode mode) {
    // The build list is not consulted here, hence the index -1.
    auto op = MakeOperation(name, documentPath, -1, mode);
    Enqueue(op, true);
    return op;
}

void SceneManager::ProcessLoads() {
    auto& s = S();
    // Moved aside because performing a load may queue others; those wait for the next call instead
    // of changing the list during the loop.
    auto pending = std::move(s.pending);
    s.pending.clear();
    for (auto& op : pending) {
        if (op->stage >= 2) {
            Perform(*op);
        } else {
            // The first call only moves the operation to stage 2 and its progress to 0.9; the next
            // call performs it.
            op->stage = 2;
            op->SetProgress(0.9f);
            s.pending.push_back(op);
        }
    }
}

}  // namespace engine
