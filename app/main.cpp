// The Tilecards executable: registers every type, opens the first scene and runs the frame loop.
#include <malloc.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/AppLoop.h"
#include "app/demo/DemoBehaviours.h"
#include "engine/audio/Audio.h"
#include "engine/catalogue/Catalogue.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/render/Window.h"
#include "engine/runtime/ManagedRuntime.h"
#include "game/GameTypes.h"
#include "model/ModelTypes.h"
#include "sdk/SdkTypes.h"
#include "services/ServicesTypes.h"
#include "sound/SoundTypes.h"
#include "startup/StartupTypes.h"

namespace {

// Written to standard error in every case; the caller picks the exit code: 0 after --help, 2 after
// a wrong or incomplete argument.
void Usage() {
    std::fprintf(stderr,
                 "usage: tilecards [--content DIR] [--scene NAME] [--frames N] [--screenshot PNG] [--headless]\n"
                 "       tilecards --has-setting NAME\n"
                 "  --content DIR  folder of the packed read-only files (default: $TILECARDS_CONTENT or the built "
                 "content)\n"
                 "  --scene NAME   open this scene first instead of the scene with build index 0\n"
                 "  --frames N     run N frames and exit (smoke runs)\n"
                 "  --screenshot PNG  save the last frame there (with --frames, or when the game quits)\n"
                 "  --headless     no window: frames run without drawing\n"
                 "  --has-setting NAME  exit with 0 when the setting NAME is set (environment or settings file), "
                 "else 1\n");
}

// The most frames --frames runs: about 46 hours at 60 frames per second.
constexpr long long MaxFrames = 10'000'000;

// A whole number from 1 to MaxFrames written in decimal digits only; none otherwise.
std::optional<int> ParseFrameCount(const std::string& text) {
    // Parsed as long long so that the range check comes before the narrowing. from_chars stops at
    // the first character that is not a digit, so "12x" leaves next short of end and is refused,
    // and a number too long for the type sets ec.
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [next, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || text[0] == '+' || text[0] == '-' || ec != std::errc() || next != end || value < 1 ||
        value > MaxFrames)
        return std::nullopt;
    // The cast loses nothing: the value is at most 10,000,000, well inside an int.
    return static_cast<int>(value);
}

// Whether a window can be shown: an X or Wayland display, or a video driver chosen by the player.
bool HasDisplay() {
    // A variable that is set but empty counts as unset, hence the test of the first character.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

int Fatal(const std::string& message) {
    engine::Log::Error(message);
    std::fprintf(stderr, "tilecards: %s\n", message.c_str());
    engine::Window::Close();  // the window may be opening on its thread
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Large blocks (decoded images and sounds, dropped once uploaded) go back to the system when freed: left
    // alone, glibc raises this threshold at the first such free and keeps the later ones in its heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    std::string scene;
    app::LoopOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--content")
            engine::Paths::SetContentDir(value());
        else if (arg == "--scene")
            scene = value();
        else if (arg == "--frames") {
            std::string text = value();
            auto frames = ParseFrameCount(text);
            if (!frames) {
                std::fprintf(stderr, "tilecards: --frames takes a whole number from 1 to %lld, not \"%s\"\n",
                             MaxFrames, engine::EscapeControl(text).c_str());
                return 2;
            }
            options.maxFrames = *frames;
        }
        else if (arg == "--screenshot")
            options.screenshotPath = value();
        else if (arg == "--headless")
            options.headless = true;
        else if (arg == "--has-setting")
            return engine::Settings::Get(value()) ? 0 : 1;
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            Usage();
            return 2;
        }
    }

    if (std::string missing = engine::Paths::MissingFolders(); !missing.empty()) return Fatal(missing);
    if (std::string problem = engine::Settings::FileProblem(); !problem.empty()) return Fatal(problem);
    if (!options.headless && !HasDisplay()) {
        std::fprintf(stderr,
                     "tilecards: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); run it "
                     "in a desktop session or under xvfb-run, or pass --headless to run without a window\n");
        return 1;
    }

    std::string logPath = engine::Paths::StateDir() + "/tilecards.log";
    if (!engine::Log::AddFileSink(logPath)) engine::Log::Warning("Cannot write the log file " + engine::OutsideText(logPath));

    std::error_code ec;
    engine::Paths::SetContentDir(std::filesystem::absolute(engine::Paths::ContentDir(), ec).string());
    if (!options.screenshotPath.empty())
        options.screenshotPath = std::filesystem::absolute(options.screenshotPath, ec).string();
    // A remote root that is a relative folder is taken from where the program was started, before it moves.
    if (auto root = engine::Settings::Get(engine::Catalogue::RemoteRootSetting);
        root && root->find("://") == std::string::npos && root->front() != '/')
        engine::Settings::Override(engine::Catalogue::RemoteRootSetting,
                                   std::filesystem::absolute(*root, ec).string());
    if (std::string error; !engine::ManagedRuntime::KeepCrashDumpsIn(engine::Paths::StateDir() + "/crash", error))
        engine::Log::Warning("Crash dumps: " + error);

    std::string content = engine::Paths::ContentDir();
    if (!std::filesystem::is_directory(content))
        return Fatal("the content folder " + engine::OutsideText(content) + " does not exist (set --content or TILECARDS_CONTENT)");

    // Video starts before the program starts any thread of its own (see Window::StartVideo); the window then
    // opens on its thread while the rest starts. Neither may change the environment after that.
    engine::Audio::PrepareEnvironment();
    std::string error;
    if (!options.headless) {
        if (!engine::Window::StartVideo(error)) return Fatal(error);
        engine::Window::BeginOpen(engine::WindowOptions{}, error);
    }

    engine::RegisterEngineTypes();
    engine::Audio::OpenDefaultDevice();
    RegisterSdkTypes();
    RegisterModelTypes();
    RegisterSoundTypes();
    RegisterGameTypes();
    RegisterServicesTypes();
    RegisterStartupTypes();
    app::RegisterDemoTypes();

    if (!engine::SceneManager::LoadBuildList(content + "/scenes.json", error)) return Fatal(engine::OutsideText(error));
    if (scene.empty())
        engine::SceneManager::LoadScene(0);
    else
        engine::SceneManager::LoadScene(scene);
    if (engine::SceneManager::SceneCount() == 0)
        return Fatal("the first scene could not be loaded (see the error above)");
    int code = app::RunLoop(options);
    engine::Audio::Shutdown();
    return code;
}
