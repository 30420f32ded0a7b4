/*
 * Plays voices through OpenAL sources, on the default device or on a loopback device that renders
 * into memory. A buffer decoded whole is attached to its source directly. A streamed one is
 * decoded in blocks that are queued on the source, so Advance has to be called regularly to keep
 * the queues filled; on a loopback device it also renders the time that passed. The state and
 * position of a streamed voice are worked out from its flags and its list of queued blocks, since
 * the source alone cannot tell a clip that ended from a queue that ran dry.
 */
#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <deque>
#include <unordered_map>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Pads to four digits: 40963 becomes 0xA003.
std::string Hex(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
    return text;
}

// The filter calls belong to an optional extension, so they are looked up at run time. Load
// succeeds only when all four are found, so later code need not check them one by one.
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

// Owns the device, the context and the sources, buffers and filter made in it. The two maps lead
// from the ids given out to those objects; ids start at 1, which leaves 0 for none or failure.
struct OpenALBackend::Impl {
    // A streamed voice's source plays a queue of small buffers, each a run of frames of the clip; the queue is
    // topped up as they are played. Frames run on across the loop point without a break, because the block that
    // reaches the clip's end is followed at once by one from its start.
    struct Stream {
        static constexpr size_t BlockFrames = 4096;
        // Twelve blocks are 49152 frames. They last about 1.1 seconds at pitch 1 but only about
        // 0.14 at pitch 8, and the next Advance has to come before they run out.
        static constexpr size_t QueuedBlocks = 12;  // about a second at 44.1 kHz
        // Three blocks are 12288 frames, about 0.28 seconds at 44.1 kHz, which keeps the decoding
        // done inside Play short.
        static constexpr size_t PrimedBlocks = 3;   // queued when play starts; the rest in the next feed

        // Records which run of the clip a queued buffer holds, so that StreamFrame can turn the
        // source's offset into a position in the clip.
        struct Block {
            ALuint name = 0;
            size_t start = 0;
            size_t frames = 0;
        };
        // Shared, so the description outlives the buffer entry it came from.
        std::shared_ptr<const AudioStreamInfo> info;
        std::unique_ptr<AudioDecoder> decoder;
        // Keeps a failed open from being tried and logged again at each restart; a new SetBuffer
        // makes a new Stream and clears it.
        bool openFailed = false;
        std::deque<Block> queued;  // in the source's queue order, processed ones included until unqueued
        // Buffers that were played and can be filled again, which saves making a new one for each
        // block.
        std::vector<ALuint> spare;
        std::vector<int16_t> scratch;
        size_t next = 0;       // the next frame to decode
        bool ended = false;    // everything up to the clip's end is queued and the voice does not loop
        bool playing = false;  // started and neither stopped nor run to its end
        bool paused = false;
    };
    struct Voice {
        ALuint source = 0;
        AudioBufferId buffer = 0;
        bool looping = false;
        std::unique_ptr<Stream> stream;
    };
    struct Buffer {
        // 0 for a streamed clip, whose data lives in the queues of the voices that play it.
        ALuint name = 0;
        int sampleRate = 0;
        size_t frames = 0;
        std::shared_ptr<const AudioStreamInfo> stream;
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    int sampleRate = 0;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<float> rendered;
    // The part of a frame that Advance could not render yet, carried to its next call.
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
            // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
            // attached or queued. The filter follows, and the context goes last because the
            // deletions need it current.
            for (auto& [id, v] : voices) {
                alDeleteSources(1, &v.source);
                if (v.stream) FreeBlocks(*v.stream);
            }
            for (auto& [id, b] : buffers)
                if (b.name) alDeleteBuffers(1, &b.name);
            if (filter) efx.deleteFilters(1, &filter);
            // If this context was the current one it is about to be destroyed, so none is left
            // current.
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
        // alGetError also clears the stored error, so the check after the filter is made sees only
        // errors of the filter calls.
        alGetError();
        alDistanceModel(AL_NONE);
        if (alcIsExtensionPresent(device, "ALC_EXT_EFX") && efx.Load()) {
            efx.genFilters(1, &filter);
            efx.filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            // If this stays false, CreateVoice attaches no filter and SetLowpass does nothing;
            // sound plays unfiltered.
            hasLowpass = alGetError() == AL_NO_ERROR;
            if (hasLowpass) {
                efx.filterf(filter, AL_LOWPASS_GAIN, 1.0f);
                efx.filterf(filter, AL_LOWPASS_GAINHF, 1.0f);
            }
        }
        // Clears what a refused filter left behind, so that a later Check does not blame another
        // call.
        alGetError();
        ALCint frequency = 0;
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
        // A loopback device keeps the rate that OpenLoopback stored before calling Start.
        if (!loopback) sampleRate = frequency;
        return true;
    }

