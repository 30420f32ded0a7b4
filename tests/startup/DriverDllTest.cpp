#include "startup/DriverDll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/catalogue/Catalogue.h"
#include "engine/catalogue/DownloadCache.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Sha256.h"
#include "engine/runtime/ManagedRuntime.h"
#include "startup/HotUpdateKey.h"
#include "tests/startup/DriverDllFixture.h"

namespace {

using engine::Catalogue;
using engine::LogLevel;
using tilecards_test::Bytes;
using tilecards_test::DriverDllTest;
using tilecards_test::Outcome;
using tilecards_test::Road;
using tilecards_test::TestIvHex;
using tilecards_test::TestKeyHex;

std::string Sha(const Bytes& bytes) { return engine::Sha256Hex(bytes).Value(); }

// Keeps only lines with the loader's own prefix and cuts it off; the prefix with its trailing
// space is 16 characters long. Engine lines in the same log are dropped, so they cannot upset an
// exact comparison.
std::vector<std::string> LoaderLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("[HybridCLRFlow] ", 0) == 0) out.push_back(l.substr(16));
    return out;
}

// The whole list is compared at once, so an added, missing or reordered line fails the test. A
// change to the loader's wording or order has to be made here too.
TEST_F(DriverDllTest, AFullLoadWritesEveryLineInOrderAndHoldsOnlyThePersistentSceneHandle) {
    Road road{logic};
    road.supplements = {{"hybridclr/aot/Support.dll", smallLibrary}};
    WriteContent(road);
    // Read back from disk so that the expected sizes and digests describe the very bytes the
    // loader receives.
    Bytes cipher = tilecards_test::ReadBytes(content + "/hybridclr/Assembly-Logic.dll.bytes");
    const std::string e = std::to_string(cipher.size()), p = std::to_string(logic.size());

    Outcome& outcome = RunLoader();
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty vector.
    ASSERT_TRUE(outcome.errors.empty()) << outcome.errors.front();
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_TRUE(DriverDll::IsLoaded());
    EXPECT_EQ(LoaderLines(InfoLines()),
              (std::vector<std::string>{
                  "Bootstrap begin. platform=LinuxPlayer, version=" + engine::ApplicationInfo::Version() +
                      ", assetRootPath=" + content,
                  "Catalogs.InitializeAsync begin.",
                  "Catalogs initialized in 0.00s. Locators=1.",
                  "Loading manifest. address=hybridclr/manifest",
                  "Manifest loaded. hotUpdate=hybridclr/Assembly-Logic.dll, aotMetadataCount=1",
                  "Loading AOT metadata 1/1. address=hybridclr/aot/Support.dll",
                  "AOT metadata loaded. address=hybridclr/aot/Support.dll, result=Ok",
                  "Clearing cached hot-update dependencies. address=hybridclr/Assembly-Logic.dll",
                  "Cached hot-update dependencies cleared. address=hybridclr/Assembly-Logic.dll, removed=False",
                  "Loading hot-update assembly. address=hybridclr/Assembly-Logic.dll",
                  "Hot-update encrypted payload received. bytes=" + e + ", sha256=" + Sha(cipher) +
                      ", expectedBytes=" + e + ", expectedSha256=" + Sha(cipher),
                  "Hot-update payload decrypted. bytes=" + p + ", sha256=" + Sha(logic) + ", hasMZ=True, expectedBytes=" +
                      p + ", expectedSha256=" + Sha(logic),
                  "Hot-update assembly decrypted. encryptedBytes=" + e + ", assemblyBytes=" + p,
                  "Hot-update assembly loaded. name=Assembly-Logic",
                  "Loading prerequisite scene. address=Persistent",
                  "Prerequisite scene activated. address=Persistent, rootCount=2",
                  "Prerequisite scene initialization completed; Catalogs dependencies retained. address=Persistent, "
                  "handleValid=True",
                  "Bootstrap completed in 0.00s.",
              }));
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
    EXPECT_TRUE(ErrorLines().empty());
    // Handles for the manifest, supplement and payload must be released by now; the scene's handle
    // stays, since its dependencies are retained.
    EXPECT_EQ(Catalogue::HeldHandles(), std::vector<std::string>{"LoadSceneAsync 'Persistent'"});
}

