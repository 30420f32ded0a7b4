#pragma once
// A stand-in for a card view: shows one face of its pair at its object's world position.
#include "engine/core/Component.h"
#include "model/CardView.h"

class FixedCardView : public engine::Component, public CardView {
public:
    const char* TypeName() const override { return "FixedCardView"; }

    CardInfoPtr ShownFace() const override { return isSideB ? pair.value2 : pair.value1; }
    CardPair GetData() const override { return pair; }
    glm::vec3 WorldPosition() const override;

    CardPair pair;
    bool isSideB = false;
};