    const Voice* FindVoice(VoiceId id) const {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }
    Voice* FindVoice(VoiceId id) {
        auto it = voices.find(id);
        return it == voices.end() ? nullptr : &it->second;
    }

    // The source must have let go of the queued blocks before this, by being deleted or given
    // another buffer or none.
    static void FreeBlocks(Stream& st) {
        for (const Stream::Block& b : st.queued) alDeleteBuffers(1, &b.name);
        if (!st.spare.empty()) alDeleteBuffers(static_cast<ALsizei>(st.spare.size()), st.spare.data());
        st.queued.clear();
        st.spare.clear();
    }

    static ALint SourceState(ALuint source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Queues one more block from the decoder; false when there is nothing more to queue.
    bool QueueBlock(Voice& v) {
        Stream& st = *v.stream;
        const AudioStreamInfo& info = *st.info;
        // Without a decoder the stream counts as ended, so State reports Stopped and not an
        // endless wait for data.
        if (!st.decoder) st.ended = true;
        if (st.ended) return false;
        // The last block is cut to what is left: a clip of 10000 frames gives 4096, 4096 and 1808.
        size_t want = std::min(Stream::BlockFrames, info.frames - st.next);
        st.scratch.resize(want * static_cast<size_t>(info.channels));
        size_t got = st.decoder->Read(st.scratch.data(), want);
        if (got == 0) {
            // A file shorter than its header said, or one that fails: it ends here, or loops from here.
            if (v.looping && st.next > 0) {
                // No block was queued, yet true makes Feed call again and read from the start. The
                // test on next stops an endless loop: when even frame 0 yields nothing, the stream
                // ends.
                st.next = 0;
                st.decoder->Seek(0);
                return true;
            }
            st.ended = true;
            return false;
        }
        const int16_t* data = st.scratch.data();
        std::vector<int16_t> stereo;
        // Mono is copied to both sides, so samples a, b become a, a, b, b. OpenAL would place a
        // mono buffer in space, while stereo is played as it is.
        if (info.channels == 1) {
            stereo.resize(got * 2);
            for (size_t i = 0; i < got; ++i) stereo[2 * i] = stereo[2 * i + 1] = data[i];
            data = stereo.data();
        }
        ALuint name = 0;
        if (!st.spare.empty()) {
            name = st.spare.back();
            st.spare.pop_back();
        } else {
            alGenBuffers(1, &name);
        }
        // The size is in bytes: a full block is 4096 * 2 * 2 = 16384. OpenAL copies the data, so
        // the scratch memory is free for the next block.
        alBufferData(name, AL_FORMAT_STEREO16, data, static_cast<ALsizei>(got * 2 * sizeof(int16_t)), info.sampleRate);
        alSourceQueueBuffers(v.source, 1, &name);
        Check("queueing a block of a streamed clip");
        // Stored before next moves on, and in the order the source plays, which Feed and
        // StreamFrame rely on.
        st.queued.push_back({name, st.next, got});
        st.next += got;
        if (st.next >= info.frames) {
            if (v.looping) {
                // Rewinding right away means that next is 0 once the clip's last block is queued;
                // SetLooping reads it that way.
                st.next = 0;
                st.decoder->Seek(0);
            } else {
                st.ended = true;
            }
        }
        return true;
    }

    // Gives the played blocks back and tops the queue up.
    void Feed(Voice& v, size_t blocks) {
        Stream& st = *v.stream;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        // The source gives blocks back oldest first, so each one matches the front of the deque.
        for (ALint i = 0; i < processed && !st.queued.empty(); ++i) {
            ALuint name = st.queued.front().name;
            alSourceUnqueueBuffers(v.source, 1, &name);
            st.spare.push_back(name);
            st.queued.pop_front();
        }
        // The count is the queue length to reach, not the number to add: with 12 wanted and 9
        // left, three are queued.
        while (st.queued.size() < blocks && QueueBlock(v)) {}
    }

    // Empties the queue and fills it again from `frame`; the source is left stopped.
    void Restart(Voice& v, size_t frame) {
        Stream& st = *v.stream;
        // A queue can be detached only from a stopped source, so the stop comes first. Buffer 0
        // then releases the whole queue, played or not, and its blocks can be reused.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        for (const Stream::Block& b : st.queued) st.spare.push_back(b.name);
        st.queued.clear();
        st.ended = false;
        // The decoder is opened at the first start and kept, so a voice that is given a streamed
        // clip but not played opens nothing.
        if (!st.decoder && !st.openFailed) {
            std::string error;
            st.decoder = st.info->open(error);
            if (!st.decoder) {
                st.openFailed = true;
                Log::Error("Audio: streamed clip \"" + st.info->name + "\" cannot be played: " + error);
            }
        }
        // CreateStreamBuffer refuses clips of 0 frames, so the subtraction cannot wrap round.
        st.next = std::min(frame, st.info->frames - 1);
        if (st.decoder && !st.decoder->Seek(st.next)) {
            Log::Error(Format("Audio: streamed clip \"{0}\" cannot be read from frame {1}", st.info->name, st.next));
            // When the wanted frame cannot be reached, the clip plays from its start instead.
            st.next = 0;
            st.decoder->Seek(0);
        }
        // The playing and paused flags stay as they were, and starting the source is left to the
        // caller.
        Feed(v, Stream::PrimedBlocks);
        Check("restarting a streamed source");
    }

    // The frame of the clip that a streamed voice plays now.
    size_t StreamFrame(const Voice& v) const {
        const Stream& st = *v.stream;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        ALint state = SourceState(v.source);
        // With nothing queued, the position is where decoding would go on.
        if (st.queued.empty()) return st.next;
        if (state != AL_PLAYING && state != AL_PAUSED)
            // Not started yet, or run dry while the queue waits for its next feed.
            return static_cast<size_t>(processed) >= st.queued.size() ? st.next : st.queued.front().start;
        ALint offset = 0;
        // The offset counts from the first block still queued, played ones included, so the blocks
        // are walked in order. With 1808 frames from 8192 followed by 4096 frames from 0, an
        // offset of 2000 is frame 192 of the next lap.
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        size_t at = static_cast<size_t>(std::max(offset, 0));
        for (const Stream::Block& b : st.queued) {
            if (at < b.frames) return b.start + at;
            at -= b.frames;
        }
        return st.next;
    }

    // Tops up every streamed voice that plays; one that ran dry before its clip ended starts again where it was.
    void FeedStreams() {
        for (auto& [id, v] : voices) {
            // A paused voice uses up no blocks, and feeding it could reach the code below that
            // starts its source.
            if (!v.stream || !v.stream->playing || v.stream->paused) continue;
            Stream& st = *v.stream;
            Feed(v, Stream::QueuedBlocks);
            // Feed has taken the played blocks off the queue, so playing again begins with the
            // first block not yet heard.
            if (SourceState(v.source) != AL_PLAYING) {
                if (st.queued.empty() && st.ended) {
                    st.playing = false;
                } else if (!st.queued.empty()) {
                    alSourcePlay(v.source);
                }
            }
        }
    }

    // Whether blocks from the clip's start already follow the block that reaches its end.
    static bool HasWrapped(const Stream& st) {
        // Starts rise within one lap, as in 4096, 8192; a 0 after them marks a new one. Equal
        // starts count too, because a clip that fits into one block queues 0, 0.
        for (size_t i = 1; i < st.queued.size(); ++i)
            if (st.queued[i].start <= st.queued[i - 1].start) return true;
        return false;
    }
    const Buffer* FindBuffer(AudioBufferId id) const {
        auto it = buffers.find(id);
        return it == buffers.end() ? nullptr : &it->second;
    }
    ALint SampleOffset(const Voice& v, double seconds) const {
        const Buffer* b = FindBuffer(v.buffer);
        if (!b || b->frames == 0) return 0;
        // Rounds to the nearest frame, so that a time worked out from a frame number leads back to
        // that frame: 22049.9999 gives 22050. The clamp keeps the offset inside the buffer, as
        // OpenAL refuses one beyond it.
        double frame = std::floor(seconds * b->sampleRate + 0.5);
        return static_cast<ALint>(std::clamp(frame, 0.0, static_cast<double>(b->frames - 1)));
    }
};

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

OpenALBackend::~OpenALBackend() = default;

std::unique_ptr<OpenALBackend> OpenALBackend::OpenDevice(std::string* error) {
    auto impl = std::make_unique<Impl>();
    // Null asks for the default device. On the early returns below, the destructor of Impl closes
    // whatever was opened so far.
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
    // Both loopback calls come from an extension and are looked up by name; if either is missing,
    // the device cannot be used.
    impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    impl->device = open ? open(nullptr) : nullptr;
    if (!impl->device || !impl->renderSamples) {
        if (error) *error = "the OpenAL loopback device could not be opened";
        return nullptr;
    }
    // Pairs of key and value, ended by 0. Stereo floats are what Advance counts on when it makes
    // room for two values per frame.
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
// Rendered samples pile up over the Advance calls until they are cleared here: one second at 48000
// Hz adds 96000 floats.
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
        // The name was made before the data was refused, so it is given back, and the error state
        // is cleared for the next Check.
        alDeleteBuffers(1, &name);
        alGetError();
        return 0;
    }
    AudioBufferId id = impl->nextBuffer++;
    impl->buffers[id] = {name, pcm.sampleRate, pcm.Frames(), nullptr};
    return id;
}