// Progress is fixed at both ends and only the supplement steps vary, so the expected list is the
// head, one entry per supplement, then the tail.
TEST_F(DriverDllTest, ProgressRunsInItsExactSequenceForZeroOneAndFourSupplements) {
    const std::vector<std::pair<float, std::string>> head{{0.02f, "Initializing resources..."},
                                                         {0.15f, "Loading hot-update manifest..."}};
    const std::vector<std::pair<float, std::string>> tail{
        {0.75f, "Loading game code..."}, {0.9f, "Initializing game data..."}, {1.0f, "Game code loaded."}};
    // The supplement values follow 0.2 + 0.45 * k / n for the k-th of n. With four, the first is
    // 0.2 + 0.1125 = 0.3125 and the last 0.65; a single one goes straight to 0.65.
    struct Case {
        const char* name;
        int supplements;
        std::string patch;
        std::vector<float> metadata;
    } cases[] = {
        {"no list", 0, R"({"aotMetadataAddresses": null})", {}},
        {"empty list", 0, "{}", {}},
        {"one", 1, "{}", {0.65f}},
        {"four", 4, "{}", {0.3125f, 0.425f, 0.5375f, 0.65f}},
    };
    for (const auto& c : cases) {
        // Each case needs a process with no published assembly; otherwise the second case would
        // take the shortcut and report no progress.
        SetUp();
        Road road{logic};
        for (int i = 0; i < c.supplements; ++i)
            road.supplements.emplace_back("hybridclr/aot/s" + std::to_string(i), smallLibrary);
        // Null removes the list from the manifest, while "{}" leaves the empty array that
        // WriteContent wrote. Both must behave as zero supplements.
        road.manifestPatch = c.patch;
        WriteContent(road);
        Outcome& outcome = RunLoader();
        EXPECT_EQ(outcome.completions, 1) << c.name;
        auto expected = head;
        for (float v : c.metadata) expected.emplace_back(v, "Loading AOT metadata...");
        expected.insert(expected.end(), tail.begin(), tail.end());
        // Fatal, because the loop below indexes the recorded progress by the expected size.
        ASSERT_EQ(outcome.progress.size(), expected.size()) << c.name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FLOAT_EQ(outcome.progress[i].first, expected[i].first) << c.name << " #" << i;
            EXPECT_EQ(outcome.progress[i].second, expected[i].second) << c.name << " #" << i;
        }
        EXPECT_FALSE(outcome.progressAfterCompletion) << c.name;
        // The count comes from the manifest, so a missing list must be logged as 0 as well.
        EXPECT_EQ(log->Count(LogLevel::Info, "aotMetadataCount=" + std::to_string(c.supplements)), 1u) << c.name;
        TearDown();
    }
}

