/*
 * Sends each log line to a shared list of sinks, with one mutex guarding both the list and the
 * writing. Sinks run while that mutex is held and it is not recursive, so a sink's Write must not
 * call back into Log's writing or sink-changing methods. The stderr and file sinks put time and
 * level before the line, while the memory sink keeps the bare text and has its own mutex, because
 * its readers do not go through the list.
 */
#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace engine {
namespace {

std::chrono::steady_clock::time_point Start() {
    // Fixed by the first call and the same for every later one; a steady clock does not jump when
    // the system time is changed.
    static const auto start = std::chrono::steady_clock::now();
    return start;
}
// Noted while the program starts, before main, unless a line was written even earlier.
[[maybe_unused]] const bool startNoted = (Start(), true);

// "[12.345] [info] " : seconds since start, then the level.
std::string Prefix(LogLevel level) {
    char text[48];
    std::snprintf(text, sizeof text, "[%.3f] [%s] ", Log::SecondsSinceStart(), LogLevelName(level));
    return text;
}

class StderrSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override {
        std::string prefix = Prefix(level);
        // The length is passed along because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", prefix.c_str(), static_cast<int>(line.size()), line.data());
    }
};

class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path) : out(path, std::ios::app) {}
    bool Ok() const { return out.good(); }
    void Write(LogLevel level, std::string_view line) override {
        out << Prefix(level) << line << '\n';
        // Flushed line by line: the fflush in Log::Fatal covers C streams only, so without this a
        // fatal line could stay in the stream's buffer when the process aborts.
        out.flush();
    }

private:
    std::ofstream out;
};

struct Sinks {
    std::mutex mutex;
    // Starts with stderr, so lines written before any set-up are seen.
    std::vector<std::shared_ptr<LogSink>> list{std::make_shared<StderrSink>()};
};

Sinks& GetSinks() {
    // Built on first use, so code that logs while other globals are still being constructed finds
    // a ready list.
    static Sinks sinks;
    return sinks;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "?";
}

void MemoryLogSink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex);
    // The text is copied, as the caller's view may not outlive the call.
    lines.push_back({level, std::string(line)});
}

std::vector<MemoryLogSink::Line> MemoryLogSink::Lines() const {
    std::lock_guard lock(mutex);
    // Returns a copy, so the caller can walk it while other threads go on logging.
    return lines;
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
}

std::vector<std::string> MemoryLogSink::Texts(LogLevel level) const {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.level == level) out.push_back(l.text);
    return out;
}

size_t MemoryLogSink::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex);
    // Counts lines, not occurrences: "a a" counts once for "a". An empty fragment matches every
    // line of the level.
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}

bool MemoryLogSink::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
}

double Log::SecondsSinceStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start()).count();
}

void Log::Write(LogLevel level, std::string_view line) {
    auto& sinks = GetSinks();
    // Under the lock: lines from several threads reach each sink one at a time, whole and in one order.
    std::lock_guard lock(sinks.mutex);
    // With no sinks the line is dropped.
    for (auto& sink : sinks.list) sink->Write(level, line);
}

void Log::Fatal(std::string_view line) {
    auto& sinks = GetSinks();
    {
        std::lock_guard lock(sinks.mutex);
        bool onStderr = false;
        for (auto& sink : sinks.list) {
            sink->Write(LogLevel::Error, line);
            onStderr = onStderr || dynamic_cast<StderrSink*>(sink.get());
        }
        // After Capture or ClearSinks no stderr sink is listed, so a temporary one shows the last
        // line before the process ends.
        if (!onStderr) StderrSink().Write(LogLevel::Error, line);
    }
    // abort need not flush open C streams, so they are flushed first.
    std::fflush(nullptr);
    std::abort();
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.list.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    // Compares pointers and removes every entry for this sink; one that is not listed changes
    // nothing.
    std::erase(sinks.list, sink);
}

void Log::ClearSinks() {
    auto& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.list.clear();
}

std::shared_ptr<MemoryLogSink> Log::Capture() {
    auto sink = std::make_shared<MemoryLogSink>();
    auto& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    // Cleared and refilled under one lock, so no line from another thread falls between the two.
    // The caller shares ownership and can still read the sink after ResetToDefault drops it from
    // the list.
    sinks.list.clear();
    sinks.list.push_back(sink);
    return sink;
}

void Log::ResetToDefault() {
    auto& sinks = GetSinks();
    std::lock_guard lock(sinks.mutex);
    sinks.list.clear();
    sinks.list.push_back(std::make_shared<StderrSink>());
}

bool Log::AddFileSink(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The log is the player's own: created owner-only, and an older one made owner-only too.
    if (int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    auto sink = std::make_shared<FileSink>(path);
    // The result depends on whether the stream opened, so a folder that could not be created shows
    // up here.
    if (!sink->Ok()) return false;
    // AddSink takes the list's mutex itself, so it must not be held here.
    AddSink(sink);
    return true;
}

std::string EscapeControl(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned, so bytes from 0x80 up, as in UTF-8 text, are not taken for control
    // characters and pass unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\x";
                    // High half first: byte 0x1b gives hex[1] and hex[11], written as \x1b.
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace engine
