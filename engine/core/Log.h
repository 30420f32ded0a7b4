#pragma once
// The engine's log: plain text lines at information, warning or error level, written to every sink.
// Sinks are swappable so that tests can read the lines; by default lines go to standard error. The standard error
// and file sinks begin each line with the seconds since the program started (a monotonic clock) and the level:
// "[0.153] [info] ...".
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// Called under the log's lock, one line at a time from any thread; a sink must not log.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Keeps every line it receives; tests install one with Log::Capture. Thread-safe: it may be read while other
// threads log.
class MemoryLogSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view line) override;
    std::vector<Line> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    // Number of lines at `level` that contain `fragment`.
    size_t Count(LogLevel level, std::string_view fragment = {}) const;
    bool Contains(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

class Log {
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);
    // For a mistake the program cannot go on from: the line at error level to every sink and to standard error,
    // then abort().
    [[noreturn]] static void Fatal(std::string_view line);
    // Seconds on a monotonic clock since the program started (since its static initialisation).
    static double SecondsSinceStart();

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // Replaces every sink by none (lines are dropped until a sink is added).
    static void ClearSinks();
    // Replaces every sink by one new memory sink and returns it.
    static std::shared_ptr<MemoryLogSink> Capture();
    // Restores the default: standard error only.
    static void ResetToDefault();
    // Adds a sink that appends to `path` (the folder is created); returns false when it cannot open.
    static bool AddFileSink(const std::string& path);
};

// Text from outside (names, messages, error reports) with control characters escaped as \n, \r, \t or \xHH,
// so that it cannot forge log lines or terminal sequences.
std::string EscapeControl(std::string_view text);

}  // namespace engine
