#pragma once
// Scenes and their loading. A scene owns its root objects. Scenes come from documents: the build list
// (content/scenes.json) gives each scene's name, build index and document.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

class GameObject;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
    const std::string& GetName() const { return name; }
    int GetBuildIndex() const { return buildIndex; }
    bool IsLoaded() const { return loaded; }
    // The root objects, in order.
    std::vector<GameObject*> GetRootGameObjects() const;
    const std::string& DocumentPath() const { return documentPath; }
    // Unique for the process and never reused, unlike the scene's address: hold this, not a Scene*.
    uint64_t GetId() const { return id; }

    // Engine internals: the scene manager, objects and the document loader maintain these.
    std::string name;
    std::string documentPath;
    int buildIndex = -1;
    bool loaded = false;
    bool persistent = false;  // the scene of objects kept across loads
    uint64_t id = 0;
    std::vector<std::unique_ptr<GameObject>> roots;
};

struct BuildScene {
    std::string name;
    std::string documentPath;  // absolute, or relative to the content folder
};

// Builds the objects of a scene document into `scene` in two phases: every object is built and every
// reference resolved; then `beforeCreation` runs (a load in place of the open scenes unloads them there) and
// the creation callbacks run in document order. On failure nothing is left in the scene, `beforeCreation`
// never runs, and it returns false with a message naming the document and the field. Installed by the
// document layer.
using SceneBuilder = std::function<bool(Scene& scene, const std::string& documentPath, std::string& error,
                                        const std::function<void()>& beforeCreation)>;

class SceneManager {
public:
    static void SetBuildScenes(std::vector<BuildScene> scenes);
    // Reads the build list from a JSON document: [{"name": "...", "document": "..."}]; false with a message.
    static bool LoadBuildList(const std::string& path, std::string& error);
    static const std::vector<BuildScene>& BuildScenes() { return buildScenes; }
    static void SetSceneBuilder(SceneBuilder builder);

    // Loads at the end of the current frame (at once when no frame is running). A Single load destroys every
    // object of the open scenes except those kept across loads, once the new scene has been built: a scene
    // that fails to build leaves the open scenes as they were. Unknown names are logged errors.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads over the two frames that follow: progress is 0.9 at the end of this one, and the operation
    // completes at the end of the next, when the scene is built and activated. A failed load completes with
    // `error` set.
    static std::shared_ptr<class SceneLoadOperation> LoadSceneAsync(const std::string& name,
                                                                    LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<class SceneLoadOperation> LoadSceneAsync(int buildIndex,
                                                                    LoadSceneMode mode = LoadSceneMode::Single);
    // A scene that is not in the build list (a catalogue scene), from its document.
    static std::shared_ptr<class SceneLoadOperation> LoadSceneDocumentAsync(const std::string& name,
                                                                            const std::string& documentPath,
                                                                            LoadSceneMode mode);
    // Destroys the scene's objects and closes it. Asked for from a callback of a destroy walk, the scene closes
    // at once for lookups and its objects join the walk; it is removed once the walk is over.
    static bool UnloadScene(Scene* scene);
    // The open scene with this id, or none (also for an id of a scene since unloaded).
    static Scene* FindScene(uint64_t id);

    // The scene new objects are created in: the first open scene, or the one set active.
    static Scene* GetActiveScene();
    static void SetActiveScene(Scene* scene);
    static std::vector<Scene*> OpenScenes();
    static Scene* GetSceneByName(const std::string& name);
    static int SceneCount();
    // Visits the roots of every open scene (the scene of objects kept across loads last).
    static void VisitRoots(const std::function<bool(GameObject&)>& visit);
    // The position of a scene in the order VisitRoots walks them.
    static int SceneOrder(const Scene* scene);

    // Destroys every scene and object at once (tests and shutdown).
    static void Clear();

    // Frame-loop internals.
    static void ProcessLoads();
    static void RunDeferredUnloads();
    static Scene& PersistentScene();
    static Scene& CreateScene(const std::string& name, int buildIndex = -1);

private:
    static std::vector<BuildScene> buildScenes;
};

class SceneLoadOperation : public AsyncOperation {
public:
    std::string sceneName;
    std::string documentPath;
    LoadSceneMode mode = LoadSceneMode::Single;
    int buildIndex = -1;
    std::optional<std::string> error;
    uint64_t sceneId = 0;  // set when loaded
    int stage = 0;
    // The loaded scene while it is open; none before, after a failure, and once it has been unloaded.
    Scene* GetScene() const { return SceneManager::FindScene(sceneId); }
};

}  // namespace engine
