#pragma once
// A perspective camera. World space is x right, y up, z forward; the camera looks along its own +z.
// Screen points are in pixels with (0, 0) at the bottom-left; the depth of a screen point is the distance
// along the view direction.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    Camera() { JoinRegistry(Enabled()); }
    // Every camera that is enabled and active.
    static ComponentRegistry& Enabled();

    const char* TypeName() const override { return "Camera"; }

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    glm::vec4 backgroundColor{0.1f, 0.1f, 0.12f, 1.0f};
    bool isMain = true;

    // The first enabled camera marked main in the open scenes, or none.
    static Camera* Main();

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;  // maps view space (+z forward) to clip space
    float Aspect() const;

    // Screen point (pixels, z = distance along the view axis) of a world point.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // The ray from the camera through a screen point.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
};

}  // namespace engine
