#pragma once
// Handles of the catalogue's asynchronous operations. An operation is started by a Catalogue call and
// completed by the frame loop; a routine waits for it with `co_await handle.Operation();`.
//
// The caller owns each handle it is given and releases it with Catalogue::Release once it has used the
// result (see Catalogue.h for what a release frees). Copies of a handle share one operation: after the
// release every copy is invalid, and releasing again is an error. An invalid handle reads as not done, status
// None, no result.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/AsyncOperation.h"

namespace engine {

enum class OperationStatus { None, Succeeded, Failed };

struct DownloadStatus {
    std::int64_t downloadedBytes = 0;
    std::int64_t totalBytes = 0;
    bool isDone = false;
    // downloadedBytes over totalBytes; 1 when there is nothing to download.
    float Percent() const {
        return totalBytes > 0 ? static_cast<float>(static_cast<double>(downloadedBytes) / totalBytes) : 1.0f;
    }
};

// The state shared by the handles of one operation. Driven by the catalogue only.
class CatalogueOperationBase : public AsyncOperation {
public:
    std::uint64_t id = 0;
    std::string description;  // "LoadText 'hybridclr/manifest'", for messages
    OperationStatus status = OperationStatus::None;
    std::optional<std::string> error;
    DownloadStatus download;
    bool released = false;

    void Succeed() {
        status = OperationStatus::Succeeded;
        download.isDone = true;
        SetProgress(1.0f);
        Complete();
    }
    void Fail(std::string report) {
        status = OperationStatus::Failed;
        error = std::move(report);
        download.isDone = true;
        SetProgress(1.0f);
        Complete();
    }
    virtual void DropResult() = 0;
};

template <class T>
class CatalogueOperation : public CatalogueOperationBase {
public:
    T result{};
    void DropResult() override { result = T{}; }
};

template <class T>
class CatalogueHandle {
public:
    CatalogueHandle() = default;
    explicit CatalogueHandle(std::shared_ptr<CatalogueOperation<T>> operation) : op(std::move(operation)) {}

    bool IsValid() const { return op && !op->released; }
    bool IsDone() const { return IsValid() && op->IsDone(); }
    OperationStatus Status() const { return IsValid() ? op->status : OperationStatus::None; }
    float PercentComplete() const { return IsValid() ? op->Progress() : 0.0f; }
    // The error report of a failed operation (none when it succeeded, is running, or the failure had no detail).
    std::optional<std::string> OperationException() const { return IsValid() ? op->error : std::nullopt; }
    // The result once succeeded; a default value otherwise.
    const T& Result() const {
        static const T none{};
        return IsValid() && op->status == OperationStatus::Succeeded ? op->result : none;
    }
    DownloadStatus GetDownloadStatus() const { return IsValid() ? op->download : DownloadStatus{}; }
    // What a routine awaits; none for an invalid handle (the wait then ends at once).
    std::shared_ptr<AsyncOperation> Operation() const { return IsValid() ? op : nullptr; }
    std::string Description() const { return op ? op->description : std::string("an empty handle"); }

    CatalogueOperationBase* State() const { return op.get(); }

private:
    std::shared_ptr<CatalogueOperation<T>> op;
};

}  // namespace engine
