#pragma once
// The ray cast of the board's tile pointing: from the camera through a screen point, of unlimited length, on
// the default layers; the object hit, or none. Provided in the scene until the engine's physics is available.
#include <glm/vec2.hpp>

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class TileRaycaster {
public:
    virtual ~TileRaycaster() = default;
    virtual engine::GameObject* Raycast(const engine::Camera& camera, glm::vec2 screenPoint) = 0;

    // The active one in the loaded scenes, or none (then the ray hits nothing).
    static TileRaycaster* Instance();
};
