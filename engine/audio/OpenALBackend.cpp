#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

std::string Hex(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return text;
}

struct Efx {
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;

    bool Load() {
        genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        return genFilters && deleteFilters && filteri && filterf;
    }
};

}  // namespace

struct OpenALBackend::Impl {
    struct Voice {
        ALuint source = 0;
        AudioBufferId buffer = 0;
    };
    struct Buffer {
        ALuint name = 0;
        int sampleRate = 0;
        size_t frames = 0;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int sampleRate = 0;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<float> rendered;
    double pendingFrames = 0;

    Efx efx;
    bool hasLowpass = false;
    ALuint filter = 0;

    std::unordered_map<VoiceId, Voice> voices;
    std::unordered_map<AudioBufferId, Buffer> buffers;
    uint32_t nextVoice = 1;
    uint32_t nextBuffer = 1;

    ~Impl() {
        if (context) {
            // The next back end may already have made its own context current: give it back afterwards.
            ALCcontext* previous = alcGetCurrentContext();
            alcMakeContextCurrent(context);
            for (auto& [id, v] : voices) alDeleteSources(1, &v.source);
            for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.name);
            if (filter) efx.deleteFilters(1, &filter);
            alcMakeContextCurrent(previous == context ? nullptr : previous);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Reports an OpenAL error left by the last calls; such an error is a mistake of this back end.
    void Check(const char* what) const {
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) Log::Error(Format("OpenAL: {0} failed ({1})", what, Hex(error)));
    }

    bool Start(std::string* error) {
        if (!alcMakeContextCurrent(context)) {
            if (error) *error = "the OpenAL context could not be made current";
            return false;
        }
        alGetError();
        alDistanceModel(AL_NONE);
        if (alcIsExtensionPresent(device, "ALC_EXT_EFX") && efx.Load()) {
            efx.genFilters(1, &filter);
            efx.filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            hasLowpass = alGetError() == AL_NO_ERROR;
            if (hasLowpass) {
                efx.filterf(filter, AL_LOWPASS_GAIN, 1.0f);
                efx.filterf(filter, AL_LOWPASS_GAINHF, 1.0f);
            }
        }
        alGetError();
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        if (!loopback) sampleRate = frequency;
        return true;
    }

    const Voice* FindVoice(VoiceId id) const {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
    const Buffer* FindBuffer(AudioBufferId id) const {
        auto it = buffers.find(id);
        return it == buffers.end() ? nullptr : &it->second;
    }
    ALint SampleOffset(const Voice& v, double seconds) const {
        const Buffer* b = FindBuffer(v.buffer);
        if (!b || b->frames == 0) return 0;
        double frame = std::floor(seconds * b->sampleRate + 0.5);
        return static_cast<ALint>(std::clamp(frame, 0.0, static_cast<double>(b->frames - 1)));
    }
};

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

OpenALBackend::~OpenALBackend() = default;

std::unique_ptr<OpenALBackend> OpenALBackend::OpenDevice(std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        if (error) *error = "no audio device could be opened";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context) {
        if (error) *error = "the audio device refused a context";
        return nullptr;
    }
    if (!impl->Start(error)) return nullptr;
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

std::unique_ptr<OpenALBackend> OpenALBackend::OpenLoopback(int sampleRate, std::string* error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        if (error) *error = "the OpenAL loopback extension is missing";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto impl = std::make_unique<Impl>();
    impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    impl->device = open ? open(nullptr) : nullptr;
    if (!impl->device || !impl->renderSamples) {
        if (error) *error = "the OpenAL loopback device could not be opened";
        return nullptr;
    }
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                           ALC_FREQUENCY, sampleRate, 0};
    impl->context = alcCreateContext(impl->device, attributes);
    if (!impl->context) {
        if (error) *error = "the OpenAL loopback device refused stereo float samples";
        return nullptr;
    }
    impl->loopback = true;
    impl->sampleRate = sampleRate;
    if (!impl->Start(error)) return nullptr;
    return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

std::string_view OpenALBackend::Name() const { return impl->loopback ? "OpenAL loopback" : "OpenAL"; }
bool OpenALBackend::HasLowpass() const { return impl->hasLowpass; }
bool OpenALBackend::IsLoopback() const { return impl->loopback; }
int OpenALBackend::SampleRate() const { return impl->sampleRate; }
const std::vector<float>& OpenALBackend::Rendered() const { return impl->rendered; }
void OpenALBackend::ClearRendered() { impl->rendered.clear(); }

AudioBufferId OpenALBackend::CreateBuffer(const PcmData& pcm) {
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0 || pcm.Frames() == 0) return 0;
    const std::vector<int16_t>* data = &pcm.samples;
    std::vector<int16_t> stereo;
    if (pcm.channels == 1) {
        stereo.resize(pcm.samples.size() * 2);
        for (size_t i = 0; i < pcm.samples.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = pcm.samples[i];
        data = &stereo;
    }
    ALuint name = 0;
    alGenBuffers(1, &name);
    alBufferData(name, AL_FORMAT_STEREO16, data->data(), static_cast<ALsizei>(data->size() * sizeof(int16_t)),
                 pcm.sampleRate);
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
        Log::Error(Format("OpenAL: a buffer of {0} frames was refused ({1})", pcm.Frames(), Hex(error)));
        alDeleteBuffers(1, &name);
        alGetError();
        return 0;
    }
    AudioBufferId id = impl->nextBuffer++;
    impl->buffers[id] = {name, pcm.sampleRate, pcm.Frames()};
    return id;
}

void OpenALBackend::DestroyBuffer(AudioBufferId buffer) {
    auto it = impl->buffers.find(buffer);
    if (it == impl->buffers.end()) return;
    alDeleteBuffers(1, &it->second.name);
    impl->Check("deleting a buffer");
    impl->buffers.erase(it);
}

VoiceId OpenALBackend::CreateVoice() {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (impl->hasLowpass) alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(impl->filter));
    impl->Check("setting up a source");
    VoiceId id = impl->nextVoice++;
    impl->voices[id] = {source, 0};
    return id;
}

