/*
 * Keeps two static lists, the shown slots and the known fits. A slot that is enabled or disabled
 * updates the first list and then has the active fits rescaled from the new count.
 */
#include "game/HandFit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "game/CardHandUI.h"

namespace {

// The slots shown now. A new slot is enabled before it is put under its hand, so the slots are counted here
// rather than under the hand; the game has one hand.
std::vector<engine::Ref<HandFitSlot>>& ShownSlots() {
    static std::vector<engine::Ref<HandFitSlot>> slots;
    return slots;
}

int CountShownSlots() {
    auto& slots = ShownSlots();
    std::erase_if(slots, [](const engine::Ref<HandFitSlot>& s) { return !s; });
    return static_cast<int>(slots.size());
}

std::vector<engine::Ref<HandFit>>& Fits() {
    static std::vector<engine::Ref<HandFit>> fits;
    return fits;
}

}  // namespace

// N slots span N - 1 spacings plus one card. With the default sizes and a spacing of 100, 5 slots
// need 550 and stay at scale 1, while 11 need 1150 and get 1000 / 1150, about 0.87. No slots count
// as one, and a width of zero or less gives maxScale instead of a division.
float HandFit::ScaleFor(int slots) const {
    const CardHandUI* hand = GetComponent<CardHandUI>();
    const float spacing = hand ? float(hand->distanceBetweenCards) : 0.0f;
    const float width = float(std::max(slots, 1) - 1) * spacing + cardWidth;
    return width > 0.0f ? std::min(maxScale, maxWidth / width) : maxScale;
}

void HandFit::Apply(int slots) { GetTransform().SetLocalScale(glm::vec3(ScaleFor(slots))); }

void HandFit::OnEnable() {
    auto& fits = Fits();
    std::erase_if(fits, [](const engine::Ref<HandFit>& f) { return !f; });
    // Enabling the same fit again must not list it twice.
    if (std::find_if(fits.begin(), fits.end(), [this](auto& f) { return f.Get() == this; }) == fits.end())
        fits.emplace_back(this);
    // Catches up with slot changes that SlotsChanged skipped while this fit was inactive.
    Apply(CountShownSlots());
}

void HandFit::SlotsChanged() {
    const int slots = CountShownSlots();
    for (auto& fit : Fits())
        if (fit && fit->GetGameObject().ActiveInHierarchy()) fit->Apply(slots);
}

void HandFitSlot::OnEnable() {
    ShownSlots().emplace_back(this);
    HandFit::SlotsChanged();
}

void HandFitSlot::OnDisable() {
    // The slot has to leave the list before the recount, or the hand would be scaled for one card
    // too many.
    std::erase_if(ShownSlots(), [this](const engine::Ref<HandFitSlot>& s) { return !s || s.Get() == this; });
    HandFit::SlotsChanged();
}

void HandFit::RegisterType() {
    engine::reflect::Component<HandFit>("HandFit")
        .Field("maxWidth", &HandFit::maxWidth, engine::reflect::Min(1))
        .Field("cardWidth", &HandFit::cardWidth, engine::reflect::Min(0))
        .Field("maxScale", &HandFit::maxScale, engine::reflect::Min(0.01));
}

void HandFitSlot::RegisterType() { engine::reflect::Component<HandFitSlot>("HandFitSlot"); }
