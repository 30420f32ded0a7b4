#pragma once
// The folders the program reads and writes.
#include <string>

namespace engine {

class Paths {
public:
    // $XDG_CONFIG_HOME/tilecards (or ~/.config/tilecards): settings and preferences.
    static std::string ConfigDir();
    // $XDG_STATE_HOME/tilecards (or ~/.local/state/tilecards): the log, analytics records, service data.
    static std::string StateDir();
    // $XDG_CACHE_HOME/tilecards (or ~/.cache/tilecards): download caches.
    static std::string CacheDir();
    // The folder of the packed read-only files (content). Set by the executable from --content or
    // TILECARDS_CONTENT; defaults to the content folder of the build.
    static std::string ContentDir();
    static void SetContentDir(std::string dir);
};

// Writes `data` to `path` atomically: a temporary file beside it, flushed, then renamed over it.
// Creates the folder. Returns false (and leaves any old file as it was) when it cannot.
bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error = nullptr);
// Reads a whole file; false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::string& out);

}  // namespace engine
