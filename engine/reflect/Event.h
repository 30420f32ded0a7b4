#pragma once
// An event wired in content (persistent calls to public methods of components) plus listeners added at run
// time. The two are kept apart: RemoveAllListeners removes only the run-time ones.
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Event {
public:
    using Listener = std::function<void()>;

    // Calls the wired methods (in document order), then the run-time listeners (in the order added).
    // A wired call whose target is gone is skipped.
    void Invoke() const;
    int AddListener(Listener listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    size_t ListenerCount() const { return listeners.size(); }
    size_t PersistentCount() const { return persistent.size(); }

    // Set by the document loader.
    struct PersistentCall {
        Ref<Object> target;
        std::function<void(Object* target)> call;
    };
    void AddPersistent(PersistentCall call) { persistent.push_back(std::move(call)); }
    void ClearPersistent() { persistent.clear(); }

private:
    std::vector<PersistentCall> persistent;
    std::vector<std::pair<int, Listener>> listeners;
    int nextId = 1;
};

}  // namespace engine
