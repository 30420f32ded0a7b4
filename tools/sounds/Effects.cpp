#include "tools/sounds/Effects.h"

#include <cmath>

namespace soundgen {

namespace {

// A soft, high tick for a card under the pointer.
Mono CardHover() {
    Mono s = Sine(1760, 0.07);
    Add(s, Sine(2640, 0.07), 0, 0.3f);
    ExpDecay(s, 0.003, 0.012);
    NormalizePeak(s, 0.3f);
    return s;
}

// Playing a card: a rising pair of bell notes.
Mono CardUse() {
    Mono s = Bell(MidiToHz(76), 0.45, 2.0, 1.5, 0.12);
    Add(s, Bell(MidiToHz(83), 0.4, 2.0, 1.5, 0.14), Frames(0.07), 0.9f);
    Mono air = WhiteNoise(0.12, 11);
    SweptBandpass(air, 1500, 5000, 1.2);
    ExpDecay(air, 0.02, 0.03);
    Add(s, air, 0, 0.5f);
    NormalizePeak(s, 0.6f);
    return s;
}

// A card laid on the table: a soft, woody knock.
Mono CardPlace() {
    Mono s = Sine(210, 0.16, 120);
    ExpDecay(s, 0.001, 0.03);
    Mono knock = WhiteNoise(0.08, 23);
    Bandpass(knock, 900, 1.5);
    ExpDecay(knock, 0.001, 0.012);
    Add(s, knock, 0, 1.4f);
    OnePoleLowpass(s, 4000);
    NormalizePeak(s, 0.65f);
    return s;
}

// Picking a card up: a short paper swish.
Mono CardDrag() {
    Mono s = WhiteNoise(0.2, 37);
    SweptBandpass(s, 1200, 3500, 1.0);
    Adsr(s, 0.05, 0.05, 0.6, 0.1);
    NormalizePeak(s, 0.35f);
    return s;
}

// Turning a card over: two quick flicks with a little rising air.
Mono CardFlip() {
    Mono s(Frames(0.18));
    for (int i = 0; i < 2; ++i) {
        Mono flick = WhiteNoise(0.05, 41 + i);
        Bandpass(flick, i == 0 ? 2200 : 3200, 2.0);
        ExpDecay(flick, 0.001, 0.008);
        Add(s, flick, Frames(0.06 * i), 1.0f);
    }
    Mono air = WhiteNoise(0.16, 47);
    SweptBandpass(air, 800, 4000, 1.5);
    Adsr(air, 0.04, 0.04, 0.5, 0.08);
    Add(s, air, 0, 0.4f);
    NormalizePeak(s, 0.45f);
    return s;
}

// An interface click: short and crisp, not harsh.
Mono Click() {
    Mono s = Sine(1400, 0.05, 900);
    Add(s, Triangle(2800, 0.05), 0, 0.25f);
    ExpDecay(s, 0.0005, 0.008);
    NormalizePeak(s, 0.45f);
    return s;
}

// Victory: a bright arpeggio up to a held major chord.
Mono Victory() {
    Mono s(Frames(2.2));
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        Mono n = Bell(MidiToHz(notes[i]), 1.9 - 0.12 * i, 2.0, 1.2, i == 3 ? 0.7 : 0.35);
        Add(s, n, Frames(0.12 * i), 0.8f);
    }
    for (int note : {72, 76, 79}) {
        Mono pad = SoftSaw(MidiToHz(note), 1.6, note == 76 ? 4 : -4);
        OnePoleLowpass(pad, 2500);
        Adsr(pad, 0.15, 0.3, 0.6, 0.8);
        Add(s, pad, Frames(0.48), 0.12f);
    }
    FadeEdges(s, 0, 0.1);
    NormalizePeak(s, 0.8f);
    return s;
}

// Defeat: a slow, falling minor line over a low tone.
Mono GameOver() {
    Mono s(Frames(2.4));
    const int notes[] = {67, 63, 60, 55};
    for (int i = 0; i < 4; ++i) {
        Mono n = SoftSaw(MidiToHz(notes[i]), i == 3 ? 1.3 : 0.5);
        OnePoleLowpass(n, 1400);
        Adsr(n, 0.03, 0.15, 0.6, i == 3 ? 0.9 : 0.2);
        Add(s, n, Frames(0.36 * i), 0.5f);
    }
    Mono low = Sine(MidiToHz(36), 2.3);
    Adsr(low, 0.3, 0.5, 0.6, 1.2);
    Add(s, low, 0, 0.35f);
    FadeEdges(s, 0, 0.1);
    NormalizePeak(s, 0.75f);
    return s;
}

// A production token arriving: a small coin-like ping.
Mono Token() {
    Mono s = Bell(MidiToHz(95), 0.22, 1.41, 1.0, 0.05);
    Add(s, Bell(MidiToHz(100), 0.2, 1.41, 1.0, 0.06), Frames(0.04), 0.8f);
    NormalizePeak(s, 0.4f);
    return s;
}

// Terrain changing: an earthy rumble that swells with a rising tone.
Mono Terraform() {
    Mono s = WhiteNoise(0.8, 53);
    OnePoleLowpass(s, 300);
    OnePoleLowpass(s, 300);
    Adsr(s, 0.25, 0.2, 0.7, 0.3);
    NormalizePeak(s, 1.0f);
    Mono rise = Sine(110, 0.7, 330);
    Adsr(rise, 0.2, 0.2, 0.6, 0.25);
    Add(s, rise, 0, 0.35f);
    Mono sparkle = Bell(MidiToHz(88), 0.4, 3.0, 1.0, 0.08);
    Add(s, sparkle, Frames(0.42), 0.25f);
    FadeEdges(s, 0.005, 0.05);
    NormalizePeak(s, 0.6f);
    return s;
}

}  // namespace

std::vector<Effect> MakeEffects() {
    return {
        {"CardHover", CardHover()}, {"CardUse", CardUse()},     {"CardPlace", CardPlace()}, {"CardDrag", CardDrag()},
        {"CardFlip", CardFlip()},   {"Click", Click()},         {"Victory", Victory()},     {"GameOver", GameOver()},
        {"Token", Token()},         {"Terraform", Terraform()},
    };
}

}  // namespace soundgen
