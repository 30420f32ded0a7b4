#pragma once
// Settings: named texts read first from the environment variable of the same name, then from the JSON
// object in $XDG_CONFIG_HOME/tilecards/settings.json. Identifiers, keys and links live here, never in code.
// Values may be secret: callers name a missing or malformed setting in the log, never its value.
#include <optional>
#include <string>

namespace engine {

class Settings {
public:
    // The value, or none when the setting is absent (an empty environment variable counts as absent).
    // A settings file that is not a JSON object, or whose entry is not a text, is reported once as a
    // warning naming the file or the key, and that source is skipped.
    static std::optional<std::string> Get(const std::string& name);
    static std::string GetOr(const std::string& name, const std::string& fallback);
    static std::string FilePath();
    // Empty when the settings file is a regular file or is missing (no settings); otherwise what is wrong with
    // what stands in its place (a folder, a FIFO, a file too large), naming the file.
    static std::string FileProblem();
    // Forgets the cached file so that the next Get reads it again (tests change it between cases).
    static void Reload();
    // Sets a value in memory for this process, above the environment and the file (tests, tools).
    static void Override(const std::string& name, std::optional<std::string> value);
    static void ClearOverrides();
};

}  // namespace engine
