/*
 * Keeps the player's preferences as one JSON object in memory, backed by a file. Each access by
 * key first makes sure the file has been loaded, which happens once until a reload is asked for.
 * Setters and deletion change only the memory; the file changes when the values are saved.
 */
#include "engine/core/Preferences.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace {

struct State {
    bool loaded = false;
    nlohmann::json values = nlohmann::json::object();
};

State& S() {
    static State s;
    return s;
}

void Load() {
    auto& s = S();
    if (s.loaded) return;
    // Set before the early return for a missing file: otherwise the next call would load again and
    // wipe values set since.
    s.loaded = true;
    s.values = nlohmann::json::object();
    std::string path = PlayerPrefs::FilePath();
    if (!std::filesystem::exists(path)) return;
    std::string text;
    bool ok = ReadFile(path, text);
    std::optional<nlohmann::json> parsed;
    std::string why = "unreadable";
    if (ok) {
        parsed = ParseJson(text, path, why);
        ok = parsed && parsed->is_object();
        // Text such as [1] parses but has no keys, so it is treated like a broken file.
        if (parsed && !ok) why = "not a JSON object";
    }
    if (ok) {
        s.values = std::move(*parsed);
        return;
    }
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string aside = path + ".corrupt-" + std::to_string(stamp);
    std::error_code ec;
    // Moving the bad file away keeps its content from being overwritten by the next Save.
    std::filesystem::rename(path, aside, ec);
    Log::Warning("Preferences file " + path + " is " + (parsed || why == "unreadable" ? why : "not JSON (" + why + ")") +
                 "; it was moved to " +
                 (ec ? std::string("(could not move: ") + ec.message() + ")" : aside) +
                 " and the preferences start empty");
}

}  // namespace

std::string PlayerPrefs::FilePath() { return Paths::ConfigDir() + "/preferences.json"; }

bool PlayerPrefs::HasKey(const std::string& key) {
    Load();
    return S().values.contains(key);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    Load();
    auto it = S().values.find(key);
    // A value of another type gives the default too: a stored 3.0 is a float, not an integer.
    if (it == S().values.end() || !it->is_number_integer()) return defaultValue;
    return it->get<int>();
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Load();
    S().values[key] = value;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    Load();
    auto it = S().values.find(key);
    if (it == S().values.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Load();
    S().values[key] = value;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Load();
    // Erasing a key that is absent does nothing.
    S().values.erase(key);
}

bool PlayerPrefs::Save() {
    Load();
    std::string error;
    if (!WriteFileAtomic(FilePath(), S().values.dump(2) + "\n", &error)) {
        Log::Error("Preferences could not be saved: " + error);
        return false;
    }
    return true;
}

void PlayerPrefs::Reload() {
    // Changes not yet saved are dropped; the next access reads the file again.
    S().loaded = false;
    S().values = nlohmann::json::object();
}

}  // namespace engine
