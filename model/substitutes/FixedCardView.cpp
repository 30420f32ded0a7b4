/*
 * Takes the card's position from the transform of its own object.
 */
#include "model/substitutes/FixedCardView.h"

#include "engine/core/Transform.h"

glm::vec3 FixedCardView::WorldPosition() const { return GetTransform().GetPosition(); }