TEST_F(DriverDllTest, EachFailureGivesOneErrorLineAndOneErrorCallbackAndNoCompletion) {
    const std::string payload = "hybridclr/Assembly-Logic.dll";
    const Bytes cipher = Encrypt(logic);
    const std::string e = std::to_string(cipher.size());
    Bytes flipped = cipher;
    flipped[40] ^= 0x01;
    Bytes truncated(cipher.begin(), cipher.end() - 3);
    Bytes badPadding = cipher;  // the assembly is whole blocks, so its last block is all padding (0x10)
    badPadding[badPadding.size() - 17] ^= 0x01;
    std::string iv = TestIvHex;
    iv[10] = iv[10] == '0' ? '1' : '0';  // changes the sixth deciphered byte only: the MZ header stays
    // The enciphered digest is required, so a spoiled payload that must reach the decipherer carries its own.
    auto encryptedChecksOf = [](const Bytes& bytes) {
        return R"({"hotUpdateEncryptedLength": 0, "hotUpdateEncryptedSha256": ")" + Sha(bytes) + "\"}";
    };
    const std::string unchecked = "; the hot-update assembly is only loaded once its length and digests are checked.";
    const std::string lengthError = "Assembly-Logic.dll load failed: InvalidDataError: Hot-update encrypted length "
                                    "mismatch. actual=" + e + ", expected=5.\n   at DriverDll.ValidatePayload";

    struct Case {
        const char* name;
        Road road;
        std::string message;  // exact, or the beginning when `prefix`
        bool prefix = false;
        std::function<void()> spoil = nullptr;
    };
    auto with = [&](std::function<void(Road&)> shape) {
        Road r{logic};
        shape(r);
        return r;
    };
    std::vector<Case> cases{
        {"no catalogue index", Road{logic}, "Catalogs initialization failed: cannot read the content index: ", true,
         [&] { std::filesystem::remove(content + "/catalogue.json"); }},
        {"no manifest", with([](Road& r) { r.withManifest = false; }),
         "HybridCLR manifest was not found at address 'hybridclr/manifest'."},
        {"manifest not JSON", with([](Road& r) { r.manifestText = "{oops"; }),
         "HybridCLR manifest is invalid: hybridclr/manifest: line 1, column 2: syntax error", true},
        {"repeated manifest key",
         with([](Road& r) { r.manifestText = R"({"hotUpdatePlainLength": 0, "hotUpdatePlainLength": 1})"; }),
         "HybridCLR manifest is invalid: hybridclr/manifest: the key \"hotUpdatePlainLength\" is repeated in one "
         "object"},
        {"manifest member of the wrong type", with([](Road& r) { r.manifestText = R"({"hotUpdatePlainLength": "1"})"; }),
         "HybridCLR manifest is invalid: member 'hotUpdatePlainLength' must be an integer"},
        {"empty payload address", with([](Road& r) { r.manifestPatch = R"({"hotUpdateAssemblyAddress": ""})"; }),
         "HybridCLR manifest does not contain a hot-update assembly address."},
        {"null manifest", with([](Road& r) { r.manifestText = "null"; }),
         "HybridCLR manifest does not contain a hot-update assembly address."},
        // Each of the payload's required checks, missing or given as nothing.
        {"no plain length", with([](Road& r) { r.manifestPatch = R"({"hotUpdatePlainLength": null})"; }),
         "HybridCLR manifest does not contain hotUpdatePlainLength" + unchecked},
        {"plain length 0", with([](Road& r) { r.manifestPatch = R"({"hotUpdatePlainLength": 0})"; }),
         "HybridCLR manifest does not contain hotUpdatePlainLength" + unchecked},
        {"empty plain digest", with([](Road& r) { r.manifestPatch = R"({"hotUpdatePlainSha256": ""})"; }),
         "HybridCLR manifest does not contain hotUpdatePlainSha256" + unchecked},
        {"no plain digest", with([](Road& r) { r.manifestPatch = R"({"hotUpdatePlainSha256": null})"; }),
         "HybridCLR manifest does not contain hotUpdatePlainSha256" + unchecked},
        {"empty encrypted digest", with([](Road& r) { r.manifestPatch = R"({"hotUpdateEncryptedSha256": ""})"; }),
         "HybridCLR manifest does not contain hotUpdateEncryptedSha256" + unchecked},
        {"empty manifest object", with([](Road& r) { r.manifestText = "{}"; }),
         "HybridCLR manifest does not contain hotUpdatePlainLength" + unchecked},
        // The tamper a plain digest guards against: one bit of the enciphered payload flipped, the manifest's
        // enciphered digest made to match and its plain digest emptied.
        {"flipped bit, digests rewritten",
         with([&](Road& r) {
             r.cipher = flipped;
             r.manifestPatch = R"({"hotUpdatePlainSha256": "", "hotUpdateEncryptedSha256": ")" + Sha(flipped) + "\"}";
         }),
         "HybridCLR manifest does not contain hotUpdatePlainSha256" + unchecked},
        {"flipped bit, encrypted digest rewritten",
         with([&](Road& r) {
             r.cipher = flipped;
             r.manifestPatch = R"({"hotUpdateEncryptedSha256": ")" + Sha(flipped) + "\"}";
         }),
         "Assembly-Logic.dll load failed: InvalidDataError: Hot-update plain SHA-256 mismatch. actual=", true},
        {"supplement missing",
         with([](Road& r) { r.manifestPatch = R"({"aotMetadataAddresses": ["hybridclr/aot/none"]})"; }),
         "Failed to load AOT metadata 'hybridclr/aot/none'."},
        {"supplement not a CLI image", with([](Road& r) { r.supplements = {{"hybridclr/aot/junk", Bytes(100, 'x')}}; }),
         "Failed to load AOT metadata 'hybridclr/aot/junk': NotCliImage."},
        {"payload missing", with([](Road& r) { r.withPayload = false; }),
         "Failed to load hot-update assembly '" + payload + "'."},
        {"encrypted length", with([](Road& r) { r.manifestPatch = R"({"hotUpdateEncryptedLength": 5})"; }),
         lengthError},
        {"length error wins over digest error",
         with([](Road& r) { r.manifestPatch = R"({"hotUpdateEncryptedLength": 5, "hotUpdateEncryptedSha256": "00"})"; }),
         lengthError},
        {"flipped byte",
         with([&](Road& r) {
             r.cipher = flipped;
             r.manifestPatch = R"({"hotUpdateEncryptedSha256": ")" + Sha(cipher) + "\"}";
         }),
         "Assembly-Logic.dll load failed: InvalidDataError: Hot-update encrypted SHA-256 mismatch. actual=" +
             Sha(flipped) + ", expected=" + Sha(cipher) + ".\n   at DriverDll.ValidatePayload"},
        {"wrong IV", with([&](Road& r) { r.cipher = Encrypt(logic, TestKeyHex, iv); }),
         "Assembly-Logic.dll load failed: InvalidDataError: Hot-update plain SHA-256 mismatch. actual=", true},
        {"truncated ciphertext",
         with([&](Road& r) {
             r.cipher = truncated;
             r.manifestPatch = encryptedChecksOf(truncated);
         }),
         "Assembly-Logic.dll load failed: CipherError: AES-128-CBC decryption failed: the ciphertext is " +
             std::to_string(truncated.size()) + " bytes long, not a whole number of 16-byte blocks\n"
             "   at DllDecryptor.DecryptDllToBytes"},
        {"bad padding",
         with([&](Road& r) {
             r.cipher = badPadding;
             r.manifestPatch = encryptedChecksOf(badPadding);
         }),
         "Assembly-Logic.dll load failed: CipherError: AES-128-CBC decryption failed: the padding of the last block "
         "is invalid",
         true},
        {"no MZ header", Road{Bytes(100, 'A')},
         "Assembly-Logic.dll load failed: BadImageFormatError: Decrypted hot-update assembly does not start with the "
         "MZ header.\n   at DriverDll.LoadHotUpdateAssembly"},
        {"one byte", Road{Bytes{'M'}},
         "Assembly-Logic.dll load failed: BadImageFormatError: Decrypted hot-update assembly does not start with the "
         "MZ header.\n   at DriverDll.LoadHotUpdateAssembly"},
        {"MZ then junk", Road{[] { Bytes b(300, 0x11); b[0] = 'M'; b[1] = 'Z'; return b; }()},
         "Assembly-Logic.dll load failed: AssemblyLoadError: cannot load assembly 'Assembly-Logic.dll': ", true},
        {"persistent scene", with([](Road& r) { r.persistentScene = R"({"objects": 5})"; }),
         "Prerequisite scene load failed. address=Persistent, error=", true},
    };

    for (auto& c : cases) {
        SetUp();
        WriteContent(c.road);
        if (c.spoil) c.spoil();
        int opened = 0;
        engine::ManagedRuntime::SetImageObserver([&](std::span<const std::uint8_t>) { ++opened; });
        Outcome& outcome = RunLoader();
        engine::ManagedRuntime::SetImageObserver(nullptr);
        // Bytes that fail a check never reach the runtime; only the persistent scene fails after the payload.
        EXPECT_EQ(opened, std::string(c.name) == "persistent scene" ? 1 : 0) << c.name;
        ASSERT_EQ(outcome.errors.size(), 1u) << c.name;
        const std::string& message = outcome.errors[0];
        if (c.prefix) {
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.name << ": " << message;
        } else {
            EXPECT_EQ(message, c.message) << c.name;
        }
        // The loader's one line (the engine writes its own report of a failed scene load beside it).
        EXPECT_EQ(LoaderLines(ErrorLines()), std::vector<std::string>{"FAILED after 0.00s: " + message}) << c.name;
        EXPECT_EQ(outcome.completions, 0) << c.name;
        EXPECT_FALSE(log->Contains("Bootstrap completed")) << c.name;
        for (const auto& [value, text] : outcome.progress) EXPECT_NE(text, "Game code loaded.") << c.name;
        EXPECT_EQ(Catalogue::HeldHandleCount(), 0) << c.name << " still holds " << Catalogue::HeldHandles().front();
        if (std::string(c.name) == "one byte") {
            EXPECT_TRUE(log->Contains("hasMZ=False, expectedBytes=1"));
        }
        if (std::string(c.name) == "persistent scene") {
            EXPECT_TRUE(DriverDll::IsLoaded()) << "the assembly stays published";
            Outcome* later = nullptr;
            AddLoader(later)->BeginLoad();
            EXPECT_EQ(later->completions, 1) << "a later loader takes the shortcut";
        }
        TearDown();
    }
}

