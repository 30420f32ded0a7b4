#include "engine/physics/Physics.h"

namespace engine {

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    bool found = false;
    float best = maxDistance;
    for (BoxCollider* c : FindObjectsOfType<BoxCollider>()) {
        if (!c->IsActiveAndEnabled() || c->IsDestroying()) continue;
        float d = 0;
        glm::vec3 n;
        if (!c->Intersect(ray, d, n) || d > best || (found && d == best)) continue;
        found = true;
        best = d;
        hit.collider = Ref<BoxCollider>(c);
        hit.gameObject = Ref<GameObject>(&c->GetGameObject());
        hit.distance = d;
        hit.point = ray.GetPoint(d);
        hit.normal = n;
    }
    return found;
}

bool Physics::RaycastFromScreen(const Camera& camera, glm::vec2 screenPoint, RaycastHit& hit) {
    return Raycast(camera.ScreenPointToRay(screenPoint), hit);
}

}  // namespace engine
