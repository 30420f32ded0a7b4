#include <deque>

#include "engine/catalogue/CatalogueState.h"
#include "engine/core/Log.h"
#include "engine/net/AddressText.h"

// The operations on content: initialisation, text assets, scenes, and clearing a cached download.
namespace engine::catalogue_detail {

Routine InitializeRoutine(std::shared_ptr<CatalogueOperation<CatalogueInitResult>> op, std::uint64_t gen) {
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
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

    // Remote files are used through their cached copies: without a cache there is only the local content.
    if (s.remote) {
        if (std::string why = s.cache->Unusable(); !why.empty()) {
            Log::Warning("Catalogue: the download cache " + s.cache->Folder() + " cannot be used (" + why +
                         "); using local content only");
            s.remote->CancelAll();
            s.remote.reset();
        }
    }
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
                Log::Warning("Catalogue: the index of " + AddressForLog(s.remote->Root()) + " cannot be read (" +
                             why + "); using its cached copy");
            } else {
                Log::Warning("Catalogue: the index of " + AddressForLog(s.remote->Root()) + " cannot be read (" +
                             why + "); using local content only");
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

Routine LoadTextRoutine(std::shared_ptr<CatalogueOperation<std::shared_ptr<TextAsset>>> op, std::string address,
                        EntryChecks checks, std::uint64_t gen) {
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto resolved = Find(address, *op);
    if (!resolved) co_return;
    if (resolved->entry.kind != CatalogueAssetKind::Text) {
        op->Fail("the address " + Quote(address) + " is a scene, not a text asset");
        co_return;
    }
    auto got = std::make_shared<Obtained>();
    co_await ObtainEntry(*resolved, op.get(), got, true, true, gen, checks);
    if (!got->ok) {
        op->Fail(got->error);
        co_return;
    }
    // An operation released during the load gets no asset, since its handles could no longer read
    // it.
    if (!op->released) op->result = std::make_shared<TextAsset>(address, std::move(got->data));
    op->Succeed();
}

Routine LoadSceneRoutine(std::shared_ptr<CatalogueOperation<SceneInstance>> op, std::string address,
                         LoadSceneMode mode, std::uint64_t gen) {
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto resolved = Find(address, *op);
    if (!resolved) co_return;
    if (resolved->entry.kind != CatalogueAssetKind::Scene) {
        op->Fail("the address " + Quote(address) + " is a text asset, not a scene");
        co_return;
    }
    auto got = std::make_shared<Obtained>();
    // Only the path is asked for, so a download that cannot be written to the cache fails the
    // scene load.
    co_await ObtainEntry(*resolved, op.get(), got, false, true, gen);
    if (!got->ok) {
        op->Fail(got->error);
        co_return;
    }
    auto sceneOp = SceneManager::LoadSceneDocumentAsync(address, got->path, mode);
    // Progress is copied once a frame: at 0.5 the loop goes on, at 0.9 it ends and the routine
    // awaits the scene operation itself.
    while (!sceneOp->IsDone() && sceneOp->Progress() < 0.9f) {
        op->SetProgress(sceneOp->Progress());
        co_await NextFrame{};
    }
    op->SetProgress(sceneOp->Progress());
    co_await sceneOp;  // resumes in the frame the scene is activated
    if (sceneOp->error || !sceneOp->GetScene()) {
        op->Fail(sceneOp->error.value_or("the scene " + Quote(address) + " did not load"));
        co_return;
    }
    op->result.address = address;
    op->result.sceneId = sceneOp->sceneId;
    op->Succeed();
}

// Only the cached file goes; the entry stays in the catalogue, so a later load of the address
// downloads it again.
Routine ClearCacheRoutine(std::shared_ptr<CatalogueOperation<bool>> op, std::string address, std::uint64_t gen) {
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto resolved = Find(address, *op);
    if (!resolved) co_return;
    // A local address is a success with the result false, not a failure.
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


}  // namespace engine::catalogue_detail
