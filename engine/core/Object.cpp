/*
 * Ties each object to a shared handle, cleared on destruction so Refs read none.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : handle(std::make_shared<ObjectHandle>()), instanceId(nextId++) { handle->object = this; }

Object::~Object() { handle->object = nullptr; }

}  // namespace engine
