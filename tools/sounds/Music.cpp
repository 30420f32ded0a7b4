/*
 * Composes three pieces as lists of timed notes and renders a piece into a stereo loop. Story, Map
 * and Battle each walk through sixteen bars of four beats, derive the accompaniment from one chord
 * name per bar, and add melodies written as text through AddLine. RenderLoop has Play synthesise
 * each note as a mono clip, mixes the clips into one long buffer, adds reverb and cuts out the
 * loop. Positions stay in beats until rendering, so a piece's tempo can change without touching
 * its notes.
 */
#include "tools/sounds/Music.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace soundgen {

int NoteNumber(const std::string& name) {
    // Octave numbers step up at C, not at A, so A and B sit at the top of their octave with 9 and
    // 11.
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note " + name);
    int n = semitones[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') n += 1, ++at;
    else if (name[at] == 'b') n -= 1, ++at;
    int octave = std::stoi(name.substr(at));
    // "A4" gives 12 * 5 + 9 = 69 and "Bb4" gives 12 * 5 + 11 - 1 = 70.
    return 12 * (octave + 1) + n;
}

// Each token starts where the one before it ended: from beat 16, "E5:3 D5:1" puts notes at 16 and
// 19. Bar lines are not checked against the beats, so one wrong length shifts the rest of the
// line.
void AddLine(Piece& piece, double startBeat, const std::string& line, Voice voice, float gain, float pan) {
    std::string spaced = line;
    // Bars become spaces so that a bar written right against a token, as where two string literals
    // join, still separates tokens.
    for (char& ch : spaced)
        if (ch == '|') ch = ' ';
    std::istringstream in(spaced);
    std::string token;
    double beat = startBeat;
    while (in >> token) {
        size_t colon = token.find(':');
        if (colon == std::string::npos) throw std::invalid_argument("bad token " + token);
        double beats = std::stod(token.substr(colon + 1));
        std::string name = token.substr(0, colon);
        if (name != "-") piece.notes.push_back({beat, beats, NoteNumber(name), gain, voice, pan});
        // Rests add no note but must still move the time on.
        beat += beats;
    }
}

namespace {

// A triad in root position: "Am" has its root at 57, its third at 60 and its fifth at 64.
struct Chord {
    int root;  // midi number of the root in octave 3
    bool minor;
    int Third() const { return root + (minor ? 3 : 4); }
    int Fifth() const { return root + 7; }
};

Chord C(const char* name) {
    std::string n = name;
    bool minor = n.back() == 'm';
    // The trailing m has to go before the octave is appended, since NoteNumber expects digits
    // after the letter and accidental.
    if (minor) n.pop_back();
    return {NoteNumber(n + "3"), minor};
}

// The story: calm plucked arpeggios in A minor under a pad and a few bell notes.
Piece Story() {
    Piece p{"MusicStory", 76, 64, 0.4f, {}};
    const char* bars[] = {"Am", "F", "C", "G", "Am", "F", "E", "E", "F", "G", "Am", "Am", "Dm", "Am", "E", "Am"};
    for (int bar = 0; bar < 16; ++bar) {
        Chord c = C(bars[bar]);
        double at = bar * 4.0;
        // Eight half-beat steps up the chord and back down; for Am they are 45, 52, 57, 60, 64,
        // 60, 57, 52. Each is held for 1.5 beats, so it overlaps the next two.
        const int arp[] = {c.root - 12, c.Fifth() - 12, c.root, c.Third(), c.Fifth(), c.Third(), c.root, c.Fifth() - 12};
        for (int i = 0; i < 8; ++i)
            p.notes.push_back({at + 0.5 * i, 1.5, arp[i], i == 0 ? 0.55f : 0.4f, Voice::Pluck, i % 2 ? 0.35f : -0.35f});
        for (int n : {c.root, c.Third(), c.Fifth()}) p.notes.push_back({at, 4.0, n, 0.07f, Voice::Pad, 0.0f});
        p.notes.push_back({at, 2.0, c.root - 24, 0.3f, Voice::Bass, 0.0f});
        p.notes.push_back({at + 2, 2.0, c.root - 24, 0.22f, Voice::Bass, 0.0f});
    }
    AddLine(p, 16, "E5:3 D5:1 | C5:2 A4:2 | B4:3 G#4:1 | B4:4", Voice::Bell, 0.32f, 0.15f);
    AddLine(p, 32, "A4:2 C5:2 | D5:2 B4:2 | C5:3 B4:1 | A4:4", Voice::Bell, 0.32f, -0.15f);
    AddLine(p, 48, "F5:3 E5:1 | E5:2 C5:2 | B4:2 G#4:2 | A4:4", Voice::Bell, 0.32f, 0.15f);
    return p;
}

// The map: a light walk in F major, bass and off-beat chords under a plucked tune.
Piece Map() {
    Piece p{"MusicMap", 100, 64, 0.3f, {}};
    const char* bars[] = {"F", "C", "Dm", "Bb", "F", "C", "Bb", "C", "Dm", "Bb", "F", "C", "Bb", "C", "F", "F"};
    for (int bar = 0; bar < 16; ++bar) {
        Chord c = C(bars[bar]);
        double at = bar * 4.0;
        p.notes.push_back({at, 1.0, c.root - 12, 0.3f, Voice::Bass, 0.0f});
        p.notes.push_back({at + 1.5, 0.5, c.Fifth() - 12, 0.18f, Voice::Bass, 0.0f});
        p.notes.push_back({at + 2, 1.0, c.root - 12, 0.26f, Voice::Bass, 0.0f});
        for (int beat = 0; beat < 4; ++beat)
            for (int n : {c.root, c.Third(), c.Fifth()})
                p.notes.push_back({at + beat + 0.5, 0.4, n, 0.14f, Voice::Pluck, -0.4f});
        // Drum notes carry midi 0 because Play does not use the pitch for them.
        for (int beat = 0; beat < 4; ++beat) p.notes.push_back({at + beat + 0.5, 0.1, 0, 0.12f, Voice::Hat, 0.3f});
    }
    // The sixteen bars add up to 64 beats, the full length of the loop.
    AddLine(p, 0,
            "A4:1 C5:1 F5:1 E5:1 | E5:1 D5:1 C5:1 G4:1 | A4:1.5 D5:0.5 F5:1 D5:1 | D5:2 -:1 C5:1 |"
            "A4:1 C5:1 F5:1.5 G5:0.5 | E5:2 C5:2 | D5:1 F5:1 Bb4:1 D5:1 | C5:3 -:1 |"
            "F5:1 E5:1 D5:1 A4:1 | D5:1.5 C5:0.5 Bb4:2 | A4:1 C5:1 F5:1 A5:1 | G5:2 E5:2 |"
            "F5:1 D5:1 Bb4:1 D5:1 | E5:1 G5:1 C5:1 E5:1 | F5:3 C5:1 | A4:4",
            Voice::BrightPluck, 0.42f, 0.2f);
    return p;
}

// The battle: a driving D minor with drums, an eighth-note bass and a sixteenth ostinato; a lead in the second half.
Piece Battle() {
    Piece p{"MusicBattle", 128, 64, 0.22f, {}};
    const char* bars[] = {"Dm", "Dm", "Bb", "C", "Dm", "Dm", "Bb", "A", "Gm", "Gm", "Dm", "Dm", "Bb", "C", "A", "A"};
    for (int bar = 0; bar < 16; ++bar) {
        Chord c = C(bars[bar]);
        double at = bar * 4.0;
        for (int i = 0; i < 8; ++i)
            p.notes.push_back({at + 0.5 * i, 0.45, c.root - 12, i % 2 ? 0.35f : 0.45f, Voice::Bass, 0.0f});
        // For Dm this is 62, 57, 65, 57: the fifth returns between the raised root and third. Four
        // rounds of it fill a bar.
        const int ostinato[] = {c.root + 12, c.Fifth(), c.Third() + 12, c.Fifth()};
        for (int i = 0; i < 16; ++i)
            p.notes.push_back({at + 0.25 * i, 0.3, ostinato[i % 4], i % 4 == 0 ? 0.2f : 0.13f, Voice::Pluck, 0.3f});
        for (int n : {c.root, c.Third(), c.Fifth()}) p.notes.push_back({at, 4.0, n, 0.05f, Voice::Pad, -0.2f});
        p.notes.push_back({at, 0.5, 0, 0.9f, Voice::Kick, 0.0f});
        p.notes.push_back({at + 2, 0.5, 0, 0.9f, Voice::Kick, 0.0f});
        if (bar % 4 == 3) p.notes.push_back({at + 3.5, 0.5, 0, 0.7f, Voice::Kick, 0.0f});
        p.notes.push_back({at + 1, 0.3, 0, 0.45f, Voice::Snare, 0.05f});
        p.notes.push_back({at + 3, 0.3, 0, 0.45f, Voice::Snare, 0.05f});
        for (int i = 0; i < 8; ++i) p.notes.push_back({at + 0.5 * i, 0.1, 0, i % 2 ? 0.1f : 0.06f, Voice::Hat, -0.3f});
    }
    AddLine(p, 32,
            "G4:1.5 Bb4:0.5 D5:1 G5:1 | F5:1 D5:1 Bb4:2 | A4:1.5 D5:0.5 F5:1 A5:1 | G5:1 F5:1 E5:1 D5:1 |"
            "F5:1.5 D5:0.5 Bb4:2 | E5:1.5 C5:0.5 G5:2 | E5:1 C#5:1 A4:1 E5:1 | C#5:4",
            Voice::Lead, 0.3f, 0.0f);
    // Bell notes at beats 0, 8, 16 and 24 stay within the first half, before the lead enters at
    // beat 32.
    for (int bar = 0; bar < 8; bar += 2) p.notes.push_back({bar * 4.0, 3.0, NoteNumber("D5"), 0.22f, Voice::Bell, 0.25f});
    return p;
}

// The product wraps to 32 bits. As the multiplier is odd, different 32-bit indices keep different
// seeds.
uint32_t SeedOf(size_t index) { return static_cast<uint32_t>(index * 2654435761u + 12345u); }

// Pitched voices last longer than the note is held, to leave room for ringing or release; drums
// have fixed lengths and ignore the note's beats. Gain and pan are left to the mix.
Mono Play(const Note& note, double secondsPerBeat, uint32_t seed) {
    double held = note.beats * secondsPerBeat;
    double hz = MidiToHz(note.midi);
    Mono s;
    switch (note.voice) {
        case Voice::Pluck:
            s = Pluck(hz, held + 1.2, seed, 0.35, 0.995);
            FadeEdges(s, 0.002, 0.3);
            break;
        case Voice::BrightPluck:
            s = Pluck(hz, held + 0.8, seed, 0.7, 0.996);
            FadeEdges(s, 0.001, 0.3);
            break;
        case Voice::Pad: {
            // Two saws 12 cents apart drift in and out of phase, which gives the pad slow
            // movement. The 0.9 s release is longer than the added 0.8 s, so a long note starts
            // fading 0.1 s before its held time ends.
            s = SoftSaw(hz, held + 0.8, -6);
            Add(s, SoftSaw(hz, held + 0.8, 6), 0, 1.0f);
            OnePoleLowpass(s, 900);
            OnePoleLowpass(s, 1400);
            Adsr(s, 0.6, 0.5, 0.8, 0.9);
            break;
        }
        case Voice::Bell:
            s = Bell(hz, held + 1.5, 3.5, 1.8, 0.9);
            break;
        case Voice::Bass:
            s = Sine(hz, held + 0.1);
            Add(s, Sine(hz * 2, held + 0.1), 0, 0.25f);
            Adsr(s, 0.005, 0.15, 0.7, 0.08);
            break;
        case Voice::Lead:
            s = SoftSaw(hz, held + 0.2, 3);
            Add(s, Triangle(hz * 2, held + 0.2), 0, 0.2f);
            OnePoleLowpass(s, 2600);
            Adsr(s, 0.02, 0.2, 0.75, 0.15);
            break;
        case Voice::Kick:
            s = Sine(130, 0.35, 42);
            ExpDecay(s, 0.001, 0.07);
            break;
        case Voice::Snare: {
            s = WhiteNoise(0.22, seed);
            Bandpass(s, 1800, 0.8);
            ExpDecay(s, 0.001, 0.04);
            Mono body = Sine(190, 0.12, 160);
            ExpDecay(body, 0.001, 0.03);
            Add(s, body, 0, 0.6f);
            break;
        }
        case Voice::Hat:
            s = WhiteNoise(0.06, seed);
            OnePoleHighpass(s, 7000);
            ExpDecay(s, 0.0005, 0.012);
            break;
    }
    return s;
}

}  // namespace

std::vector<Piece> MakePieces() { return {Story(), Map(), Battle()}; }

Stereo RenderLoop(const Piece& piece, float peak) {
    double secondsPerBeat = 60.0 / piece.bpm;
    size_t period = Frames(piece.Seconds());
    // At 128 bpm, 64 beats last 30 s: the buffer holds 66 s and the loop is taken from 30 s to 60
    // s. The last 6 s give the second pass room to ring, and Mix drops anything beyond.
    Stereo buffer(2 * period + Frames(6.0));
    for (size_t pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < piece.notes.size(); ++i) {
            const Note& note = piece.notes[i];
            // Each note sounds the same in both passes: its noise is seeded by its place in the piece.
            Mono voice = Play(note, secondsPerBeat, SeedOf(i));
            buffer.Mix(voice, pass * period + Frames(note.beat * secondsPerBeat), note.gain, note.pan);
        }
    // Reverb has to run before the cut, so that the kept period opens with the tails of the first
    // pass, matching what rings at its end.
    Reverb(buffer, piece.reverb);
    Stereo loop(period);
    for (size_t i = 0; i < period; ++i) {
        loop.left[i] = buffer.left[period + i];
        loop.right[i] = buffer.right[period + i];
    }
    // One peak for both channels keeps the stereo balance; a silent loop is left alone to avoid
    // dividing by zero.
    float p = PeakOf(loop);
    if (p > 0) {
        Scale(loop.left, peak / p);
        Scale(loop.right, peak / p);
    }
    return loop;
}

}  // namespace soundgen
