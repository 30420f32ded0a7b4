/*
 * Intersects rays with a box placed by its object's transform: the ray is taken into local space
 * and cut against the three pairs of faces, which gives the entry distance and the world normal.
 * The registry that the constructor joins is the one Physics::Raycast walks.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/Camera.h"
#include "engine/core/Transform.h"

namespace engine {

ComponentRegistry& BoxCollider::Enabled() {
    static ComponentRegistry registry(ComponentSlots::Kind);
    return registry;
}

bool BoxCollider::Intersect(const Ray& ray, float& distance, glm::vec3& normal) const {
    glm::mat4 toWorld = GetTransform().LocalToWorldMatrix();
    if (std::fabs(glm::determinant(glm::mat3(toWorld))) < 1e-12f) return false;
    glm::mat4 toLocal = glm::inverse(toWorld);
    // In local space the ray is o + t d with the same t as in world space, since the map is affine.
    glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    glm::vec3 lo = center - glm::abs(size) * 0.5f, hi = center + glm::abs(size) * 0.5f;

    float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        // With faces at -0.5 and 0.5, o = -2 and d = 1 give t1 = 1.5 and t2 = 2.5: in through the
        // low face.
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        float s = -1.0f;  // entering through the low face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (axis < 0 || tNear < 0.0f) return false;
    distance = tNear;
    glm::vec3 n(0.0f);
    n[axis] = sign;
    // Normals go by the inverse transpose, and toLocal is already the inverse; this keeps them
    // square to the face under uneven scaling.
    normal = glm::normalize(glm::vec3(glm::transpose(toLocal) * glm::vec4(n, 0.0f)));
    return true;
}

}  // namespace engine