void OpenALBackend::DestroyVoice(VoiceId voice) {
    auto it = impl->voices.find(voice);
    if (it == impl->voices.end()) return;
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    alDeleteSources(1, &it->second.source);
    impl->Check("deleting a source");
    impl->voices.erase(it);
}

void OpenALBackend::SetBuffer(VoiceId voice, AudioBufferId buffer) {
    auto it = impl->voices.find(voice);
    if (it == impl->voices.end()) return;
    const Impl::Buffer* b = impl->FindBuffer(buffer);
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, b ? static_cast<ALint>(b->name) : 0);
    impl->Check("giving a source its buffer");
    it->second.buffer = b ? buffer : 0;
}

void OpenALBackend::SetGain(VoiceId voice, float gain) {
    if (const Impl::Voice* v = impl->FindVoice(voice)) alSourcef(v->source, AL_GAIN, std::max(gain, 0.0f));
}

void OpenALBackend::SetPitch(VoiceId voice, float pitch) {
    if (const Impl::Voice* v = impl->FindVoice(voice)) alSourcef(v->source, AL_PITCH, pitch);
    impl->Check("setting a pitch");
}

void OpenALBackend::SetLooping(VoiceId voice, bool looping) {
    if (const Impl::Voice* v = impl->FindVoice(voice)) alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void OpenALBackend::Play(VoiceId voice, double offset) {
    const Impl::Voice* v = impl->FindVoice(voice);
    if (!v || v->buffer == 0) return;
    // A rewound source takes an offset that the following play starts from.
    alSourceRewind(v->source);
    alSourcei(v->source, AL_SAMPLE_OFFSET, impl->SampleOffset(*v, offset));
    alSourcePlay(v->source);
    impl->Check("starting a source");
}

void OpenALBackend::Pause(VoiceId voice) {
    if (const Impl::Voice* v = impl->FindVoice(voice); v && State(voice) == VoiceState::Playing) alSourcePause(v->source);
}

void OpenALBackend::Resume(VoiceId voice) {
    if (const Impl::Voice* v = impl->FindVoice(voice); v && State(voice) == VoiceState::Paused) alSourcePlay(v->source);
}

void OpenALBackend::Stop(VoiceId voice) {
    if (const Impl::Voice* v = impl->FindVoice(voice)) alSourceStop(v->source);
}

VoiceState OpenALBackend::State(VoiceId voice) const {
    const Impl::Voice* v = impl->FindVoice(voice);
    if (!v) return VoiceState::Stopped;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return VoiceState::Playing;
    if (state == AL_PAUSED) return VoiceState::Paused;
    return VoiceState::Stopped;
}

double OpenALBackend::Offset(VoiceId voice) const {
    const Impl::Voice* v = impl->FindVoice(voice);
    if (!v || State(voice) == VoiceState::Stopped) return 0.0;
    const Impl::Buffer* b = impl->FindBuffer(v->buffer);
    if (!b) return 0.0;
    ALint frame = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &frame);
    return static_cast<double>(frame) / b->sampleRate;
}

void OpenALBackend::Seek(VoiceId voice, double offset) {
    const Impl::Voice* v = impl->FindVoice(voice);
    if (!v || State(voice) == VoiceState::Stopped) return;
    alSourcei(v->source, AL_SAMPLE_OFFSET, impl->SampleOffset(*v, offset));
    impl->Check("moving a source");
}

void OpenALBackend::SetLowpass(float gain, float gainHF) {
    if (!impl->hasLowpass) return;
    impl->efx.filterf(impl->filter, AL_LOWPASS_GAIN, std::clamp(gain, 0.0f, 1.0f));
    impl->efx.filterf(impl->filter, AL_LOWPASS_GAINHF, std::clamp(gainHF, 0.0f, 1.0f));
    // A source copies the filter's values when the filter is attached, so attach it again.
    for (auto& [id, v] : impl->voices) alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(impl->filter));
    impl->Check("changing the low-pass filter");
}

void OpenALBackend::Advance(double seconds) {
    if (!impl->loopback || seconds <= 0) return;
    impl->pendingFrames += seconds * impl->sampleRate;
    auto frames = static_cast<size_t>(impl->pendingFrames);
    impl->pendingFrames -= static_cast<double>(frames);
    constexpr size_t chunk = 4096;
    while (frames > 0) {
        size_t now = std::min(frames, chunk);
        size_t at = impl->rendered.size();
        impl->rendered.resize(at + now * 2);
        impl->renderSamples(impl->device, impl->rendered.data() + at, static_cast<ALCsizei>(now));
        frames -= now;
    }
}

}  // namespace engine
