#include <filesystem>

#include "engine/audio/AudioChannel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"

namespace engine {

namespace {

// A clip's address names a sound file under the content folder, of one of these kinds.
std::shared_ptr<AudioClip> LoadClip(const std::string& address, std::string& error) {
    for (const char* extension : {".wav", ".ogg", ".flac"}) {
        std::string path = Assets::FilePath(address, extension, error);
        if (path.empty()) return nullptr;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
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