// The failure messages stay as they are; a warning line before them says why the catalogue refused the file.
TEST_F(DriverDllTest, ARefusedManifestOrPayloadIsExplainedInAWarningBeforeTheFailure) {
    const std::string folder = "[HybridCLRFlow] Manifest not loaded: cannot read ";
    struct Case {
        const char* name;
        std::function<void(const std::string& content)> spoil;
        std::string message;
        std::vector<std::string> reason;  // fragments of the warning line
    } cases[] = {
        {"a folder in place of the manifest",
         [](const std::string& c) {
             std::filesystem::remove(c + "/hybridclr/manifest.json");
             std::filesystem::create_directory(c + "/hybridclr/manifest.json");
         },
         "HybridCLR manifest was not found at address 'hybridclr/manifest'.",
         {folder, "hybridclr/manifest.json: it is a folder, not a file"}},
        {"a payload of another size",
         [](const std::string& c) {
             std::ofstream(c + "/hybridclr/Assembly-Logic.dll.bytes", std::ios::app) << "x";
         },
         "Failed to load hot-update assembly 'hybridclr/Assembly-Logic.dll'.",
         {"[HybridCLRFlow] Hot-update assembly 'hybridclr/Assembly-Logic.dll' not loaded: ",
          "hybridclr/Assembly-Logic.dll.bytes holds ", " bytes, more than the ", " its index gives"}},
        {"a payload of another digest",
         [](const std::string& c) {
             std::fstream f(c + "/hybridclr/Assembly-Logic.dll.bytes", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(40);
             f.put('\x55');
         },
         "Failed to load hot-update assembly 'hybridclr/Assembly-Logic.dll'.",
         {"not loaded: the file of 'hybridclr/Assembly-Logic.dll' does not match the SHA-256 its index gives"}},
    };
    for (const auto& c : cases) {
        SetUp();
        WriteContent(Road{logic});
        c.spoil(content);
        Outcome& outcome = RunLoader();
        ASSERT_EQ(outcome.errors.size(), 1u) << c.name;
        EXPECT_EQ(outcome.errors[0], c.message) << c.name;
        auto warnings = log->Texts(LogLevel::Warning);
        bool explained = false;
        for (const auto& w : warnings) {
            bool all = true;
            for (const auto& fragment : c.reason) all = all && w.find(fragment) != std::string::npos;
            explained = explained || all;
        }
        EXPECT_TRUE(explained) << c.name << ": " << (warnings.empty() ? "no warning" : warnings.back());
        TearDown();
    }
}

// Decrypting with the wrong key gives noise, and which check sees it depends on the bytes. The
// padding usually fails, but about once in 256 the last byte happens to be 0x01 and passes,
// leaving the header or digest check to catch it.
TEST_F(DriverDllTest, AWrongKeyFailsTheLoadWithOneOfTheChecksThatCanNoticeIt) {
    Road road{logic};
    // The manifest digest is taken from this cipher, so the checks on the encrypted bytes pass and
    // the failure must come later.
    road.cipher = Encrypt(logic, "00000000000000000000000000000001", TestIvHex);
    WriteContent(road);
    Outcome& outcome = RunLoader();
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.completions, 0);
    const std::string& m = outcome.errors[0];
    EXPECT_TRUE(m.rfind("Assembly-Logic.dll load failed: CipherError: ", 0) == 0 ||
                m.rfind("Assembly-Logic.dll load failed: BadImageFormatError: ", 0) == 0 ||
                m.rfind("Assembly-Logic.dll load failed: InvalidDataError: Hot-update plain SHA-256", 0) == 0)
        << m;
}

