/*
 * Runs an event's wired calls and run-time listeners, and identifies the latter by increasing ids
 * that are not reused.
 */
#include "engine/reflect/Event.h"

#include <algorithm>

namespace engine {

void Event::Invoke() const {
    auto wired = persistent;
    for (auto& p : wired)
        if (Object* target = p.target.Get()) p.call(target);
    // Copied only after the wired calls, so listeners they add run in this Invoke; changes made by
    // a listener wait for the next.
    auto runtime = listeners;
    for (auto& [id, fn] : runtime)
        if (fn) fn();
}

int Event::AddListener(Listener listener) {
    int id = nextId++;
    listeners.emplace_back(id, std::move(listener));
    return id;
}

void Event::RemoveListener(int id) {
    std::erase_if(listeners, [&](auto& l) { return l.first == id; });
}

void Event::RemoveAllListeners() { listeners.clear(); }

}  // namespace engine
