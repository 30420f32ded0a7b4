/*
 * Tracks an operation's progress and runs its stored callbacks on completion.
 */
#include "engine/core/AsyncOperation.h"

#include <algorithm>

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
    if (!callback) return;
    if (done) {
        callback();
        return;
    }
    completed.push_back(std::move(callback));
}

void AsyncOperation::SetProgress(float value) { progress = std::clamp(value, 0.0f, 1.0f); }

void AsyncOperation::Complete() {
    if (done) return;
    // State is settled and the list moved out first, so a callback may call OnCompleted or
    // Complete without disturbing the loop.
    done = true;
    progress = 1.0f;
    auto callbacks = std::move(completed);
    completed.clear();
    for (auto& c : callbacks) c();
}

}  // namespace engine
