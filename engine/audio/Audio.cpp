#include "engine/audio/Audio.h"

#include <cstdlib>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenALBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

struct Service {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    uint64_t generation = 1;
    AudioMixer mixer;

    // Audio moves on with the frames: mixed as each frame is drawn, by that frame's duration.
    Service() {
        Engine::AddHook(FramePhase::Render, [] { Audio::Update(Time::DeltaTime()); });
    }
};

// Never destroyed: clips and channels held in statics may release their voices during exit.
Service& Get() {
    static Service* service = new Service;
    return *service;
}

}  // namespace

void Audio::PrepareEnvironment() {
    // OpenAL's own error lines would repeat OpenDefaultDevice's warning; a user's setting wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

bool Audio::OpenDefaultDevice() {
    PrepareEnvironment();
    std::string error;
    auto device = OpenALBackend::OpenDevice(&error);
    if (!device) {
        Log::Warning("Audio: " + error + "; the game runs without sound");
        Use(nullptr);
        return false;
    }
    if (!device->HasLowpass()) Log::Info("Audio: the device has no low-pass filter; the mix is never filtered");
    Use(std::move(device));
    return true;
}

AudioBackend& Audio::Use(std::unique_ptr<AudioBackend> backend) {
    Service& s = Get();
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    s.backend = std::move(backend);
    ++s.generation;
    s.backend->SetLowpass(s.mixer.LowpassGain(), s.mixer.LowpassGainHF());
    return *s.backend;
}

void Audio::Shutdown() {
    Use(nullptr);
    Get().mixer.Reset();
}

AudioBackend& Audio::Backend() { return *Get().backend; }
uint64_t Audio::Generation() { return Get().generation; }
AudioMixer& Audio::Mixer() { return Get().mixer; }

void Audio::Update(double seconds) {
    Service& s = Get();
    s.mixer.Update(seconds);
    s.backend->Advance(seconds);
}

}  // namespace engine
