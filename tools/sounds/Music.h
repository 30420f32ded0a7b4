#pragma once
// The game's three music pieces, each rendered as one seamless loop: the piece is played twice into a longer
// buffer, reverb and ringing notes included, and the second pass is kept, so the end of the clip runs straight
// into its start.
#include <string>
#include <vector>

#include "tools/sounds/Synth.h"

namespace soundgen {

enum class Voice { Pluck, BrightPluck, Pad, Bell, Bass, Lead, Kick, Snare, Hat };

struct Note {
    double beat;   // from the start of the piece
    double beats;  // held for
    int midi;
    float gain;
    Voice voice;
    float pan;
};

struct Piece {
    std::string name;  // the clip's file name
    double bpm;
    int beats;         // length of the loop
    float reverb;
    std::vector<Note> notes;

    double Seconds() const { return beats * 60.0 / bpm; }
};

// Notes written as "A4:2 C5:1 -:1 | ..." (name and octave, or "-" for a rest, then beats; bars are ignored),
// added from `startBeat`.
void AddLine(Piece& piece, double startBeat, const std::string& line, Voice voice, float gain, float pan);
int NoteNumber(const std::string& name);

std::vector<Piece> MakePieces();
// One period of the piece as a seamless stereo loop, peak-normalised to `peak`.
Stereo RenderLoop(const Piece& piece, float peak = 0.8f);

}  // namespace soundgen