AudioBufferId OpenALBackend::CreateStreamBuffer(std::shared_ptr<const AudioStreamInfo> stream) {
    if (!stream || stream->channels < 1 || stream->channels > 2 || stream->sampleRate <= 0 || stream->frames == 0 ||
        !stream->open)
        return 0;
    // Makes no OpenAL object. Each voice opens a decoder of its own later, so two voices can play
    // one streamed clip at different positions.
    AudioBufferId id = impl->nextBuffer++;
    // Braced values are evaluated from left to right, so the rate and length are read before the
    // pointer is moved.
    impl->buffers[id] = {0, stream->sampleRate, stream->frames, std::move(stream)};
    return id;
}

void OpenALBackend::DestroyBuffer(AudioBufferId buffer) {
    auto it = impl->buffers.find(buffer);
    if (it == impl->buffers.end()) return;
    // OpenAL refuses to delete a buffer that a source still holds, so voices have to let go of it
    // first, as AudioVoices::SetClip does.
    if (it->second.name) alDeleteBuffers(1, &it->second.name);
    impl->Check("deleting a buffer");
    impl->buffers.erase(it);
}

VoiceId OpenALBackend::CreateVoice() {
    ALuint source = 0;
    alGenSources(1, &source);
    // The device may have no more sources to give; PlayOneShot then takes over a busy voice.
    if (alGetError() != AL_NO_ERROR) return 0;
    // Relative to the listener and at its position, so listener movement does not change the
    // sound.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (impl->hasLowpass) alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(impl->filter));
    impl->Check("setting up a source");
    VoiceId id = impl->nextVoice++;
    impl->voices[id] = {source, 0, false, nullptr};
    return id;
}

