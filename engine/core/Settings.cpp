/*
 * Looks up named texts in three layers: in-memory overrides, then the environment, then a JSON
 * file parsed on first need and cached. One process-wide state holds the overrides and the cached
 * file, and its mutex guards every access. Lookups that an override or the environment answers
 * never touch the file.
 */
#include "engine/core/Settings.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    bool loaded = false;
    nlohmann::json file = nlohmann::json::object();
    // An entry without a value still counts: Get then returns none, hiding the environment and the
    // file.
    std::map<std::string, std::optional<std::string>> overrides;
    std::string problem;
};

State& GetState() {
    static State state;
    return state;
}

// The caller holds the mutex, which is not recursive, so nothing here may call Get or FileProblem.
void LoadFile(State& s) {
    if (s.loaded) return;
    // Set before reading, so a failed attempt is cached too and not repeated until Reload.
    s.loaded = true;
    s.file = nlohmann::json::object();
    s.problem.clear();
    if (Paths::ConfigDir().empty()) return;  // the program stops on that before reading settings
    std::string text, why;
    bool missing = false;
    if (!ReadFile(Settings::FilePath(), text, &why, &missing)) {
        if (!missing) s.problem = "the settings file " + Settings::FilePath() + " cannot be read: " + why;
        return;
    }
    std::string error;
    // The file holds keys and tokens: a parse error says where, never what it read.
    auto parsed = ParseJson(text, Settings::FilePath(), error, {.quoteText = false});
    if (!parsed || !parsed->is_object()) {
        Log::Warning("Settings file " + (parsed ? Settings::FilePath() + " is not a JSON object" : error) +
                     "; it is ignored");
        return;
    }
    s.file = std::move(*parsed);
}

}  // namespace

std::string Settings::FilePath() { return Paths::ConfigDir() + "/settings.json"; }

std::string Settings::FileProblem() {
    auto& s = GetState();
    std::lock_guard lock(s.mutex);
    LoadFile(s);
    return s.problem;
}

std::optional<std::string> Settings::Get(const std::string& name) {
    auto& s = GetState();
    std::lock_guard lock(s.mutex);
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    // A variable set to "" falls through to the file.
    if (const char* env = std::getenv(name.c_str()); env && *env) return std::string(env);
    LoadFile(s);
    auto it = s.file.find(name);
    if (it == s.file.end()) return std::nullopt;
    if (!it->is_string()) {
        Log::Warning("Setting " + name + " in " + FilePath() + " is not a text; it is ignored");
        return std::nullopt;
    }
    std::string value = it->get<std::string>();
    if (value.empty()) return std::nullopt;
    return value;
}

// Takes no lock itself, since Get does. An override of "" is returned as "", not replaced by the
// fallback.
std::string Settings::GetOr(const std::string& name, const std::string& fallback) {
    auto v = Get(name);
    return v ? *v : fallback;
}

void Settings::Reload() {
    auto& s = GetState();
    std::lock_guard lock(s.mutex);
    // Overrides survive; the old contents are replaced at the next LoadFile.
    s.loaded = false;
}

void Settings::Override(const std::string& name, std::optional<std::string> value) {
    auto& s = GetState();
    std::lock_guard lock(s.mutex);
    s.overrides[name] = std::move(value);
}

void Settings::ClearOverrides() {
    auto& s = GetState();
    std::lock_guard lock(s.mutex);
    s.overrides.clear();
}

}  // namespace engine
