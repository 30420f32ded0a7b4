// The settings file and the preferences file, as any bytes: settings are read or the file is skipped with a
// warning (a regular file is never the problem that stops the program); preferences are read or the file is
// moved aside, and what is saved reads back the same.
#include <filesystem>

#include "engine/core/Preferences.h"
#include "engine/core/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::QuietLog();
        setenv("XDG_CONFIG_HOME", (fuzz::ScratchDir() + "/config").c_str(), 1);
        unsetenv("QELT_GAME_ID");
        unsetenv("TILECARDS_BACKEND_ADDRESS");
        return true;
    }();
    (void)ready;
    const std::string folder = fuzz::ScratchDir() + "/config/tilecards";
    std::filesystem::remove_all(folder);
    auto text = fuzz::AsText(data, size);

    fuzz::WriteFile(engine::Settings::FilePath(), text);
    engine::Settings::Reload();
    if (!engine::Settings::FileProblem().empty()) __builtin_trap();  // a regular file is read, whatever it holds
    for (const char* name : {"QELT_GAME_ID", "TILECARDS_BACKEND_ADDRESS", ""}) {
        auto value = engine::Settings::Get(name);
        if (value && value->empty()) __builtin_trap();  // an empty text counts as absent
    }

    fuzz::WriteFile(engine::PlayerPrefs::FilePath(), text);
    engine::PlayerPrefs::Reload();
    const bool had = engine::PlayerPrefs::HasKey("PrivacyPolicy");
    const std::string before = engine::PlayerPrefs::GetString("PrivacyPolicy", "-");
    const int number = engine::PlayerPrefs::GetInt("PrivacyPolicy", -7);
    engine::PlayerPrefs::SetInt("count", number);
    if (!engine::PlayerPrefs::Save()) __builtin_trap();
    engine::PlayerPrefs::Reload();
    if (engine::PlayerPrefs::GetInt("count", 0) != number) __builtin_trap();
    if (engine::PlayerPrefs::HasKey("PrivacyPolicy") != had) __builtin_trap();
    if (engine::PlayerPrefs::GetString("PrivacyPolicy", "-") != before) __builtin_trap();
    return 0;
}
