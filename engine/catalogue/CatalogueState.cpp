/*
 * Holds the catalogue's one state and the steps its routines share. Index text comes from a source
 * or from the cache, passes through AddDocument into an IndexSet, and Rebuild merges the local and
 * remote sets into the address table. Find looks an address up there, and ObtainEntry turns the
 * entry into checked bytes and a file path. Since a wait can span a reset, the generation is
 * compared again after fetches before the state is used further.
 */
#include "engine/catalogue/CatalogueState.h"

#include <algorithm>
#include <deque>

#include "engine/core/Log.h"
#include "engine/catalogue/EntryCheck.h"
#include "engine/crypto/Sha256.h"

namespace engine::catalogue_detail {

// The object lives until the program ends, so a routine may keep the reference across a co_await;
// what it contains may have changed by then.
State& S() {
    static State s;
    return s;
}

std::string Quote(const std::string& text) { return "'" + EscapeControl(text) + "'"; }

bool Stale(std::uint64_t generation) { return generation != S().generation; }

// Staleness is tested first, because after a reset `initialized` no longer speaks of this
// operation's catalogue. On false the operation is already completed, and the caller must simply
// leave.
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

// Also returns when the catalogue was reset or no initialisation was ever started, so callers have
// to test the state afterwards.
Routine WaitForInitialization(std::uint64_t generation) {
    while (S().initRunning && !Stale(generation)) co_await NextFrame{};
}

Routine WaitForJob(std::shared_ptr<FetchJob> job, CatalogueOperationBase* op, std::int64_t before) {
    auto note = [&] {
        if (!op) return;
        op->download.downloadedBytes = before + job->received;
        // With no total known, progress is left alone, as Percent would report 1. With a total of
        // 400, `before` 100 and 100 received, it becomes 0.5.
        if (op->download.totalBytes > 0) op->SetProgress(op->download.Percent());
    };
    while (!job->done) {
        note();
        co_await NextFrame{};
    }
    // Counts what arrived since the last frame, and covers a job that was done before the loop
    // began.
    note();
}

// Parsing comes before any change, so a refused document leaves only `error` in the set. The three
// containers gain the same file together; MergeSet relies on this when it looks up each file of
// `order` in `documents`.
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

// Walks the documents breadth first. After a reset it returns with `ok` false and no error text,
// so callers test Stale before reading the set.
Routine FetchIndexSet(ContentSource* source, std::string prefix, std::shared_ptr<IndexSet> set,
                      std::uint64_t gen) {
    std::deque<std::string> queue{Catalogue::IndexFile};
    while (!queue.empty()) {
        std::string file = queue.front();
        queue.pop_front();
        // Two documents may list each other; without this the walk would go round until it hit the
        // document limit.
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

// The same walk without waiting. One missing or malformed copy makes the whole set unusable, so a
// partial remote index is not served.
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
static bool MergeSet(const IndexSet& set, bool remote, std::map<std::string, Resolved>& entries,
                     std::vector<std::string>& locators, std::string& error) {
    const std::string prefix = remote ? "remote:" : "local:";
    // Tracks owners within this set only. The same address in two remote documents is an error,
    // while a remote entry for a local address simply replaces it.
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

// Needs `localSet` to be set. Merging into locals keeps the entries in use intact on failure, and
// merging the remote set second is what gives it precedence.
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

// A failed write is only logged: the set stays usable now, and just the fallback for a later start
// suffers.
void CacheRemoteSet(const IndexSet& set) {
    for (const auto& [file, text] : set.texts) {
        std::string error;
        if (!S().cache->WriteIndex(file, text, error))
            Log::Warning("Catalogue: cannot keep a copy of remote:" + file + ": " + error);
    }
}



// The caller reads the outcome from `out`, whose `ok` is set last. `op` must not be null for a
// remote entry, since the download is counted there.
Routine ObtainEntry(Resolved resolved, CatalogueOperationBase* op, std::shared_ptr<Obtained> out, bool needData,
                    bool addToTotal, std::uint64_t gen, EntryChecks checks) {
    auto& s = S();
    const CatalogueEntry& e = resolved.entry;
    // Refused before anything is read; CheckEntryBytes is called with no bytes just for its
    // message.
    if (checks == EntryChecks::Required && (!e.size || !e.sha256)) {
        out->error = CheckEntryBytes(e.address, {}, e.size, e.sha256, checks);
        co_return;
    }
    if (!resolved.remote) {
        out->path = *s.local->LocalPath(e.file);
        // A file whose index records its size or digest is read and checked even when only its path is needed.
        if (needData || e.size || e.sha256) {
            // The job is used without WaitForJob, so the local source has to finish it before
            // Fetch returns.
            auto job = s.local->Fetch(e.file, e.size);  // a larger file is refused unread
            if (!job->ok) {
                out->error = job->error;
                co_return;
            }
            if (std::string refused = CheckEntryBytes(e.address, BytesOf(job->data), e.size, e.sha256);
                !refused.empty()) {
                out->error = refused;
                co_return;
            }
            if (needData) out->data = std::move(job->data);
        }
        out->ok = true;
        co_return;
    }
    out->path = s.cache->FilePath(e.address);
    // A hit leaves the operation's byte counts untouched.
    if (auto cached = s.cache->Read(e.address, e.size, e.sha256)) {
        out->data = std::move(*cached);
        out->ok = true;
        co_return;
    }
    // Taken before the wait, which overwrites the count: after a file of 100 bytes, 50 bytes into
    // the next one shows 150.
    std::int64_t before = op->download.downloadedBytes;
    if (addToTotal) op->download.totalBytes += e.size.value_or(0);
    auto job = s.remote->Fetch(e.file, e.size);
    co_await WaitForJob(job, op, before);
    if (Stale(gen)) {
        out->error = "the catalogue was reset during the download";
        co_return;
    }
    // An entry without a size was counted as 0, here or by TotalSize, so its real bytes join the
    // total once known.
    if (!e.size) op->download.totalBytes += job->received;
    if (!job->ok) {
        out->error = job->error;
        co_return;
    }
    // Checked before the write, so refused bytes do not enter the cache.
    if (std::string refused = CheckEntryBytes(e.address, BytesOf(job->data), e.size, e.sha256); !refused.empty()) {
        out->error = "the download is refused: " + refused;
        co_return;
    }
    std::string error;
    if (!s.cache->Write(e.address, job->data, error)) {
        // A caller that wants the bytes already has them in memory and can go on; one that wants
        // the path would be given a file that was not written.
        if (!needData) {
            out->error = "cannot keep the download of " + Quote(e.address) + ": " + error;
            co_return;
        }
        Log::Warning("Catalogue: cannot keep the download of " + Quote(e.address) + ": " + error);
    }
    out->data = std::move(job->data);
    out->ok = true;
}

// Returns a copy, which stays valid while the caller waits and Rebuild replaces the table.
std::optional<Resolved> Find(const std::string& address, CatalogueOperationBase& op) {
    auto it = S().entries.find(address);
    if (it == S().entries.end()) {
        op.Fail("the catalogue has no address " + Quote(address));
        return std::nullopt;
    }
    return it->second;
}

}  // namespace engine::catalogue_detail
