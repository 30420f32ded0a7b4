/*
 * Loads a clip as decoded samples or as a stream description, and makes its back-end buffer
 * lazily, tagged with the generation of the back end that made it.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioFile.h"

namespace engine {

AudioClip::AudioClip(std::string name, PcmData pcm) : name(std::move(name)), pcm(std::move(pcm)) {}

AudioClip::AudioClip(std::string name, std::shared_ptr<const AudioStreamInfo> stream)
    : name(std::move(name)), stream(std::move(stream)) {}

AudioClip::~AudioClip() {
    // After a change of back end the id belongs to the old one, and the same number could name
    // another clip's buffer on the new one.
    if (buffer != 0 && generation == Audio::Generation()) Audio::Backend().DestroyBuffer(buffer);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error, bool streamed) {
    if (streamed) {
        std::string why;
        auto info = OpenAudioStream(path, path, why);
        if (!info) {
            if (error) *error = why;
            return nullptr;
        }
        return std::make_shared<AudioClip>(path, std::move(info));
    }
    DecodeResult decoded = DecodeAudioFile(path);
    if (!decoded.Ok()) {
        if (error) *error = decoded.error;
        return nullptr;
    }
    return std::make_shared<AudioClip>(path, std::move(decoded.pcm));
}

double AudioClip::Length() const { return stream ? stream->Seconds() : pcm.Seconds(); }

AudioBufferId AudioClip::Buffer() const {
    // The clip's generation starts at 0 and the service's at 1, so the first call creates the
    // buffer. A refusal (0) is remembered too and not retried until the generation changes.
    if (generation != Audio::Generation()) {
        generation = Audio::Generation();
        buffer = stream ? Audio::Backend().CreateStreamBuffer(stream) : Audio::Backend().CreateBuffer(pcm);
    }
    return buffer;
}

}  // namespace engine
