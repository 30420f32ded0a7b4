#include "engine/physics/BoxCollider.h"
#include <glm/glm.hpp>  // before Registry.h, which uses glm types without including them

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
