#pragma once
// A game object: a name, an active flag, one Transform and owned components, and owned child objects.
// A scene owns its root objects; an object owns its children and its components.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class Transform;
class Scene;

// What the objects built from one document share of it, so that any of them can be copied as a template: the
// parsed document once (each object points at its own description inside it). The document reader fills it in.
struct SourceDocument {
    std::string name;
    std::shared_ptr<const nlohmann::json> root;
};

class GameObject : public Object {
public:
    // Creates an empty active object: a root of the active scene, or a child of `parent` (local pose identity).
    // With `rect` the object gets a RectTransform (an interface object).
    static GameObject* Create(const std::string& name, Transform* parent = nullptr, bool rect = false);

    ~GameObject() override;

    const std::string& GetName() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);

    Transform& GetTransform() const { return *transform; }
    Scene* GetScene() const;

    // Adds a component of type T; for an active object its Awake and OnEnable run inside this call.
    // Adding a transform type (a RectTransform) replaces the object's transform and keeps its hierarchy.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        made->template NoteCallbacksOf<T>();
        return static_cast<T*>(AddComponentObject(std::move(made)));
    }
    Component* AddComponentObject(std::unique_ptr<Component> component);

    // First component of type T on this object (destroyed ones excluded), or none.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first in hierarchy order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& o) {
            if (!found) found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](const GameObject& o) {
            for (auto* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object or its nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    GameObject* Parent() const { return parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children; }

    // Visits this object and its descendants depth first (pre-order); the visitor returns false to stop.
    // Without includeInactive, inactive objects and everything below them are skipped.
    template <class F>
    bool VisitTree(bool includeInactive, F&& visit) const {
        if (!includeInactive && !ActiveInHierarchy()) return true;
        if (!visit(*this)) return false;
        for (auto& child : children)
            if (!child->VisitTree(includeInactive, visit)) return false;
        return true;
    }

    // The document this object was built from, when it was loaded from one (used to copy scene templates): shared
    // by every object built from it, with this object's description inside it.
    std::shared_ptr<const SourceDocument> sourceDocument;
    const nlohmann::json* sourceDescription = nullptr;

    // Internal to the engine: objects built by the document loader wait for FinishCreation before their
    // components' Awake and OnEnable run.
    bool creationPending = false;
    void FinishCreation();

private:
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    friend class Engine;
    friend class Component;
    friend struct EngineAccess;
    friend void DontDestroyOnLoad(GameObject* object);

    explicit GameObject(std::string name);
    void ApplyActivation(bool nowActive);

    std::string name;
    bool activeSelf = true;
    bool inDestroyWalk = false;      // taken by the destroy being carried out
    Transform* transform = nullptr;  // owned in components[0]
    GameObject* parent = nullptr;
    Scene* scene = nullptr;          // set on roots only; children ask their root
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<GameObject>> children;
};

// Destroys the object or the component at the end of the frame (at once outside a frame). The object is
// Destroying from this call on; the children it has when the destroy is carried out go with it (a child moved
// out before then lives on, one moved in goes too). Each OnDisable and OnDestroy runs once.
void Destroy(Object* object);
// Whether `a` comes before `b` in hierarchy order (scenes in order, then depth first, parents before children).
bool ComesBeforeInHierarchy(const GameObject& a, const GameObject& b);
// Keeps a root object (or the root of the object) across scene loads.
void DontDestroyOnLoad(GameObject* object);
// Every active component of type T in the open scenes, in hierarchy order; the first or none.
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

}  // namespace engine

#include "engine/core/Scene.h"

namespace engine {
template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    SceneManager::VisitRoots([&](GameObject& root) {
        if (!found) found = root.GetComponentInChildren<T>(includeInactive);
        return found == nullptr;
    });
    return found;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    SceneManager::VisitRoots([&](GameObject& root) {
        for (auto* t : root.GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return true;
    });
    return out;
}
}  // namespace engine

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject->GetComponentInChildren<T>(includeInactive);
}
}  // namespace engine
