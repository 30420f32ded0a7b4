#pragma once
// The asset catalogue: content found by address through index documents (CatalogueIndex.h), loaded by
// asynchronous operations that the frame loop completes.
//
// Content comes from the local content folder and, when one is configured, from a remote root (a folder or an
// HTTP(S) address) whose index documents list newer or further content. Remote entries win over local
// entries of the same address. Remote files are downloaded into a cache under the cache folder and checked
// against the size and digest their index gives; the cache is the only place the catalogue deletes anything.
//
// Initialise first: every other operation waits for a running initialisation and fails when the catalogue is
// not initialised. Unknown addresses and labels fail with an error report that names them.
//
// Release: each handle is released by its caller once used. Releasing a text asset's handle drops the
// catalogue's claim on the asset (copies of the shared pointer stay usable); releasing a scene's handle does
// not unload the scene. Releasing a handle twice, or an empty one, is an error: it is logged and ignored.
// HeldHandleCount tells how many handles are not released yet.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/catalogue/CatalogueHandle.h"
#include "engine/catalogue/EntryCheck.h"
#include "engine/core/Scene.h"

namespace engine {

// A text asset: the file's bytes, readable as text or as its exact bytes.
class TextAsset {
public:
    TextAsset(std::string address, std::string data) : address(std::move(address)), data(std::move(data)) {}
    const std::string& Address() const { return address; }
    const std::string& Text() const { return data; }
    std::span<const std::uint8_t> Bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
    }

private:
    std::string address;
    std::string data;
};

// A scene loaded from the catalogue.
struct SceneInstance {
    std::string address;
    uint64_t sceneId = 0;  // the scene's identity: a later scene at the same address is another scene
    // The scene while it is open; none once a later load or an unload has closed it.
    Scene* Get() const;
};

struct CatalogueInitResult {
    // One locator per index document in use: "local:<file>" and "remote:<file>".
    std::vector<std::string> locators;
    int LocatorCount() const { return static_cast<int>(locators.size()); }
};

struct CatalogueConfig {
    std::string localRoot;   // the content folder
    std::string remoteRoot;  // empty for none; a folder, or an address beginning with http:// or https://
    std::string cacheDir;    // where remote files are kept
    long downloadDeadlineSeconds = 0;  // more than 0: the deadline of every download (tests); see ContentSource.h

    // The content folder, the remote root from the setting TILECARDS_CONTENT_REMOTE_ROOT (none when unset),
    // and <cache folder>/catalogue.
    static CatalogueConfig FromSettings();
};

class Catalogue {
public:
    static constexpr const char* RemoteRootSetting = "TILECARDS_CONTENT_REMOTE_ROOT";
    static constexpr const char* IndexFile = "catalogue.json";

    // Sets where content comes from and forgets everything loaded; without a call, the first operation uses
    // CatalogueConfig::FromSettings().
    static void Configure(CatalogueConfig config);
    static bool IsInitialized();

    // Reads the index documents. Fails when the local main index is missing or malformed. A remote root that
    // cannot be reached is replaced by its cached index documents, or left out, with a warning.
    static CatalogueHandle<CatalogueInitResult> InitializeAsync();
    // The bytes are checked against the size and SHA-256 the index records; with EntryChecks::Required the
    // index must record both (the load fails otherwise).
    static CatalogueHandle<std::shared_ptr<TextAsset>> LoadTextAsync(const std::string& address,
                                                                     EntryChecks checks = EntryChecks::WhenRecorded);
    // Loads the scene document of `address` beside the open scenes (Additive) or in their place (Single); the
    // scene is activated when loaded.
    static CatalogueHandle<SceneInstance> LoadSceneAsync(const std::string& address, LoadSceneMode mode);
    // Removes the cached download of `address`; the result tells whether something was removed.
    static CatalogueHandle<bool> ClearDependencyCacheAsync(const std::string& address);
    // Fetches the remote index documents again; the result lists those that differ from the ones in use
    // (empty without a remote root).
    static CatalogueHandle<std::vector<std::string>> CheckForCatalogUpdates();
    // Puts into use the documents that the last check found changed (each named as the check gave it); the
    // result lists the locators updated.
    static CatalogueHandle<std::vector<std::string>> UpdateCatalogs(const std::vector<std::string>& catalogues);
    // Bytes still to download for the entries of `label` (remote entries not validly cached).
    static CatalogueHandle<std::int64_t> GetDownloadSizeAsync(const std::string& label);
    // Downloads every remote entry of `label` not validly cached; GetDownloadStatus gives the bytes so far.
    static CatalogueHandle<bool> DownloadDependenciesAsync(const std::string& label);

    template <class T>
    static bool Release(const CatalogueHandle<T>& handle) {
        return ReleaseOperation(handle.State());
    }
    static int HeldHandleCount();
    // Descriptions of the handles not released yet, oldest first (for messages and tests).
    static std::vector<std::string> HeldHandles();

    // Forgets the configuration, the indexes, every operation and the count of held handles (tests).
    static void Reset();

private:
    static bool ReleaseOperation(CatalogueOperationBase* operation);
};

}  // namespace engine
