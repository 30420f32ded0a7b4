#pragma once
// What the model reads of a card view: the face it shows now, its pair (side A first, whichever face is shown)
// and where it is in the world.
#include <glm/vec3.hpp>

#include "model/CardInfo.h"

class CardView {
public:
    virtual ~CardView() = default;

    // The CardInfo of the face the view shows now (the side facing the player).
    virtual CardInfoPtr ShownFace() const = 0;
    virtual CardPair GetData() const = 0;
    virtual glm::vec3 WorldPosition() const = 0;
};