TEST_F(DriverDllTest, TheFailureLineGivesTheRealSecondsSinceTheLoadBegan) {
    // The load begins at 100.0 and the hook moves the clock to 101.25, so the failure line must
    // say 1.25s. A non-zero start shows that a difference is printed, not the clock itself.
    realTime = 100.0;
    WriteContent(Road{Bytes(100, 'A')});
    Outcome* outcome = nullptr;
    // RunLoader is not used because the hook must be in place between adding the loader and
    // running the first frame.
    AddLoader(outcome);
    // The loader starts before the frame's asynchronous phase; its steps may all end later in that same frame.
    int hook = engine::Engine::AddHook(engine::FramePhase::Async, [this] { realTime = 101.25; });
    Frames(30);
    // Removed before the assertions: a fatal one returns early and would leave a hook that points
    // at a destroyed fixture.
    engine::Engine::RemoveHook(hook);
    ASSERT_EQ(outcome->errors.size(), 1u);
    EXPECT_EQ(ErrorLines().at(0).rfind("[HybridCLRFlow] FAILED after 1.25s: Assembly-Logic.dll load failed: ", 0), 0u)
        << ErrorLines().at(0);
}

TEST_F(DriverDllTest, ManifestValuesHaveTheirControlCharactersEscapedInLinesAndMessages) {
    Road road{logic};
    road.manifestPatch = R"({"hotUpdateAssemblyAddress": "hybridclr/\u001b[31mred", "aotMetadataAddresses": ["a\nb"],
                             "hotUpdateEncryptedSha256": "\r"})";
    WriteContent(road);
    Outcome& outcome = RunLoader();
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0], "Failed to load AOT metadata 'a\\nb'.");
    EXPECT_TRUE(log->Contains("Manifest loaded. hotUpdate=hybridclr/\\x1b[31mred, aotMetadataCount=1"));
    // Reading the text as unsigned char matters: where char is signed, bytes of 0x80 and above
    // would be negative and fail the comparison.
    for (const auto& line : log->Lines())
        for (unsigned char ch : line.text) EXPECT_GE(ch, 0x20) << "a control character in: " << line.text;
}

