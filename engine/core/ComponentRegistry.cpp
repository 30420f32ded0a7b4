/*
 * Keeps two things in step: the list of pointers and the index into it that each component stores
 * for this registry's slot. Add and Remove use that index instead of searching, and Compact closes
 * the holes in order and rewrites it.
 */
#include "engine/core/ComponentRegistry.h"

#include "engine/core/Component.h"

namespace engine {

ComponentRegistry& EngineRegistries::Live() {
    static ComponentRegistry r(ComponentSlots::Live);
    return r;
}

ComponentRegistry& EngineRegistries::Late() {
    static ComponentRegistry r(ComponentSlots::Late);
    return r;
}

ComponentRegistry& EngineRegistries::PendingStart() {
    static ComponentRegistry r(ComponentSlots::PendingStart);
    return r;
}

void ComponentRegistry::Add(Component* c) {
    int& at = ComponentSlots::Of(c)[slot];
    if (at >= 0) return;
    at = static_cast<int>(items.size());
    items.push_back(c);
    ++version;
}

void ComponentRegistry::Remove(Component* c) {
    int& at = ComponentSlots::Of(c)[slot];
    if (at < 0) return;
    items[static_cast<size_t>(at)] = nullptr;
    at = -1;
    ++holes;
    ++version;
    // From 5 entries without holes, the third removal compacts (3 * 2 > 5). During a walk the hole
    // stays, since ForEach holds an index.
    if (walking == 0 && holes * 2 > items.size()) Compact();  // amortised: removals stay O(1)
}

void ComponentRegistry::Compact() {
    size_t out = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (Component* c = items[i]) {
            ComponentSlots::Of(c)[slot] = static_cast<int>(out);
            items[out++] = c;
        }
    items.resize(out);
    holes = 0;
}

}  // namespace engine
