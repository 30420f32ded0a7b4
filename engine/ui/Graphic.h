#pragma once
// Base of everything drawn on a canvas (images, text labels). A graphic with raycastTarget can be hit by
// the pointer; the event system hit-tests graphics top-most first.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/RectTransform.h"

namespace engine {

class Graphic : public Component {
public:
    Graphic() { JoinRegistry(Enabled()); }
    // Every graphic that is enabled and active, in the order they were enabled.
    static ComponentRegistry& Enabled();

    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    RectTransform* Rect() const { return dynamic_cast<RectTransform*>(&GetTransform()); }
    // Whether a screen point hits this graphic's rectangle, seen from the front (a face turned away from the
    // viewer is never hit). Screen-space canvases: world units are screen pixels.
    virtual bool HitTest(glm::vec2 screenPoint) const;
};

}  // namespace engine
