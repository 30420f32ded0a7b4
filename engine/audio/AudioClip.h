#pragma once
// A clip. Clips are shared (std::shared_ptr) and compared by identity. A clip is either decoded, its samples in
// memory (effects), or streamed: only its header is read, and each voice that plays it decodes it block by block
// as it goes (music). The back end's copy is made on first use and made again after the back end changes.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, PcmData pcm);
    AudioClip(std::string name, std::shared_ptr<const AudioStreamInfo> stream);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Decodes the file, or with `streamed` reads its header only; none when it cannot be read, with the reason in
    // `error`.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error = nullptr, bool streamed = false);

    const std::string& Name() const { return name; }
    bool IsStreamed() const { return stream != nullptr; }
    // Seconds, from the frame count.
    double Length() const;
    size_t Frames() const { return stream ? stream->frames : pcm.Frames(); }
    int Channels() const { return stream ? stream->channels : pcm.channels; }
    int SampleRate() const { return stream ? stream->sampleRate : pcm.sampleRate; }
    // The decoded samples; empty for a streamed clip.
    const PcmData& Pcm() const { return pcm; }

    // The clip's buffer on the back end in use (0 when the back end refused it).
    AudioBufferId Buffer() const;

private:
    std::string name;
    PcmData pcm;
    std::shared_ptr<const AudioStreamInfo> stream;
    mutable uint64_t generation = 0;
    mutable AudioBufferId buffer = 0;
};

}  // namespace engine
