#pragma once
// The folders the program reads and writes.
#include <cstddef>
#include <string>

namespace engine {

class Paths {
public:
    // Each folder is empty when neither its variable nor HOME is set (see MissingFolders).
    // $XDG_CONFIG_HOME/tilecards (or ~/.config/tilecards): settings and preferences.
    static std::string ConfigDir();
    // $XDG_STATE_HOME/tilecards (or ~/.local/state/tilecards): the log, analytics records, service data.
    static std::string StateDir();
    // $XDG_CACHE_HOME/tilecards (or ~/.cache/tilecards): download caches.
    static std::string CacheDir();
    // Empty when every folder above can be found; otherwise the message to stop the program with.
    static std::string MissingFolders();
    // The folder of the packed read-only files (content). Set by the executable from --content or
    // TILECARDS_CONTENT; defaults to the content folder of the build.
    static std::string ContentDir();
    static void SetContentDir(std::string dir);
};

// Writes `data` to `path` atomically: a temporary file beside it, flushed, then renamed over it.
// Creates the folder. Returns false (and leaves any old file as it was) when it cannot.
bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error = nullptr);
// The largest file ReadFile takes.
constexpr size_t MaxReadFileBytes = size_t(64) << 20;
// Reads a whole regular file of at most MaxReadFileBytes; false when there is none at `path`, when something
// else is there (a folder, a FIFO, a device: opened without blocking and never read), when it is larger, or
// when it cannot be read. `error` gets the reason ("not found", "not a regular file", ...), `missing` whether
// nothing is there at all.
bool ReadFile(const std::string& path, std::string& out, std::string* error = nullptr, bool* missing = nullptr);

}  // namespace engine
