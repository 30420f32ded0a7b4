/*
 * Turns audio files into 16-bit samples through libsndfile, and writes float samples back out.
 * Decoding from a path and from memory differ only in how the handle is opened; both end in Read,
 * which checks the header, decodes and closes. Streaming checks the header the same way but keeps
 * only a function that opens a fresh decoder on each call. Failures come back as text, not as
 * exceptions thrown here.
 */
#include "engine/audio/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Format.h"

namespace engine {

namespace {

// A read cursor over bytes that the caller keeps alive; `at` stays within 0 to `size`.
struct MemoryFile {
    const unsigned char* data;
    sf_count_t size;
    sf_count_t at = 0;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->size;
    // The clamp keeps MemRead's remaining count from going negative. With 100 bytes, a seek of -10
    // from the end gives 90, and one of +10 stays at 100.
    f->at = std::clamp<sf_count_t>(base + offset, 0, f->size);
    return f->at;
}

sf_count_t MemRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // A short count marks the end: at 90 of 100 bytes, a request for 64 returns 10 and the next
    // returns 0.
    sf_count_t n = std::min(count, f->size - f->at);
    std::memcpy(out, f->data + f->at, static_cast<size_t>(n));
    f->at += n;
    return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// An empty result means the header is accepted.
std::string CheckInfo(const SF_INFO& info, const std::string& name) {
    if (info.channels < 1 || info.channels > 2)
        return Format("audio clip \"{0}\" has {1} channels; clips have one or two", name, info.channels);
    if (info.samplerate <= 0 || info.frames <= 0) return Format("audio clip \"{0}\" holds no samples", name);
    return {};
}

// Takes over `file` and closes it once it is open. A null handle is allowed: the reason for the
// failed open is then fetched from libsndfile's global error state.
DecodeResult Read(SNDFILE* file, const SF_INFO& info, const std::string& name) {
    DecodeResult result;
    if (!file) {
        result.error = Format("audio clip \"{0}\" cannot be read: {1}", name, sf_strerror(nullptr));
        return result;
    }
    if (result.error = CheckInfo(info, name); result.error.empty()) {
        result.pcm.channels = info.channels;
        result.pcm.sampleRate = info.samplerate;
        result.pcm.samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        sf_count_t got = sf_readf_short(file, result.pcm.samples.data(), info.frames);
        if (got <= 0) {
            result.error = Format("audio clip \"{0}\" cannot be decoded: {1}", name, sf_strerror(file));
            result.pcm = {};
        } else {
            // The header's frame count may be more than can be decoded, so the tail is cut off:
            // 1000 stereo frames announced and 900 read leave 1800 samples.
            result.pcm.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
        }
    }
    sf_close(file);
    return result;
}

// Owns its handle, so each reader has a file position of its own and voices sharing a clip don't
// disturb each other.
class FileDecoder final : public AudioDecoder {
public:
    explicit FileDecoder(SNDFILE* file) : file(file) {}
    ~FileDecoder() override { sf_close(file); }
    bool Seek(size_t frame) override { return sf_seek(file, static_cast<sf_count_t>(frame), SEEK_SET) >= 0; }
    size_t Read(int16_t* out, size_t frames) override {
        sf_count_t got = sf_readf_short(file, out, static_cast<sf_count_t>(frames));
        return got > 0 ? static_cast<size_t>(got) : 0;
    }

private:
    SNDFILE* file;
};

}  // namespace

std::shared_ptr<const AudioStreamInfo> OpenAudioStream(const std::string& path, const std::string& name,
                                                        std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = Format("audio clip \"{0}\" cannot be read: {1}", name, sf_strerror(nullptr));
        return nullptr;
    }
    // The header is all that is needed here; readers open their own handles.
    sf_close(file);
    if (error = CheckInfo(info, name); !error.empty()) return nullptr;
    auto stream = std::make_shared<AudioStreamInfo>();
    stream->name = name;
    stream->channels = info.channels;
    stream->sampleRate = info.samplerate;
    stream->frames = static_cast<size_t>(info.frames);
    int channels = info.channels, rate = info.samplerate;
    // Captures plain copies, not `stream`: a shared pointer to the stream stored inside the stream
    // would keep it alive forever.
    stream->open = [path, channels, rate](std::string& why) -> std::unique_ptr<AudioDecoder> {
        SF_INFO again{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &again);
        if (!f) {
            why = sf_strerror(nullptr);
            return nullptr;
        }
        // Read fills frames times channels samples, so a file that went from mono to stereo would
        // write twice what the caller made room for.
        if (again.channels != channels || again.samplerate != rate) {
            sf_close(f);
            why = "the file changed since it was loaded";
            return nullptr;
        }
        return std::make_unique<FileDecoder>(f);
    };
    return stream;
}

DecodeResult DecodeAudioFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    return Read(file, info, path);
}

DecodeResult DecodeAudioBytes(const void* data, size_t size, const std::string& name) {
    // The bytes are not copied, and `memory` lives on this stack frame; that works because Read
    // closes the handle before returning.
    MemoryFile memory{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size)};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    return Read(file, info, name);
}

bool WriteAudioFile(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate,
                    AudioFileFormat format, std::string* error, double quality) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    switch (format) {
        case AudioFileFormat::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
        case AudioFileFormat::Flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
        case AudioFileFormat::OggVorbis: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    }
    // The channel test has to come first, as the remainder would otherwise divide by zero. A
    // leftover sample that does not fill a frame is refused as well.
    if (channels < 1 || sampleRate <= 0 || interleaved.size() % static_cast<size_t>(channels) != 0 ||
        !sf_format_check(&info)) {
        if (error) *error = Format("\"{0}\": {1} channels at {2} Hz cannot be written", path, channels, sampleRate);
        return false;
    }
    // The Vorbis encoder crashes on a sample that is not a number.
    for (size_t i = 0; i < interleaved.size(); ++i)
        if (!std::isfinite(interleaved[i])) {
            if (error) *error = Format("\"{0}\": sample {1} is not a number", path, i);
            return false;
        }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        if (error) *error = Format("\"{0}\" cannot be written: {1}", path, sf_strerror(nullptr));
        return false;
    }
    // Without clipping, samples beyond full scale can wrap round to the opposite sign when
    // converted to integers.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The encoder takes its quality only before the first samples are written.
    if (format == AudioFileFormat::OggVorbis) sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // In pieces: libvorbis crashes when handed a couple of million frames at once.
    constexpr sf_count_t piece = 65536;
    sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    bool ok = true;
    // 150000 frames go out as 65536, 65536 and 18928; a short write ends the loop.
    for (sf_count_t at = 0; ok && at < frames; at += piece) {
        sf_count_t n = std::min(piece, frames - at);
        ok = sf_writef_float(file, interleaved.data() + at * channels, n) == n;
    }
    if (!ok && error) *error = Format("\"{0}\" cannot be written: {1}", path, sf_strerror(file));
    // Closing comes first in the condition so that it happens even after a failed write, whose
    // message is then kept. Closing can itself fail, as it finishes the file.
    if (sf_close(file) != 0 && ok) {
        ok = false;
        if (error) *error = Format("\"{0}\" cannot be closed", path);
    }
    return ok;
}

}  // namespace engine
