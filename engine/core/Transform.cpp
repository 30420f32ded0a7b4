/*
 * Stores only the local pose and works out world values by recursing up the parent chain, so the
 * world setters convert through the parent before they write. Ownership follows the same tree: a
 * unique_ptr in the parent's children, or in the scene's roots, holds each linked object.
 * SetParent moves that pointer between lists and SetSiblingIndex moves it within one.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"

namespace engine {

glm::quat YawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

float YawDegrees(const glm::quat& rotation) {
    // Turns +Z by the rotation and measures its angle in the XZ plane: (1, 0, 0) gives atan2(1, 0)
    // = 90, while (-1, 0, 0) gives -90, which becomes 270.
    glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    float deg = glm::degrees(std::atan2(f.x, f.z));
    if (deg < 0) deg += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360.0f, which must fold back to 0.
    if (deg >= 360.0f) deg -= 360.0f;
    return deg;
}

glm::vec3 Transform::GetLocalEulerAngles() const {
    // Inverse of R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(localRotation);
    // GLM indexes the column first, so this is row 1 of column 2, which equals -sin(x) for this
    // rotation order.
    float sx = -m[2][1];
    // Rounding can push the value slightly past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Close to x = 90 or -90 degrees cos(x) vanishes, and y and z turn about the same axis, so
    // only their difference or sum can be recovered. The other branch gives it all to y: (90, 50,
    // 20) reads back as about (90, 30, 0), the same rotation.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float r) {
        float d = glm::degrees(r);
        while (d < 0) d += 360.0f;
        while (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
    glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
    glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
    SetLocalRotation(qy * qx * qz);
}

glm::mat4 Transform::LocalMatrix() const {
    // The position comes from the virtual getter, so a subclass that overrides it also changes the
    // matrices; rotation and scale are read directly.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), GetLocalPosition());
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    Transform* p = GetParent();
    return p ? p->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::GetPosition() const {
    Transform* p = GetParent();
    return p ? p->TransformPoint(GetLocalPosition()) : GetLocalPosition();
}

void Transform::SetPosition(const glm::vec3& world) {
    Transform* p = GetParent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

glm::quat Transform::GetRotation() const {
    Transform* p = GetParent();
    return p ? p->GetRotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
    Transform* p = GetParent();
    // World is parent * local, so local is inverse(parent) * world; quaternion products do not
    // commute, so the order matters.
    SetLocalRotation(p ? glm::inverse(p->GetRotation()) * world : world);
}

glm::vec3 Transform::GetLossyScale() const {
    Transform* p = GetParent();
    // Multiplies axis by axis and ignores rotation, so below a rotated parent with uneven scale
    // this is only an approximation.
    return p ? p->GetLossyScale() * localScale : localScale;
}

glm::vec3 Transform::Forward() const { return GetRotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Up() const { return GetRotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Right() const { return GetRotation() * glm::vec3(1, 0, 0); }

Transform* Transform::GetParent() const {
    GameObject* p = GetGameObject().parent;
    return p ? p->transform : nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself; SetParent relies on
    // that to refuse making an object its own parent.
    for (const Transform* t = this; t; t = t->GetParent())
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    // With an unchanged parent the object keeps its place among its siblings instead of moving to
    // the end.
    if (newParent == GetParent()) return;
    assert(!newParent || !newParent->IsChildOf(this));
    if (newParent && newParent->IsChildOf(this)) return;

    // These values depend on the old parent chain, so they are read before the links change.
    glm::vec3 worldPos = GetPosition();
    glm::quat worldRot = GetRotation();
    glm::vec3 worldScale = GetLossyScale();
    bool wasActive = self.ActiveInHierarchy();
    Scene* oldScene = self.GetScene();

    // Take ownership out of the current owner.
    std::unique_ptr<GameObject> owned;
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->get() == &self) {
                // The pointer is moved out before its slot is erased; erasing first would destroy
                // this object.
                owned = std::move(*it);
                list.erase(it);
                return;
            }
    };
    if (self.parent)
        take(self.parent->children);
    else if (self.scene)
        take(self.scene->roots);
    assert(owned);

    if (newParent) {
        // The parent and scene fields must agree with the list that holds the object: a child has
        // a parent and a null scene, a root the reverse. GetSiblingIndex and the next SetParent
        // use them to choose the list to search.
        self.parent = &newParent->GetGameObject();
        self.scene = nullptr;
        self.parent->children.push_back(std::move(owned));
    } else {
        self.parent = nullptr;
        self.scene = oldScene ? oldScene : SceneManager::GetActiveScene();
        self.scene->roots.push_back(std::move(owned));
    }

    if (worldPositionStays) {
        SetRotation(worldRot);
        // Divides out the new parent's scale: world 3 under parent 2 gives local 1.5. On an axis
        // where the parent's scale is zero the world value is used undivided, which avoids a
        // division by zero.
        glm::vec3 parentScale = newParent ? newParent->GetLossyScale() : glm::vec3(1.0f);
        localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                               parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                               parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
        SetPosition(worldPos);
    }
    // Runs last, when links and pose are final, and only when the effective state changed, as when
    // an active object moves under an inactive parent.
    bool nowActive = self.ActiveInHierarchy();
    if (wasActive != nowActive) self.ApplyActivation(nowActive);
}

int Transform::ChildCount() const { return static_cast<int>(GetGameObject().children.size()); }

Transform* Transform::GetChild(int index) const {
    auto& c = GetGameObject().children;
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return c[static_cast<size_t>(index)]->transform;
}

int Transform::GetSiblingIndex() const {
    GameObject& self = GetGameObject();
    if (self.parent) {
        auto& list = self.parent->children;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == &self) return static_cast<int>(i);
    } else if (self.scene) {
        auto& list = self.scene->roots;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == &self) return static_cast<int>(i);
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& self = GetGameObject();
    std::vector<std::unique_ptr<GameObject>>* list = self.parent ? &self.parent->children
                                                    : self.scene ? &self.scene->roots
                                                                 : nullptr;
    if (!list) return;
    int current = GetSiblingIndex();
    auto owned = std::move((*list)[static_cast<size_t>(current)]);
    list->erase(list->begin() + current);
    // The index counts places after the removal. In [A, B, C, D], moving A to 2 leaves [B, C, D]
    // and gives [B, C, A, D]. An index equal to the shortened size appends.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, std::move(owned));
}

// The huge index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(const std::string& path) const {
    const Transform* t = this;
    size_t start = 0;
    // The <= also lets the empty part after a final slash be looked up, so "Panel/" asks for a
    // child of Panel with an empty name.
    while (t && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        // The first child with a matching name is taken and the search never backs up: with two
        // children called "Panel", only the first is searched for "Button".
        for (auto& child : t->GetGameObject().children)
            if (child->GetName() == part) {
                next = child->transform;
                break;
            }
        t = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(t);
}

}  // namespace engine
