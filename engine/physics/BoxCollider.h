#pragma once
// A box that ray casts can hit: centre and size in the object's local units, so it follows the object's
// position, rotation and scale (and those of its parents).
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

struct Ray;

class BoxCollider : public Component {
public:
    BoxCollider() { JoinRegistry(Enabled()); }
    // Every collider that is enabled and active, in the order they were enabled.
    static ComponentRegistry& Enabled();

    const char* TypeName() const override { return "BoxCollider"; }
    static void RegisterType();

    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    // Distance along the ray (unit direction) to where it enters the box, when it does at a distance >= 0.
    // A ray that starts inside the box does not hit it; a box squashed to no volume (a scale of 0) is never hit.
    bool Intersect(const Ray& ray, float& distance, glm::vec3& normal) const;
};

}  // namespace engine
