/*
 * Turns a clip address into a loaded AudioClip and registers the audio types with the asset and
 * reflection systems. RegisterAudioTypes hands LoadClip to the asset system as its loader.
 * LoadClip reads the optional settings first, since they decide whether the sound file found next
 * is opened as a stream or decoded whole.
 */
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioChannel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Paths.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"

namespace engine {

namespace {

// How a clip is loaded, from the optional document <address>.clip.json beside its sound file:
// {"streamed": true} plays it from its file, decoded as it plays, instead of decoding it whole when it loads.
// Returns false with `error` set when the document is there but wrong.
bool ReadClipSettings(const std::string& address, bool& streamed, std::string& error) {
    streamed = false;
    std::string path = Assets::FilePath(address, ".clip.json", error);
    if (path.empty()) return false;
    std::error_code ec;
    // A missing document is no error: the clip loads with streamed left at false.
    if (!std::filesystem::is_regular_file(path, ec)) return true;
    std::string text;
    std::string doc = address + ".clip.json";
    if (!ReadFile(path, text)) {
        error = doc + ": cannot be read";
        return false;
    }
    // With exceptions turned off, malformed text gives a discarded value instead of throwing, and
    // the next check turns that into an error.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = doc + ": not a JSON object";
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        // An unknown key fails the load instead of being skipped, so a misspelt {"stream": true}
        // is reported. An empty object passes and keeps the default.
        if (key != "streamed") {
            error = doc + ": " + key + ": unknown field (the one field is \"streamed\")";
            return false;
        }
        if (!value.is_boolean()) {
            error = doc + ": streamed: must be true or false";
            return false;
        }
        streamed = value.get<bool>();
    }
    return true;
}

// A clip's address names a sound file under the content folder, of one of these kinds.
std::shared_ptr<AudioClip> LoadClip(const std::string& address, std::string& error) {
    bool streamed = false;
    if (!ReadClipSettings(address, streamed, error)) return nullptr;
    // The order decides which file wins: with both a .wav and an .ogg present, the .wav is taken.
    // The search moves on only when a file is absent; one that is found but cannot be opened or
    // decoded ends the load with its error.
    for (const char* extension : {".wav", ".ogg", ".flac"}) {
        std::string path = Assets::FilePath(address, extension, error);
        if (path.empty()) return nullptr;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        if (streamed) {
            auto stream = OpenAudioStream(path, address, error);
            return stream ? std::make_shared<AudioClip>(address, std::move(stream)) : nullptr;
        }
        DecodeResult decoded = DecodeAudioFile(path);
        if (!decoded.Ok()) {
            error = decoded.error;
            return nullptr;
        }
        return std::make_shared<AudioClip>(address, std::move(decoded.pcm));
    }
    error = "audio clip \"" + address + "\": there is no " + address + ".wav, .ogg or .flac";
    return nullptr;
}

}  // namespace

void AudioChannel::RegisterType() {
    reflect::Component<AudioChannel>("AudioChannel")
        .Field("clip", &AudioChannel::clip)
        .Field("volume", &AudioChannel::volume, reflect::Range{0, 1})
        .Field("pitch", &AudioChannel::pitch, reflect::Range{AudioVoices::MinPitch, AudioVoices::MaxPitch})
        .Field("loop", &AudioChannel::loop)
        .Field("mute", &AudioChannel::mute);
}

void RegisterAudioTypes() {
    Assets::RegisterLoader<AudioClip>(LoadClip);
    AudioChannel::RegisterType();
    reflect::Asset<AudioMixerState>("AudioMixerState")
        .Field("name", &AudioMixerState::name)
        .Field("lowpassGain", &AudioMixerState::lowpassGain, reflect::Range{0, 1})
        .Field("lowpassGainHF", &AudioMixerState::lowpassGainHF, reflect::Range{0, 1});
}

}  // namespace engine
