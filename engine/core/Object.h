#pragma once
// Base of everything a scene owns (game objects and components) and the weak handle to it.
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "engine/core/SlabPool.h"

namespace engine {

class Object;

// Where an object is in its life. Alive until a destroy takes it; Destroying from the request on (the object
// named in Destroy) or from the end-of-frame flush (its descendants and components); Destroyed once its
// OnDestroy has run, when every Ref to it reads none, until it is freed a moment later.
enum class LifeState : uint8_t { Alive, Destroying, Destroyed };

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

    // Game objects and components live in size-packed storage (see SlabPool).
    static void* operator new(std::size_t size) { return SlabPool::Allocate(size); }
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    // A delete expression: an object deleted twice is a fatal error naming its class, caught before its
    // destructors run again.
    static void operator delete(Object* object, std::destroying_delete_t, std::size_t size) noexcept;
    static void operator delete(Object* object, std::destroying_delete_t, std::size_t size,
                                std::align_val_t align) noexcept;
    // The storage of an object whose constructor threw.
    static void operator delete(void* block, std::size_t size) noexcept { SlabPool::Free(block, size); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

    // Unique for the process, never reused.
    uint64_t GetInstanceId() const { return instanceId; }
    LifeState GetLifeState() const { return life; }
    // Gone or going: this object is Destroying or Destroyed, or (for a component) the object it is on is.
    // The one check every walk and lookup uses to pass over what a destroy has taken.
    bool IsDestroying() const { return life != LifeState::Alive || (owner && owner->life != LifeState::Alive); }

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle; }

protected:
    friend class Engine;
    friend class GameObject;
    friend struct EngineAccess;
    LifeState life = LifeState::Alive;
    const Object* owner = nullptr;  // a component's game object

    // Marks the object Destroyed: every Ref to it reads none from here on.
    void MarkDestroyed() {
        life = LifeState::Destroyed;
        handle->object = nullptr;
    }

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
    Ref(T* object) : typed(object) {
        if (object) handle = static_cast<const Object*>(object)->Handle();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The typed pointer is kept beside the shared handle, so a read is one check and no cast.
    T* Get() const { return handle && handle->object ? typed : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        handle.reset();
        typed = nullptr;
    }

private:
    std::shared_ptr<ObjectHandle> handle;
    T* typed = nullptr;
};

}  // namespace engine
