/*
 * Puts process-wide engine state back to a known start around each test and moves game time in
 * steps of kStep. SetUp resets the engine, captures the log and creates a temporary folder that
 * the three XDG variables point into; TearDown resets again, reports pooled blocks that are still
 * alive and deletes the folder. Frames and RunFor advance the engine between the two.
 */
#include "tests/support/EngineFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/Paths.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/reflect/DocumentReader.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/tween/Tween.h"
#include "engine/reflect/Assets.h"
#include "engine/core/Settings.h"
#include "engine/core/SlabPool.h"

namespace testsupport {

std::string MakeTempDir(const std::string& tag) {
    static int counter = 0;
    auto base = std::filesystem::temp_directory_path() /
                ("tilecards-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would otherwise hand its files to this
    // test.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base.string();
}

void EngineTest::SetUp() {
    engine::Engine::Reset();
    // Process-wide state that a test may have replaced: back to what the program starts with.
    engine::RegisterEngineTypes();
    engine::reflect::InstallDocumentLoader();
    engine::SceneManager::SetBuildScenes({});
    engine::Paths::SetContentDir(TILECARDS_CONTENT_DIR);
    engine::Input::Reset();
    engine::Tweens::Clear();
    engine::Catalogue::Reset();
    engine::PlayerPrefs::Reload();
    log = engine::Log::Capture();
    engine::Random::ClearScript();
    tempDir = MakeTempDir("test");
    setenv("XDG_CONFIG_HOME", (tempDir + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (tempDir + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (tempDir + "/cache").c_str(), 1);
    engine::Settings::Reload();
    engine::Settings::ClearOverrides();
}

void EngineTest::TearDown() {
    engine::Engine::Reset();
    engine::PlayerPrefs::Reload();
    engine::Tweens::Clear();
    engine::Input::Reset();
    engine::Assets::ClearCache();
    engine::Catalogue::Reset();
    engine::Random::ClearScript();
    engine::Log::ResetToDefault();
    // Game objects and components live in the engine's own storage, where the leak checker cannot see them.
    EXPECT_EQ(engine::SlabPool::LiveBlocks(), 0u) << "game objects or components outlived the test's scenes";
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}

void EngineTest::Frames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(kStep);
}

// A request of 0.51 s is 32.64 steps and runs 33 frames; 0.5 s is exactly 32. Taking off 1e-9
// keeps a quotient that rounding left just above a whole number from costing an extra frame.
void EngineTest::RunFor(double seconds) { Frames(static_cast<int>(std::ceil(seconds / kStep - 1e-9))); }

}  // namespace testsupport
