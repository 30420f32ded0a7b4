/*
 * Builds the object tree and decides when component callbacks run. A parent owns its children and
 * a scene owns its roots, so an object's scene is found by climbing to its root. SetActive sends a
 * change of state down the tree through ApplyActivation, AddComponentObject serves components
 * added to an object already active, and FinishCreation runs what was held back while
 * creationPending was set. All three run Awake before enable and check the state again in between,
 * because a callback may have changed it.
 */
#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    // Children first, then components, so that nothing outlives what it belongs to.
    children.clear();
    // Last added goes first, so the transform at index 0 outlives the other components.
    for (auto it = components.rbegin(); it != components.rend(); ++it) it->reset();
    components.clear();
}

GameObject* GameObject::Create(const std::string& name, Transform* parent, bool rect) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* object = owned.get();
    std::unique_ptr<Component> t;
    if (rect)
        t = std::make_unique<RectTransform>();
    else
        t = std::make_unique<Transform>();
    t->gameObject = object;
    t->owner = object;
    // Marked as awoken by hand, so that the activation loops never run Awake on a transform.
    t->awoken = true;
    object->transform = static_cast<Transform*>(t.get());
    object->components.push_back(std::move(t));
    if (parent) {
        object->parent = &parent->GetGameObject();
        object->parent->children.push_back(std::move(owned));
        // A child made under an object the destroy walk has taken goes with it, without callbacks or routines.
        if (object->parent->inDestroyWalk) object->life = LifeState::Destroying;
    } else {
        Scene* scene = SceneManager::GetActiveScene();
        if (!scene) scene = &SceneManager::CreateScene("Untitled");
        object->scene = scene;
        scene->roots.push_back(std::move(owned));
    }
    return object;
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent)
        if (!o->activeSelf) return false;
    return true;
}

Scene* GameObject::GetScene() const {
    const GameObject* o = this;
    while (o->parent) o = o->parent;
    return o->scene;
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    // Under an inactive parent only the flag changes: the object is inactive in the hierarchy
    // before and after, so no callback runs.
    bool was = ActiveInHierarchy();
    activeSelf = value;
    bool now = ActiveInHierarchy();
    if (was != now) ApplyActivation(now);
}

void GameObject::ApplyActivation(bool nowActive) {
    if (IsDestroying() && nowActive) return;
    if (!creationPending) {
        // By index, because callbacks may add components and move the list. One added here may
        // have been woken and enabled by AddComponentObject already; the flags keep that from
        // happening twice.
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (c->GetLifeState() == LifeState::Destroyed) continue;
            if (nowActive) {
                if (c->IsDestroying()) continue;
                if (!c->awoken) c->RunAwake();
                if (!ActiveInHierarchy()) return;  // Awake deactivated the object
                if (c->enabled && !c->enableApplied) c->RunEnable();
            } else {
                if (c->enableApplied) c->RunDisable();
                // Stops routines even of components that were not enabled.
                Routines::StopOwnedBy(c);
            }
        }
    }
    // Over a snapshot: callbacks may add children (created in the new state already) or move them away
    // (SetParent applies their change itself).
    std::vector<Ref<GameObject>> snapshot;
    for (auto& child : children) snapshot.emplace_back(child.get());
    for (auto& ref : snapshot) {
        GameObject* child = ref.Get();
        // Checked for each child, since an earlier callback may have freed it, moved it, or
        // switched this object back.
        if (child && child->parent == this && child->activeSelf && ActiveInHierarchy() == nowActive)
            child->ApplyActivation(nowActive);
    }
}

// Acts once, and only on this object's own components; children are not visited. If the object is
// inactive now, a later SetActive does the waking.
void GameObject::FinishCreation() {
    if (!creationPending) return;
    creationPending = false;
    if (IsDestroying() || !ActiveInHierarchy()) return;
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsDestroying()) continue;
        if (!c->awoken) c->RunAwake();
        if (!ActiveInHierarchy()) return;
        if (c->enabled && !c->enableApplied) c->RunEnable();
    }
}

Component* GameObject::AddComponentObject(std::unique_ptr<Component> component) {
    assert(component);
    component->gameObject = this;
    component->owner = this;
    Component* raw = component.get();
    if (component->IsTransform()) {
        auto* next = static_cast<Transform*>(raw);
        // Copied before the assignment to components[0] below, which frees the old transform.
        // Pointers to the old one are invalid from then on.
        next->localPosition = transform->localPosition;
        next->localRotation = transform->localRotation;
        next->localScale = transform->localScale;
        next->awoken = true;
        components[0] = std::move(component);
        transform = next;
        return raw;
    }
    components.push_back(std::move(component));
    if (!creationPending && ActiveInHierarchy() && !IsDestroying()) {
        raw->RunAwake();
        if (raw->enabled && ActiveInHierarchy() && !raw->enableApplied) raw->RunEnable();
    }
    return raw;
}

namespace {
int Depth(const GameObject* o) {
    int d = 0;
    for (; o->Parent(); o = o->Parent()) ++d;
    return d;
}
}  // namespace

// Orders two objects as a pre-order walk of the scenes would. Both are lifted to the same depth,
// then climbed together until they share a parent, where sibling order decides. For R/A/C and R/B,
// C is lifted to A, and A is compared with B under R.
bool ComesBeforeInHierarchy(const GameObject& a, const GameObject& b) {
    if (&a == &b) return false;
    const GameObject* x = &a;
    const GameObject* y = &b;
    int dx = Depth(x), dy = Depth(y);
    while (dx > dy) {
        x = x->Parent();
        --dx;
    }
    while (dy > dx) {
        y = y->Parent();
        --dy;
    }
    if (x == y) return &a == x;  // one is the other's ancestor: the ancestor comes first
    while (x->Parent() != y->Parent()) {
        x = x->Parent();
        y = y->Parent();
    }
    // Without a parent both are roots, and their sibling indices compare only within one scene, so
    // scene order comes first.
    if (!x->Parent()) {
        int sx = SceneManager::SceneOrder(x->GetScene()), sy = SceneManager::SceneOrder(y->GetScene());
        if (sx != sy) return sx < sy;
    }
    return x->GetTransform().GetSiblingIndex() < y->GetTransform().GetSiblingIndex();
}

// During a frame the object lives until the destroys at its end. Outside a frame, with no destroy
// walk under way, it may be gone on return.
void Destroy(Object* object) {
    if (object) Engine::QueueDestroy(object);
}

// Moves the whole tree that holds the object, since only roots belong to a scene's list. No
// activation callbacks run here.
void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->Parent()) object = object->Parent();
    Scene* from = object->GetScene();
    Scene& to = SceneManager::PersistentScene();
    if (from == &to || !from) return;
    for (auto it = from->roots.begin(); it != from->roots.end(); ++it) {
        if (it->get() == object) {
            auto owned = std::move(*it);
            from->roots.erase(it);
            owned->scene = &to;
            to.roots.push_back(std::move(owned));
            return;
        }
    }
}

}  // namespace engine
