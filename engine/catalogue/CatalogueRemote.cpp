#include <algorithm>
#include <deque>

#include "engine/catalogue/CatalogueState.h"

// The operations on the remote root: update checks and updates, download sizes and downloads of labels.
namespace engine::catalogue_detail {

Routine CheckUpdatesRoutine(std::shared_ptr<CatalogueOperation<std::vector<std::string>>> op, std::uint64_t gen) {
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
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
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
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

namespace {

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

// Bytes the index gives for the entries (an entry without a size counts 0).
std::int64_t TotalSize(const std::vector<Resolved>& entries) {
    std::int64_t total = 0;
    for (const auto& r : entries) total += r.entry.size.value_or(0);
    return total;
}

}  // namespace

Routine DownloadSizeRoutine(std::shared_ptr<CatalogueOperation<std::int64_t>> op, std::string label,
                            std::uint64_t gen) {
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto missing = LabelDownloads(label, *op);
    if (!missing) co_return;
    op->result = TotalSize(*missing);
    op->Succeed();
}

Routine DownloadRoutine(std::shared_ptr<CatalogueOperation<bool>> op, std::string label, std::uint64_t gen) {
    co_await Yield{};  // the caller has its handle before anything happens; the work goes on in this frame
    co_await WaitForInitialization(gen);
    if (!Serving(*op, gen)) co_return;
    auto missing = LabelDownloads(label, *op);
    if (!missing) co_return;
    op->download.totalBytes = TotalSize(*missing);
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


}  // namespace engine::catalogue_detail
