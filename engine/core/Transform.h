#pragma once
// Position, rotation and scale of an object relative to its parent, and the hierarchy.
// World values are computed from the chain of parents on each read, so a read always reflects
// every change made before it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class Transform : public Component {
public:
    Transform() = default;
    const char* TypeName() const override { return "Transform"; }

    virtual glm::vec3 GetLocalPosition() const { return localPosition; }
    virtual void SetLocalPosition(const glm::vec3& value) { localPosition = value; }
    glm::quat GetLocalRotation() const { return localRotation; }
    void SetLocalRotation(const glm::quat& value) { localRotation = glm::normalize(value); }
    glm::vec3 GetLocalScale() const { return localScale; }
    void SetLocalScale(const glm::vec3& value) { localScale = value; }
    // Euler angles in degrees (x, y, z), applied z, then x, then y.
    glm::vec3 GetLocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 GetPosition() const;
    void SetPosition(const glm::vec3& world);
    glm::quat GetRotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 GetLossyScale() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 Forward() const;
    glm::vec3 Up() const;
    glm::vec3 Right() const;

    Transform* GetParent() const;
    // Moves the object under `parent` (none: a root of the parent's scene, or of its own scene).
    // With worldPositionStays the world pose is kept, otherwise the local pose. Appended as the last child.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // The descendant at a slash-separated path of child names ("Panel/Button"), or none.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* ancestor) const;

protected:
    bool IsTransform() const final { return true; }

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

private:
    friend class GameObject;
};

// Degrees about the vertical axis.
glm::quat YawRotation(float degrees);
// The yaw of a rotation in degrees, in [0, 360).
float YawDegrees(const glm::quat& rotation);

}  // namespace engine
