/*
 * Registers BoxCollider with its centre and size under the names that documents use for the type
 * and its fields.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"

namespace engine {

void BoxCollider::RegisterType() {
    reflect::Component<BoxCollider>("BoxCollider")
        .Field("center", &BoxCollider::center)
        .Field("size", &BoxCollider::size);
}

void RegisterPhysicsTypes() { BoxCollider::RegisterType(); }

}  // namespace engine
