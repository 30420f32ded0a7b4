#pragma once
// Internal to engine/catalogue: the catalogue's state and the steps its operations share. Every operation is a
// routine owned by the engine; `generation` tells a routine whether the catalogue was reset while it waited.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/catalogue/Catalogue.h"
#include "engine/catalogue/CatalogueIndex.h"
#include "engine/catalogue/ContentSource.h"
#include "engine/catalogue/DownloadCache.h"
#include "engine/catalogue/EntryCheck.h"
#include "engine/routine/Routine.h"

namespace engine::catalogue_detail {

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


State& S();
std::string Quote(const std::string& text);

bool Stale(std::uint64_t generation);
// Fails `op` and returns false when the catalogue cannot serve it: reset meanwhile, or not initialised.
bool Serving(CatalogueOperationBase& op, std::uint64_t generation);
Routine WaitForInitialization(std::uint64_t generation);
// Waits for a fetch, keeping the operation's downloaded bytes (from `before` on) and progress up to date.
Routine WaitForJob(std::shared_ptr<FetchJob> job, CatalogueOperationBase* op, std::int64_t before);

// Adds one document's text to the set; queues the documents it lists.
bool AddDocument(IndexSet& set, const std::string& prefix, const std::string& file, std::string text,
                 std::deque<std::string>& queue);
// Fetches the main index of `source` and every document reachable from it.
Routine FetchIndexSet(ContentSource* source, std::string prefix, std::shared_ptr<IndexSet> set, std::uint64_t gen);
// The remote documents as last cached, or a set with an error.
std::shared_ptr<IndexSet> CachedRemoteSet(const DownloadCache& cache);
// Rebuilds the entries and locators from the local set and `remoteSet` (none: local only).
bool Rebuild(const std::shared_ptr<IndexSet>& remoteSet, std::string& error);
void CacheRemoteSet(const IndexSet& set);

struct Obtained {
    bool ok = false;
    std::string data;
    std::string path;
    std::string error;
};

// The bytes, and the local file, of one entry: read from the root, or from the cache, or downloaded into it.
// `addToTotal`: count the download into the operation's total bytes (callers that counted it already pass false).
// Local and remote bytes alike are checked against the size and SHA-256 the index records (EntryCheck.h).
Routine ObtainEntry(Resolved resolved, CatalogueOperationBase* op, std::shared_ptr<Obtained> out, bool needData,
                    bool addToTotal, std::uint64_t gen, EntryChecks checks = EntryChecks::WhenRecorded);
// The entry of `address`, or none with `op` failed.
std::optional<Resolved> Find(const std::string& address, CatalogueOperationBase& op);

// The operations.
Routine InitializeRoutine(std::shared_ptr<CatalogueOperation<CatalogueInitResult>> op, std::uint64_t gen);
Routine LoadTextRoutine(std::shared_ptr<CatalogueOperation<std::shared_ptr<TextAsset>>> op, std::string address,
                        EntryChecks checks, std::uint64_t gen);
Routine LoadSceneRoutine(std::shared_ptr<CatalogueOperation<SceneInstance>> op, std::string address,
                         LoadSceneMode mode, std::uint64_t gen);
Routine ClearCacheRoutine(std::shared_ptr<CatalogueOperation<bool>> op, std::string address, std::uint64_t gen);
Routine CheckUpdatesRoutine(std::shared_ptr<CatalogueOperation<std::vector<std::string>>> op, std::uint64_t gen);
Routine UpdateRoutine(std::shared_ptr<CatalogueOperation<std::vector<std::string>>> op,
                      std::vector<std::string> catalogues, std::uint64_t gen);
Routine DownloadSizeRoutine(std::shared_ptr<CatalogueOperation<std::int64_t>> op, std::string label,
                            std::uint64_t gen);
Routine DownloadRoutine(std::shared_ptr<CatalogueOperation<bool>> op, std::string label, std::uint64_t gen);

}  // namespace engine::catalogue_detail
