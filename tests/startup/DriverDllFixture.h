#pragma once
// A content folder with the updatable code packed as the build packs it, built from the system's tools: the
// C# entry point compiled with mcs and enciphered with `openssl enc -aes-128-cbc`. Each test shapes the road
// (manifest, payload, supplements, persistent scene) and runs one loader over frames.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "startup/DriverDll.h"
#include "tests/engine/runtime/ToolFixtures.h"
#include "tests/support/EngineFixture.h"

namespace tilecards_test {

extern const char* const TestKeyHex;
extern const char* const TestIvHex;

struct Road {
    explicit Road(Bytes assembly) : plain(std::move(assembly)) {}
    Bytes plain;                  // the assembly
    std::optional<Bytes> cipher;  // default: `plain` enciphered with the test key pair
    // Manifest members over the ones the packing tool writes (a null value removes a member).
    std::string manifestPatch = "{}";
    std::optional<std::string> manifestText;  // the whole manifest text instead
    bool withManifest = true;
    bool withPayload = true;
    std::vector<std::pair<std::string, Bytes>> supplements;  // address, bytes
    bool recordChecks = true;  // the index gives each file's size and SHA-256, as the packing tool writes it
    std::string persistentScene = R"({"objects": [{"name": "Persistent"}, {"name": "Keeper"}]})";
};

struct Outcome {
    std::vector<std::pair<float, std::string>> progress;
    std::vector<std::string> errors;
    int completions = 0;
    bool progressAfterCompletion = false;
};

class DriverDllTest : public testsupport::EngineTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Writes the content folder for `road`, with one catalogue index listing every file.
    void WriteContent(const Road& road);
    // Adds a loader to a fresh object of the start-up scene and runs frames until it completes or fails, then a
    // few more to see that nothing follows.
    Outcome& RunLoader();
    // Adds a loader whose callbacks record into a new outcome (kept by the fixture).
    DriverDll* AddLoader(Outcome*& outcome);

    std::vector<std::string> InfoLines() const { return log->Texts(engine::LogLevel::Info); }
    std::vector<std::string> ErrorLines() const { return log->Texts(engine::LogLevel::Error); }

    static Bytes Encrypt(const Bytes& plain, const std::string& key = TestKeyHex, const std::string& iv = TestIvHex,
                         const std::string& extra = "");

    static inline ScratchDir* tools = nullptr;
    static inline Bytes logic;      // the real entry point: hotupdate/HotUpdateEntry.cs, assembly "Assembly-Logic"
    static inline Bytes throwing;   // HotUpdateEntry.Start throws, assembly "Throwing"
    static inline Bytes noEntry;    // no HotUpdateEntry type, assembly "NoEntry"
    static inline Bytes smallLibrary;  // a small CLI image used as a metadata supplement

    std::deque<Outcome> outcomes;
    std::string content;
    double realTime = 0;  // the real-time clock the loader reads
};

}  // namespace tilecards_test
