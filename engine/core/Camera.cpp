/*
 * Picks the main camera and converts between world space and screen pixels. WorldToScreenPoint
 * goes through ViewMatrix and ProjectionMatrix; ScreenPointToRay works back directly from the
 * field of view and aspect, and ScreenToWorldPoint walks along that ray. The screen size is read
 * at each call, so results follow a resize.
 */
#include "engine/core/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

ComponentRegistry& Camera::Enabled() {
    static ComponentRegistry registry(ComponentSlots::Kind);
    return registry;
}

Camera* Camera::Main() {
    // Cached until a camera is enabled or disabled, or the cached one stops being main.
    static Camera* cached = nullptr;
    static unsigned long long version = ~0ull;
    auto& cameras = Enabled();
    // The version is compared before cached is dereferenced, since a camera that has left the
    // registry may no longer exist. A null result is not reused; the search runs again.
    if (version == cameras.Version() && cached && cached->isMain) return cached;
    Camera* best = nullptr;
    cameras.ForEach([&](Component* c) {
        auto* camera = static_cast<Camera*>(c);
        if (camera->isMain && (!best || ComesBeforeInHierarchy(camera->GetGameObject(), best->GetGameObject())))
            best = camera;
    });
    cached = best;
    version = cameras.Version();
    return best;
}

float Camera::Aspect() const {
    return Screen::Height() > 0 ? static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out, so a scaled object does not scale its camera's view.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.GetPosition()) * glm::mat4_cast(t.GetRotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    float f = 1.0f / std::tan(glm::radians(fieldOfView) / 2.0f);
    float n = nearClipPlane, fa = farClipPlane;
    glm::mat4 p(0.0f);
    p[0][0] = f / Aspect();
    p[1][1] = f;
    // After the division by w, depth runs from -1 at the near plane to 1 at the far one. At z = n
    // the two terms sum to -n, and w is n, giving -1.
    p[2][2] = (fa + n) / (fa - n);
    p[2][3] = 1.0f;  // w = view z
    p[3][2] = -2.0f * fa * n / (fa - n);
    return p;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = ProjectionMatrix() * view;
    // Here w is the view depth, so a point level with the camera has no projection. Points behind
    // it are still projected; their negative z tells them apart.
    if (std::fabs(clip.w) < 1e-8f) return {0, 0, view.z};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(Screen::Width()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(Screen::Height()), view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    Ray r = ScreenPointToRay(glm::vec2(screen));
    glm::vec3 forward = GetTransform().Forward();
    // Depth is measured along forward but the ray is slanted, so it must run further: at 60
    // degrees off, the cosine is 0.5 and a depth of 10 needs 20 units.
    float cosine = glm::dot(r.direction, forward);
    return r.GetPoint(cosine != 0 ? screen.z / cosine : screen.z);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    float f = std::tan(glm::radians(fieldOfView) / 2.0f);
    // Maps pixels to -1..1: x = 480 on a 1920 wide screen gives 0.25 * 2 - 1 = -0.5.
    float nx = screen.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f;
    float ny = screen.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f;
    glm::vec3 viewDir = glm::normalize(glm::vec3(nx * f * Aspect(), ny * f, 1.0f));
    const Transform& t = GetTransform();
    return {t.GetPosition(), glm::normalize(t.GetRotation() * viewDir)};
}

}  // namespace engine