// The previous test stops at the supplement. This one has to get past that stage, so that text
// produced by the catalogue, not only by the loader, is checked for escaping.
TEST_F(DriverDllTest, CatalogueReportsQuotingAManifestAddressAreEscapedToo) {
    // No supplements: the unknown payload address reaches the cache clearing and the payload load, whose
    // catalogue reports quote it.
    Road road{logic};
    // The payload is still indexed under its usual address, so this one is unknown to the
    // catalogue and the load ends in one error.
    road.manifestPatch = R"({"hotUpdateAssemblyAddress": "hybridclr/\u001b[31mred", "aotMetadataAddresses": []})";
    WriteContent(road);
    Outcome& outcome = RunLoader();
    ASSERT_EQ(outcome.errors.size(), 1u);
    for (const auto& text : outcome.errors)
        for (unsigned char ch : text) EXPECT_GE(ch, 0x20) << "a control character in the message: " << text;
    for (const auto& line : log->Lines())
        for (unsigned char ch : line.text) EXPECT_GE(ch, 0x20) << "a control character in: " << line.text;
}

// Clearing the cache is optional work: when it fails, the loader must warn, go on to the payload
// and complete without an error line.
TEST_F(DriverDllTest, AFailedCacheClearingOnlyWarnsAndTheLoadGoesOn) {
    // The payload comes from a remote root; its cached copy has become a folder that cannot be removed.
    WriteContent(Road{logic});
    std::string remote = tempDir + "/remote", cache = tempDir + "/cache/catalogue";
    Bytes cipher = tilecards_test::ReadBytes(content + "/hybridclr/Assembly-Logic.dll.bytes");
    tilecards_test::WriteBytes(remote + "/Assembly-Logic.dll.bytes", cipher);
    tilecards_test::WriteText(remote + "/catalogue.json",
                              R"({"entries": [{"address": "hybridclr/Assembly-Logic.dll", "kind": "text",
                                   "file": "Assembly-Logic.dll.bytes"}]})");
    // Replaces the configuration WriteContent made, adding the remote root; the manifest and the
    // scene are still listed only in the local index.
    Catalogue::Configure({content, remote, cache});
    auto prime = Catalogue::InitializeAsync();
    Frames(5);
    Catalogue::Release(prime);
    // Built with the same cache folder and remote root as the catalogue, so that FilePath gives
    // the path the catalogue uses for its copy.
    engine::DownloadCache copies(cache, remote);
    // Writing a file beneath the copy's own path makes that path a non-empty folder.
    tilecards_test::WriteText(copies.FilePath("hybridclr/Assembly-Logic.dll") + "/in-the-way", "x");

    Outcome& outcome = RunLoader();
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.completions, 1);
    auto warnings = log->Texts(LogLevel::Warning);
    // At least one, since the catalogue may add warnings of its own; the first must be the
    // loader's. The check is fatal because that element is read next.
    ASSERT_GE(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("[HybridCLRFlow] Failed to clear cached hot-update dependencies; continuing with local "
                                "bundle. address=hybridclr/Assembly-Logic.dll, error=cannot remove the cached copy ",
                                0),
              0u)
        << warnings[0];
    EXPECT_TRUE(ErrorLines().empty());
}

