#pragma once
// Ray casts against the box colliders of the open scenes.
#include <limits>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"

namespace engine {

struct RaycastHit {
    Ref<BoxCollider> collider;
    Ref<GameObject> gameObject;  // the collider's object
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    // The first T on the hit object or on its nearest ancestor that has one; none when nothing was hit.
    template <class T>
    T* FindComponentInParent() const {
        GameObject* go = gameObject.Get();
        return go ? go->GetComponentInParent<T>() : nullptr;
    }
};

class Physics {
public:
    // The nearest collider that the ray enters within maxDistance (unlimited by default). Only enabled colliders
    // of active objects count; a ray starting inside a collider does not hit that one. On a tie the collider
    // found first in hierarchy order wins.
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity());
    // The ray from `camera` through a screen point (pixels, (0, 0) bottom-left), cast as above.
    static bool RaycastFromScreen(const Camera& camera, glm::vec2 screenPoint, RaycastHit& hit);
};

}  // namespace engine