void OpenALBackend::DestroyVoice(VoiceId voice) {
    auto it = impl->voices.find(voice);
    if (it == impl->voices.end()) return;
    // Stop, detach, delete and only then free the blocks: a block still queued on the source could
    // not be deleted.
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    alDeleteSources(1, &it->second.source);
    if (it->second.stream) Impl::FreeBlocks(*it->second.stream);
    impl->Check("deleting a source");
    impl->voices.erase(it);
}

void OpenALBackend::SetBuffer(VoiceId voice, AudioBufferId buffer) {
    auto it = impl->voices.find(voice);
    if (it == impl->voices.end()) return;
    const Impl::Buffer* b = impl->FindBuffer(buffer);
    Impl::Voice& v = it->second;
    alSourceStop(v.source);
    // This also drops the queue of an earlier streamed clip, so its blocks can be deleted next. A
    // streamed clip leaves the source empty until Play.
    alSourcei(v.source, AL_BUFFER, b && !b->stream ? static_cast<ALint>(b->name) : 0);
    if (v.stream) Impl::FreeBlocks(*v.stream);
    v.stream.reset();
    if (b && b->stream) {
        v.stream = std::make_unique<Impl::Stream>();
        v.stream->info = b->stream;
    }
    // A queue plays once through; a streamed voice loops by what it queues.
    alSourcei(v.source, AL_LOOPING, v.looping && !v.stream ? AL_TRUE : AL_FALSE);
    impl->Check("giving a source its buffer");
    // An unknown buffer is stored as 0, which makes Play return at once.
    v.buffer = b ? buffer : 0;
}

