// Scene lookups of the interfaces the model asks of the interface and sound layers.
#include "model/BattleDisplay.h"
#include "model/BoardTooltip.h"
#include "model/CardDragState.h"
#include "model/PointerSource.h"
#include "model/SceneLookup.h"
#include "model/SfxSink.h"

// The function-local static keeps one cache per interface, made on the first call. While no object
// is found nothing is cached, so each call searches the scenes again.
BattleDisplay* BattleDisplay::Instance() {
    static SceneLookup<BattleDisplay> lookup;
    return lookup.Get();
}

CardDragState* CardDragState::Instance() {
    static SceneLookup<CardDragState> lookup;
    return lookup.Get();
}

bool CardDragState::Dragging() {
    // The pointer is tested first, so a scene without a drag state counts as not dragging.
    auto* state = Instance();
    return state && state->IsDragging();
}

CardView* CardDragState::Dragged() {
    auto* state = Instance();
    return state ? state->CardInDrag() : nullptr;
}

BoardTooltip* BoardTooltip::Instance() {
    static SceneLookup<BoardTooltip> lookup;
    return lookup.Get();
}

PointerSource* PointerSource::Instance() {
    static SceneLookup<PointerSource> lookup;
    return lookup.Get();
}

SfxSink* SfxSink::Instance() {
    static SceneLookup<SfxSink> lookup;
    return lookup.Get();
}

void SfxSink::Play(ESfxType sound, float startAtSecond) {
    // Without a sink the sound is dropped with no log entry, so callers such as TokenAction need
    // no test.
    if (auto* sink = Instance()) sink->PlaySound(sound, startAtSecond);
}
