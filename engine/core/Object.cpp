/*
 * Ties each object to the shared handle that its Refs read, and sends its storage back to the slab
 * pool, or to the aligned global delete for over-aligned types.
 */
#include "engine/core/Object.h"

#include <atomic>
#include <typeinfo>

namespace engine {

namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : handle(std::make_shared<ObjectHandle>()), instanceId(nextId++) { handle->object = this; }

Object::~Object() { handle->object = nullptr; }

void Object::operator delete(Object* object, std::destroying_delete_t, std::size_t size) noexcept {
    SlabPool::CheckNotFreed(object);
    // Read before the destructor runs, while typeid still gives the most derived class.
    const char* className = typeid(*object).name();
    object->~Object();
    SlabPool::Free(object, size, className);
}

void Object::operator delete(Object* object, std::destroying_delete_t, std::size_t, std::align_val_t align) noexcept {
    object->~Object();
    ::operator delete(object, align);
}

}  // namespace engine
