/*
 * Fills the public key fields by walking one table, Keys, whose rows tie a setting name to its
 * field, its expected pattern and whether it is required. Load does this once, guarded by the
 * loaded flag, and Reload clears the flag to force another pass. A missing or malformed value
 * leads to a log line at most and does not end the loop.
 */
#include "services/GameStaticKey.h"

#include <regex>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

std::string GameStaticKey::PLOVIK_CLIENT_ID;
std::string GameStaticKey::PLOVIK_CLIENT_TOKEN;
std::string GameStaticKey::UMENG_CLIENT_ID_ANDROID;
std::string GameStaticKey::UMENG_CLIENT_ID_IOS;
std::string GameStaticKey::ZUNO_APP_ID;
std::string GameStaticKey::ZUNO_APP_KEY;
std::string GameStaticKey::ZUNO_INTERSTITIAL_PLACEMENT_ID;
std::string GameStaticKey::ZUNO_REWARDVIDEO_PLACEMENT_ID;
std::string GameStaticKey::META_APP_KEY;
std::string GameStaticKey::QELT_GAME_ID;

namespace {

// One row of Keys: field points at the static string that receives the value, and form is the
// readable wording of pattern for the log, so change those two together.
struct KeySetting {
    const char* name;
    std::string* field;
    const char* pattern;
    const char* form;
    bool required;
};

const KeySetting Keys[] = {
    {"PLOVIK_CLIENT_ID", &GameStaticKey::PLOVIK_CLIENT_ID, "[a-z0-9]{18}", "18 lower-case letters and digits", false},
    {"PLOVIK_CLIENT_TOKEN", &GameStaticKey::PLOVIK_CLIENT_TOKEN, "[A-Za-z0-9]{40}", "40 letters and digits", false},
    {"UMENG_CLIENT_ID_ANDROID", &GameStaticKey::UMENG_CLIENT_ID_ANDROID, "[0-9a-f]{24}", "24 lower-case hexadecimal digits", true},
    {"UMENG_CLIENT_ID_IOS", &GameStaticKey::UMENG_CLIENT_ID_IOS, "[0-9a-f]{24}", "24 lower-case hexadecimal digits", false},
    {"ZUNO_APP_ID", &GameStaticKey::ZUNO_APP_ID, "[0-9a-f]{14}", "14 lower-case hexadecimal characters", false},
    {"ZUNO_APP_KEY", &GameStaticKey::ZUNO_APP_KEY, "[0-9a-f]{33}", "33 lower-case hexadecimal characters", false},
    {"ZUNO_INTERSTITIAL_PLACEMENT_ID", &GameStaticKey::ZUNO_INTERSTITIAL_PLACEMENT_ID, "[a-z0-9]{14}",
     "14 lower-case letters and digits", false},
    {"ZUNO_REWARDVIDEO_PLACEMENT_ID", &GameStaticKey::ZUNO_REWARDVIDEO_PLACEMENT_ID, "[a-z0-9]{14}",
     "14 lower-case letters and digits", false},
    {"META_APP_KEY", &GameStaticKey::META_APP_KEY, "[0-9a-f]{32}", "32 lower-case hexadecimal digits", false},
    {"QELT_GAME_ID", &GameStaticKey::QELT_GAME_ID, "[0-9]{5}", "5 decimal digits", true},
};

bool loaded = false;

}  // namespace

void GameStaticKey::Load() {
    if (loaded) return;
    // Set before the loop, so later calls return at once even when keys were missing or malformed.
    loaded = true;
    for (const auto& key : Keys) {
        auto value = engine::Settings::Get(key.name);
        *key.field = value.value_or("");
        // A missing optional key passes silently. regex_match needs the whole value to fit, so a
        // QELT_GAME_ID of 4 or 6 digits, or a present but empty one, is malformed.
        if (!value) {
            if (key.required) engine::Log::Error(std::string("Setting ") + key.name + " is missing");
        } else if (!std::regex_match(*value, std::regex(key.pattern))) {
            engine::Log::Write(key.required ? engine::LogLevel::Error : engine::LogLevel::Warning,
                               std::string("Setting ") + key.name + " is malformed: it should be " + key.form);
        }
    }
}

void GameStaticKey::Reload() {
    loaded = false;
    Load();
}
