#pragma once
// Audio files through libsndfile: decoding WAV, Ogg Vorbis and FLAC into 16-bit samples, and writing them
// (for the sound generator and for tests).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct DecodeResult {
    PcmData pcm;
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
};

// Clips have one or two channels; anything else, an empty file or an unreadable one is an error that names why.
DecodeResult DecodeAudioFile(const std::string& path);
// The same for a file's bytes in memory; `name` only labels errors.
DecodeResult DecodeAudioBytes(const void* data, size_t size, const std::string& name);

// Reads the file's header only (channels, rate, length) for a clip that is decoded as it plays; each reader
// opens the file again. The same errors as DecodeAudioFile, in `error`.
std::shared_ptr<const AudioStreamInfo> OpenAudioStream(const std::string& path, const std::string& name,
                                                        std::string& error);

enum class AudioFileFormat { Wav, Flac, OggVorbis };

// Writes interleaved samples in -1..1 (clipped beyond; every sample must be a number) as 16-bit WAV or FLAC, or as Ogg Vorbis at `quality`
// (0 to 1). Returns false with the reason in `error`.
bool WriteAudioFile(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
                    AudioFileFormat format, std::string* error = nullptr, double quality = 0.6);

}  // namespace engine
