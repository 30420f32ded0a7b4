#pragma once
// Where the model's sound effects go. The sound player of the scene implements it; without one, effects are
// silent.
#include "model/Enums.h"

class SfxSink {
public:
    virtual ~SfxSink() = default;

    virtual void PlaySound(ESfxType sound, float startAtSecond) = 0;

    // The active one in the loaded scenes, or none.
    static SfxSink* Instance();
    // Plays through Instance(), or does nothing when there is none.
    static void Play(ESfxType sound, float startAtSecond = 0.0f);
};
