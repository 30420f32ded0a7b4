#include "engine/catalogue/Catalogue.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "engine/catalogue/CatalogueIndex.h"
#include "engine/catalogue/ContentSource.h"
#include "engine/catalogue/DownloadCache.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Sha256.h"
#include "engine/routine/Routine.h"

namespace engine {
namespace {

// Index documents above this size are refused; documents of one root above this count too.
constexpr std::int64_t MaxIndexBytes = 16 << 20;
constexpr size_t MaxIndexDocuments = 64;

struct Resolved {
    CatalogueEntry entry;
    bool remote = false;
};

// The index documents of one root, by file, in the order they were reached from the main index.
struct IndexSet {
    bool ok = false;
    std::string error;
    std::vector<std::string> order;
    std::map<std::string, std::string> texts;
    std::map<std::string, CatalogueIndexDocument> documents;
};

struct State {
    std::optional<CatalogueConfig> config;
    std::uint64_t generation = 1;
    bool initialized = false;
    bool initRunning = false;
    std::vector<std::string> locators;
    std::map<std::string, Resolved> entries;
    std::shared_ptr<IndexSet> localSet;
    std::shared_ptr<IndexSet> remoteSet;   // the remote documents in use
    std::shared_ptr<IndexSet> checkedSet;  // the remote documents of the last update check
    std::unique_ptr<ContentSource> local;
    std::unique_ptr<ContentSource> remote;
    std::unique_ptr<DownloadCache> cache;
    int hook = 0;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::string> held;
};

State& S() {
    static State s;
    return s;
}

std::string Quote(const std::string& text) { return "'" + EscapeControl(text) + "'"; }

void EnsureReady() {
    auto& s = S();
    if (!s.config) Catalogue::Configure(CatalogueConfig::FromSettings());
    if (!s.hook)
        s.hook = Engine::AddHook(FramePhase::Async, [] {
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

bool Stale(std::uint64_t generation) { return generation != S().generation; }

// Fails `op` and returns false when the catalogue cannot serve it: reset meanwhile, or not initialised.
bool Serving(CatalogueOperationBase& op, std::uint64_t generation) {
    if (Stale(generation)) {
        op.Fail("the catalogue was reset while " + op.description + " was running");
        return false;
    }
    if (!S().initialized) {
        op.Fail("the catalogue is not initialised (InitializeAsync has not succeeded)");
        return false;
    }
    return true;
}

Routine WaitForInitialization(std::uint64_t generation) {
    while (S().initRunning && !Stale(generation)) co_await NextFrame{};
}

Routine WaitForJob(std::shared_ptr<FetchJob> job, CatalogueOperationBase* op, std::int64_t before) {
    auto note = [&] {
        if (!op) return;
        op->download.downloadedBytes = before + job->received;
        if (op->download.totalBytes > 0) op->SetProgress(op->download.Percent());
    };
    while (!job->done) {
        note();
        co_await NextFrame{};
    }
    note();
}

// Adds one document's text to the set; queues the documents it lists.
bool AddDocument(IndexSet& set, const std::string& prefix, const std::string& file, std::string text,
                 std::deque<std::string>& queue) {
    CatalogueIndexDocument document;
    std::string error;
    if (!ParseCatalogueIndex(text, prefix + file, document, error)) {
        set.error = error;
        return false;
    }
    for (const auto& next : document.catalogues) queue.push_back(next);
    set.order.push_back(file);
    set.texts[file] = std::move(text);
    set.documents[file] = std::move(document);
    return true;
}

// Fetches the main index of `source` and every document reachable from it.
Routine FetchIndexSet(ContentSource* source, std::string prefix, std::shared_ptr<IndexSet> set,
                      std::uint64_t gen) {
    std::deque<std::string> queue{Catalogue::IndexFile};
    while (!queue.empty()) {
        std::string file = queue.front();
        queue.pop_front();
        if (set->texts.count(file)) continue;
        if (set->order.size() >= MaxIndexDocuments) {
            set->error = prefix + Catalogue::IndexFile + " reaches more than " +
                         std::to_string(MaxIndexDocuments) + " index documents";
            co_return;
        }
        auto job = source->Fetch(file, MaxIndexBytes);
        co_await WaitForJob(job, nullptr, 0);
        if (Stale(gen)) co_return;  // the source is gone
        if (!job->ok) {
            set->error = job->error;
            co_return;
        }
        if (!AddDocument(*set, prefix, file, std::move(job->data), queue)) co_return;
    }
    set->ok = true;
}

// The remote documents as last cached, or a set with an error.
std::shared_ptr<IndexSet> CachedRemoteSet(const DownloadCache& cache) {
    auto set = std::make_shared<IndexSet>();
    std::deque<std::string> queue{Catalogue::IndexFile};
    while (!queue.empty()) {
        std::string file = queue.front();
        queue.pop_front();
        if (set->texts.count(file)) continue;
        auto text = cache.ReadIndex(file);
        if (!text) {
            set->error = "no cached copy of remote:" + file;
            return set;
        }
        if (set->order.size() >= MaxIndexDocuments || !AddDocument(*set, "remote:", file, std::move(*text), queue))
            return set;
    }
    set->ok = true;
    return set;
}

// Writes the entries of a set into `entries` (over those there) and its locators; false on an address that
// two documents of the set list.
bool MergeSet(const IndexSet& set, bool remote, std::map<std::string, Resolved>& entries,
              std::vector<std::string>& locators, std::string& error) {
    const std::string prefix = remote ? "remote:" : "local:";
    std::map<std::string, std::string> ownerOf;
    for (const auto& file : set.order) {
        locators.push_back(prefix + file);
        for (const auto& entry : set.documents.at(file).entries) {
            auto [it, fresh] = ownerOf.emplace(entry.address, file);
            if (!fresh) {
                error = "the address " + Quote(entry.address) + " is listed in both " + prefix + it->second +
                        " and " + prefix + file;
                return false;
            }
            entries[entry.address] = Resolved{entry, remote};
        }
    }
    return true;
}

// Rebuilds the entries and locators from the local set and `remoteSet` (none: local only).
bool Rebuild(const std::shared_ptr<IndexSet>& remoteSet, std::string& error) {
    auto& s = S();
    std::map<std::string, Resolved> entries;
    std::vector<std::string> locators;
    if (!MergeSet(*s.localSet, false, entries, locators, error)) return false;
    if (remoteSet && !MergeSet(*remoteSet, true, entries, locators, error)) return false;
    s.entries = std::move(entries);
    s.locators = std::move(locators);
    s.remoteSet = remoteSet;
    return true;
}

void CacheRemoteSet(const IndexSet& set) {
    for (const auto& [file, text] : set.texts) {
        std::string error;
        if (!S().cache->WriteIndex(file, text, error))
            Log::Warning("Catalogue: cannot keep a copy of remote:" + file + ": " + error);
    }
}

Routine InitializeRoutine(std::shared_ptr<CatalogueOperation<CatalogueInitResult>> op, std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    auto& s = S();
    if (Stale(gen)) {
        op->Fail("the catalogue was reset while " + op->description + " was running");
        co_return;
    }
    if (s.initialized) {
        op->result.locators = s.locators;
        op->Succeed();
        co_return;
    }
    s.initRunning = true;
    auto localSet = std::make_shared<IndexSet>();
    co_await FetchIndexSet(s.local.get(), "local:", localSet, gen);
    if (Stale(gen)) {
        op->Fail("the catalogue was reset while " + op->description + " was running");
        co_return;
    }
    if (!localSet->ok) {
        s.initRunning = false;
        op->Fail("cannot read the content index: " + localSet->error);
        co_return;
    }
    s.localSet = localSet;

    std::shared_ptr<IndexSet> remoteSet;
    if (s.remote) {
        remoteSet = std::make_shared<IndexSet>();
        co_await FetchIndexSet(s.remote.get(), "remote:", remoteSet, gen);
        if (Stale(gen)) {
            op->Fail("the catalogue was reset while " + op->description + " was running");
            co_return;
        }
        if (remoteSet->ok) {
            CacheRemoteSet(*remoteSet);
        } else {
            std::string why = remoteSet->error;
            remoteSet = CachedRemoteSet(*s.cache);
            if (remoteSet->ok) {
                Log::Warning("Catalogue: the index of " + s.remote->Root() + " cannot be read (" + why +
                             "); using its cached copy");
            } else {
                Log::Warning("Catalogue: the index of " + s.remote->Root() + " cannot be read (" + why +
                             "); using local content only");
                remoteSet.reset();
            }
        }
    }
    std::string error;
    if (!Rebuild(remoteSet, error)) {
        if (!remoteSet || !Rebuild(nullptr, error)) {
            s.initRunning = false;
            op->Fail("cannot read the content index: " + error);
            co_return;
        }
        Log::Error("Catalogue: the remote index is not used: " + error);
    }
    s.initialized = true;
    s.initRunning = false;
    op->result.locators = s.locators;
    op->Succeed();
}

// The bytes (and, for remote entries, the cached file) of one entry.
struct Obtained {
    bool ok = false;
    std::string data;
    std::string path;
    std::string error;
};

// `addToTotal`: count the download into the operation's total bytes (callers that counted it already pass false).
Routine ObtainEntry(Resolved resolved, CatalogueOperationBase* op, std::shared_ptr<Obtained> out, bool needData,
                    bool addToTotal, std::uint64_t gen) {
    auto& s = S();
    const CatalogueEntry& e = resolved.entry;
    if (!resolved.remote) {
        out->path = *s.local->LocalPath(e.file);
        if (needData) {
            auto job = s.local->Fetch(e.file, std::nullopt);
            if (!job->ok) {
                out->error = job->error;
                co_return;
            }
            out->data = std::move(job->data);
        }
        out->ok = true;
        co_return;
    }
    out->path = s.cache->FilePath(e.address);
    if (auto cached = s.cache->Read(e.address, e.size, e.sha256)) {
        out->data = std::move(*cached);
        out->ok = true;
        co_return;
    }
    std::int64_t before = op->download.downloadedBytes;
    if (addToTotal) op->download.totalBytes += e.size.value_or(0);
    auto job = s.remote->Fetch(e.file, e.size);
    co_await WaitForJob(job, op, before);
    if (Stale(gen)) {
        out->error = "the catalogue was reset during the download";
        co_return;
    }
    if (!e.size) op->download.totalBytes += job->received;
    if (!job->ok) {
        out->error = job->error;
        co_return;
    }
    if (e.size && static_cast<std::int64_t>(job->data.size()) != *e.size) {
        out->error = "the download of " + Quote(e.address) + " has " + std::to_string(job->data.size()) +
                     " bytes; its index gives " + std::to_string(*e.size);
        co_return;
    }
    if (e.sha256) {
        auto digest = Sha256Hex(BytesOf(job->data));
        if (!digest || digest.Value() != *e.sha256) {
            out->error = "the download of " + Quote(e.address) + " does not match the SHA-256 its index gives";
            co_return;
        }
    }
    std::string error;
    if (!s.cache->Write(e.address, job->data, error)) {
        if (!needData) {
            out->error = "cannot keep the download of " + Quote(e.address) + ": " + error;
            co_return;
        }
        Log::Warning("Catalogue: cannot keep the download of " + Quote(e.address) + ": " + error);
    }
    out->data = std::move(job->data);
    out->ok = true;
}

// The entry of `address`, or none with `op` failed.
std::optional<Resolved> Find(const std::string& address, CatalogueOperationBase& op) {
    auto it = S().entries.find(address);
    if (it == S().entries.end()) {
        op.Fail("the catalogue has no address " + Quote(address));
        return std::nullopt;
    }
    return it->second;
}

Routine LoadTextRoutine(std::shared_ptr<CatalogueOperation<std::shared_ptr<TextAsset>>> op, std::string address,
                        std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto resolved = Find(address, *op);
    if (!resolved) co_return;
    if (resolved->entry.kind != CatalogueAssetKind::Text) {
        op->Fail("the address " + Quote(address) + " is a scene, not a text asset");
        co_return;
    }
    auto got = std::make_shared<Obtained>();
    co_await ObtainEntry(*resolved, op.get(), got, true, true, gen);
    if (!got->ok) {
        op->Fail(got->error);
        co_return;
    }
    if (!op->released) op->result = std::make_shared<TextAsset>(address, std::move(got->data));
    op->Succeed();
}

Routine LoadSceneRoutine(std::shared_ptr<CatalogueOperation<SceneInstance>> op, std::string address,
                         LoadSceneMode mode, std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto resolved = Find(address, *op);
    if (!resolved) co_return;
    if (resolved->entry.kind != CatalogueAssetKind::Scene) {
        op->Fail("the address " + Quote(address) + " is a text asset, not a scene");
        co_return;
    }
    auto got = std::make_shared<Obtained>();
    co_await ObtainEntry(*resolved, op.get(), got, false, true, gen);
    if (!got->ok) {
        op->Fail(got->error);
        co_return;
    }
    auto sceneOp = SceneManager::LoadSceneDocumentAsync(address, got->path, mode);
    while (!sceneOp->IsDone()) {
        op->SetProgress(sceneOp->Progress());
        co_await NextFrame{};
    }
    if (sceneOp->error || !sceneOp->scene) {
        op->Fail(sceneOp->error.value_or("the scene " + Quote(address) + " did not load"));
        co_return;
    }
    op->result.address = address;
    op->result.scene = sceneOp->scene;
    op->Succeed();
}

Routine ClearCacheRoutine(std::shared_ptr<CatalogueOperation<bool>> op, std::string address, std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto resolved = Find(address, *op);
    if (!resolved) co_return;
    if (!resolved->remote) {
        op->result = false;  // local content is never cached
        op->Succeed();
        co_return;
    }
    auto removed = S().cache->Remove(address);
    if (!removed.ok) {
        op->Fail(removed.error);
        co_return;
    }
    op->result = removed.removed;
    op->Succeed();
}

Routine CheckUpdatesRoutine(std::shared_ptr<CatalogueOperation<std::vector<std::string>>> op, std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto& s = S();
    if (!s.remote) {
        op->Succeed();
        co_return;
    }
    auto fresh = std::make_shared<IndexSet>();
    co_await FetchIndexSet(s.remote.get(), "remote:", fresh, gen);
    if (!Serving(*op, gen)) co_return;
    if (!fresh->ok) {
        op->Fail("cannot check for catalogue updates: " + fresh->error);
        co_return;
    }
    std::vector<std::string> changed;
    for (const auto& file : fresh->order) {
        bool same = s.remoteSet && s.remoteSet->texts.count(file) && s.remoteSet->texts.at(file) == fresh->texts.at(file);
        if (!same) changed.push_back("remote:" + file);
    }
    s.checkedSet = fresh;
    op->result = changed;
    op->Succeed();
}

Routine UpdateRoutine(std::shared_ptr<CatalogueOperation<std::vector<std::string>>> op,
                      std::vector<std::string> catalogues, std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto& s = S();
    // The documents in use, with those named replaced by what the last check fetched.
    auto next = std::make_shared<IndexSet>();
    std::map<std::string, std::string> texts = s.remoteSet ? s.remoteSet->texts : std::map<std::string, std::string>{};
    for (const auto& name : catalogues) {
        std::string file = name.rfind("remote:", 0) == 0 ? name.substr(7) : "";
        if (file.empty() || !s.checkedSet || !s.checkedSet->texts.count(file)) {
            op->Fail("no update was found for the catalogue " + Quote(name));
            co_return;
        }
        texts[file] = s.checkedSet->texts.at(file);
    }
    std::deque<std::string> queue{Catalogue::IndexFile};
    while (!queue.empty()) {
        std::string file = queue.front();
        queue.pop_front();
        if (next->texts.count(file)) continue;
        if (!texts.count(file)) {
            op->Fail("the updated remote index lists remote:" + file + ", which was not fetched; check again");
            co_return;
        }
        if (next->order.size() >= MaxIndexDocuments || !AddDocument(*next, "remote:", file, texts.at(file), queue)) {
            op->Fail("cannot update the catalogues: " + next->error);
            co_return;
        }
    }
    next->ok = true;
    std::string error;
    if (!Rebuild(next, error)) {
        op->Fail("cannot update the catalogues: " + error);
        co_return;
    }
    CacheRemoteSet(*next);
    op->result = catalogues;
    op->Succeed();
}

// Remote entries of `label` not validly cached, or none with `op` failed for an unknown label.
std::optional<std::vector<Resolved>> LabelDownloads(const std::string& label, CatalogueOperationBase& op) {
    bool known = false;
    std::vector<Resolved> missing;
    for (const auto& [address, r] : S().entries) {
        if (std::find(r.entry.labels.begin(), r.entry.labels.end(), label) == r.entry.labels.end()) continue;
        known = true;
        if (r.remote && !S().cache->Has(address, r.entry.size, r.entry.sha256)) missing.push_back(r);
    }
    if (!known) {
        op.Fail("the catalogue has no label " + Quote(label));
        return std::nullopt;
    }
    return missing;
}

Routine DownloadSizeRoutine(std::shared_ptr<CatalogueOperation<std::int64_t>> op, std::string label,
                            std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto missing = LabelDownloads(label, *op);
    if (!missing) co_return;
    std::int64_t total = 0;
    for (const auto& r : *missing) total += r.entry.size.value_or(0);
    op->result = total;
    op->Succeed();
}

Routine DownloadRoutine(std::shared_ptr<CatalogueOperation<bool>> op, std::string label, std::uint64_t gen) {
    co_await NextFrame{};
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto missing = LabelDownloads(label, *op);
    if (!missing) co_return;
    std::int64_t total = 0;
    for (const auto& r : *missing) total += r.entry.size.value_or(0);
    op->download.totalBytes = total;
    for (const auto& r : *missing) {
        auto got = std::make_shared<Obtained>();
        co_await ObtainEntry(r, op.get(), got, false, false, gen);
        if (!got->ok) {
            op->Fail(got->error);
            co_return;
        }
    }
    op->result = true;
    op->Succeed();
}

template <class T, class F>
CatalogueHandle<T> Start(const std::string& description, F makeRoutine) {
    auto op = NewOperation<T>(description);
    Routines::Start(makeRoutine(op, S().generation), nullptr);
    return CatalogueHandle<T>(op);
}

}  // namespace

Scene* SceneInstance::Get() const {
    if (!scene) return nullptr;
    for (Scene* open : SceneManager::OpenScenes())
        if (open == scene) return scene;
    return nullptr;
}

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
    if (!ec) config.localRoot = absolute.lexically_normal().string();
    s.local = ContentSource::Open(config.localRoot);
    if (!config.remoteRoot.empty()) {
        s.remote = ContentSource::Open(config.remoteRoot);
        s.cache = std::make_unique<DownloadCache>(config.cacheDir, config.remoteRoot);
    }
    s.config = std::move(config);
}

bool Catalogue::IsInitialized() { return S().initialized; }

CatalogueHandle<CatalogueInitResult> Catalogue::InitializeAsync() {
    return Start<CatalogueInitResult>("InitializeAsync", [](auto op, auto gen) { return InitializeRoutine(op, gen); });
}

CatalogueHandle<std::shared_ptr<TextAsset>> Catalogue::LoadTextAsync(const std::string& address) {
    return Start<std::shared_ptr<TextAsset>>("LoadTextAsync " + Quote(address), [&](auto op, auto gen) {
        return LoadTextRoutine(op, address, gen);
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
    std::uint64_t generation = s.generation + 1, nextId = s.nextId;
    s = State{};
    s.hook = hook;
    s.generation = generation;
    s.nextId = nextId;
}

}  // namespace engine