void OpenALBackend::SetGain(VoiceId voice, float gain) {
    // OpenAL refuses a negative gain.
    if (const Impl::Voice* v = impl->FindVoice(voice)) alSourcef(v->source, AL_GAIN, std::max(gain, 0.0f));
}

void OpenALBackend::SetPitch(VoiceId voice, float pitch) {
    if (const Impl::Voice* v = impl->FindVoice(voice)) alSourcef(v->source, AL_PITCH, pitch);
    impl->Check("setting a pitch");
}

void OpenALBackend::SetLooping(VoiceId voice, bool looping) {
    Impl::Voice* v = impl->FindVoice(voice);
    if (!v) return;
    bool was = v->looping;
    // Set before the queue is touched, because QueueBlock reads it to choose between wrapping and
    // ending.
    v->looping = looping;
    if (!v->stream) {
        alSourcei(v->source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        return;
    }
    Impl::Stream& st = *v->stream;
    // A stopped stream needs no repair, since Play rebuilds the queue with the new setting. A
    // paused one still counts as playing and goes on.
    if (!st.playing || was == looping) return;
    if (looping) {
        // The queue ends at the clip's end: go on queueing from its start.
        if (st.ended && st.decoder) {
            st.ended = false;
            st.next = 0;
            st.decoder->Seek(0);
        }
    } else if (Impl::HasWrapped(st)) {
        // The next lap is queued already: queue again from here up to the end only.
        impl->Restart(*v, impl->StreamFrame(*v));
        // Restart left the source stopped; a paused voice stays so until Resume starts it.
        if (!st.paused) alSourcePlay(v->source);
    } else if (st.next == 0) {
        // Here the clip's last block is queued and the decoder is rewound, but no block of the
        // next lap is queued yet. Without the flag, the next feed would start that lap.
        st.ended = true;  // the queue ends at the clip's end
    }
}

void OpenALBackend::Play(VoiceId voice, double offset) {
    Impl::Voice* v = impl->FindVoice(voice);
    if (!v || v->buffer == 0) return;
    if (v->stream) {
        impl->Restart(*v, static_cast<size_t>(impl->SampleOffset(*v, offset)));
        v->stream->playing = true;
        v->stream->paused = false;
        alSourcePlay(v->source);
        impl->Check("starting a streamed source");
        return;
    }
    // A rewound source takes an offset that the following play starts from.
    alSourceRewind(v->source);
    alSourcei(v->source, AL_SAMPLE_OFFSET, impl->SampleOffset(*v, offset));
    alSourcePlay(v->source);
    impl->Check("starting a source");
}

void OpenALBackend::Pause(VoiceId voice) {
    Impl::Voice* v = impl->FindVoice(voice);
    // Asking State first keeps a stopped voice from being marked as paused.
    if (!v || State(voice) != VoiceState::Playing) return;
    // A source that ran dry is already stopped and cannot be paused by OpenAL, so the flag is what
    // holds the voice and keeps FeedStreams away from it.
    if (v->stream) v->stream->paused = true;
    alSourcePause(v->source);
}

void OpenALBackend::Resume(VoiceId voice) {
    Impl::Voice* v = impl->FindVoice(voice);
    if (!v || State(voice) != VoiceState::Paused) return;
    if (v->stream) v->stream->paused = false;
    alSourcePlay(v->source);
}

void OpenALBackend::Stop(VoiceId voice) {
    Impl::Voice* v = impl->FindVoice(voice);
    if (!v) return;
    alSourceStop(v->source);
    // The old blocks stay queued until the next Restart, SetBuffer or DestroyVoice removes them.
    if (v->stream) v->stream->playing = v->stream->paused = false;
}

VoiceState OpenALBackend::State(VoiceId voice) const {
    const Impl::Voice* v = impl->FindVoice(voice);
    if (!v) return VoiceState::Stopped;
    ALint state = Impl::SourceState(v->source);
    if (const Impl::Stream* st = v->stream.get()) {
        // The flags are asked before the source, which reports stopped both after a true stop and
        // when its queue ran dry.
        if (!st->playing) return VoiceState::Stopped;
        if (st->paused) return VoiceState::Paused;
        if (state == AL_PLAYING) return VoiceState::Playing;
        // Run dry: played to its end, or waiting for the next feed.
        ALint processed = 0;
        alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
        bool drained = static_cast<size_t>(processed) >= st->queued.size();
        // A voice that is only waiting for blocks counts as playing, so AudioVoices does not take
        // it for finished or hand it to another one-shot.
        return st->ended && drained ? VoiceState::Stopped : VoiceState::Playing;
    }
    if (state == AL_PLAYING) return VoiceState::Playing;
    if (state == AL_PAUSED) return VoiceState::Paused;
    return VoiceState::Stopped;
}

double OpenALBackend::Offset(VoiceId voice) const {
    const Impl::Voice* v = impl->FindVoice(voice);
    if (!v || State(voice) == VoiceState::Stopped) return 0.0;
    const Impl::Buffer* b = impl->FindBuffer(v->buffer);
    if (!b) return 0.0;
    // The frame comes from the list of blocks, because the source's own offset counts from the
    // start of its queue and not of the clip.
    if (v->stream) return static_cast<double>(impl->StreamFrame(*v)) / b->sampleRate;
    ALint frame = 0;
    alGetSourcei(v->source, AL_SAMPLE_OFFSET, &frame);
    return static_cast<double>(frame) / b->sampleRate;
}

void OpenALBackend::Seek(VoiceId voice, double offset) {
    Impl::Voice* v = impl->FindVoice(voice);
    if (!v || State(voice) == VoiceState::Stopped) return;
    if (v->stream) {
        // The queue holds only a short stretch of the clip, so a move empties it and decodes again
        // from the new frame.
        impl->Restart(*v, static_cast<size_t>(impl->SampleOffset(*v, offset)));
        if (!v->stream->paused) alSourcePlay(v->source);
        return;
    }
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
    impl->FeedStreams();
    if (!impl->loopback || seconds <= 0) return;
    // Frames are whole but time is not: at 44100 Hz, 0.001 seconds are 44.1 frames, so 44 are
    // rendered and 0.1 is carried on.
    impl->pendingFrames += seconds * impl->sampleRate;
    auto frames = static_cast<size_t>(impl->pendingFrames);
    impl->pendingFrames -= static_cast<double>(frames);
    // Short enough that streamed voices never run dry between two feeds.
    constexpr size_t chunk = 1024;
    while (frames > 0) {
        impl->FeedStreams();
        // 2500 frames are rendered as 1024, 1024 and 452, with a feed before each part.
        size_t now = std::min(frames, chunk);
        size_t at = impl->rendered.size();
        // Growing may move the storage, so the pointer to write to is taken after the resize.
        impl->rendered.resize(at + now * 2);
        impl->renderSamples(impl->device, impl->rendered.data() + at, static_cast<ALCsizei>(now));
        frames -= now;
    }
}

}  // namespace engine
