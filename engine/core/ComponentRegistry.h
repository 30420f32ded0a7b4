#pragma once
// A list of components kept by enable and disable (OnEnable adds, OnDisable and destruction remove), so that a
// frame walks what is active rather than the scene. In the order the components were enabled.
//
// Walks go by index up to the count at their start: components enabled during a walk wait for the next one, and
// those removed during it leave a hole that the walk passes over (closed once no walk is under way).
#include <cstddef>
#include <vector>

namespace engine {

class Component;

class ComponentRegistry {
public:
    // `slot` picks which of a component's registry slots this list uses (see Component).
    explicit ComponentRegistry(int slot) : slot(slot) {}
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    template <class F>
    void ForEach(F&& visit) {
        ++walking;
        size_t count = items.size();
        for (size_t i = 0; i < count; ++i)
            if (Component* c = items[i]) visit(c);
        --walking;
        if (walking == 0 && holes > 0) Compact();
    }
    size_t Count() const { return items.size() - holes; }
    // Changes on every add and remove (for caches of what the list holds).
    unsigned long long Version() const { return version; }

    // For Component.
    void Add(Component* c);
    void Remove(Component* c);

private:
    void Compact();

    std::vector<Component*> items;
    size_t holes = 0;
    int walking = 0;
    int slot;
    unsigned long long version = 0;
};

// The engine's own lists: every enabled component (Update and LateUpdate walk it), and those still to start.
struct EngineRegistries {
    static ComponentRegistry& Live();  // those with an Update
    static ComponentRegistry& Late();  // those with a LateUpdate
    static ComponentRegistry& PendingStart();
};

}  // namespace engine
