#pragma once
// A component: behaviour attached to one game object, which owns it.
//
// Callbacks, in the order the engine calls them:
//   Awake      once, when the component exists and its object is first active in the hierarchy
//              (inside AddComponent for an active object; after the whole document is built for loaded ones)
//   OnEnable   each time it becomes enabled and active in the hierarchy (right after Awake the first time)
//   Start      once, in the frame phase of pending starts, before its first Update
//   Update, LateUpdate   every frame while enabled and active
//   OnDisable  each time it stops being enabled and active (also before destruction)
//   OnDestroy  once, at the end of the frame in which it (or its object, or an ancestor it was under then) was
//              destroyed, if Awake ran
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *gameObject; }
    Transform& GetTransform() const;
    // The object's name (components have no name of their own).
    const std::string& GetName() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Runs the routine's first step at once and returns a handle that stops it. The routine is resumed by the
    // frame loop, dies with this component, and stops when the object is deactivated. On an inactive object
    // nothing runs: an error is logged and an empty handle returned.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Engine internal, where components are made (AddComponent, the document loader): notes from the class `T`
    // whether it declares Update and LateUpdate, so that a frame does not walk components that have neither.
    // Without it a component counts as having both.
    template <class T>
    void NoteCallbacksOf();

    // The registered type name (set by the document loader and AddComponent through the registry), for messages.
    virtual const char* TypeName() const { return "Component"; }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Transforms are components that every object has exactly one of; they cannot be removed or disabled.
    virtual bool IsTransform() const { return false; }

    // Called by a constructor: the component is in `registry` while it is enabled and active (at most one).
    void JoinRegistry(ComponentRegistry& registry) { kindRegistry = &registry; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Transform;
    friend struct RoutineAccess;
    friend struct ComponentSlots;
    friend struct EngineAccess;

    void RunAwake();
    void RunEnable();
    void RunDisable();
    void LeaveRegistries();

    GameObject* gameObject = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableApplied = false;  // OnEnable ran without a matching OnDisable yet
    bool destroyRan = false;     // OnDestroy has run (it runs once)
    std::vector<RoutineEntry*> routines;  // the running routines it started
    bool hasUpdate = true, hasLateUpdate = true;
    int registrySlots[4] = {-1, -1, -1, -1};  // index in the update list, pending starts, its kind's list, late list
    ComponentRegistry* kindRegistry = nullptr;
};

// Registry slots of a component, for ComponentRegistry.
struct ComponentSlots {
    static constexpr int Live = 0, PendingStart = 1, Kind = 2, Late = 3;
    static int* Of(Component* c) { return c->registrySlots; }
};

namespace detail {
// Looks up Update and LateUpdate as a class derived from T sees them: found in Component, T declares neither.
template <class T>
struct CallbackProbe final : T {
    static constexpr bool DeclaresUpdate() {
        if constexpr (requires { &CallbackProbe::Update; })
            return !std::is_same_v<decltype(&CallbackProbe::Update), void (Component::*)()>;
        else
            return true;
    }
    static constexpr bool DeclaresLateUpdate() {
        if constexpr (requires { &CallbackProbe::LateUpdate; })
            return !std::is_same_v<decltype(&CallbackProbe::LateUpdate), void (Component::*)()>;
        else
            return true;
    }
};
}  // namespace detail

template <class T>
void Component::NoteCallbacksOf() {
    if constexpr (!std::is_final_v<T> && std::is_class_v<T>) {
        hasUpdate = detail::CallbackProbe<T>::DeclaresUpdate();
        hasLateUpdate = detail::CallbackProbe<T>::DeclaresLateUpdate();
    }
}

}  // namespace engine

// The member templates above are defined at the end of GameObject.h.
#include "engine/core/GameObject.h"