// The counterpart of the removed=False line in the full load: here a cached copy does exist, so
// clearing must report True and the load must still complete.
TEST_F(DriverDllTest, ACachedRemotePayloadIsClearedBeforeItIsFetchedAgain) {
    WriteContent(Road{logic});
    std::string remote = tempDir + "/remote";
    tilecards_test::WriteBytes(remote + "/Assembly-Logic.dll.bytes",
                               tilecards_test::ReadBytes(content + "/hybridclr/Assembly-Logic.dll.bytes"));
    tilecards_test::WriteText(remote + "/catalogue.json",
                              R"({"entries": [{"address": "hybridclr/Assembly-Logic.dll", "kind": "text",
                                   "file": "Assembly-Logic.dll.bytes"}]})");
    Catalogue::Configure({content, remote, tempDir + "/cache/catalogue"});
    auto init = Catalogue::InitializeAsync();
    Frames(5);
    // Loading the payload once through the catalogue puts a copy in the cache for the loader to
    // clear.
    auto prime = Catalogue::LoadTextAsync("hybridclr/Assembly-Logic.dll");
    Frames(5);
    ASSERT_EQ(prime.Status(), engine::OperationStatus::Succeeded);
    // Both handles are released before the loader starts, so the test itself holds nothing on the
    // payload while the cache is cleared.
    Catalogue::Release(prime);
    Catalogue::Release(init);

    EXPECT_EQ(RunLoader().completions, 1);
    EXPECT_TRUE(log->Contains("Cached hot-update dependencies cleared. address=hybridclr/Assembly-Logic.dll, "
                              "removed=True"));
}

// A scene load in Single mode destroys the start-up scene along with the loader. The persistent
// scene's objects and its catalogue handle must outlive both.
TEST_F(DriverDllTest, ThePersistentSceneIsKeptAcrossASceneLoadThatReplacesTheStartupScene) {
    WriteContent(Road{logic});
    Outcome* outcome = nullptr;
    // The reference turns false once its object is destroyed, which lets the test ask about the
    // loader after the scene change without touching freed memory.
    engine::Ref<engine::GameObject> loaderObject = &AddLoader(outcome)->GetGameObject();
    for (int i = 0; i < 200 && outcome->completions == 0; ++i) Frames(1);
    ASSERT_EQ(outcome->completions, 1);
    // Held as references for the same reason: the loop after the scene change asks each root
    // whether it still exists.
    std::vector<engine::Ref<engine::GameObject>> kept;
    for (auto* root : engine::SceneManager::PersistentScene().GetRootGameObjects()) kept.emplace_back(root);
    ASSERT_EQ(kept.size(), 2u);

    tilecards_test::WriteText(content + "/scenes/Game.json", R"({"objects": [{"name": "Board"}]})");
    auto game = engine::SceneManager::LoadSceneDocumentAsync("Game", content + "/scenes/Game.json",
                                                             engine::LoadSceneMode::Single);
    Frames(5);
    ASSERT_TRUE(game->IsDone());
    ASSERT_FALSE(game->error) << *game->error;
    EXPECT_FALSE(loaderObject) << "the start-up scene and its loader are gone";
    // Only the new scene is counted; the persistent scene's roots are alive but not part of this
    // number.
    EXPECT_EQ(engine::SceneManager::SceneCount(), 1);
    for (auto& root : kept) EXPECT_TRUE(root) << "a root of the persistent scene was destroyed";
    EXPECT_EQ(kept[0]->GetName(), "Persistent");
    EXPECT_EQ(Catalogue::HeldHandles(), std::vector<std::string>{"LoadSceneAsync 'Persistent'"});
}

// The published assembly belongs to the process, not to the loader that loaded it, so a second
// loader has nothing to fetch and completes synchronously.
TEST_F(DriverDllTest, ALoaderAfterAPublishedAssemblyCompletesInsideBeginLoadWithoutTheCatalogue) {
    WriteContent(Road{logic});
    ASSERT_EQ(RunLoader().completions, 1);
    // Drops the catalogue but not the loader's state, so any catalogue use by the second loader
    // would show up in the last two checks. Clearing the log leaves only the second loader's lines
    // to count.
    Catalogue::Reset();
    log->Clear();

    Outcome* outcome = nullptr;
    DriverDll* second = AddLoader(outcome);
    second->BeginLoad();
    EXPECT_EQ(outcome->completions, 1) << "completion runs inside BeginLoad";
    EXPECT_TRUE(outcome->progress.empty());
    // Neither a repeated BeginLoad nor the component's own start may complete a second time or
    // write more lines.
    second->BeginLoad();
    Frames(3);  // the engine's start does nothing more
    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(LoaderLines(InfoLines()).size(), 2u);
    EXPECT_EQ(LoaderLines(InfoLines()).at(1), "Hot-update assembly is already loaded; completing immediately.");
    EXPECT_FALSE(Catalogue::IsInitialized()) << "no catalogue operation starts";
    EXPECT_EQ(Catalogue::HeldHandleCount(), 0);
}

