#pragma once
// Base of everything a scene owns (game objects and components) and the weak handle to it.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

// Shared between an object and every Ref to it; `object` is cleared when the object is destroyed.
struct ObjectHandle {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique for the process, never reused.
    uint64_t GetInstanceId() const { return instanceId; }
    // True from Destroy() until the object is gone at the end of the frame.
    bool IsDestroying() const { return destroying; }

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle; }

protected:
    friend class Engine;
    friend class GameObject;
    friend struct EngineAccess;
    bool destroying = false;

private:
    std::shared_ptr<ObjectHandle> handle;
    uint64_t instanceId;
};

// A weak handle to a game object or component: tests false once the object has been destroyed.
// The pointer it gives must not be kept past the current call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) handle = static_cast<const Object*>(object)->Handle();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const {
        if (!handle || !handle->object) return nullptr;
        if constexpr (std::is_same_v<T, Object>) {
            return handle->object;
        } else {
            return dynamic_cast<T*>(handle->object);
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { handle.reset(); }

private:
    std::shared_ptr<ObjectHandle> handle;
};

}  // namespace engine
