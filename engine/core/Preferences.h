#pragma once
// A small key-value store kept in $XDG_CONFIG_HOME/tilecards/preferences.json. Changes stay in memory until
// Save, which writes the file atomically. A file that cannot be read as a JSON object is logged as a warning
// and moved aside (preferences.json.corrupt-<time>), never silently lost.
#include <optional>
#include <string>

namespace engine {

class PlayerPrefs {
public:
    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    // Writes the store; false (with a logged error) when the file cannot be written.
    static bool Save();
    static std::string FilePath();
    // Forgets what was read, so that the next call reads the file again (a restart, in tests).
    static void Reload();
};

}  // namespace engine
