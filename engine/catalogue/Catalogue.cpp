/*
 * Starts the catalogue's asynchronous operations and keeps the shared state they run on. A public
 * call builds an operation through Start, which sets up the configuration and frame hook if
 * needed, records the handle as held and hands a routine to the engine; the caller gets the handle
 * at once. Releasing erases that record. Reset replaces the state and raises the generation, by
 * which routines still waiting learn that their catalogue is gone.
 */
#include "engine/catalogue/Catalogue.h"

#include <filesystem>

#include "engine/catalogue/CatalogueState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"

namespace engine {

using namespace catalogue_detail;

namespace {

void EnsureReady() {
    auto& s = S();
    if (!s.config) Catalogue::Configure(CatalogueConfig::FromSettings());
    if (!s.hook)
        s.hook = Engine::AddHook(FramePhase::Async, [] {
            // Looks the source up anew each frame, since Configure, Reset or a failed cache check
            // can replace or drop it while the hook lives on.
            if (S().remote) S().remote->Poll();
        });
}

template <class T>
std::shared_ptr<CatalogueOperation<T>> NewOperation(const std::string& description) {
    EnsureReady();
    auto& s = S();
    auto op = std::make_shared<CatalogueOperation<T>>();
    op->id = s.nextId++;
    op->description = description;
    s.held[op->id] = description;
    return op;
}


template <class T, class F>
CatalogueHandle<T> Start(const std::string& description, F makeRoutine) {
    auto op = NewOperation<T>(description);
    // The generation is read only after NewOperation, whose first call may run Configure and so
    // raise it, for example from 1 to 2; a value read earlier would make the routine stale from
    // the start. makeRoutine runs before Start returns, so its lambdas may capture by reference:
    // the routines take their arguments by value.
    Routines::Start(makeRoutine(op, S().generation), nullptr);
    return CatalogueHandle<T>(op);
}


}  // namespace

Scene* SceneInstance::Get() const { return SceneManager::FindScene(sceneId); }

CatalogueConfig CatalogueConfig::FromSettings() {
    CatalogueConfig config;
    config.localRoot = Paths::ContentDir();
    config.remoteRoot = Settings::GetOr(Catalogue::RemoteRootSetting, "");
    config.cacheDir = Paths::CacheDir() + "/catalogue";
    return config;
}

void Catalogue::Configure(CatalogueConfig config) {
    Reset();
    auto& s = S();
    std::error_code ec;
    auto absolute = std::filesystem::absolute(config.localRoot, ec);
    // If the path cannot be made absolute, the root stays as given.
    if (!ec) config.localRoot = absolute.lexically_normal().string();
    s.local = ContentSource::Open(config.localRoot);
    // Source and cache are created together because InitializeRoutine uses the cache unchecked
    // whenever a remote source exists.
    if (!config.remoteRoot.empty()) {
        s.remote = ContentSource::Open(config.remoteRoot, config.downloadDeadlineSeconds);
        s.cache = std::make_unique<DownloadCache>(config.cacheDir, config.remoteRoot);
    }
    // Moved last, as the lines above still read from config.
    s.config = std::move(config);
}

bool Catalogue::IsInitialized() { return S().initialized; }

CatalogueHandle<CatalogueInitResult> Catalogue::InitializeAsync() {
    return Start<CatalogueInitResult>("InitializeAsync", [](auto op, auto gen) { return InitializeRoutine(op, gen); });
}

CatalogueHandle<std::shared_ptr<TextAsset>> Catalogue::LoadTextAsync(const std::string& address, EntryChecks checks) {
    return Start<std::shared_ptr<TextAsset>>("LoadTextAsync " + Quote(address), [&](auto op, auto gen) {
        return LoadTextRoutine(op, address, checks, gen);
    });
}

CatalogueHandle<SceneInstance> Catalogue::LoadSceneAsync(const std::string& address, LoadSceneMode mode) {
    return Start<SceneInstance>("LoadSceneAsync " + Quote(address), [&](auto op, auto gen) {
        return LoadSceneRoutine(op, address, mode, gen);
    });
}

CatalogueHandle<bool> Catalogue::ClearDependencyCacheAsync(const std::string& address) {
    return Start<bool>("ClearDependencyCacheAsync " + Quote(address), [&](auto op, auto gen) {
        return ClearCacheRoutine(op, address, gen);
    });
}

CatalogueHandle<std::vector<std::string>> Catalogue::CheckForCatalogUpdates() {
    return Start<std::vector<std::string>>("CheckForCatalogUpdates",
                                           [](auto op, auto gen) { return CheckUpdatesRoutine(op, gen); });
}

CatalogueHandle<std::vector<std::string>> Catalogue::UpdateCatalogs(const std::vector<std::string>& catalogues) {
    return Start<std::vector<std::string>>("UpdateCatalogs", [&](auto op, auto gen) {
        return UpdateRoutine(op, catalogues, gen);
    });
}

CatalogueHandle<std::int64_t> Catalogue::GetDownloadSizeAsync(const std::string& label) {
    return Start<std::int64_t>("GetDownloadSizeAsync " + Quote(label), [&](auto op, auto gen) {
        return DownloadSizeRoutine(op, label, gen);
    });
}

CatalogueHandle<bool> Catalogue::DownloadDependenciesAsync(const std::string& label) {
    return Start<bool>("DownloadDependenciesAsync " + Quote(label), [&](auto op, auto gen) {
        return DownloadRoutine(op, label, gen);
    });
}

bool Catalogue::ReleaseOperation(CatalogueOperationBase* op) {
    if (!op) {
        Log::Error("Catalogue: Release was given an empty handle");
        return false;
    }
    if (op->released) {
        Log::Error("Catalogue: the handle of " + op->description + " was released twice");
        return false;
    }
    // A routine still running is not stopped; LoadTextRoutine reads this flag so as not to store a
    // result after the release.
    op->released = true;
    op->DropResult();
    S().held.erase(op->id);
    return true;
}

int Catalogue::HeldHandleCount() { return static_cast<int>(S().held.size()); }

std::vector<std::string> Catalogue::HeldHandles() {
    std::vector<std::string> out;
    for (const auto& [id, description] : S().held) out.push_back(description);
    return out;
}

void Catalogue::Reset() {
    auto& s = S();
    if (s.remote) s.remote->CancelAll();
    int hook = s.hook;
    // Ids continue across a reset: if handle 5 is released afterwards, erase(5) finds nothing,
    // whereas restarted ids could make it drop a newer operation's record.
    std::uint64_t generation = s.generation + 1, nextId = s.nextId;
    s = State{};
    // Kept so that EnsureReady does not add a second hook.
    s.hook = hook;
    s.generation = generation;
    s.nextId = nextId;
}

}  // namespace engine
