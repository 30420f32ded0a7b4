// Writes the game's sounds: the effects as mono WAV clips and the music as stereo Ogg Vorbis loops.
//   soundgen <folder>      (the build's `sounds` target writes into content/sounds/clips)
// Everything is synthesised here from fixed seeds, so the same program writes the same sounds.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/AudioFile.h"
#include "tools/sounds/Effects.h"
#include "tools/sounds/Music.h"

using namespace soundgen;

namespace {

double RmsOf(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

bool Write(const std::string& path, const std::vector<float>& samples, int channels, engine::AudioFileFormat format) {
    std::string error;
    if (!engine::WriteAudioFile(path, samples, channels, Rate, format, &error, 0.45)) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return false;
    }
    double seconds = static_cast<double>(samples.size()) / channels / Rate;
    std::printf("%-40s %6.2f s  rms %5.3f\n", path.c_str(), seconds, RmsOf(samples));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <output folder>\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = true;
    for (const Effect& effect : MakeEffects())
        ok &= Write((folder / (effect.name + ".wav")).string(), effect.samples, 1, engine::AudioFileFormat::Wav);
    for (const Piece& piece : MakePieces())
        ok &= Write((folder / (piece.name + ".ogg")).string(), RenderLoop(piece).Interleaved(), 2,
                    engine::AudioFileFormat::OggVorbis);
    return ok ? 0 : 1;
}
