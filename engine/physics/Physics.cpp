/*
 * Walks the enabled box colliders and keeps the nearest hit, writing to the caller's RaycastHit
 * only once one is found; a miss leaves it unchanged.
 */
#include "engine/physics/Physics.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    bool found = false;
    float best = maxDistance;
    BoxCollider* bestCollider = nullptr;
    glm::vec3 bestNormal{0.0f};
    BoxCollider::Enabled().ForEach([&](Component* component) {
        auto* c = static_cast<BoxCollider*>(component);
        if (c->IsDestroying()) return;
        float d = 0;
        glm::vec3 n;
        if (!c->Intersect(ray, d, n) || d > best) return;
        // The test of found guards bestCollider, which is still null when the first hit lies
        // exactly at maxDistance. Of two hits at distance 4, the one earlier in the hierarchy is
        // kept.
        if (found && d == best && !ComesBeforeInHierarchy(c->GetGameObject(), bestCollider->GetGameObject())) return;
        found = true;
        bestCollider = c;
        best = d;
        bestNormal = n;
    });
    if (!found) return false;
    hit.collider = Ref<BoxCollider>(bestCollider);
    hit.gameObject = Ref<GameObject>(&bestCollider->GetGameObject());
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    hit.normal = bestNormal;
    return true;
}

bool Physics::RaycastFromScreen(const Camera& camera, glm::vec2 screenPoint, RaycastHit& hit) {
    return Raycast(camera.ScreenPointToRay(screenPoint), hit);
}

}  // namespace engine
