#pragma once
// Finds the one active object of the loaded scenes that implements T (a component or an interface a component
// implements), caches it, and searches again once the cached object has been destroyed. Never creates one.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

template <class T>
class SceneLookup {
public:
    T* Get() {
        if (engine::Component* component = cached.Get()) {
            if (!component->IsDestroying())
                if (T* found = dynamic_cast<T*>(component)) return found;
        }
        T* found = engine::FindObjectOfType<T>();
        cached = found ? dynamic_cast<engine::Component*>(found) : nullptr;
        return found;
    }

private:
    engine::Ref<engine::Component> cached;
};
