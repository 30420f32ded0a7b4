#pragma once
// Scales the hand so that its row of cards fits a width: a hand of more cards than fit at full size is shown
// smaller, its slot spacing unchanged (in the hand's own units). The scale follows the number of the hand's
// slots that are shown; each slot of the slot template carries a HandFitSlot, which reports its activation at
// once, so the hand is rescaled inside its own layout, before the cards take their slots' places.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class HandFit : public engine::Component {
public:
    const char* TypeName() const override { return "HandFit"; }
    static void RegisterType();

    // The scale for a hand of `slots` cards: the largest up to maxScale at which they fit maxWidth.
    float ScaleFor(int slots) const;

    // Set in the scene, in the units of the hand's parent (maxWidth) and of the hand (cardWidth).
    float maxWidth = 1000.0f;
    float cardWidth = 150.0f;
    float maxScale = 1.0f;

protected:
    void OnEnable() override;

private:
    friend class HandFitSlot;
    // Rescales every enabled fit to the number of enabled slots.
    static void SlotsChanged();
    void Apply(int slots);
};

class HandFitSlot : public engine::Component {
public:
    const char* TypeName() const override { return "HandFitSlot"; }
    static void RegisterType();

protected:
    void OnEnable() override;
    void OnDisable() override;
};
