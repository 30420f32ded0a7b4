#pragma once
// An operation that completes over several frames; routines can co_await it.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return done; }
    // Completion fraction in [0, 1].
    float Progress() const { return progress; }
    // Called once when the operation completes (at once when it already has).
    void OnCompleted(std::function<void()> callback);

    // For the code that drives the operation.
    void SetProgress(float value);
    void Complete();

private:
    bool done = false;
    float progress = 0.0f;
    std::vector<std::function<void()>> completed;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