// Neither loader finds a published assembly when it starts, so both go through the whole load.
// They must still end up sharing one handle on the persistent scene.
TEST_F(DriverDllTest, TwoLoadersRunningTogetherEachLoadButOnePersistentHandleIsHeld) {
    WriteContent(Road{logic});
    Outcome *first = nullptr, *second = nullptr;
    AddLoader(first);
    AddLoader(second);
    // RunLoader would stop at the first completion; this waits for both, for at most 300 frames.
    for (int i = 0; i < 300 && (first->completions == 0 || second->completions == 0); ++i) Frames(1);
    EXPECT_EQ(first->completions, 1);
    EXPECT_EQ(second->completions, 1);
    EXPECT_EQ(log->Count(LogLevel::Info, "Catalogs.InitializeAsync begin."), 2u);
    EXPECT_EQ(Catalogue::HeldHandles(), std::vector<std::string>{"LoadSceneAsync 'Persistent'"});
}

// The component is created directly, not through AddLoader, so no callback is set and the loader
// has to manage without them.
TEST_F(DriverDllTest, WithoutCallbacksTheLoadStillRunsAndLogs) {
    WriteContent(Road{logic});
    engine::GameObject::Create("Loader")->AddComponent<DriverDll>();
    // There is no outcome to poll, so a fixed number of frames is run and the log shows whether
    // the load finished.
    Frames(100);
    EXPECT_TRUE(DriverDll::IsLoaded());
    EXPECT_EQ(log->Count(LogLevel::Info, "Bootstrap completed in"), 1u);
}

// Loading an assembly and running its entry point are separate steps. All three assemblies load
// and complete, even the one without HotUpdateEntry, and the difference only shows when the type
// is looked up and Start is invoked.
TEST_F(DriverDllTest, TheLoadedEntryPointRunsAndAMissingOrThrowingOneIsToldApart) {
    struct Case {
        const char* name;
        Bytes assembly;
    } cases[] = {{"real", logic}, {"missing", noEntry}, {"throwing", throwing}};
    for (const auto& c : cases) {
        SetUp();
        // The manifest still names Assembly-Logic although two of these assemblies are called
        // something else, and the load completes all the same.
        WriteContent(Road{c.assembly});
        ASSERT_EQ(RunLoader().completions, 1) << c.name;
        auto type = DriverDll::HotUpdateAssembly()->FindType("HotUpdateEntry");
        if (std::string(c.name) == "missing") {
            EXPECT_FALSE(type);
            // The early exit needs its own TearDown to match the SetUp at the top of the loop.
            TearDown();
            continue;
        }
        ASSERT_TRUE(type) << c.name;
        auto start = type->FindPublicStaticMethod("Start");
        ASSERT_EQ(start.lookup, engine::MethodLookup::Found) << c.name;
        // An exception thrown in C# does not cross into C++: it comes back as ok == false with its
        // text in the report.
        engine::InvokeResult result = start.method->Invoke();
        if (std::string(c.name) == "real") {
            EXPECT_TRUE(result.ok) << result.report;
            // Exactly one line after one Invoke also shows that the load itself did not run Start.
            EXPECT_EQ(log->Count(LogLevel::Info, "[HotUpdate] HotUpdateEntry.Start: updatable code is running."), 1u);
        } else {
            EXPECT_FALSE(result.ok);
            EXPECT_NE(result.report.find("entry point failed"), std::string::npos) << result.report;
        }
        TearDown();
    }
}

// The other tests pack their own content; this one loads what the build produced, so it fails if
// the packing and the loader disagree on key, manifest or layout. The packed content must exist
// before the test runs.
TEST_F(DriverDllTest, TheBuildsPackedContentLoadsWithTheBuildsKeyAndRuns) {
    // SetUp has overridden both key settings with the test pair, which would not decrypt the
    // build's payload.
    engine::Settings::ClearOverrides();  // the keys the build packed with: settings, or its development key file
    engine::Paths::SetContentDir(TILECARDS_CONTENT_DIR);
    // Reads the built folder directly, while the download cache stays in the test's temporary
    // folder.
    Catalogue::Configure({TILECARDS_CONTENT_DIR, "", tempDir + "/cache/catalogue"});
    Outcome& outcome = RunLoader();
    ASSERT_TRUE(outcome.errors.empty()) << outcome.errors.front();
    ASSERT_EQ(outcome.completions, 1);
    EXPECT_TRUE(log->Contains("AOT metadata loaded. address=hybridclr/aot/mscorlib.dll, result=Ok"));
    auto start = DriverDll::HotUpdateAssembly()->FindType("HotUpdateEntry")->FindPublicStaticMethod("Start");
    ASSERT_TRUE(start.method);
    EXPECT_TRUE(start.method->Invoke().ok);
    EXPECT_TRUE(log->Contains("[HotUpdate] HotUpdateEntry.Start: updatable code is running."));
}

}  // namespace
