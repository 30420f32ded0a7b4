#pragma once
// The start-up scene (the real document) driven headless over frames: the store SDK with a scripted login
// screen, the analytics SDK recording under the test's state folder, the in-process backend, and a catalogue
// whose content root the test writes (manifest, enciphered payload of one of the entry-point assemblies below,
// the persistent scene and a "Game" scene).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "startup/MainMenuManager.h"
#include "tests/engine/runtime/ToolFixtures.h"
#include "tests/sdk/support/ScriptedLoginScreen.h"
#include "tests/support/EngineFixture.h"

// Starts the routines that nothing on the start-up road starts.
struct MainMenuManagerProbe {
    static engine::Routine PreloadResources(MainMenuManager& m, std::function<void()> f) {
        return m.PreloadResources(std::move(f));
    }
    static engine::Routine LoadSceneAsync(MainMenuManager& m, std::string name) { return m.LoadSceneAsync(name); }
    static engine::Routine LoadScene(MainMenuManager& m, std::string name) { return m.LoadScene(name); }
    static engine::Routine GetGoogle(MainMenuManager& m) { return m.GetGoogle(); }
};

namespace startup_test {

using tilecards_test::Bytes;

// Assemblies of the updatable code, each with its own simple name (the runtime keeps the first of a name).
struct EntryAssemblies {
    Bytes runs;           // HotUpdateEntry.Start writes "[EntryRuns] started" to the log
    Bytes throws;         // HotUpdateEntry.Start raises InvalidOperationException("entry broke")
    Bytes noType;         // no type HotUpdateEntry
    Bytes noStart;        // HotUpdateEntry without Start
    Bytes overloaded;     // two public static Start
    Bytes withParameter;  // Start(int)
};

struct CatalogueContent {
    const Bytes* assembly = nullptr;  // none: no manifest at all
    std::optional<std::string> gameScene = R"({"objects": [{"name": "GameRoot"}]})";  // none: no "Game" entry
};

// Runs `watch` in every frame's drawing phase while it lives: it sees what a frame shows even when the frame
// ends by replacing the scene.
class FrameWatch {
public:
    explicit FrameWatch(std::function<void()> watch);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

private:
    int hook;
};

class StartupRoad : public testsupport::EngineTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Puts every process-wide state of the road back as at start-up (also between the cases of one test).
    void ResetRoad();
    // The store starts with `nickname` signed in.
    void SignedInAtStore(const std::string& nickname);
    // Writes the catalogue's content root and points the catalogue at it.
    void WriteCatalogue(const CatalogueContent& content);
    // The catalogue with the updatable code as the build packed it (its key, manifest, supplements and payload)
    // beside this fixture's persistent and "Game" scenes.
    void UseBuildContent();
    // Loads the start-up scene as build index 0; its components are created, none started yet.
    void OpenStartScene();

    MainMenuManager* Screen() const;
    engine::Text* LoadingText() const;
    engine::Slider* LoadingSlider() const;
    engine::GameObject* LoginButton() const;
    std::string Text() const;
    float SliderValue() const;
    void PressLoginButton();

    // Analytics event names in the order they were logged, and as the analytics SDK recorded them.
    std::vector<std::string> LoggedEvents() const;
    std::vector<std::string> RecordedEvents() const;
    // Steps frames until `done` holds (at most `frames`); true when it did.
    bool RunUntil(const std::function<bool()>& done, int frames = 2000);
    // The same, with a short real pause per frame, for up to `seconds` of real time (network answers).
    bool RunUntilReal(const std::function<bool()>& done, double seconds = 20);
    // Index of the first log line holding `fragment`, or npos.
    size_t LineIndex(const std::string& fragment) const;
    bool GameSceneOpen() const;
    int LoaderCount() const;

    static inline tilecards_test::ScratchDir* tools = nullptr;
    static inline EntryAssemblies entries;
    std::shared_ptr<testsupport::ScriptedLoginScreen> loginScreen;
    std::string catalogueRoot;
    // The pair WriteCatalogue enciphers the payload with, as hexadecimal digits (the settings' pair by default).
    std::string keyHex, ivHex;
};

}  // namespace startup_test
