#pragma once
// A decoded clip. Clips are shared (std::shared_ptr) and compared by identity. The samples stay in memory;
// the back end's copy is made on first use and made again after the back end changes.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, PcmData pcm);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Decodes the file; none when it cannot be decoded, with the reason in `error`.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error = nullptr);

    const std::string& Name() const { return name; }
    // Seconds, from the decoded frame count.
    double Length() const { return pcm.Seconds(); }
    size_t Frames() const { return pcm.Frames(); }
    int Channels() const { return pcm.channels; }
    int SampleRate() const { return pcm.sampleRate; }
    const PcmData& Pcm() const { return pcm; }

    // The clip's buffer on the back end in use (0 when the back end refused it).
    AudioBufferId Buffer() const;

private:
    std::string name;
    PcmData pcm;
    mutable uint64_t generation = 0;
    mutable AudioBufferId buffer = 0;
};

}  // namespace engine
